#include "csta/session.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "csta/addresses.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/monitor_records.hpp"
#include "csta/parked_requests.hpp"
#include "csta/section.hpp"
#include "csta/supervision.hpp"
#include "csta/transport.hpp"
#include "main/core/defaults.hpp"
#include "main/core/selection.hpp"
#include "main/core/stacks.hpp"

namespace pal::sipcsta {
namespace {

constexpr int kNoServerAddress = -1;

struct Opening {
  Handler post_attach_action = nullptr;
  Element post_attach_parameters;
  bool done = false;  // A doubled answer must not place a second call.
};

struct Detaching {};

// On the association: the transactions for which a close of the session is telling the others.
class Closing {
 public:
  class Running {
   public:
    Running(Closing& closing, const Transaction& transaction) : closing_(closing) {
      closing_.running_for_.push_back(&transaction);
    }
    ~Running() { closing_.running_for_.pop_back(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool isRunningFor(const Transaction& transaction) const {
      return std::ranges::find(closing_.running_for_, &transaction) != closing_.running_for_.end();
    }

   private:
    Closing& closing_;
  };

 private:
  std::vector<const Transaction*> running_for_;
};

bool hasServerAddress(const Association& assoc) {
  const auto server = assoc.getChild("server");
  return (server.hasChild("cstaServer") && server.hasChild("cstaServerPort")) ||
         server.hasAnyChild({"cstaServerNAPTR", "cstaServerSRV"});
}

std::string sessionDomain(const Association& assoc) {
  if (const auto provisioned = filledText(assoc.getChild("provisioning"), "domainName")) {
    assoc.info("domain by provisioning: ", provisioned);
    return *provisioned;
  }
  const auto login_domain = assoc.getChildText("identification", "domain");
  return longerThan(login_domain, 3) ? *login_domain : accountDomain(assoc);
}

std::string ownSipUri(const Association& assoc) {
  const auto domain = sessionDomain(assoc);
  if (const auto number = filledText(assoc.getChild("provisioning"), "MainNumber")) {
    return concat("sip:", number, '@', domain);
  }
  if (const auto uri = assoc.getChildText("identification", "sipUri"); longerThan(uri, 5)) return concat("sip:", uri);
  const auto username = assoc.getChildText("identification", "username");
  return username ? concat("sip:", username, '@', domain) : "sip:";
}

// The transport takes the headers of its INVITE from this section.
void storeSipSection(const Association& assoc) {
  const auto uri = ownSipUri(assoc);
  const auto sip = newElement("sip");
  sip.setAttr("our_uri", uri);
  sip.setAttr("peer_uri", uri);
  sip.appendText("User-Agent", assoc.getChildText("identification", "useragent"));
  assoc.storeSection(sip);
}

int submitWhileOpening(Association& assoc, Transaction& transaction, std::string_view service, Carrier carrier) {
  const int code = submit(assoc, transaction, newRequest(service), carrier);
  if (code >= 0) return code;
  if (!isDeviceMonitor(transaction)) return giveUp(assoc, transaction, kConnectionError);
  return handleLoss(assoc, transaction, lossFromCode(assoc, code));
}

// A device monitor starts again when its start time-out expires.
int refuseEmptyAnswer(Association& assoc, Transaction& transaction) {
  if (isDeviceMonitor(transaction)) return result(assoc, transaction, kResultMissing);
  return giveUp(assoc, transaction, kResultMissing);
}

int cstaAttachDone(Association& assoc, Transaction& transaction, const Element&) {
  auto& opening = transaction.fields<Opening>();
  if (std::exchange(opening.done, true)) return 0;
  const auto parameters = opening.post_attach_parameters;
  if (opening.post_attach_action == nullptr) {
    return result(assoc, transaction, 0, newAnswer({assoc.getChild("versions")}));
  }
  if (!isDeviceMonitor(transaction)) return resume(assoc, transaction, opening.post_attach_action, parameters);
  // From an answer handler no client sees the negative code of an opening that has found no server address.
  const int code = opening.post_attach_action(assoc, transaction, parameters);
  if (code == kNoServerAddress && !transaction.hasResult()) return result(assoc, transaction, kNoServerAddresses);
  return code;
}

bool usedByOthers(const Association& assoc, const Transaction& transaction) {
  return monitorRemains(assoc, transaction) || std::ranges::any_of(assoc.listTransactions(), [&](Transaction* other) {
           return other != &transaction && (awaitsAnswer(assoc, *other) || isListening(assoc, *other));
         });
}

bool detachRuns(const Association& assoc) {
  return std::ranges::any_of(assoc.listTransactions(), [](const Transaction* other) { return isDetaching(*other); });
}

// A monitor that was cancelled while its session opened has left the session when this answer came.
int leaveOpenedSession(Association& assoc, Transaction& monitor, bool opening) {
  if (opening) leaveSession(assoc, monitor);
  return 0;
}

int getCSTAFeatures(Association& assoc, Transaction& transaction, const Element& response) {
  transaction.on_response = nullptr;
  const auto status = response.getChild("systemStatus");
  if (!status) return refuseEmptyAnswer(assoc, transaction);
  storeInSection(assoc, status);
  return submitWhileOpening(assoc, transaction, "GetCSTAFeatures", Carrier::Session);
}

}  // namespace

int attach(Association& assoc, Transaction& transaction, Handler operation, const Element& parameters) {
  if (const auto* rest = stacks(assoc).rest) rest->check_csta_provisioning(assoc, transaction);
  if (!hasServerAddress(assoc)) {
    assoc.error("sipcsta.attach: no server address");
    return kNoServerAddress;
  }
  apply_defaults(assoc);
  storeSipSection(assoc);

  transaction.fields<Opening>() = {.post_attach_action = operation, .post_attach_parameters = parameters};
  transaction.on_response = featuresKnown(assoc) ? cstaAttachDone : getCSTAFeatures;
  return submitWhileOpening(assoc, transaction, "RequestSystemStatus", Carrier::Invite);
}

int RequestSystemStatusResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const bool opening = takeOpening(transaction);
  if (isCancelledMonitor(transaction)) return leaveOpenedSession(assoc, transaction, opening);
  return runSlot(transaction.on_response, assoc, transaction, response);
}

int GetCSTAFeaturesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const bool opening = takeOpening(transaction);
  if (isCancelledMonitor(transaction)) return leaveOpenedSession(assoc, transaction, opening);
  const auto services = response.getChild("supportedServices");
  if (!services) return refuseEmptyAnswer(assoc, transaction);
  storeInSection(assoc, services);
  if (const auto events = response.getChild("supportedEvents")) storeInSection(assoc, events);
  return cstaAttachDone(assoc, transaction, response);
}

int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters) {
  int code = 0;
  if (active(assoc)) {
    code = assoc.gateway().checkCstaNetwork(transaction, parameters);
    assoc.info("sipcsta.check_network returned ", code);
  }
  cutBackOffsShort(assoc);
  return code < 0 ? result(assoc, transaction, kConnectionError) : result(assoc, transaction, 0);
}

