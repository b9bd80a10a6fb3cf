#include "engines/scripted/script.hpp"

#include <algorithm>
#include <array>

#include "pal/host/engines.hpp"

namespace pal::scripted {
namespace {

constexpr auto kOtherScriptableNames = std::to_array<std::string_view>(
    {"sipcsta.submit", "sipcsta.listen", "sipcsta.stoplisten", "sipcsta.release", "sipcsta.close",
     "sipcsta.check_network", "velmor_ostrel.submit", "velmor_ostrel.stoplisten", "dns_resolver.submit",
     "dns_resolver.addServer", "pal.log_reload", "pal.delayRequestsAfter"});

constexpr auto kOtherOmissibleNames = std::to_array<std::string_view>(
    {kPjsip, kSipcsta, kVelmorOstrel, kDnsResolver, kVexlor, "pjsip.init", "pjsip.release", "pjsip.configureLogging",
     "pjsip.set_zrtp", "pjsip.strerror", "pjsip.intend", "velmor_ostrel.newRestRequest", "pal.resolve",
     "pal.url_encode", "pal.log_reload", "dns_resolver.addServer"});

template <class Primitive>
void appendPrimitiveNames(std::vector<std::string>& names, std::string_view engine, Primitive last) {
  for (int index = 0; index <= static_cast<int>(last); ++index) {
    names.push_back(concat(engine, '.', nameOf(static_cast<Primitive>(index))));
  }
}

}  // namespace

bool isScriptable(std::string_view name) {
  std::vector<std::string> names(kOtherScriptableNames.begin(), kOtherScriptableNames.end());
  appendPrimitiveNames(names, kPjsip, SipPrimitive::prepare_background);
  appendPrimitiveNames(names, kVexlor, HandoverPrimitive::mobile_update);
  return std::ranges::count(names, name) > 0;
}

std::vector<std::string> omissibleNames() {
  std::vector<std::string> names(kOtherOmissibleNames.begin(), kOtherOmissibleNames.end());
  appendPrimitiveNames(names, kVexlor, HandoverPrimitive::mobile_update);
  return names;
}

bool Script::has(std::string_view engine, std::string_view primitive) const {
  return omitted_.empty() || !omitted_.contains(concat(engine, '.', primitive));
}

void Script::setReturns(std::string_view name, std::deque<int> codes) {
  returns_[std::string(name)] = std::move(codes);
}

int Script::play(EngineCall call) {
  const auto laid_out = returns_.find(concat(call.engine, '.', call.primitive));
  if (laid_out != returns_.end() && !laid_out->second.empty()) {
    call.returned = laid_out->second.front();
    laid_out->second.pop_front();
  }
  if (recorder_) {
    call.argument = call.argument.cloneElement();
    recorder_(call);
  }
  return call.returned;
}

int Script::play(std::string_view engine, std::string_view primitive, const Transaction& transaction,
                 const Element& argument, int usual_return) {
  return play(
      {.id = transaction.ID, .engine = engine, .primitive = primitive, .argument = argument, .returned = usual_return});
}

}  // namespace pal::scripted
