// pal-bench: runs the benchmarks, then sets each beside its yardstick, and the heap that each long line takes beside
// that of nlohmann's parser. It takes Google Benchmark's options; with --benchmark_repetitions the fastest run of each
// counts, and the heap is measured once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "heap_report.hpp"

namespace {

// Both names must be spelled as nameOf builds them, since Finalize looks them up as text. The
// ratio is the time of the work divided by that of the yardstick.
struct Goal {
  const char* work;
  const char* yardstick;
  std::optional<double> largest_ratio;  // Nothing: the ratio is shown, with no goal.
};

// A goal may set one benchmark against itself at another size. addressBook/100000 has ten times
// the argument of addressBook/10000 and may take 13 times as long, so roughly linear growth passes
// and quadratic growth, near 100 times, doesn't.
constexpr auto kGoals = std::to_array<Goal>({
    {"elementTree", "pugixmlTree", 1},
    {"canonicalNumber", "libphonenumberNumber", 1.0 / 7},
    {"callEvent/1", "pugixmlTree", 20},
    {"callEvent/1000", "callEvent/1", 1.5},
    {"cstaCallEvent", "pugixmlParse", std::nullopt},
    {"addressBook/10000", "orderedJsonParse", 2.5},
    {"addressBook/100000", "addressBook/10000", 13},
    {"presenceNotification/1000", "presenceNotification/10", 3},
    {"presenceNotification/100000", "presenceNotification/10", 3},
    {"channelEvent/0/1000", "channelEvent/0/10", 1.5},
    {"channelEvent/1/1000", "channelEvent/1/10", 1.5},
    {"channelEvent/2/1000", "channelEvent/2/10", 1.5},
    {"channelEvent/3/1000", "channelEvent/3/10", 1.5},
    {"channelSetUp/0/1000/10", "channelSetUp/0/100/10", 13},
    {"channelSetUp/2/1000/10", "channelSetUp/2/100/10", 13},
    {"channelSetUp/3/1000/10", "channelSetUp/3/100/10", 13},
    {"channelSetUp/0/1000/1000", "channelSetUp/0/100/1000", std::nullopt},
});

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // Aggregates such as the mean or the deviation over repetitions are no measurements of their
      // own.
      if (run.run_type != Run::RT_Iteration) continue;
      const auto name = nameOf(run);
      // This comes before the error check, so the heap report also receives the runs that failed.
      heap_.record(name, run);
      if (run.error_occurred) continue;
      // Seconds for one iteration, whatever unit a benchmark prints in, so that any two can be
      // divided.
      const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      // The first run of a name is inserted and later ones find it there: 0.5 and then 0.4 leaves
      // 0.4.
      auto& fastest = seconds_.try_emplace(name, seconds).first->second;
      fastest = std::min(fastest, seconds);
    }
  }

  void Finalize() override {
    std::cout << '\n' << std::setprecision(3);
    for (const auto& [work, yardstick, largest_ratio] : kGoals) {
      // A filter on the command line may leave out either side. The check also keeps the
      // operator[] below from inserting a zero.
      if (!seconds_.contains(work) || !seconds_.contains(yardstick)) continue;
      const double ratio = seconds_[work] / seconds_[yardstick];
      std::cout << (!largest_ratio            ? "        "
                    : ratio <= *largest_ratio ? "met     "
                                              : "MISSED  ")
                << work << " takes " << ratio << " times " << yardstick;
      if (largest_ratio) std::cout << " (at most " << *largest_ratio << ")";
      std::cout << '\n';
    }
    heap_.print(std::cout);
  }

 private:
  // Leaves out suffixes such as the minimum time, so addressBook with 10000 is just
  // "addressBook/10000", and orderedJsonParse without arguments has no slash.
  static std::string nameOf(const Run& run) {
    return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/") + run.run_name.args;
  }

  std::map<std::string, double> seconds_;
  pal::bench::HeapReport heap_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the options it knows, so whatever is left is a mistake.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
