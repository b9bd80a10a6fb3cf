/*
 * Sets up the account that benchmarks run against and plays the servers' side of it: a request
 * goes into the runtime, and the canned answers follow at once. Both are written as short JSON
 * texts that elementOf turns into elements. For CSTA, the account is given its server before its
 * first device monitor starts. Two helpers judge the runs: one marks a run as failed, the other
 * watches a long series of jobs for slowdown and heap growth.
 */
#include "bench_account.hpp"

#include <malloc.h>

#include "console/notation.hpp"
#include "pal/runtime/json.hpp"

namespace pal::bench {

Element elementOf(std::string_view name, std::string_view notation) {
  return console::fromNotation(parseJson(notation, name).element, name);
}

// The runtime is already built when this body runs, from the clock and the scripted engines, which
// are declared before it and must stay so.
Account::Account(scripted::Recorder recorder) : scripted(std::move(recorder)) {
  const auto sections = elementOf("association", R"({
      "identification":{"username":"201","domain":"pbx.example","provname":"ann@pbx.example","password":"secret"},
      "server":{"restServer":"pbx.example","restServerUrl":"https://pbx.example/rest/v1","sipProxy":"sip.pbx.example"},
      "provisioning":{},
      "prefixes":{"countryCode":"49","areaCode":"30","internationalPrefix":"00","nationalPrefix":"0"},
      "serverInfo":{"buildVersion":"7.8.0.1"},
      "user":{"id":"42","firstName":"Ann","lastName":"Lee","domainId":"3","sipUri":"201@pbx.example"},
      "domain":{"id":"3","domainName":"pbx.example","normalizationDigitCount":"5"}})");
  const auto provisioning = sections.getChild("provisioning");
  // Gives 99 keys, and MainNumber makes the hundredth. The names vary in length by key % 20, and
  // the number at the end keeps them distinct: key 1 is XKEY_1, key 20 is KEY_20.
  for (int key = 1; key < 100; ++key) {
    provisioning.appendText(concat(std::string(static_cast<std::size_t>(key % 20), 'X'), "KEY_", key), "value");
  }
  provisioning.appendText("MainNumber", "4930555201");
  runtime.association().appendChildrenOf(sections);
}

void Account::monitorCalls() {
  runtime.call("monitor", "monitorCalls",
               elementOf("parameters", R"({"stack":"VOIP","monitorUri":"201@pbx.example"})"));
  runtime.sipEvent(elementOf("RegistrationEvent", R"({"acc_id":1,"status":200,"reason":"OK","expiration":600})"));
}

void Account::useCstaServer() {
  const auto server = runtime.association().getChild("server");
  server.appendText("cstaServer", "csta.pbx.example");
  server.appendText("cstaServerPort", "5060");
}

void Account::cstaAnswer(std::string_view id, std::string_view name, std::string_view notation) {
  runtime.cstaAnswer(id, elementOf(name, notation));
}

void Account::monitorDevice(std::string_view id, std::string_view device, std::string_view reference) {
  runtime.call(id, "monitorCalls",
               elementOf("parameters", concat(R"({"stack":"CSTA","monitorUri":")", device, R"("})")));
  // The answers follow the steps of the session: system status, features, monitor start, snapshot.
  // `reference` is the id that later events must carry as monitorCrossRefID to belong to this
  // monitor.
  cstaAnswer(id, "RequestSystemStatusResponse", R"({"systemStatus":"normal"})");
  cstaAnswer(id, "GetCSTAFeaturesResponse", R"({"supportedServices":{"snapshotServList":{"snapshotDevice":""}}})");
  cstaAnswer(id, "MonitorStartResponse",
             concat(R"({"monitorCrossRefID":")", reference, R"(","transportExpires":"1800"})"));
  cstaAnswer(id, "SnapshotDeviceResponse", R"({"crossRefIDorSnapshotData":{"snapshotData":""}})");
}

void expect(benchmark::State& state, bool done) {
  if (!done) state.SkipWithError("the layer did not do the work");
}

void endure(benchmark::State& state, const std::function<void(int)>& job) {
  constexpr int kBatch = 1000;
  // Runs on across batches, so the jobs are numbered 0 to 99,999 in 100 batches. It is not reset
  // between iterations, so the figures describe the whole series only when the benchmark runs a
  // single iteration.
  int next = 0;
  const auto timeBatch = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (const int end = next + kBatch; next < end; ++next) job(next);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // glibc counts large blocks that it maps separately in hblkhd, outside uordblks, so the bytes in
  // use are the sum of both.
  const auto heapBytes = [] { return static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd); };

  for ([[maybe_unused]] const auto iteration : state) {
    const double heap_before = heapBytes();
    const double first = timeBatch();
    double last = first;
    while (next < kEnduranceJobs) last = timeBatch();
    // Near 1 when a job costs the same at the end as at the start; 2 ms for the first batch and 3
    // ms for the last give 1.5.
    state.counters["last_to_first"] = last / first;
    state.counters["heap_growth_KiB"] = (heapBytes() - heap_before) / 1024;
  }
}

}  // namespace pal::bench
