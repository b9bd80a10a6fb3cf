// The least that an embedder writes: a client, a clock, and an engine. This one stands in for a SIP user agent.
#include <iostream>
#include <pal/runtime.hpp>

class Printer : public pal::Client {
 public:
  void result(std::string_view id, const pal::ResultCode& code, const pal::Element& /*answer*/) override {
    std::cout << id << (code.isSuccess() ? " succeeded\n" : " failed\n");
    all_succeeded &= code.isSuccess();
  }
  void progress(std::string_view id, std::string_view name, const pal::Element& /*information*/) override {
    std::cout << id << ": " << name << '\n';
  }
  void ended(std::string_view /*id*/) override {}

  bool all_succeeded = true;
};

class UserAgent : public pal::SipUserAgent {
 public:
  bool offers(pal::SipPrimitive /*primitive*/) const override { return true; }
  bool active() const override { return has_account_; }
  std::string strerror(int /*code*/) const override { return "Not today (EAGAIN)"; }

  int perform(pal::SipPrimitive primitive, pal::Transaction& /*transaction*/, const pal::Element& argument) override {
    if (primitive == pal::SipPrimitive::newAccount) has_account_ = true;
    if (primitive == pal::SipPrimitive::make_call) {
      std::cout << "dialling " << *argument.getChildText("dst_uri") << '\n';
    }
    return 0;
  }

 private:
  bool has_account_ = false;
};

int main() {
  using pal::newElement;
  Printer client;
  pal::SystemClock clock;
  UserAgent user_agent;
  pal::Runtime runtime(client, clock, {.pjsip = &user_agent});

  const auto identification =
      newElement("identification", {newElement("username", "ann"), newElement("domain", "pbx.example")});
  const auto server = newElement("server", {newElement("sipProxy", "sip.pbx.example")});
  runtime.call("a1", "attach", newElement("parameters", {identification, server}));
  runtime.call("c1", "makeCall",
               newElement("parameters", {newElement("stack", "VOIP"), newElement("destinationUri", "202")}));

  // What the user agent reports when the other side answers. A real host also calls runTimers() at nextTimer().
  runtime.sipEvent(newElement(
      "CallStateEvent", {newElement("id", 0), newElement("call_id", "x1"), newElement("acc_uri", "sip:ann@pbx.example"),
                         newElement("role", "UAC"), newElement("state", "CONFIRMED"), newElement("last_status", 200),
                         newElement("media_status", "ACTIVE")}));
  return client.all_succeeded ? 0 : 1;
}
