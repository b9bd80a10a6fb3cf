// A CSTA call event, from the runtime's entry to the client's reports, beside pugixml parsing the same event's text.
#include <pugixml.hpp>

#include "bench_account.hpp"

namespace pal::bench {
namespace {

// A desk phone's monitor and one established call on it.
void establishCall(Account& account) {
  account.useCstaServer();
  account.monitorDevice("monitor", "201", "x1");
  account.runtime.call(
      "call", "makeCall",
      elementOf("parameters", R"({"stack":"CSTA","originatingUri":"201","destinationUri":"030/1234567"})"));
  account.cstaAnswer("call", "MakeCallResponse",
                     R"({"callingDevice":{"callID":"71","deviceID":"sip:201@pbx.example"}})");
  account.runtime.cstaEvent(elementOf("event", R"({"event":"EstablishedEvent","monitorCrossRefID":"x1",
      "establishedConnection":{"callID":"71","deviceID":"sip:201@pbx.example"},
      "callingDevice":{"deviceIdentifier":"sip:201@pbx.example"},
      "calledDevice":{"deviceIdentifier":"sip:+49301234567@pbx.example"}})"));
}

const Element kHeldEvent = elementOf("event", R"({"event":"HeldEvent","monitorCrossRefID":"x1",
    "heldConnection":{"callID":"71","deviceID":"sip:201@pbx.example"},
    "holdingDevice":{"deviceIdentifier":"sip:201@pbx.example"},"cause":"normal"})");

const Element kRetrievedEvent = elementOf("event", R"({"event":"RetrievedEvent","monitorCrossRefID":"x1",
    "retrievedConnection":{"callID":"71","deviceID":"sip:201@pbx.example"},
    "retrievingDevice":{"deviceIdentifier":"sip:201@pbx.example"},"cause":"normal"})");

// kHeldEvent as the text on the wire.
constexpr std::string_view kHeldEventText = R"(<?xml version="1.0" encoding="UTF-8"?>
<HeldEvent><monitorCrossRefID>x1</monitorCrossRefID><heldConnection><callID>71</callID>
<deviceID>sip:201@pbx.example</deviceID></heldConnection><holdingDevice>
<deviceIdentifier>sip:201@pbx.example</deviceIdentifier></holdingDevice><cause>normal</cause></HeldEvent>)";

// The call is held and retrieved in turn, so that the call and the monitor both report every event.
void cstaCallEvent(benchmark::State& state) {
  Account account;
  establishCall(account);
  account.runtime.cstaEvent(kHeldEvent.cloneElement());
  account.reports = 0;
  account.runtime.cstaEvent(kRetrievedEvent.cloneElement());
  const auto reports_per_event = account.reports;

  account.reports = 0;
  auto event = kHeldEvent;
  auto other = kRetrievedEvent;
  for ([[maybe_unused]] const auto iteration : state) {
    account.runtime.cstaEvent(event);
    std::swap(event, other);
  }
  expect(state, reports_per_event >= 2 && account.reports == reports_per_event * state.iterations());
}
BENCHMARK(cstaCallEvent);

void pugixmlParse(benchmark::State& state) {
  for ([[maybe_unused]] const auto iteration : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(kHeldEventText.data(), kHeldEventText.size()));
  }
  pugi::xml_document document;
  document.load_buffer(kHeldEventText.data(), kHeldEventText.size());
  expect(state, std::string_view(document.child("HeldEvent").child("heldConnection").child_value("callID")) == "71");
}
BENCHMARK(pugixmlParse);

}  // namespace
}  // namespace pal::bench
