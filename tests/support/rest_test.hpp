// The fixture of the REST operations: an account as an attach to a server of release 7.8 leaves it.
#pragma once

#include "support/layer_test.hpp"

namespace pal::test {

class RestTest : public LayerTest {
 protected:
  RestTest() { restartAttached(); }

  /// The user's path segment is "ann%40pbx.example".
  void restartAttached(console::SessionOptions options = {}) {
    restart(std::move(options));
    given(R"({
        "identification":{"username":"ann","domain":"pbx.example","provname":"ann@pbx.example","password":"SECRET"},
        "server":{"restServer":"pbx.example","restServerUrl":"https://pbx.example/SIPManagement/rest/v1"},
        "serverInfo":{"buildVersion":"7.8.0.1"},
        "user":{"id":"42","domainId":"3","sipUri":"201@pbx.example"},
        "domain":{"id":"3","domainName":"pbx.example","countryCode":"49","areaCode":"30"}})");
  }

  /// Stores the authentication cookie "SECRET-cookie", which expires that long from the start.
  void giveAuthCookie(Duration lifetime = 24h) {
    const auto entry = section("identification").ensureChild("restCookies").ensureChild("X-Ostrel-AuthToken");
    entry.replaceText("token", "SECRET-cookie");
    entry.replaceText("expiresOnMillis", SimulatedClock::kStart + lifetime.count());
  }
};

}  // namespace pal::test
