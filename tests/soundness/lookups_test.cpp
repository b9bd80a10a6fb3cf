// Random sequences of every family of listeners: SIP presence and feature monitors, CSTA monitors and calls, the
// members of the event channel, and SIP and mobile transfers. The test build compares each look-up of an index with a
// plain scan of every live transaction through each handler's own test, and stops the program on a difference; so a
// sequence has only to reach the look-ups, and a stopped run names its family and seed in its last line.
//
// PAL_LOOKUP_SEQUENCES=N plays N sequences of each family in place of the fixed set (scripts/lookups does).
// PAL_LOOKUP_SEED=S plays the seed S of each family named by --gtest_filter, and prints its console script.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <random>
#include <span>

#include "pal/build_options.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

// Shard s plays the seeds s, s + 4, s + 8 and so on, so these 2,000 come to 500 a shard: shard 1
// plays 1, 5, 9 up to 1997.
constexpr std::uint32_t kSequences = 2'000;  // Of each family, in all of its shards.
constexpr std::uint32_t kShards = 4;
constexpr int kSteps = 30;

// What a stopped run prints last. Written before each sequence, read by the signal handler alone.
std::array<char, 128> g_playing{};

// Runs inside an abort, where the heap and the locks of streams may be in any state, so it formats
// nothing and calls only what a signal handler may: it writes the text prepared by notePlaying,
// puts back the default action and raises the signal anew, so the program still dies of SIGABRT.
void tellPlaying(int) {
  const std::string_view text(g_playing.data());
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
  ::signal(SIGABRT, SIG_DFL);
  ::raise(SIGABRT);
}

// Called before a sequence starts, when formatting is still allowed. A longer text is cut to 127
// characters so that the terminator, by which tellPlaying finds the end, always fits.
void notePlaying(std::string_view family, std::uint32_t seed) {
  const auto text = concat("\nthe look-ups differed in the family ", family, " with PAL_LOOKUP_SEED=", seed, '\n');
  const auto length = std::min(text.size(), g_playing.size() - 1);
  text.copy(g_playing.data(), length);
  g_playing[length] = '\0';
}

// `otherwise` stands in only for an unset variable; one that is set but holds no number reads as
// 0.
std::uint32_t fromEnvironment(const char* name, std::uint32_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10)) : otherwise;
}

// Escapes nothing, so the text must have no quote or backslash, which holds for the pools and IDs
// used here.
std::string inQuotes(std::string_view text) { return concat('"', text, '"'); }

constexpr auto kSipAssociation =
    R"({"association":{"identification":{"username":"alice","domain":"example.com"},"server":{"sipProxy":"proxy.example.com"},"domain":{"domainName":"example.com","countryCode":"49","areaCode":"30"},"featureCodes":{"PICKUP_CALL":"8","NIGHT_MODE":"21"}}})";
constexpr auto kCstaAssociation =
    R"({"association":{"identification":{"username":"ann","domain":"pbx.example"},"domain":{"domainName":"pbx.example","countryCode":"49","areaCode":"30"},"server":{"cstaServer":"csta.pbx.example","cstaServerPort":"5060"}}})";
constexpr auto kRestAssociation =
    R"({"association":{"identification":{"username":"ann","domain":"pbx.example","provname":"ann@pbx.example","password":"SECRET","restCookies":{"X-Ostrel-AuthToken":{"token":"SECRET-cookie","expiresOnMillis":"1800000000000"}}},"server":{"restServer":"pbx.example","restServerUrl":"https://pbx.example/SIPManagement/rest/v1","sipProxy":"pbx.example"},"serverInfo":{"buildVersion":"7.8.0.1"},"user":{"id":"42","domainId":"3","sipUri":"201@pbx.example"},"domain":{"id":"3","domainName":"pbx.example","countryCode":"49","areaCode":"30"},"acdQueues":{"q5":{"id":"5"},"q17":{"id":"17"}}}})";

// A family decides which association is sent, how the prologue starts and which steps are drawn. A
// new one needs an entry in kFamilies and a case in playSequence, prologue and randomStep.
enum class Family : std::uint8_t { Presence, Features, Csta, Channel, SipTransfers, MobileTransfers };

// The name becomes part of the test name, so it takes letters, digits and underscores only, and it
// is what --gtest_filter and the last line of a stopped run use.
struct FamilyName {
  Family family;
  const char* name;
};

