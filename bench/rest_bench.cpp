// REST answers, from JSON text to the client's result.
#include <nlohmann/json.hpp>

#include "bench_account.hpp"
#include "pal/runtime/json.hpp"

namespace pal::bench {
namespace {

std::string addressBookText(std::int64_t entries) {
  std::string text = R"({"resultCode":"SUCCESS","result":[)";
  for (std::int64_t id = 0; id < entries; ++id) {
    text += concat(id > 0 ? "," : "", R"({"id":)", id, R"(,"bookType":"ENTERPRISE","firstName":"First)", id,
                   R"(","lastName":"Last)", id, R"(","company":"Example Limited","department":"Sales","email":"person)",
                   id, R"(@pbx.example","businessPhone":"+4930555)", id, R"(","extension":")", 200 + id % 700,
                   R"(","siteId":)", 3 + id % 2, R"(,"sitePrefix":"81","modifiedOn":1700000000000})");
  }
  return text + "]}";
}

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
