// A peer's answer that comes to a transaction which sent no request that it could answer.
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

enum class Kind : std::uint8_t { Csta, Sip, Rest, Dns };

struct Answer {
  Kind kind;
  std::string_view engine;
  std::string_view name;
  std::string_view element;
};

constexpr auto kAnswers = std::to_array<Answer>({
    {Kind::Csta, "sipcsta", "GetCSTAFeaturesResponse", R"({"supportedServices":{"makeCall":""}})"},
    {Kind::Csta, "sipcsta", "RequestSystemStatusResponse", "{}"},
    {Kind::Csta, "sipcsta", "MonitorStartResponse", R"({"monitorCrossRefID":"x9"})"},
    {Kind::Csta, "sipcsta", "MakeCallResponse", R"({"callingDevice":{"callID":"9","deviceID":"sip:201@pbx"}})"},
    {Kind::Csta, "sipcsta", "CSTAErrorCode", R"({"operation":"invalidDestination"})"},
    {Kind::Sip, "pjsip", "getDeviceAudioResponse", R"({"output":"headset"})"},
    {Kind::Sip, "pjsip", "getDeviceVideoResponse", R"({"input":"camera"})"},
    {Kind::Sip, "pjsip", "transmitVideoResponse", R"({"result":"SUCCESS"})"},
    {Kind::Rest, "velmor_ostrel", "on_response", R"({"resultCode":"SUCCESS","result":{"token":"SECRET-x"}})"},
    {Kind::Rest, "velmor_ostrel", "HttpErrorResponse", R"({"status":"503 Busy"})"},
    {Kind::Rest, "velmor_ostrel", "on_set_cookie", R"({"cookie":"JSESSIONID=SECRET-j; Path=/"})"},
    {Kind::Rest, "velmor_ostrel", "on_alt_server", R"("pbx.example")"},
    {Kind::Rest, "velmor_ostrel", "Fault", "{}"},
    {Kind::Dns, "dns_resolver", "on_dns_response", R"({"name":"_sip._tcp.pbx","type":"SRV","records":[]})"},
});

// An account that every stack serves, with a transaction of each that waits for an answer of its own kind or none.
class UnawaitedAnswers : public RestTest {
 protected:
  UnawaitedAnswers() {
    given(R"({"server":{"restServer":"pbx.example","restServerUrl":"https://pbx.example/SIPManagement/rest/v1",
                        "cstaServer":"csta.pbx","cstaServerPort":"5060","sipProxy":"proxy.example"},
              "csta":{"supportedServices":""}})");
    setActive("pjsip");
    setActive("sipcsta");

    call("meetings", "monitorMeetings");
    respond(R"({"accepted":true})", "meetings");
    message(R"({"connection":"up"})", "meetings");
    call("desk", "monitorCalls", R"({"stack":"CSTA","monitorUri":"201"})");
    csta("MonitorStartResponse", R"({"monitorCrossRefID":"x1"})", "desk");
    call("voip", "makeCall", R"({"stack":"VOIP","destinationUri":"202"})");
    call("books", "getAvailableAddressBookNames");
    call("dial", "makeCall", R"({"stack":"CSTA","originatingUri":"201","destinationUri":"202"})");
    takeCalls();
    takeRequests();
  }
};

struct Receiver {
  std::string_view id;
  bool (*awaits)(const Answer& answer);  ///< What it may be sent.
};

template <Kind kind>
bool ofKind(const Answer& answer) {
  return answer.kind == kind;
}

TEST_F(UnawaitedAnswers, AreDroppedAtTheDoorWhateverTheirStack) {
  constexpr auto receivers = std::to_array<Receiver>({
      {"books", ofKind<Kind::Rest>},     // an HTTP request of its own is open
      {"meetings", ofKind<Kind::Rest>},  // it owns the channel
      {"desk", ofKind<Kind::Sip>},       // listens to its session, whose answers are all in
      {"voip", ofKind<Kind::Csta>},      // listens to its call only
      // Its MakeCall is out, which only that service's answer or an error answers.
      {"dial",
       [](const Answer& answer) { return answer.name == "MakeCallResponse" || answer.name == "CSTAErrorCode"; }},
  });
  for (const auto& receiver : receivers) {
    const auto before = resultOf(receiver.id);
    takeProgress(receiver.id);
    for (const auto& answer : kAnswers) {
      if (receiver.awaits(answer)) continue;
      deliver(answer.engine, answer.name, answer.element, receiver.id);
      EXPECT_THAT(log(), HasSubstr(concat("dropped ", answer.name, " for ", receiver.id, ",")));
    }
    EXPECT_EQ(resultOf(receiver.id), before) << receiver.id;
    EXPECT_THAT(takeProgress(receiver.id), IsEmpty()) << receiver.id;
    EXPECT_THAT(takeCalls(), IsEmpty()) << receiver.id;
  }

  // What is awaited still comes through.
  succeed(R"(["Company"])", "books");
  EXPECT_EQ(resultOf("books"), "0");
  message(R"({"events":[{"name":"MEETING_EVENT","meetingId":7,"event":"START"}]})", "meetings");
  EXPECT_THAT(takeProgress("meetings"), ElementsAre("MeetingStarted"));
  csta("CSTAErrorCode", R"({"operation":"invalidDestination"})", "dial");
  EXPECT_EQ(resultOf("dial"), "invalidDestination");

  cancel("meetings");
  call("d", "detach");
  advance(std::chrono::weeks(2));
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