constexpr auto kFamilies = std::to_array<FamilyName>({
    {Family::Presence, "Presence"},
    {Family::Features, "Features"},
    {Family::Csta, "Csta"},
    {Family::Channel, "Channel"},
    {Family::SipTransfers, "SipTransfers"},
    {Family::MobileTransfers, "MobileTransfers"},
});

struct Shard {
  FamilyName family;
  std::uint32_t shard;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shard;
// without it a failure would print the bytes of the struct.
void PrintTo(const Shard& shard, std::ostream* stream) { *stream << shard.family.name << ' ' << shard.shard; }

std::vector<Shard> allShards() {
  std::vector<Shard> shards;
  for (const auto& family : kFamilies) {
    for (std::uint32_t shard = 0; shard < kShards; ++shard) shards.push_back({family, shard});
  }
  return shards;
}

// Buddies as a client writes them, and the URIs that notifications name: the buddies' own, their records', the
// feature codes', with parameters, of other hosts, in other cases, and of nobody.
constexpr auto kBuddies = std::to_array<std::string_view>(
    {"201", "202", "sip:203@example.com", "sip:Bob@Example.com", "groups", "pickup", "sip:201@example.com", "*21"});
constexpr auto kNotified = std::to_array<std::string_view>({
    "sip:201@example.com",
    "sip:202@example.com",
    "sip:203@example.com",
    "sip:Bob@Example.com",
    "sip:bob@example.com",
    "sip:groups@example.com",
    "sip:pickup@example.com",
    "sip:*8@example.com",
    "sip:*21@example.com",
    "sip:*21@example.com;user=phone",
    "sip:*21@EXAMPLE.COM",
    "SIP:201@EXAMPLE.COM",
    "sip:201@other.host",
    "sip:*55@example.com",
    "sip:*55@elsewhere;user=phone",
    "sip:9@example.com",
});
constexpr auto kSubscriptionStates = std::to_array<std::string_view>({"ACTIVE", "TERMINATED", "PENDING", "ACCEPTED"});
constexpr auto kSubscribeReturns = std::to_array<int>({0, 0, 3, -171001, -1});

constexpr auto kDevices = std::to_array<std::string_view>({"201", "202"});
// "x1" is the reference that the CSTA prologue gives to its monitor; the others reach a monitor
// only through a random MonitorStartResponse, so an event may well name a reference that nobody
// has.
constexpr auto kCrossRefs = std::to_array<std::string_view>({"x1", "x2", "x3", "x9"});
constexpr auto kCstaCalls = std::to_array<std::string_view>({"71", "72", "73"});
constexpr auto kCstaEvents =
    std::to_array<std::string_view>({"DeliveredEvent", "EstablishedEvent", "HeldEvent", "RetrievedEvent",
                                     "ConnectionClearedEvent", "OriginatedEvent", "TransferedEvent"});
constexpr auto kCstaAnswers = std::to_array<std::string_view>(
    {"RequestSystemStatusResponse", "GetCSTAFeaturesResponse", "MonitorStartResponse", "SnapshotDeviceResponse",
     "MakeCallResponse", "AnswerCallResponse", "ClearConnectionResponse", "HoldCallResponse", "MonitorStopResponse",
     "CSTAErrorCode", "SIPEmptyResponse", "SIPErrorResponse"});

// Start and stop draw their parameters from the same three, and separately, so a stop may hit a
// running monitor or name one that was never started.
struct ChannelMonitor {
  const char* start;
  const char* stop;
  std::array<const char*, 3> parameters;
};

// The array has room for exactly three; a kind with fewer variants repeats one, which also makes
// it likelier. Two entries of the last kind share meeting 7 with different keys, so one meeting
// can be asked for in two ways.
constexpr auto kChannelMonitors = std::to_array<ChannelMonitor>({
    {"monitorCalls", "stopMonitor", {R"({"stack":"REST"})", R"({"stack":"REST"})", "{}"}},
    {"monitorClientData",
     "stopClientDataMonitor",
     {R"({"applications":{"app":"all"}})", R"({"applications":{"app":"phone"}})",
      R"({"applications":{"a":["chat","phone"]}})"}},
    {"monitorCallQueue", "stopCallQueueMonitor", {R"({"queueId":"5"})", R"({"queueId":"17"})", R"({"queueId":"18"})"}},
    {"monitorMeetings", "stopMeetingsMonitor", {"{}", "{}", "{}"}},
    {"monitorConference",
     "stopConferenceMonitor",
     {R"({"meetingId":"7","sessionKey":"SECRET-7"})", R"({"meetingId":"8","sessionKey":"SECRET-8"})",
      R"({"meetingId":"7","sessionKey":"SECRET-77"})"}},
});

// mobileTransferStep takes the first entries by position, so a new call event belongs among them,
// with kCallEvents raised. Some events leave out a field that others of their name have, such as a
// MEETING_EVENT without meetingId, and 78 starts with the digit of meeting 7 without being it.
constexpr auto kChannelEvents = std::to_array<std::string_view>({
    R"({"name":"CTI_CALL_DIALOG","dialogId":"d1","number":"202","status":"CONNECTED"})",
    R"({"name":"CTI_CALL_DIALOG","dialogId":"d2","number":"203","status":"TERMINATED"})",
    R"({"name":"CTI_XFER_RES","dialogId":"d1","response":"RINGING"})",
    R"({"name":"CTI_XFER_RES","dialogId":"d2","secondDialog":"d1","response":"CONNECTED"})",
    R"({"name":"CTI_XFER_RES","dialogId":"d3","secondDialog":"d2","response":"FAILED"})",
    R"({"name":"CTI_XFER_RES","dialogId":"d1","secondDialog":"d3","response":"TRYING"})",
    R"({"name":"CLI_STORAGE","action":"PUT","key":"phone.ring","val":"1"})",
    R"({"name":"CLI_STORAGE","action":"PUT","key":"chat.sound","val":"1"})",
    R"({"name":"CLI_STORAGE","action":"DELETE"})",
    R"({"name":"CLI_LOG","action":"ADD","app":"phone"})",
    R"({"name":"CLI_LOG","action":"ADD"})",
    R"({"name":"ACD_CALL","callId":"c","acdId":5,"cdNum":"500","state":"QUEUED"})",
    R"({"name":"ACD_CALL","callId":"c","acdId":17,"cdNum":"500","state":"QUEUED"})",
    R"({"name":"ACD_AGENT","acdId":18,"agentId":"a1","state":"READY"})",
    R"({"name":"ACD_PROVISIONING","acdId":5})",
    R"({"name":"ACD_CALL_SEEN","acdId":5,"callId":"c1","startTime":1700000000000})",
    R"({"name":"MEETING_EVENT","meetingId":7,"event":"LOCK"})",
    R"({"name":"MEETING_EVENT","meetingId":78,"event":"START"})",
    R"({"name":"MEETING_EVENT","event":"END"})",
    R"({"name":"MEETING_PARTICIPANT_EVENT","meetingId":8,"participantId":"p1","event":"JOIN"})",
    R"({"name":"MEETING_ACTIVE_TALKER","participantId":["p1"]})",
    R"({"name":"MEETING_ACTIVE_VIDEO","meetingId":7})",
    R"({"name":"CLIENT_RELOAD"})",
});

// The first of them, which the call monitor and the transfers that it hands results to hear.
constexpr std::size_t kCallEvents = 6;

// The position is the call's index in the events, and the beginning "in" makes it an incoming call
// in sipCall.
constexpr auto kSipCalls = std::to_array<std::string_view>({"in", "in2", "out", "out2"});
constexpr auto kSipCallStates =
    std::to_array<std::string_view>({"EARLY", "CONNECTING", "CONFIRMED", "CONFIRMED", "DISCONNECTED"});
// Members without braces, to be spliced into an element by sipTransferStep; the first has no
// "final", so a transfer may get further news after it.
constexpr auto kTransferStatuses = std::to_array<std::string_view>(
    {R"("last_status":100,"last_status_text":"Trying")", R"("last_status":200,"last_status_text":"OK","final":true)",
     R"("last_status":503,"last_status_text":"Busy","final":true)"});

// Plays scripts made up at random against a fresh layer. All chance comes from random_, seeded for
// each sequence, so a seed gives the same script again; a draw from elsewhere, or one added in the
// middle, changes what seeds already noted play.
class LookupSequences : public LayerTest, public testing::WithParamInterface<Shard> {
 protected:
  void playSequence(std::uint32_t seed, bool trace) {
    // Noted first, so that a stop anywhere from the restart on names this seed.
    notePlaying(GetParam().family.name, seed);
    restart();
    random_.seed(seed);
    // IDs count from 1 again; the prologue addresses its monitor as "moni1" and relies on that.
    next_id_ = 0;
    trace_ = trace;
    switch (GetParam().family.family) {
      case Family::Presence:
      case Family::Features:
      case Family::SipTransfers:
        send(kSipAssociation);
        send(R"({"active":{"pjsip":true}})");
        break;
      case Family::Csta: send(kCstaAssociation); break;
      case Family::Channel:
      case Family::MobileTransfers: send(kRestAssociation); break;
    }
    prologue();
    for (int step = 0; step < kSteps; ++step) randomStep();
    // Far longer than a step's longest advance of 35000, so that timers still pending get their
    // chance to fire and their look-ups are compared too.
    send(R"({"advance":200000})");
  }

