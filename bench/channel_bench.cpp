// Monitors on the shared event channel: an event that one of them asked for, among 10 and 1,000 members, and the
// start of 100 and 1,000 members. For the events each member watches an id of its own.
#include <algorithm>
#include <array>

#include "bench_account.hpp"
#include "pal/runtime/json.hpp"

namespace pal::bench {
namespace {

struct MonitorKind {
  const char* method;
  std::string (*parameters)(int member);
  std::string (*event)(int member);  // One that concerns that member alone.
};

constexpr auto kKinds = std::to_array<MonitorKind>({
    {"monitorCallQueue", [](int member) { return concat(R"({"queueId":")", member, "\"}"); },
     [](int member) {
       return concat(R"({"name":"ACD_CALL","callId":"c1","acdId":)", member,
                     R"(,"cgNum":"202","cdNum":"500","state":"QUEUED"})");
     }},
    {"monitorCallQueue", [](int member) { return concat(R"({"queueId":")", member, "\"}"); },
     [](int member) {
       return concat(R"({"name":"ACD_AGENT","acdId":)", member, R"(,"usrId":42,"state":"AVAILABLE"})");
     }},
    {"monitorClientData", [](int member) { return concat(R"({"applications":{"app":"app)", member, "\"}}"); },
     [](int member) {
       return concat(R"({"name":"CLI_STORAGE","action":"PUT","key":"app)", member, R"(.ring","val":"1"})");
     }},
    {"monitorConference",
     [](int member) { return concat(R"({"meetingId":")", member + 1, R"(","sessionKey":"key-)", member, "\"}"); },
     [](int member) { return concat(R"({"name":"MEETING_EVENT","meetingId":)", member + 1, R"(,"event":"LOCK"})"); }},
});

// Stored queues for the queue monitors, and the cookie that lets the monitors share the channel.
void prepare(Account& account, int members) {
  auto& assoc = account.runtime.association();
  const auto queues = assoc.ensureChild("acdQueues");
  for (int member = 0; member < members; ++member)
    queues.appendChild(newElement(concat('q', member), {newElement("id", concat(member))}));
  const auto cookie = assoc.ensureChild("identification").ensureChild("restCookies").ensureChild("X-Ostrel-AuthToken");
  cookie.replaceText("token", "cookie");
  cookie.replaceText("expiresOnMillis", SimulatedClock::kStart + 86'400'000);
}

std::string memberId(int member) { return concat("m", member); }

// The members watch `ids` ids in turn.
[[gnu::noinline]] void startMonitors(Account& account, const MonitorKind& kind, int members, int ids) {
  for (int member = 0; member < members; ++member) {
    account.runtime.call(memberId(member), kind.method, elementOf("parameters", kind.parameters(member % ids)));
  }
}

[[gnu::noinline]] void deliver(Account& account, const Element& message) {
  account.runtime.restEntry("m0", RestEntry::on_event, message.cloneElement());
}

Element messageOf(const MonitorKind& kind, int member) {
  return parseJson(concat(R"({"time":1700000000,"events":[)", kind.event(member), "]}"), "message").element;
}

// The event goes in turn to the first member, the one in the middle and the last.
void channelEvent(benchmark::State& state) {
  const auto& kind = kKinds.at(static_cast<std::size_t>(state.range(0)));
  const auto members = static_cast<int>(state.range(1));
  Account account;
  prepare(account, members);
  startMonitors(account, kind, members, members);
  account.runtime.restEntry("m0", RestEntry::on_event, parseJson(R"({"connection":"up"})", "message").element);
  const std::array messages = {messageOf(kind, 0), messageOf(kind, members / 2), messageOf(kind, members - 1)};
  // The first event gives every member its result.
  account.runtime.restEntry("m0", RestEntry::on_event, messages[0].cloneElement());

  account.reports = 0;
  std::size_t next = 0;
  for ([[maybe_unused]] const auto iteration : state) deliver(account, messages.at(next++ % messages.size()));
  expect(state, account.reports == state.iterations());
}
// Arguments: the row of kKinds, and the number of members.
BENCHMARK(channelEvent)->ArgsProduct({{0, 1, 2, 3}, {10, 1000}});

// With ids of their own, each start sends a channel request that names all ids so far, and so the start of all costs
// the square of their number. Ten ids stand for monitors that watch some of the same ids.
void channelSetUp(benchmark::State& state) {
  const auto& kind = kKinds.at(static_cast<std::size_t>(state.range(0)));
  const auto members = static_cast<int>(state.range(1));
  const auto ids = std::min(members, static_cast<int>(state.range(2)));
  for ([[maybe_unused]] const auto iteration : state) {
    state.PauseTiming();
    {
      Account account;
      prepare(account, members);
      state.ResumeTiming();
      startMonitors(account, kind, members, ids);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
// Arguments: the row of kKinds, the number of members, and of ids.
BENCHMARK(channelSetUp)
    ->ArgsProduct({{0, 2, 3}, {100, 1000}, {10, 1000}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pal::bench
