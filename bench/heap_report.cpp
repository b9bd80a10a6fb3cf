#include "heap_report.hpp"

#include <iomanip>
#include <sstream>

#include "json_texts.hpp"
#include "pal/host/text.hpp"

namespace pal::bench {
namespace {

std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

std::ostream& judge(std::ostream& out, bool met, std::string_view line) {
  return out << (met ? "met     " : "MISSED  ") << line;
}

}  // namespace

void HeapReport::record(const std::string& name, const benchmark::BenchmarkReporter::Run& run) {
  const auto& counters = run.counters;
  if (!counters.contains("peak_MiB")) return;
  figures_[name] = {.line_mb = counters.at("line_MB"),
                    .peak_mib = counters.at("peak_MiB"),
                    .refused = counters.contains("refused") && counters.at("refused") != 0,
                    .capped = counters.contains("capped")};
}

const HeapReport::Figure* HeapReport::find(std::string_view family, std::string_view line) const {
  const auto found = figures_.find(concat(family, "/", line));
  return found == figures_.end() ? nullptr : &found->second;
}

void HeapReport::print(std::ostream& out) const {
  if (figures_.empty()) return;
  const auto cell = [](const Figure* figure) -> std::string {
    if (figure == nullptr) return "-";
    if (figure->capped) return "past the cap";
    if (figure->refused) return "refused";
    return fixed(figure->peak_mib, figure->peak_mib < 10 ? 1 : 0);
  };
  const auto ratio = [](const Figure* work, const Figure* yardstick) {
    const bool both = work != nullptr && yardstick != nullptr && !work->capped && !yardstick->capped;
    return both && !work->refused ? work->peak_mib / yardstick->peak_mib : 0.0;
  };

  out << "\nThe heap at its peak in MiB, for one console line: parsed by parseJson, taken along the console's path to "
         "the runtime,\nand parsed by nlohmann::ordered_json\n"
      << std::left << std::setw(18) << "line" << std::right << std::setw(7) << "MB" << std::setw(14) << "parseJson"
      << std::setw(14) << "console" << std::setw(14) << "ordered_json" << std::setw(12) << "parseJson/" << std::setw(10)
      << "console/" << '\n';
  std::ostringstream verdicts;
  verdicts << std::setprecision(3);
  for (const auto& line : heapLines()) {
    const auto* const parsed = find("parseJsonHeap", line.name);
    if (parsed == nullptr) continue;
    const auto* const console = find("consoleLineHeap", line.name);
    const auto* const yardstick = find("orderedJsonHeap", line.name);
    const double parsed_ratio = ratio(parsed, yardstick);
    const double console_ratio = ratio(console, yardstick);
    out << std::left << std::setw(18) << line.name << std::right << std::setw(7) << fixed(parsed->line_mb, 1)
        << std::setw(14) << cell(parsed) << std::setw(14) << cell(console) << std::setw(14) << cell(yardstick)
        << std::setw(12) << (parsed_ratio > 0 ? fixed(parsed_ratio, 2) : "-") << std::setw(10)
        << (console_ratio > 0 ? fixed(console_ratio, 2) : "-") << '\n';

    if (parsed->capped) {
      judge(verdicts, false, line.name) << ": parseJson takes more than " << fixed(kHeapCapMiB, 0) << " MiB\n";
      continue;
    }
    if (line.refused || parsed->refused) {
      judge(verdicts, line.refused == parsed->refused, line.name)
          << (parsed->refused ? " is refused" : " is not refused") << (line.refused ? "" : ", but is to be parsed")
          << '\n';
      continue;
    }
    if (line.largest_ratio > 0) {
      for (const auto& [work, figure] :
           {std::pair("parseJson", parsed_ratio), std::pair("the console", console_ratio)}) {
        if (figure == 0) continue;
        judge(verdicts, figure <= line.largest_ratio, line.name)
            << ": " << work << " takes " << figure << " times the heap of ordered_json (at most " << line.largest_ratio
            << ")\n";
      }
    }
    if (console != nullptr) {
      judge(verdicts, !console->capped && console->peak_mib <= kLargestHeapMiB, line.name)
          << ": the console takes " << cell(console) << " MiB (at most " << fixed(kLargestHeapMiB, 0) << ")\n";
    }
  }
  out << verdicts.str();
}

}  // namespace pal::bench