 private:
  // `count` must not be 0, for count - 1 would wrap round to the largest value. The standard
  // leaves the algorithm of the distribution to the library, so a seed may play otherwise with
  // another standard library.
  std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
  bool chance(std::size_t in) { return pick(in) == 0; }
  // Returns a copy, so it may be given a temporary array, as several steps do; the items must not
  // be empty, by the rule of pick.
  template <class Items>
  auto pickFrom(const Items& items) {
    return items[pick(items.size())];
  }

  void send(std::string_view line) {
    // Printed before it is played, so the script on the console includes the line that stops the
    // program.
    if (trace_) std::cerr << line << '\n';
    play(line);
  }

  std::string newId(std::string_view kind) { return concat(kind, ++next_id_); }

  // A live transaction's ID, or nothing when none is live.
  Text liveId() {
    const auto ids = live();
    if (ids.empty()) return std::nullopt;
    return pickFrom(ids);
  }

  // The ID is the method's first four letters and the running number: the first call of
  // monitorCalls is "moni1", a makeCall after it "make2". `parameters` is JSON text and goes in as
  // it is.
  void start(std::string_view method, std::string_view parameters) {
    send(concat(R"({"call":")", method, R"(","id":")", newId(method.substr(0, 4)), R"(","parameters":)", parameters,
                '}'));
  }

