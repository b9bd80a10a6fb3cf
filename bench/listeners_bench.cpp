// One event among many live listeners of its kind, which the event does not concern, and the set-up of those
// listeners. An event should cost about the same among 1,000 as among 10, and a set-up grow with the listeners alone.
//
// The work of one event runs in `deliverOne`, and each set-up in a function of its own, so that callgrind can count
// their instructions alone: --toggle-collect='*deliverOne*', or '*setUpCstaCalls*' and so on.
#include <array>

#include "bench_account.hpp"
#include "pal/runtime/json.hpp"

namespace pal::bench {
namespace {

// A CSTA event of a call on the device of the monitor `reference`, with its connection and the parties.
Element cstaCallEvent(std::string_view name, std::string_view reference, std::string_view parts) {
  return elementOf("event", concat(R"({"event":")", name, R"(","monitorCrossRefID":")", reference, R"(",)", parts,
                                   R"(,"cause":"normal"})"));
}

std::string connection(std::string_view name, std::string_view call_id, std::string_view device) {
  return concat('"', name, R"(":{"callID":")", call_id, R"(","deviceID":"sip:)", device, R"(@pbx.example"})");
}

std::string party(std::string_view name, std::string_view device) {
  return concat(R"(,")", name, R"(":{"deviceIdentifier":"sip:)", device, R"(@pbx.example"})");
}

Element heldEvent(std::string_view reference, std::string_view call_id, std::string_view device) {
  return cstaCallEvent("HeldEvent", reference,
                       connection("heldConnection", call_id, device) + party("holdingDevice", device));
}

Element retrievedEvent(std::string_view reference, std::string_view call_id, std::string_view device) {
  return cstaCallEvent("RetrievedEvent", reference,
                       connection("retrievedConnection", call_id, device) + party("retrievingDevice", device));
}

// Calls placed from the monitored phone, each answered and established.
[[gnu::noinline]] void setUpCstaCalls(Account& account, std::int64_t calls) {
  for (std::int64_t index = 0; index < calls; ++index) {
    const auto id = concat("call-", index);
    const auto call_id = concat(71 + index);
    account.runtime.call(id, "makeCall",
                         elementOf("parameters", R"({"stack":"CSTA","originatingUri":"201","destinationUri":"202"})"));
    account.cstaAnswer(id, "MakeCallResponse",
                       concat(R"({"callingDevice":{"callID":")", call_id, R"(","deviceID":"sip:201@pbx.example"}})"));
    account.runtime.cstaEvent(elementOf("event", concat(R"({"event":"EstablishedEvent","monitorCrossRefID":"x1",
        "establishedConnection":{"callID":")",
                                                        call_id, R"(","deviceID":"sip:201@pbx.example"},
        "callingDevice":{"deviceIdentifier":"sip:201@pbx.example"},
        "calledDevice":{"deviceIdentifier":"sip:202@pbx.example"}})")));
  }
}

[[gnu::noinline]] void setUpCstaMonitors(Account& account, std::int64_t monitors) {
  for (std::int64_t index = 0; index < monitors; ++index) {
    account.monitorDevice(concat("monitor-", index), concat(2000 + index), concat("x", index));
  }
}

// Each monitor watches a buddy of its own.
[[gnu::noinline]] void setUpPresenceMonitors(Account& account, std::int64_t monitors) {
  for (std::int64_t index = 0; index < monitors; ++index) {
    account.runtime.call(concat("presence-", index), "monitorPresence",
                         elementOf("parameters", concat(R"({"buddyUri":"sip:)", 2000 + index, R"(@pbx.example"})")));
  }
  account.advance(3s);
}

Element presenceNotification(std::string_view uri, std::string_view basic) {
  return elementOf("SubscriptionEvent", concat(R"({"uri":")", uri, R"(","subscription":"ACTIVE",
      "body":{"presence":{"@entity":")",
                                               uri, R"(","tuple":{"status":{"basic":")", basic, R"("}}}}})"));
}

Element voipCallEvent(std::string_view name, std::string_view call_id, std::int64_t index, std::string_view state,
                      std::string_view members) {
  return elementOf(name, concat('{', members, R"(,"call_id":")", call_id, R"(","id":)", index, R"(,"state":")", state,
                                R"(","acc_id":1,"acc_uri":"sip:201@pbx.example","remote_uri":"sip:202@pbx.example",
      "role":"UAC"})"));
}

// Each monitor watches a feature of its own, by its code.
[[gnu::noinline]] void setUpFeatureMonitors(Account& account, std::int64_t monitors) {
  for (std::int64_t index = 0; index < monitors; ++index) {
    account.runtime.call(concat("feature-", index), "monitorFeature",
                         elementOf("parameters", concat(R"({"featureCode":")", 1000 + index, R"("})")));
  }
}

Element dialogNotification(std::string_view uri, std::string_view state) {
  return elementOf("SubscriptionEvent", concat(R"({"uri":")", uri, R"(","subscription":"ACTIVE",
      "body":{"dialog-info":{"@entity":")",
                                               uri, R"(","@state":"full","dialog":{"@id":"d1","@call-id":"c1",
        "@direction":"Recipient","state":")",
                                               state, R"(","remote":{"identity":"sip:300@pbx.example"}}}}})"));
}

// Calls placed and answered, each being transferred blind: held, and the REFER sent.
[[gnu::noinline]] void setUpTransfers(Account& account, std::int64_t transfers) {
  for (std::int64_t index = 0; index < transfers; ++index) {
    const auto id = concat("call-", index);
    account.runtime.call(id, "makeCall", elementOf("parameters", R"({"destinationUri":"202"})"));
    account.runtime.sipEvent(voipCallEvent("CallStateEvent", id, index, "CONFIRMED", R"("media_status":"ACTIVE")"));
    account.runtime.call(concat("transfer-", index), "transferCall",
                         elementOf("parameters", concat(R"({"callID":")", id, R"(","destinationUri":"300"})")));
    account.runtime.sipEvent(
        voipCallEvent("CallMediaStateEvent", id, index, "CONFIRMED", R"("media_status":"LOCAL_HOLD")"));
  }
}

void useRecordingNumber(Account& account) {
  account.runtime.association().getChild("domain").appendText("recordingNumber", "700");
}

// Calls placed and answered, each recorded through a three-way call to the recording number, which answers. A call's
// index is twice its number, its recording's one more.
[[gnu::noinline]] void setUpRecordings(Account& account, std::int64_t recordings) {
  for (std::int64_t index = 0; index < recordings; ++index) {
    const auto id = concat("call-", index);
    account.runtime.call(id, "makeCall", elementOf("parameters", R"({"destinationUri":"202"})"));
    account.runtime.sipEvent(voipCallEvent("CallStateEvent", id, 2 * index, "CONFIRMED", R"("media_status":"ACTIVE")"));
    account.runtime.call(concat("recording-", index), "startRecordingCall",
                         elementOf("parameters", concat(R"({"callID":")", id, R"("})")));
    account.runtime.sipEvent(voipCallEvent("CallStateEvent", concat("recorder-", index), 2 * index + 1, "CONFIRMED",
                                           R"("media_status":"ACTIVE")"));
  }
}

// One more call, placed, answered and cleared, whose transaction then ends.
[[gnu::noinline]] void deliverOneCall(Account& account, std::int64_t index) {
  const auto id = concat("another-", index);
  account.runtime.call(id, "makeCall", elementOf("parameters", R"({"destinationUri":"203"})"));
  for (const auto* call_state : {"CONFIRMED", "DISCONNECTED"}) {
    account.runtime.sipEvent(voipCallEvent("CallStateEvent", id, index, call_state, R"("media_status":"ACTIVE")"));
  }
  account.advance(10s);
}

// The events of one call, or two, on the device 2000 of the monitor x0, in a cycle that leaves the device as it was:
// 0 rings and clears a call, 1 initiates and clears one, 2 rings and diverts one, 3 rings two and transfers them.
std::vector<Element> cstaCycle(std::int64_t kind) {
  const auto ring = [](std::string_view call_id) {
    return cstaCallEvent("DeliveredEvent", "x0",
                         connection("connection", call_id, "2000") + party("callingDevice", "300") +
                             party("calledDevice", "2000") + party("alertingDevice", "2000"));
  };
  const auto clear = cstaCallEvent("ConnectionClearedEvent", "x0",
                                   connection("droppedConnection", "71", "2000") + party("releasingDevice", "2000"));
  switch (kind) {
    case 0: return {ring("71"), clear};
    case 1:
      return {cstaCallEvent("ServiceInitiatedEvent", "x0", connection("initiatedConnection", "71", "2000")), clear};
    case 2:
      return {ring("71"), cstaCallEvent("DivertedEvent", "x0",
                                        connection("connection", "71", "2000") + party("divertingDevice", "2000") +
                                            party("newDestination", "300"))};
    default:
      return {ring("71"), ring("72"),
              cstaCallEvent(
                  "TransferedEvent", "x0",
                  concat(connection("primaryOldCall", "71", "2000"), ',', connection("secondaryOldCall", "72", "2000"),
                         party("transferringDevice", "2000"), party("transferredToDevice", "300")))};
  }
}

// The REST call monitor, signed in by a cookie and its channel open, and mobile calls being transferred blind, each
// answered by the server and awaiting the channel's events.
void monitorRestCalls(Account& account) {
  const auto cookie = account.runtime.association()
                          .ensureChild("identification")
                          .ensureChild("restCookies")
                          .ensureChild("X-Ostrel-AuthToken");
  cookie.replaceText("token", "cookie");
  cookie.replaceText("expiresOnMillis", SimulatedClock::kStart + 86'400'000);
  account.runtime.call("rest-monitor", "monitorCalls", elementOf("parameters", R"({"stack":"REST"})"));
  account.runtime.restEntry("rest-monitor", RestEntry::on_event,
                            parseJson(R"({"connection":"open"})", "message").element);
}

[[gnu::noinline]] void setUpMobileTransfers(Account& account, std::int64_t transfers) {
  for (std::int64_t index = 0; index < transfers; ++index) {
    const auto id = concat("transfer-", index);
    account.runtime.call(id, "transferGSMCall",
                         elementOf("parameters", concat(R"({"dialogId":"d)", index, R"(","destinationUri":"202"})")));
    account.runtime.restEntry(id, RestEntry::on_response,
                              parseJson(R"({"resultCode":"SUCCESS","result":{}})", "response").element);
  }
}

Element transferResult(std::string_view dialog, std::string_view response) {
  return parseJson(concat(R"({"events":[{"name":"CTI_XFER_RES","dialogId":")", dialog, R"(","response":")", response,
                          R"("}]})"),
                   "message")
      .element;
}

