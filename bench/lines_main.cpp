// pal-bench-lines: the long console lines of the heap benchmark, to measure pal-console beside nlohmann's parser.
//
//     pal-bench-lines                     the lines' names and what each holds
//     pal-bench-lines NAME                writes that line
//     pal-bench-lines --ordered-json FILE parses each line of the file with nlohmann::ordered_json, as pal-console
//                                         reads them
#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "json_texts.hpp"

namespace {

int parseEach(const char* file) {
  std::ifstream input(file);
  std::string line;
  while (std::getline(input, line)) {
    if (nlohmann::ordered_json::parse(line, nullptr, false).is_discarded()) return 1;
  }
  return input.bad() || !input.eof() ? 1 : 0;
}

int writeLine(std::string_view name) {
  const auto lines = pal::bench::heapLines();
  const auto line = std::ranges::find(lines, name, &pal::bench::HeapLine::name);
  if (line == lines.end()) {
    std::cerr << "pal-bench-lines: no line is named " << name << '\n';
    return 2;
  }
  std::cout << line->text() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 2 && arguments[0] == "--ordered-json") return parseEach(argv[2]);
  if (arguments.size() == 1) return writeLine(arguments[0]);
  if (!arguments.empty()) {
    std::cerr << "usage: pal-bench-lines [NAME | --ordered-json FILE]\n";
    return 2;
  }
  for (const auto& line : pal::bench::heapLines()) std::cout << line.name << '\t' << line.what << '\n';
  return 0;
}