  void news(std::string_view engine, std::string_view name, std::string_view element, TextView to = {}) {
    const auto addressed = to ? concat(R"(,"to":)", inQuotes(*to)) : std::string();
    // What this engine delivers goes in as "body", save for its HttpErrorResponse, which like the
    // news of the other engines is an "element".
    const auto body = engine == "velmor_ostrel" && name != "HttpErrorResponse" ? "body" : "element";
    send(concat(R"({"from":")", engine, R"(","name":")", name, '"', addressed, R"(,")", body, R"(":)", element, '}'));
  }

  void toLive(std::string_view engine, std::string_view name, std::string_view element) {
    if (const auto to = liveId()) news(engine, name, element, *to);
  }

  // Each family begins with a listener that its steps can reach.
  void prologue() {
    switch (GetParam().family.family) {
      case Family::Presence: start("monitorPresence", concat(R"({"buddyUri":)", buddies(), '}')); return;
      case Family::Features: start("monitorNightMode", "{}"); return;
      case Family::Csta:
        start("monitorCalls", R"({"stack":"CSTA","monitorUri":"201"})");
        // Each text begins with the value of "name", since the wrapper below opens the object up
        // to there. The answers go in this order and leave the monitor with the reference x1.
        for (const auto* answer : {R"("RequestSystemStatusResponse","to":"moni1","element":{"systemStatus":"normal"})",
                                   R"("GetCSTAFeaturesResponse","to":"moni1","element":{})",
                                   R"("MonitorStartResponse","to":"moni1","element":{"monitorCrossRefID":"x1"})"}) {
          send(concat(R"({"from":"sipcsta","name":)", answer, '}'));
        }
        return;
      case Family::Channel:
      case Family::MobileTransfers:
        start("monitorCalls", R"({"stack":"REST"})");
        news("velmor_ostrel", "on_event", R"({"connection":"established"})", "moni1");
        return;
      case Family::SipTransfers:
        start("monitorCalls", R"({"stack":"VOIP","monitorUri":"alice@example.com"})");
        news("pjsip", "RegistrationEvent", R"({"acc_id":1,"status":200,"expiration":300})");
        return;
    }
  }

