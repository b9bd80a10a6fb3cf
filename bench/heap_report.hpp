// The table of the heap benchmarks, beside their goals.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>

namespace pal::bench {

/// The most that one line may take, whatever its length.
inline constexpr double kLargestHeapMiB = 1024;
/// Where a measure gives up, so that a line that would take far more cannot exhaust the machine.
inline constexpr double kHeapCapMiB = 2048;

/// What one run measured.
struct HeapFigure {
  double line_mb = 0;
  double peak_mib = 0;
  bool refused = false;
  bool capped = false;  ///< The measure gave up.
};

class HeapReport {
 public:
  /// Keeps the figure of a run that measured the heap, and leaves the others.
  void record(const std::string& name, const benchmark::BenchmarkReporter::Run& run);

  /// Nothing when no heap was measured.
  void print(std::ostream& out) const;

 private:
  const HeapFigure* find(std::string_view family, std::string_view line) const;

  std::map<std::string, HeapFigure, std::less<>> figures_;
};

}  // namespace pal::bench
