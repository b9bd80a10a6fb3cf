// Call events and presence notifications, from the runtime's entry to the client's reports.
#include "bench_account.hpp"

namespace pal::bench {
namespace {

const Element kDestination = elementOf("parameters", R"({"destinationUri":"030/1234567"})");

const Element kCallEvent = elementOf("CallStateEvent", R"({
    "id":0,"acc_id":1,"call_id":"8f2c41d0-77aa-4b1e-9c55-0d3e6a1b2c4f","acc_uri":"sip:201@pbx.example",
    "remote_uri":"sip:+49301234567@pbx.example","remote_display_name":"Bob Meyer","local_uri":"sip:201@pbx.example",
    "role":"UAC","state":"CONFIRMED","last_status":200,"last_status_text":"OK","media_status":"ACTIVE","transport":"TLS",
    "audio_protocol":"RTP/SAVP","total_duration":"12.345"})");

// The first of the live calls is held and retrieved in turn, so that the call and the monitor both report every event.
// The others are established calls that the event does not concern.
void callEvent(benchmark::State& state) {
  Account account;
  account.monitorCalls();
  Element event;
  for (int index = 0; index < state.range(0); ++index) {
    const auto id = concat("call-", index);
    account.runtime.call(id, "makeCall", kDestination);
    const auto established = kCallEvent.cloneElement();
    established.replaceText("id", index);
    established.replaceText("call_id", concat(id, "-8f2c41d0-77aa-4b1e-9c55-0d3e6a1b2c4f"));
    account.runtime.sipEvent(established);
    if (index == 0) event = established.cloneElement("CallMediaStateEvent");
  }

  auto other = event.cloneElement();
  event.replaceText("media_status", "LOCAL_HOLD");
  account.reports = 0;
  for ([[maybe_unused]] const auto iteration : state) {
    account.runtime.sipEvent(event);
    std::swap(event, other);
  }
  expect(state, account.reports == 2 * state.iterations());
}
BENCHMARK(callEvent)->Arg(1)->Arg(100)->Arg(1000);

// A buddy's number of more digits than the domain's extensions is watched in its canonical form, so the notifications
// name the URIs that the monitor subscribed, as a user agent's would.
void presenceNotification(benchmark::State& state) {
  std::vector<Element> notifications;
  Account account([&](const scripted::EngineCall& call) {
    if (call.primitive != "subscribe" || call.argument.getChild("Event").textView() != "presence") return;
    const auto uri = call.argument.getChild("To").textView();
    notifications.push_back(elementOf("SubscriptionEvent", concat(R"({"uri":")", uri, R"(","subscription":"ACTIVE",
        "body":{"presence":{"@entity":")",
                                                                  uri, R"(","tuple":{"status":{"basic":"open"}}}}})")));
  });
  account.monitorCalls();
  const auto buddies = newElement("parameters");
  for (int buddy = 0; buddy < state.range(0); ++buddy)
    buddies.appendText("buddyUri", concat("sip:", 2000 + buddy, "@pbx.example"));
  account.runtime.call("presence", "monitorPresence", buddies);
  account.advance(3s);
  for (const auto& notification : notifications) account.runtime.sipEvent(notification);

  account.reports = 0;
  std::size_t next = 0;
  for ([[maybe_unused]] const auto iteration : state) {
    account.runtime.sipEvent(notifications[next++ % notifications.size()]);
  }
  expect(state, std::ssize(notifications) == state.range(0) && account.reports == state.iterations());
}
BENCHMARK(presenceNotification)->Arg(10)->Arg(1000)->Arg(100'000);

void manyCalls(benchmark::State& state) {
  Account account;
  account.monitorCalls();
  account.successes = 0;
  endure(state, [&](int index) {
    const auto id = concat("call-", index);
    account.runtime.call(id, "makeCall", kDestination);
    for (const auto* call_state : {"CONFIRMED", "DISCONNECTED"}) {
      const auto event = kCallEvent.cloneElement();
      event.replaceText("id", index);
      event.replaceText("call_id", id);
      event.replaceText("state", call_state);
      account.runtime.sipEvent(event);
    }
    account.advance(10s);
  });
  expect(state, account.successes == kEnduranceJobs);
}
BENCHMARK(manyCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pal::bench