  // What every family does now and then.
  bool commonStep() {
    // Two of eight draws are taken here, so 22 or 23 of a sequence's 30 steps are left to the
    // family on average. A cancel with nothing live still uses up its step.
    switch (pick(8)) {
      case 0:
        send(concat(R"({"advance":)", pickFrom(std::to_array({10, 150, 1000, 3000, 6000, 35000})), '}'));
        return true;
      case 1:
        if (const auto id = liveId()) send(concat(R"({"cancel":)", inQuotes(*id), '}'));
        return true;
      default: return false;
    }
  }

  void randomStep() {
    if (commonStep()) return;
    switch (GetParam().family.family) {
      case Family::Presence: presenceStep(); return;
      case Family::Features: featureStep(); return;
      case Family::Csta: cstaStep(); return;
      case Family::Channel: channelStep(); return;
      case Family::SipTransfers: sipTransferStep(); return;
      case Family::MobileTransfers: mobileTransferStep(); return;
    }
  }

  std::string buddies() {
    // One in three is a single text instead of a list. A list has one to three entries drawn
    // separately, so a buddy can stand in it twice; the comma follows all but the last, while
    // count is above 1.
    if (chance(3)) return inQuotes(pickFrom(kBuddies));
    std::string list = "[";
    for (std::size_t count = 1 + pick(3); count > 0; --count) {
      list += concat(inQuotes(pickFrom(kBuddies)), count > 1 ? "," : "");
    }
    return list + "]";
  }

  void subscriptionEvent() {
    const auto state = pickFrom(kSubscriptionStates);
    auto element = concat(R"({"uri":")", pickFrom(kNotified), R"(","subscription":")", state, '"');
    // The element stays open until the closing brace in the last line. A code and reason go with
    // TERMINATED alone, and the empty third choice ends a subscription without either.
    if (state == "TERMINATED")
      element += pickFrom(std::to_array<std::string_view>(
          {R"(,"term_code":"481","term_reason":" Gone")", R"(,"term_code":"403")", ""}));
    // Half of the notifications have a body: a dialog that names its own entity, one that does
    // not, or a presence status.
    if (chance(2)) {
      element += pickFrom(std::to_array<std::string_view>({
          R"(,"body":{"dialog-info":{"@entity":"sip:*21@example.com","dialog":{"state":"confirmed"}}})",
          R"(,"body":{"dialog-info":{"dialog":{"@id":"d1","state":"early","remote":{"identity":"sip:202@example.com"}}}})",
          R"(,"body":{"presence":{"tuple":{"status":{"basic":"open"}}}})",
      }));
    }
    news("pjsip", "SubscriptionEvent", element + "}");
  }

  void subscriptionStep() {
    // Four draws in six are notifications. The others set the next one to three return codes of
    // subscribe, or switch pjsip, which goes off once in eight of these and otherwise on.
    switch (pick(6)) {
      case 0: {
        std::string codes;
        for (std::size_t count = 1 + pick(3); count > 0; --count) {
          codes += concat(pickFrom(kSubscribeReturns), count > 1 ? "," : "");
        }
        send(concat(R"({"returns":{"pjsip.subscribe":[)", codes, "]}}"));
        return;
      }
      case 1: send(concat(R"({"active":{"pjsip":)", chance(8) ? "false" : "true", "}}")); return;
      default: subscriptionEvent(); return;
    }
  }

  void presenceStep() {
    switch (pick(8)) {
      case 0:
      case 1: start("monitorPresence", concat(R"({"buddyUri":)", buddies(), '}')); return;
      case 2:
      case 3:
        // Any live transaction may be named, also one that is no presence monitor, such as an
        // earlier modifyPresenceMonitor if it has not ended.
        if (const auto id = liveId()) {
          const auto* change = chance(2) ? "insertBuddy" : "deleteBuddy";
          start("modifyPresenceMonitor",
                concat(R"({"transactionID":)", inQuotes(*id), ",\"", change, "\":", buddies(), '}'));
        }
        return;
      case 4:
        if (const auto id = liveId()) start("stopPresenceMonitor", concat(R"({"transactionID":)", inQuotes(*id), '}'));
        return;
      default: subscriptionStep(); return;
    }
  }