[[gnu::noinline]] void deliverOneMessage(Account& account, const Element& message) {
  account.runtime.restEntry("rest-monitor", RestEntry::on_event, message.cloneElement());
}

[[gnu::noinline]] void deliverOne(Account& account, const Element& event, bool csta) {
  csta ? account.runtime.cstaEvent(event) : account.runtime.sipEvent(event);
}

// The two events alternate, so that each is news and is reported. Gives the reports of each event.
std::int64_t alternate(benchmark::State& state, Account& account, Element event, Element other, bool csta) {
  deliverOne(account, event.cloneElement(), csta);
  account.reports = 0;
  deliverOne(account, other.cloneElement(), csta);
  const auto reports_per_event = account.reports;
  account.reports = 0;
  for ([[maybe_unused]] const auto iteration : state) {
    deliverOne(account, event, csta);
    std::swap(event, other);
  }
  return account.reports == reports_per_event * state.iterations() ? reports_per_event : 0;
}

using Prepare = void (*)(Account&);
using SetUp = void (*)(Account&, std::int64_t);

void prepareVoip(Account& account) { account.monitorCalls(); }

void usePickupCode(Account& account) {
  account.runtime.association().ensureChild("featureCodes").replaceText("PICKUP_CALL", "8");
}

void preparePickups(Account& account) {
  account.monitorCalls();
  usePickupCode(account);
}

