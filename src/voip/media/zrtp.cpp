#include "voip/media/zrtp.hpp"

#include <algorithm>
#include <vector>

#include "main/core/stacks.hpp"
#include "voip/account/account.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr std::string_view kRecord = "zRecord";

// A record holds the secrets that ZRTP retains from one call for the next, under names that do not say so.
void markRecordsSecret(const Element& holder) {
  for (const auto& record : holder.children(kRecord)) record.markSecret();
}

Element storeSettings(const Association& assoc, const Element& settings) {
  return assoc.ensureChild("security").replaceChild(settings);
}

// A request with records starts afresh. Any other changes only the settings that it names.
Element applyRequest(const Association& assoc, const Element& parameters, std::string_view use) {
  auto settings = assoc.getChild("security", "zrtp");
  if (!settings || parameters.hasChild(kRecord)) {
    settings = storeSettings(assoc, firstPresent(parameters.cloneElement("zrtp"), newElement("zrtp")));
    markRecordsSecret(settings);
    settings.replaceText("use", use);
    return settings;
  }
  settings.replaceText("use", use);
  for (const auto& setting : parameters.children()) {
    assoc.info("enableZRTP: setting ", setting.getName());
    settings.replaceChild(setting);
  }
  return settings;
}

bool zRecordDiffers(const Association& assoc, const Element& stored, const Element& reported) {
  const auto isNewOrChanged = [&](const Element& member) {
    const bool differs = stored.getChildText(member.getName()) != member.getText();
    if (differs) assoc.debug("zRecordDiffers: new or changed member ", member.getName());
    return differs;
  };
  const auto isMissing = [&](const Element& member) {
    const bool missing = !reported.hasChild(member.getName());
    if (missing) assoc.debug("zRecordDiffers: missing member ", member.getName());
    return missing;
  };
  return std::ranges::any_of(reported.children(), isNewOrChanged) || std::ranges::any_of(stored.children(), isMissing);
}

std::vector<Element> recordsOf(const Element& list) {
  std::vector<Element> records;
  for (const auto& record : list.children(kRecord)) records.push_back(record);
  return records;
}

bool zRecordsDiffer(const Association& assoc, const Element& settings, const Element& data) {
  const auto stored = recordsOf(settings);
  const auto reported = recordsOf(data);
  for (std::size_t i = 0; i < stored.size() && i < reported.size(); ++i) {
    if (zRecordDiffers(assoc, stored[i], reported[i])) return true;
  }
  if (reported.size() > stored.size()) assoc.debug("zRecordsDiffer: a new record was added");
  if (reported.size() < stored.size()) assoc.warn("zRecordsDiffer: a stored record is missing");
  return reported.size() != stored.size();
}

// The use is the client's choice, which the engine's data does not overrule.
Element withNewRecords(const Element& settings, const Element& data) {
  auto merged = newElement("zrtp");
  for (const auto& setting : settings.children()) {
    if (setting.getName() != kRecord) merged.appendChild(setting);
  }
  for (const auto& child : data.children()) {
    if (child.getName() == kRecord) {
      merged.appendChild(child);
    } else if (child.getName() != "use" || !merged.hasChild("use")) {
      merged.replaceChild(child);
    }
  }
  return merged;
}

}  // namespace

int enableZRTP(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!voipActive(assoc)) return finish(assoc, transaction, kStackInactive);
  const auto use = parameters.getChildText("use").value_or("optional");
  const auto previous_use = assoc.getChildText("security", "zrtp", "use").value_or("false");
  const auto settings = applyRequest(assoc, parameters, use);

  if (!assoc.gateway().offers(SipPrimitive::set_zrtp)) return finish(assoc, transaction, 0);
  if (use != previous_use) return rebuildAccount(assoc, transaction) == 0 ? finish(assoc, transaction, 0) : 0;
  const int code = perform(assoc, transaction, SipPrimitive::set_zrtp, settings);
  return code == 0 ? finish(assoc, transaction, 0) : finishWithError(assoc, transaction, code);
}

int disableZRTP(Association& assoc, Transaction& transaction, const Element&) {
  return enableZRTP(assoc, transaction, newElement("parameters", {newElement("use", "false")}));
}

int confirmZRTP(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = parameters.getChildText("callID");
  const auto confirmed = parameters.getChildText("zrtpSASconfirmed");
  if (!call_id || !confirmed) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (!voipActive(assoc)) return finish(assoc, transaction, kStackInactive);
  if (!assoc.gateway().offers(SipPrimitive::set_zrtp)) return finish(assoc, transaction, kNotImplemented);

  const auto request = callArgument(call_id);
  request.appendText("sas_confirmed", confirmed);
  return finishWithOutcome(assoc, transaction, perform(assoc, transaction, SipPrimitive::set_zrtp, request));
}

int zrtpCheckSASEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto call_id = event.getChildText("call_id");
  if (!call_id || !event.hasChild("acc_uri") || !event.hasChild("zrtpSAS") || !transaction.answer) return 0;
  if (const auto own = transaction.answer.getChildText("callID"); own && own != call_id) {
    assoc.debug("zrtpCheckSASEvent: ", transaction.ID, " does not follow ", call_id);
    return 0;
  }
  const auto information = transaction.answer.cloneElement("information");
  information.replaceChild(event.getChild("zrtpSAS"));
  information.replaceText("stack", kVoipStack);
  return progress(assoc, transaction, "CheckSAS", information);
}

int zrtpPersistentData(Association& assoc, Transaction& transaction, const Element& data) {
  const auto settings = assoc.getChild("security", "zrtp");
  if (!data || (settings && !zRecordsDiffer(assoc, settings, data))) return 0;
  markRecordsSecret(data);
  storeSettings(assoc, settings ? withNewRecords(settings, data) : data.cloneElement("zrtp"));
  return progress(assoc, transaction, "zrtpPersistentData", data.cloneElement("information"));
}

}  // namespace pal::pjsip
