// The heap that one console line takes at its peak: parsed by parseJson alone; along the console's path, which also
// holds the parameters in its notation and hands them to the runtime; and parsed by nlohmann::ordered_json as the
// yardstick. What operator new hands out is counted as the allocator sizes it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "bench_account.hpp"
#include "console/notation.hpp"
#include "heap_report.hpp"
#include "json_texts.hpp"
#include "pal/runtime/json.hpp"

namespace pal::bench {
namespace {

constexpr auto kHeapCap = static_cast<std::int64_t>(kHeapCapMiB) << 20;

bool measuring = false;
std::int64_t heap_bytes = 0;
std::int64_t peak_heap_bytes = 0;

// A block's usable size and the header in front of it.
std::int64_t blockBytes(void* block) { return static_cast<std::int64_t>(malloc_usable_size(block) + sizeof(void*)); }

// Counts the heap from its construction; the peak is read before the measured work is freed.
class HeapPeak {
 public:
  HeapPeak() {
    heap_bytes = peak_heap_bytes = 0;
    measuring = true;
  }
  ~HeapPeak() { measuring = false; }
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  static double mebibytes() { return static_cast<double>(peak_heap_bytes) / (1 << 20); }
};

// The counters are there before the measure, which adds none.
template <class Work>
void measure(benchmark::State& state, std::string_view line, const Work& work) {
  state.counters["line_MB"] = static_cast<double>(line.size()) / 1e6;
  state.counters["peak_MiB"] = 0;
  for ([[maybe_unused]] const auto iteration : state) {
    try {
      const HeapPeak peak;
      const auto kept = work();
      state.counters["peak_MiB"] = HeapPeak::mebibytes();
    } catch (const std::bad_alloc&) {
      state.counters["capped"] = 1;
      state.SetLabel("the heap grew past the cap");
    }
  }
}

void palParse(benchmark::State& state, const HeapLine& input) {
  const auto line = input.text();
  state.counters["refused"] = 0;
  measure(state, line, [&] {
    auto parsed = parseJson(line, "line");
    state.counters["refused"] = parsed.element ? 0 : 1;
    return parsed;
  });
}

void consoleLine(benchmark::State& state, const HeapLine& input) {
  Account account;
  const auto line = input.text();
  measure(state, line, [&] {
    auto parsed = parseJson(line, "line");
    const std::string method(parsed.element.getChild("call").textView());
    auto parameters = console::fromNotation(parsed.element.getChild("parameters"), "parameters");
    account.runtime.call("c1", method, std::move(parameters));
    return parsed;
  });
}

void orderedJsonParse(benchmark::State& state, const HeapLine& input) {
  const auto line = input.text();
  measure(state, line, [&] { return nlohmann::ordered_json::parse(line); });
}

// Each measure is the same every time, and some lines take seconds.
void add(const std::string& name, void (*benchmark)(benchmark::State&, const HeapLine&), const HeapLine& input) {
  benchmark::RegisterBenchmark(name.c_str(), benchmark, input)
      ->Iterations(1)
      ->Repetitions(1)
      ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const auto& input : heapLines()) {
    add(concat("parseJsonHeap/", input.name), palParse, input);
    if (input.refused) continue;
    add(concat("consoleLineHeap/", input.name), consoleLine, input);
    add(concat("orderedJsonHeap/", input.name), orderedJsonParse, input);
  }
  return true;
}();

void* allocate(std::size_t size) {
  void* const block = std::malloc(size > 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  if (!measuring) return block;
  heap_bytes += blockBytes(block);
  if (heap_bytes > kHeapCap) {
    heap_bytes -= blockBytes(block);
    std::free(block);
    throw std::bad_alloc();
  }
  peak_heap_bytes = std::max(peak_heap_bytes, heap_bytes);
  return block;
}

void release(void* block) noexcept {
  if (measuring && block != nullptr) heap_bytes -= blockBytes(block);
  std::free(block);
}

}  // namespace
}  // namespace pal::bench

// The other forms of new and delete come to these in the standard library.
void* operator new(std::size_t size) { return pal::bench::allocate(size); }
void operator delete(void* block) noexcept { pal::bench::release(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { pal::bench::release(block); }