void cstaCallAmongCalls(benchmark::State& state) {
  Account account;
  account.useCstaServer();
  account.monitorDevice("monitor", "201", "x1");
  setUpCstaCalls(account, state.range(0));
  // The monitor and the call each report.
  expect(state, alternate(state, account, heldEvent("x1", "71", "201"), retrievedEvent("x1", "71", "201"), true) >= 2);
}
BENCHMARK(cstaCallAmongCalls)->Arg(10)->Arg(1000);

void cstaEventAmongMonitors(benchmark::State& state) {
  Account account;
  account.useCstaServer();
  setUpCstaMonitors(account, state.range(0));
  expect(state,
         alternate(state, account, heldEvent("x0", "71", "2000"), retrievedEvent("x0", "71", "2000"), true) >= 1);
}
BENCHMARK(cstaEventAmongMonitors)->Arg(10)->Arg(1000);

// Each monitor watches a buddy of that user part in a domain of its own: g0.example, g1.example and so on.
void startGroupMonitors(Account& account, std::int64_t monitors, std::string_view user) {
  for (std::int64_t index = 0; index < monitors; ++index) {
    account.runtime.call(concat(user, '-', index), "monitorPresence",
                         elementOf("parameters", concat(R"({"buddyUri":"sip:)", user, "@g", index, R"(.example"})")));
  }
  account.advance(3s);
}

