// The fixture of tests that need a SIP account that exists already, and no registration.
#pragma once

#include "support/layer_test.hpp"

namespace pal::test {

class SipAccountTest : public LayerTest {
 protected:
  SipAccountTest() { begin(); }

  void begin(console::SessionOptions options = {.without = {"rest"}}) {
    restart(std::move(options));
    given(R"({"server":{"sipProxy":"proxy.example"},"identification":{"username":"ann","password":"SECRET"},
              "domain":{"domainName":"pbx.example","countryCode":"49","areaCode":"30"}})");
    setActive("pjsip");
  }

  Element argumentOf(std::string_view primitive) const { return lastCall(concat("pjsip.", primitive)).argument; }

  /// The text of one child of every argument that the primitive was given.
  Texts sent(std::string_view primitive, std::string_view child) const {
    Texts texts;
    for (const auto& call : callsOf(concat("pjsip.", primitive))) {
      texts.emplace_back(call.argument.getChild(child).textView());
    }
    return texts;
  }
};

}  // namespace pal::test