  void featureStep() {
    switch (pick(8)) {
      case 0: start("monitorNightMode", chance(2) ? "{}" : R"({"stack":"VOIP"})"); return;
      case 1:
        // Code 21 is the association's NIGHT_MODE, so this monitor can follow the same feature as
        // monitorNightMode, and 55 is no code of the association but occurs in kNotified.
        start("monitorFeature", pickFrom(std::to_array<std::string_view>(
                                    {R"({"featureCode":"55"})", R"({"featureName":"CFU","featureCode":"55"})",
                                     R"({"featureCode":"21"})", R"({"dialingSequence":"*55"})"})));
        return;
      case 2: start("monitorPresence", concat(R"({"buddyUri":)", buddies(), '}')); return;
      case 3:
        if (const auto id = liveId()) start("stopFeatureMonitor", concat(R"({"transactionID":)", inQuotes(*id), '}'));
        return;
      default: subscriptionStep(); return;
    }
  }

  void cstaEvent() {
    const auto event = pickFrom(kCstaEvents);
    const auto call = pickFrom(kCstaCalls);
    const auto device = concat("sip:", pickFrom(kDevices), "@pbx.example");
    // The name of the connection member depends on the event; the three tested below have their
    // own, and the other events keep this one. A HeldEvent of call 72 gets
    // "heldConnection":{"callID":"72"}.
    std::string connection = R"("connection":{"callID":")" + std::string(call) + R"("})";
    if (event == "EstablishedEvent") connection = concat(R"("establishedConnection":{"callID":")", call, R"("})");
    if (event == "ConnectionClearedEvent") connection = concat(R"("droppedConnection":{"callID":")", call, R"("})");
    if (event == "HeldEvent") connection = concat(R"("heldConnection":{"callID":")", call, R"("})");
    news("sipcsta", "event",
         concat(R"({"event":")", event, R"(","monitorCrossRefID":")", pickFrom(kCrossRefs), R"(",)", connection,
                R"(,"callingDevice":{"deviceIdentifier":")", device,
                R"("},"calledDevice":{"deviceIdentifier":"sip:0891234567@pbx.example"}})"));
  }

  void cstaAnswer() {
    const auto name = pickFrom(kCstaAnswers);
    std::string element = "{}";
    if (name == "MonitorStartResponse") element = concat(R"({"monitorCrossRefID":")", pickFrom(kCrossRefs), R"("})");
    if (name == "RequestSystemStatusResponse") element = R"({"systemStatus":"normal"})";
    if (name == "MakeCallResponse") {
      element =
          concat(R"({"callingDevice":{"callID":")", pickFrom(kCstaCalls), R"(","deviceID":"sip:201@pbx.example"}})");
    }
    if (name == "SnapshotDeviceResponse") {
      element = concat(
          R"({"crossRefIDorSnapshotData":{"snapshotData":{"snapshotDeviceResponseInfo":[{"connectionIdentifier":{"callID":")",
          pickFrom(kCstaCalls), R"("},"localCallState":{"simpleCallState":"callDelivered"}}]}}})");
    }
    if (name == "SIPEmptyResponse") element = R"({"status":"200 OK","CSeq":"9 BYE"})";
    if (name == "SIPErrorResponse") element = R"({"status":"500 Oops","CSeq":"8 INFO"})";
    // Goes to any live transaction, asked for or not, so answers also come to those that await
    // none.
    toLive("sipcsta", name, element);
  }

  void cstaStep() {
    // Drawn for every step, even where the case does not use it; moving it into the cases would
    // change what a seed plays.
    const auto device = inQuotes(pickFrom(kDevices));
    switch (pick(12)) {
      case 0: start("monitorCalls", concat(R"({"stack":"CSTA","monitorUri":)", device, '}')); return;
      case 1: start("stopMonitor", concat(R"({"stack":"CSTA","monitorUri":)", device, '}')); return;
      case 2:
        start("makeCall",
              concat(R"({"stack":"CSTA","originatingUri":)", device, R"(,"destinationUri":"089 1234567"})"));
        return;
      case 3: {
        const auto* method = pickFrom(std::to_array({"answerCall", "clearCall", "holdCall", "retrieveCall"}));
        start(method, concat(R"({"stack":"CSTA","callID":")", pickFrom(kCstaCalls), R"("})"));
        return;
      }
      case 4: news("sipcsta", "TransportDisconnected", "{}"); return;
      case 5: send(concat(R"({"active":{"sipcsta":)", chance(3) ? "false" : "true", "}}")); return;
      case 6:
      case 7: cstaAnswer(); return;
      default: cstaEvent(); return;
    }
  }

  // One to three events of the pool.
  std::string channelEvents(std::span<const std::string_view> pool = kChannelEvents) {
    std::string events;
    for (std::size_t count = 1 + pick(3); count > 0; --count) {
      events += concat(pickFrom(pool), count > 1 ? "," : "");
    }
    return concat(R"({"events":[)", events, "]}");
  }

  void channelStep() {
    // pickFrom returns a copy, which the reference keeps alive to the end of the step. As with the
    // device in cstaStep, it is drawn even when unused.
    const auto& monitor = pickFrom(kChannelMonitors);
    switch (pick(12)) {
      case 0:
      case 1: start(monitor.start, pickFrom(monitor.parameters)); return;
      case 2: start(monitor.stop, pickFrom(monitor.parameters)); return;
      case 3: toLive("velmor_ostrel", "on_event", R"({"connection":"established"})"); return;
      case 4: toLive("velmor_ostrel", "on_response", R"({"accepted":true})"); return;
      case 5: toLive("velmor_ostrel", "HttpErrorResponse", R"({"status":"ECONNRESET: closed"})"); return;
      case 6:
        start(
            "reAttach",
            R"({"identification":{"username":"ann","domain":"pbx.example","provname":"ann@pbx.example","password":"SECRET"}})");
        return;
      case 7: toLive("velmor_ostrel", "on_response", R"({"resultCode":"SUCCESS","result":{}})"); return;
      default: toLive("velmor_ostrel", "on_event", channelEvents()); return;
    }
  }

  std::string sipCall(std::string_view call_id, std::string_view state) {
    const auto index = std::ranges::find(kSipCalls, call_id) - kSipCalls.begin();
    const auto* role = call_id.starts_with("in") ? "UAS" : "UAC";
    return concat(R"({"id":)", index, R"(,"call_id":")", call_id,
                  R"(","acc_uri":"sip:200@example.com","remote_uri":"sip:20)", index, R"(@example.com","role":")", role,
                  R"(","state":")", state, R"(","last_status":200,"media_status":"ACTIVE"})");
  }

  // A ringing call of the user's pickup list, which a transfer in hand may be offering.
  void pickupOffer() {
    if (chance(3)) {
      start("monitorPresence", R"({"buddyUri":"sip:allUsers@example.com"})");
      return;
    }
    news("pjsip", "SubscriptionEvent",
         concat(R"({"uri":"sip:allUsers@example.com","subscription":"ACTIVE","body":{"dialog-info":{"@entity":"sip:)",
                pickFrom(std::to_array<std::string_view>({"201", "202", "alice"})),
                R"(@example.com","dialog":{"@id":"d1","@direction":"Recipient","@x-pickable":"true","state":"early",)",
                R"("remote":{"identity":"sip:300@example.com"}}}}})"));
  }

  void sipTransferStep() {
    // Two separate draws, so one step in four has the same call twice, and a call may be
    // transferred to itself or replaced by itself.
    const auto call_id = pickFrom(kSipCalls);
    const auto other = pickFrom(kSipCalls);
    switch (pick(16)) {
      case 0: start("monitorCalls", R"({"stack":"VOIP","monitorUri":"alice@example.com"})"); return;
      case 1: news("pjsip", "RegistrationEvent", R"({"acc_id":1,"status":200,"expiration":300})"); return;
      case 2: {
        const auto index = std::ranges::find(kSipCalls, call_id) - kSipCalls.begin();
        news("pjsip", "IncomingCallEvent",
             concat(R"({"id":)", index, R"(,"call_id":")", call_id,
                    R"(","acc_uri":"sip:200@example.com","remote_uri":"sip:0891234567@example.com"})"));
        return;
      }
      case 3: start("answerCall", concat(R"({"callID":")", call_id, R"("})")); return;
      case 4: start("makeCall", R"({"destinationUri":"202"})"); return;
      case 5: start("consultationCall", concat(R"({"callID":")", call_id, R"(","destinationUri":"201"})")); return;
      case 6: start("transferCall", concat(R"({"callID":")", call_id, R"(","heldCall":")", other, R"("})")); return;
      case 7: start("transferCall", concat(R"({"callID":")", call_id, R"(","destinationUri":"203"})")); return;
      case 8:
        // The index is 0 whichever call is meant, so here call_id alone tells the calls apart.
        news("pjsip", "TransferStatusEvent",
             concat(R"({"id":0,"call_id":")", call_id, R"(","acc_uri":"sip:200@example.com","state":"CONFIRMED",)",
                    pickFrom(kTransferStatuses), '}'));
        return;
      case 9: start("clearCall", concat(R"({"callID":")", call_id, R"("})")); return;
      case 10: news("pjsip", "CallMediaStateEvent", sipCall(call_id, "CONFIRMED")); return;
      case 11:
        news("pjsip", "ReplacedCallEvent",
             concat(R"({"replaced_call":{"call_id":")", call_id, R"("},"new_call":{"call_id":")", other,
                    R"(","acc_uri":"sip:200@example.com","remote_uri":"sip:202@example.com","role":"UAS"}})"));
        return;
      case 12: pickupOffer(); return;
      default: news("pjsip", "CallStateEvent", sipCall(call_id, pickFrom(kSipCallStates))); return;
    }
  }

  void mobileTransferStep() {
    const auto dialog = pickFrom(std::to_array<std::string_view>({"d1", "d2", "d3"}));
    switch (pick(12)) {
      case 0: start("monitorCalls", R"({"stack":"REST"})"); return;
      case 1: start("stopMonitor", R"({"stack":"REST"})"); return;
      case 2:
      case 3:
        // Half of these join two dialogs, which may be the same one, and the other half send a
        // dialog to a number.
        start("transferGSMCall",
              chance(2) ? concat(R"({"dialogId":")", dialog, R"(","secondDialog":")",
                                 pickFrom(std::to_array<std::string_view>({"d1", "d2", "d3"})), R"("})")
                        : concat(R"({"callID":")", dialog, R"(","destinationUri":"202","responseTimeout":"20"})"));
        return;
      case 4: toLive("velmor_ostrel", "on_event", R"({"connection":"established"})"); return;
      case 5: toLive("velmor_ostrel", "on_response", R"({"resultCode":"SUCCESS","result":{}})"); return;
      case 6: toLive("velmor_ostrel", "HttpErrorResponse", R"({"status":"503 Busy"})"); return;
      case 7: toLive("velmor_ostrel", "on_event", channelEvents()); return;
      // Mostly call events, so that transfers often meet the results meant for them; case 7 mixes
      // in the rest of the pool.
      default: toLive("velmor_ostrel", "on_event", channelEvents(std::span(kChannelEvents).first(kCallEvents))); return;
    }
  }

  std::mt19937 random_;
  int next_id_ = 0;
  bool trace_ = false;
};