// Each watches its pickup group, through the server's pickup code.
[[gnu::noinline]] void setUpPickupMonitors(Account& account, std::int64_t monitors) {
  startGroupMonitors(account, monitors, "pickup");
}

// Each watches the dialogs of all users of its domain.
[[gnu::noinline]] void setUpAllUsersMonitors(Account& account, std::int64_t monitors) {
  startGroupMonitors(account, monitors, "allUsers");
}

// A call that rings in the group, on offer while it is early.
Element pickupNotification(std::string_view group, std::string_view state) {
  return elementOf("SubscriptionEvent", concat(R"({"uri":"sip:*8@)", group, R"(","subscription":"ACTIVE",
      "purpose":"pickup","body":{"dialog-info":{"@entity":"sip:201@)",
                                               group, R"(","@state":"full","dialog":{"@id":"d1","@call-id":"c1",
        "@local-tag":"l1","@remote-tag":"r1","@direction":"recipient","state":")",
                                               state, R"(","local":{"identity":"sip:201@)", group,
                                               R"("},"remote":{"identity":"sip:300@pbx.example"}}}}})"));
}

// The same call, as the dialogs of all users show it.
Element allUsersNotification(std::string_view group, std::string_view state) {
  auto notification = pickupNotification(group, state);
  notification.replaceText("uri", concat("sip:allUsers@", group));
  notification.removeChild("purpose");
  return notification;
}

// Two notifications of the first monitor's subscription alternate, among the monitors that `set_up` starts. Each
// gives `reports` reports: those of that monitor alone.
struct NotificationsAmongMonitors {
  const char* name;
  Prepare prepare;
  SetUp set_up;
  Element (*notification)(std::string_view address, std::string_view state);
  const char* address;
  std::array<const char*, 2> states;
  std::int64_t reports;
};

// A pickup offer is of a call that rings in the first monitor's group and is then cleared.
constexpr auto kNotifications = std::to_array<NotificationsAmongMonitors>({
    {"presenceAmongMonitors",
     prepareVoip,
     setUpPresenceMonitors,
     presenceNotification,
     "sip:2000@pbx.example",
     {"open", "closed"},
     1},
    {"featureAmongMonitors",
     prepareVoip,
     setUpFeatureMonitors,
     dialogNotification,
     "sip:*1000@pbx.example",
     {"confirmed", "terminated"},
     1},
    {"dialogAmongMonitors",
     prepareVoip,
     setUpPresenceMonitors,
     dialogNotification,
     "sip:2000@pbx.example",
     {"confirmed", "terminated"},
     1},
    {"pickupAmongMonitors",
     preparePickups,
     setUpPickupMonitors,
     pickupNotification,
     "g0.example",
     {"early", "terminated"},
     1},
    {"allUsersPickupAmongMonitors",
     preparePickups,
     setUpAllUsersMonitors,
     allUsersNotification,
     "g0.example",
     {"early", "terminated"},
     2},
});

const bool kNotificationsRegistered = [] {
  for (const auto& row : kNotifications) {
    benchmark::RegisterBenchmark(
        row.name,
        [row](benchmark::State& state) {
          Account account;
          row.prepare(account);
          row.set_up(account, state.range(0));
          auto first = row.notification(row.address, row.states[0]);
          auto second = row.notification(row.address, row.states[1]);
          expect(state, alternate(state, account, std::move(first), std::move(second), false) == row.reports);
        })
        ->Arg(10)
        ->Arg(1000);
  }
  return true;
}();

void transferAmongTransfers(benchmark::State& state) {
  Account account;
  account.monitorCalls();
  setUpTransfers(account, state.range(0));
  const auto status = [](int code) {
    return voipCallEvent("TransferStatusEvent", "call-0", 0, "CONFIRMED",
                         concat(R"("last_status":)", code, R"(,"last_status_text":"Text")"));
  };
  expect(state, alternate(state, account, status(100), status(180), false) >= 1);
}
BENCHMARK(transferAmongTransfers)->Arg(10)->Arg(1000);

