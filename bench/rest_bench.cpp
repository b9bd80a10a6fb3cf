// REST answers, from JSON text to the client's result.
#include <nlohmann/json.hpp>

#include "bench_account.hpp"
#include "json_texts.hpp"
#include "pal/runtime/json.hpp"

namespace pal::bench {
namespace {

void ask(Account& account, std::string_view id, std::string_view answer_text) {
  static const auto kParameters = elementOf("parameters", R"({"bookType":"ENTERPRISE"})");
  account.runtime.call(id, "getAddressBookEntries", kParameters);
  account.runtime.restEntry(id, RestEntry::on_response, parseJson(answer_text, "response").element);
}

void addressBook(benchmark::State& state) {
  Account account;
  const auto text = addressBookText(state.range(0));
  for ([[maybe_unused]] const auto iteration : state) ask(account, "book", text);
  expect(state, account.successes == state.iterations());
}
// The warm-up keeps the first touch of fresh memory out of the figure, which would weigh only on the longer list.
BENCHMARK(addressBook)->Arg(10'000)->Arg(100'000)->MinWarmUpTime(1)->MinTime(2)->Unit(benchmark::kMillisecond);

void orderedJsonParse(benchmark::State& state) {
  const auto text = addressBookText(10'000);
  for ([[maybe_unused]] const auto iteration : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
}
BENCHMARK(orderedJsonParse)->Unit(benchmark::kMillisecond);

void manyRequests(benchmark::State& state) {
  Account account;
  const auto text = addressBookText(1);
  endure(state, [&](int index) { ask(account, concat("request-", index), text); });
  expect(state, account.successes == kEnduranceJobs);
}
BENCHMARK(manyRequests)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pal::bench
