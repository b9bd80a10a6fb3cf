// The fixture of the VoIP call tests: Ann on extension 200 in Berlin, with a running account, and Bob on 201.
#pragma once

#include "support/layer_test.hpp"

namespace pal::test {

class VoipCallTest : public LayerTest {
 protected:
  VoipCallTest() { begin(); }

  void begin(console::SessionOptions options = {}) {
    restart(std::move(options));
    given(R"({"identification":{"username":"ann","password":"SECRET"}, "server":{"sipProxy":"pbx"},
              "domain":{"domainName":"pbx","countryCode":"49","areaCode":"30"}})");
    setActive("pjsip");
  }

  /// An event of a call between Ann and Bob. `members` come first, so they win over these.
  void news(std::string_view call_id, std::string_view state, std::string_view members = R"("last_status":200)",
            std::string_view name = "CallStateEvent") {
    sip(name, concat('{', members, R"(,"call_id":")", call_id, R"(","state":")", state,
                     R"(","acc_uri":"sip:200@pbx","remote_uri":"sip:201@pbx","role":"UAC","id":0})"));
  }

  void media(std::string_view call_id, std::string_view media_status) {
    news(call_id, "CONFIRMED", concat(R"("media_status":")", media_status, '"'), "CallMediaStateEvent");
  }

  /// The transaction "c" has called Bob, and he has answered.
  void establish(std::string_view call_id = "A") {
    returns("pjsip.make_call", {0});
    call("c", "makeCall", R"({"destinationUri":"201"})");
    media(call_id, "ACTIVE");
    takeProgress("c");
    takeCalls();
  }

  /// The transaction "m" is a registered call monitor.
  void monitor(std::string_view members = R"("autoAnswer":"false")") {
    call("m", "monitorCalls", concat(R"({"monitorUri":"ann@pbx",)", members, '}'));
    sip("RegistrationEvent", R"({"acc_id":1,"status":200,"expiration":300})");
    takeProgress("m");
    takeCalls();
  }

  Element argumentOf(std::string_view primitive) const { return lastCall(concat("pjsip.", primitive)).argument; }
};

}  // namespace pal::test