// Recorded calls, each of which and whose recording have succeeded.
bool startRecordedCalls(Account& account, std::int64_t calls) {
  account.monitorCalls();
  useRecordingNumber(account);
  account.successes = 0;
  setUpRecordings(account, calls);
  return account.successes == 2 * calls;
}

void callAmongRecordings(benchmark::State& state) {
  Account account;
  const bool recorded = startRecordedCalls(account, state.range(0));
  account.successes = 0;
  std::int64_t next = 2 * state.range(0);
  for ([[maybe_unused]] const auto iteration : state) deliverOneCall(account, next++);
  expect(state, recorded && account.successes == state.iterations());
}
BENCHMARK(callAmongRecordings)->Arg(10)->Arg(1000);

void holdAmongRecordings(benchmark::State& state) {
  Account account;
  const bool recorded = startRecordedCalls(account, state.range(0));
  const auto media = [](std::string_view status) {
    return voipCallEvent("CallMediaStateEvent", "call-0", 0, "CONFIRMED", concat(R"("media_status":")", status, '"'));
  };
  // The call and the monitor each report.
  expect(state, recorded && alternate(state, account, media("LOCAL_HOLD"), media("ACTIVE"), false) >= 2);
}
BENCHMARK(holdAmongRecordings)->Arg(10)->Arg(1000);

// Each cycle of events is delivered twice first, so that the monitor's record of its calls is as it will stay.
void cstaCallEventsAmongMonitors(benchmark::State& state) {
  Account account;
  account.useCstaServer();
  setUpCstaMonitors(account, state.range(1));
  const auto events = cstaCycle(state.range(0));
  for (int round = 0; round < 2; ++round) {
    for (const auto& event : events) account.runtime.cstaEvent(event.cloneElement());
  }
  account.reports = 0;
  std::size_t next = 0;
  for ([[maybe_unused]] const auto iteration : state) {
    deliverOne(account, events[next], true);
    next = (next + 1) % events.size();
  }
  expect(state, account.reports >= state.iterations());
}
BENCHMARK(cstaCallEventsAmongMonitors)->ArgsProduct({{0, 1, 2, 3}, {10, 1000}});

// The monitor and the transfer each report every event.
void mobileTransferAmongTransfers(benchmark::State& state) {
  Account account;
  monitorRestCalls(account);
  setUpMobileTransfers(account, state.range(0));
  std::array events = {transferResult("d0", "TRYING"), transferResult("d0", "PROCEEDING")};
  account.reports = 0;
  std::size_t next = 0;
  for ([[maybe_unused]] const auto iteration : state) deliverOneMessage(account, events.at(next++ % events.size()));
  expect(state, account.reports == 2 * state.iterations());
}
BENCHMARK(mobileTransferAmongTransfers)->Arg(10)->Arg(1000);

// The set-ups alone, once each: what the account needs first, and the set-up that is counted.
struct SetUpAlone {
  const char* name;
  Prepare prepare;
  SetUp set_up;
};

void prepareCstaCalls(Account& account) {
  account.useCstaServer();
  account.monitorDevice("monitor", "201", "x1");
}
void prepareCstaMonitors(Account& account) { account.useCstaServer(); }
void prepareRecordings(Account& account) {
  account.monitorCalls();
  useRecordingNumber(account);
}

constexpr auto kSetUps = std::to_array<SetUpAlone>({
    {"cstaCallsSetUp", prepareCstaCalls, setUpCstaCalls},
    {"cstaMonitorsSetUp", prepareCstaMonitors, setUpCstaMonitors},
    {"presenceMonitorsSetUp", prepareVoip, setUpPresenceMonitors},
    {"pickupMonitorsSetUp", preparePickups, setUpPickupMonitors},
    {"allUsersMonitorsSetUp", preparePickups, setUpAllUsersMonitors},
    {"featureMonitorsSetUp", prepareVoip, setUpFeatureMonitors},
    {"transfersSetUp", prepareVoip, setUpTransfers},
    {"recordingsSetUp", prepareRecordings, setUpRecordings},
    {"mobileTransfersSetUp", monitorRestCalls, setUpMobileTransfers},
});

const bool kSetUpsRegistered = [] {
  for (const auto& row : kSetUps) {
    benchmark::RegisterBenchmark(row.name,
                                 [row](benchmark::State& state) {
                                   for ([[maybe_unused]] const auto iteration : state) {
                                     Account account;
                                     row.prepare(account);
                                     row.set_up(account, state.range(0));
                                   }
                                 })
        ->Arg(100)
        ->Arg(1000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace pal::bench
