/*
 * Collects the heap peaks of finished benchmark runs and prints them as a table, followed by a
 * verdict on each goal. Runs are stored under their benchmark names as they come in; printing then
 * joins up to three of them for each console line: parseJson, the console and ordered_json. The
 * rows follow the order of heapLines(), and a line without a parseJson figure is left out.
 * Recording must therefore come before printing.
 */
#include "heap_report.hpp"

#include <iomanip>
#include <sstream>
#include <vector>

#include "json_texts.hpp"
#include "pal/host/text.hpp"

namespace pal::bench {
namespace {

// The figures of one line. Each is null where its benchmark did not run.
struct Row {
  const HeapLine& line;
  // Never null in the rows that HeapReport::print builds, and printRow and judgeRow use it
  // unchecked.
  const HeapFigure* parsed;
  const HeapFigure* console;
  const HeapFigure* yardstick;
};

std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

std::string cell(const HeapFigure* figure) {
  if (figure == nullptr) return "-";
  // A capped run stopped early, so its peak is no real figure and is not shown. Otherwise small
  // peaks keep one decimal: 9.87 gives 9.9, and 512.4 gives 512.
  if (figure->capped) return "past the cap";
  if (figure->refused) return "refused";
  return fixed(figure->peak_mib, figure->peak_mib < 10 ? 1 : 0);
}

// Zero where the two cannot be compared.
double ratio(const HeapFigure* work, const HeapFigure* yardstick) {
  if (work == nullptr || yardstick == nullptr || work->capped || work->refused || yardstick->capped) return 0;
  return work->peak_mib / yardstick->peak_mib;
}

std::string ratioCell(double value) { return value > 0 ? fixed(value, 2) : "-"; }

void printHeading(std::ostream& out) {
  out << "\nThe heap at its peak in MiB, for one console line: parsed by parseJson, taken along the console's path to "
         "the runtime,\nand parsed by nlohmann::ordered_json\n"
      << std::left << std::setw(18) << "line" << std::right << std::setw(7) << "MB" << std::setw(14) << "parseJson"
      << std::setw(14) << "console" << std::setw(14) << "ordered_json" << std::setw(12) << "parseJson/" << std::setw(10)
      << "console/" << '\n';
}

void printRow(std::ostream& out, const Row& row) {
  out << std::left << std::setw(18) << row.line.name << std::right << std::setw(7) << fixed(row.parsed->line_mb, 1)
      << std::setw(14) << cell(row.parsed) << std::setw(14) << cell(row.console) << std::setw(14) << cell(row.yardstick)
      << std::setw(12) << ratioCell(ratio(row.parsed, row.yardstick)) << std::setw(10)
      << ratioCell(ratio(row.console, row.yardstick)) << '\n';
}

std::ostream& judge(std::ostream& out, bool met, const Row& row) {
  // Both words are padded to eight characters, so that the line names align.
  return out << (met ? "met     " : "MISSED  ") << row.line.name;
}

void judgeParsedLine(std::ostream& out, const Row& row) {
  if (row.line.largest_ratio > 0) {
    for (const auto& [work, figure] : {std::pair("parseJson", row.parsed), std::pair("the console", row.console)}) {
      const double times = ratio(figure, row.yardstick);
      // Zero is how ratio says that there is nothing to compare. Without this check it would pass
      // as met, being below any limit.
      if (times == 0) continue;
      judge(out, times <= row.line.largest_ratio, row)
          << ": " << work << " takes " << times << " times the heap of ordered_json (at most " << row.line.largest_ratio
          << ")\n";
    }
  }
  if (row.console != nullptr) {
    // This limit holds also for lines without a yardstick. A capped console run misses it whatever
    // peak was noted.
    judge(out, !row.console->capped && row.console->peak_mib <= kLargestHeapMiB, row)
        << ": the console takes " << cell(row.console) << " MiB (at most " << fixed(kLargestHeapMiB, 0) << ")\n";
  }
}

void judgeRow(std::ostream& out, const Row& row) {
  if (row.parsed->capped) {
    judge(out, false, row) << ": parseJson takes more than " << fixed(kHeapCapMiB, 0) << " MiB\n";
  } else if (row.line.refused || row.parsed->refused) {
    // The goal is met only when expectation and outcome agree. A line that should be refused but
    // was parsed misses it, and so does one refused against expectation. The heap is not judged
    // here.
    judge(out, row.line.refused == row.parsed->refused, row)
        << (row.parsed->refused ? " is refused" : " is not refused")
        << (row.line.refused ? "" : ", but is to be parsed") << '\n';
  } else {
    judgeParsedLine(out, row);
  }
}

}  // namespace

void HeapReport::record(const std::string& name, const benchmark::BenchmarkReporter::Run& run) {
  const auto& counters = run.counters;
  // Only heap benchmarks set this counter. One that sets it must set line_MB too, since `at`
  // throws when that is absent.
  if (!counters.contains("peak_MiB")) return;
  // A later run of the same name replaces the earlier figure. `refused` goes by the counter's
  // value, `capped` by its mere presence.
  figures_[name] = {.line_mb = counters.at("line_MB"),
                    .peak_mib = counters.at("peak_MiB"),
                    .refused = counters.contains("refused") && counters.at("refused") != 0,
                    .capped = counters.contains("capped")};
}

const HeapFigure* HeapReport::find(std::string_view family, std::string_view line) const {
  // Benchmark names must have exactly this form, such as parseJsonHeap/zeros; under any other name
  // a figure is stored but not found.
  const auto found = figures_.find(concat(family, "/", line));
  return found == figures_.end() ? nullptr : &found->second;
}

void HeapReport::print(std::ostream& out) const {
  std::vector<Row> rows;
  for (const auto& line : heapLines()) {
    const auto* const parsed = find("parseJsonHeap", line.name);
    if (parsed != nullptr)
      rows.push_back({line, parsed, find("consoleLineHeap", line.name), find("orderedJsonHeap", line.name)});
  }
  if (rows.empty()) return;
  printHeading(out);
  for (const auto& row : rows) printRow(out, row);
  // Applies to the ratios that judgeParsedLine writes straight to the stream, so 2.4567 appears as
  // 2.46. The table is not affected, as its numbers are already text.
  out << std::setprecision(3);
  for (const auto& row : rows) judgeRow(out, row);
}

}  // namespace pal::bench
