#include "engines/scripted/scripted_engines.hpp"

namespace pal::scripted {

int UserAgent::perform(SipPrimitive primitive, Transaction& transaction, const Element& argument) {
  int usual_return = 0;
  if (primitive == SipPrimitive::register_ || primitive == SipPrimitive::tone) usual_return = 1;
  if (primitive == SipPrimitive::make_call) usual_return = next_call_index_;
  const int code = script_.play(kPjsip, nameOf(primitive), transaction, argument, usual_return);

  if (primitive == SipPrimitive::make_call && code == next_call_index_) ++next_call_index_;
  if (primitive == SipPrimitive::newAccount && code == 0) active_ = true;
  if (primitive == SipPrimitive::release) active_ = false;
  return code;
}

int Transport::submit(Transaction& transaction, const Element& request, Carrier carrier) {
  const bool invite = carrier == Carrier::Invite;
  const int code = script_.play({.id = transaction.ID,
                                 .engine = kSipcsta,
                                 .primitive = "submit",
                                 .argument = request,
                                 .invite = invite,
                                 .returned = invite || active_ ? 0 : kNoSession});
  if (invite && code >= 0) active_ = true;
  return code;
}

void Transport::listen(Transaction& transaction, const Element& request) {
  script_.play(kSipcsta, "listen", transaction, request);
}

void Transport::stoplisten(Transaction& transaction) { script_.play(kSipcsta, "stoplisten", transaction); }
int Transport::release(Transaction& transaction) { return script_.play(kSipcsta, "release", transaction); }

void Transport::close(Transaction& transaction) {
  script_.play(kSipcsta, "close", transaction);
  active_ = false;
}

int Transport::check_network(Transaction& transaction, const Element& parameters) {
  return script_.play(kSipcsta, "check_network", transaction, parameters);
}

int HttpClient::submit(Transaction& transaction, const Element& request) {
  return script_.play(kVelmorOstrel, "submit", transaction, request);
}

void HttpClient::stoplisten(Transaction& transaction) { script_.play(kVelmorOstrel, "stoplisten", transaction); }

int Resolver::submit(Transaction& transaction, const Element& request) {
  return script_.play(kDnsResolver, "submit", transaction, request);
}

int Resolver::addServer(Transaction& transaction, const Element& server) {
  if (!script_.has(kDnsResolver, "addServer")) return 0;
  return script_.play(kDnsResolver, "addServer", transaction, server);
}

int Monitor::perform(HandoverPrimitive primitive, Transaction& transaction, const Element& argument) {
  return script_.play(kVexlor, nameOf(primitive), transaction, argument);
}

Text HostFacilities::resolve(std::string_view host_name) {
  const auto address = addresses_.find(host_name);
  if (address == addresses_.end() || !script_.has(kPal, "resolve")) return std::nullopt;
  return address->second;
}

int HostFacilities::log_reload(Transaction& transaction, std::string_view path) {
  if (!script_.has(kPal, "log_reload")) return 0;
  return script_.play(kPal, "log_reload", transaction, newElement("logging", {newElement("propertiesFile", path)}));
}

void HostFacilities::delayRequestsAfter(Transaction& transaction, Instant expiry) {
  script_.play(kPal, "delayRequestsAfter", transaction, newElement("expiry", expiry));
}

Engines ScriptedEngines::engines() {
  const bool has_http_client = script.has(kVelmorOstrel) && script.has(kVelmorOstrel, "newRestRequest");
  return {
      .pjsip = script.has(kPjsip) ? &pjsip : nullptr,
      .sipcsta = script.has(kSipcsta) ? &sipcsta : nullptr,
      .velmor_ostrel = has_http_client ? &velmor_ostrel : nullptr,
      .dns_resolver = script.has(kDnsResolver) ? &dns_resolver : nullptr,
      .vexlor = script.has(kVexlor) ? &vexlor : nullptr,
      .facilities = &facilities,
  };
}

}  // namespace pal::scripted