// The request only refreshes the session, so that it outlasts the client's sleep.
int prepareBackground(Association& assoc, Transaction& transaction, const Element&) {
  if (active(assoc)) {
    transaction.on_response = ignore;
    submit(assoc, transaction, newRequest("RequestSystemStatus"));
  }
  return result(assoc, transaction, 0);
}

void leaveSession(Association& assoc, Transaction& transaction) {
  if (opensSession(transaction) || !active(assoc) || detachRuns(assoc) || usedByOthers(assoc, transaction)) return;
  assoc.info("sipcsta: the session is no longer needed after ", transaction.ID);
  release(assoc, transaction);
}

void releaseIfUnused(Association& assoc, Transaction& transaction, std::string_view handler) {
  if (monitorRemains(assoc, transaction)) return;
  assoc.info(handler, ": no remaining monitor");
  release(assoc, transaction);
}

// Each of the others learns of it as from the transport's own report of a loss, once. A parked request is not yet in
// any session: it waits for the one that its monitor opens. Whoever is told may close a session that it has opened
// meanwhile, from within this loop; that close passes over every transaction whose own close is still running here,
// since each of those is in the middle of a handler, and will give its own result.
void closeSession(Association& assoc, Transaction& transaction) {
  // The close drops what they await, so they are found before it.
  auto users = assoc.listTransactions();
  std::erase_if(users,
                [&](const Transaction* other) { return !awaitsAnswer(assoc, *other) && !isListening(assoc, *other); });
  if (!close(assoc, transaction)) return;
  const Closing::Running running(assoc.fields<Closing>(), transaction);
  for (auto* other : users) {
    if (!running.isRunningFor(*other) && !isParked(*other)) handleLoss(assoc, *other, {.closed_by_layer = true});
  }
}

int onDetach(Association& assoc, Transaction& transaction, const Element&) {
  transaction.fields<Detaching>();
  for (auto* other : assoc.listTransactions()) {
    if (isRunningDeviceMonitor(*other)) {
      assoc.cancel(other->ID);
    } else if (isListening(assoc, *other) || (usesTransport(*other) && followsCall(*other))) {
      monitorIdOf(*other).reset();  // Like a cancelled device monitor, it sends no MonitorStop.
      giveUp(assoc, *other, kConnectionError);
    }
  }
  resetUse(assoc);
  return 0;
}

int onDetachTimeout(Association& assoc, Transaction& transaction, const Element&) {
  if (usedSinceReset(assoc) && usedByOthers(assoc, transaction)) {
    assoc.info("detach_timeout: the session is in use again");
  } else {
    close(assoc, transaction);
  }
  return 0;
}

bool isDetaching(const Transaction& transaction) { return transaction.find<Detaching>() != nullptr; }

}  // namespace pal::sipcsta