TEST_P(LookupSequences, EveryLookUpFindsWhatItsScanFinds) {
  // GTEST_SKIP returns from the test, so nothing is played in a build where a difference would go
  // unseen.
  if constexpr (!kCheckLookups) GTEST_SKIP() << "only a build that checks its look-ups compares them";
  struct sigaction on_abort{};
  on_abort.sa_handler = tellPlaying;
  ::sigaction(SIGABRT, &on_abort, nullptr);

  const auto& [family, shard] = GetParam();
  if (std::getenv("PAL_LOOKUP_SEED") != nullptr) {
    // One shard is enough for a single seed; the others pass without playing, so the script is
    // printed once for a family.
    if (shard == 0) playSequence(fromEnvironment("PAL_LOOKUP_SEED", 0), true);
    return;
  }
  const auto sequences = fromEnvironment("PAL_LOOKUP_SEQUENCES", kSequences);
  for (auto seed = shard; seed < sequences; seed += kShards) {
    playSequence(seed, false);
    // A difference in a look-up stops the program and is named by tellPlaying; this is for
    // ordinary failures of an expectation, and ends the shard at the first seed that has one.
    if (HasFailure()) {
      ADD_FAILURE() << "in the family " << family.name << " with PAL_LOOKUP_SEED=" << seed;
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, LookupSequences, testing::ValuesIn(allShards()),
                         [](const testing::TestParamInfo<Shard>& named) {
                           return concat(named.param.family.name, named.param.shard);
                         });

}  // namespace
}  // namespace pal::test
