#include "csta/session.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "csta/addresses.hpp"
#include "csta/call_end.hpp"
#include "csta/call_events.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/monitor_records.hpp"
#include "csta/parked_requests.hpp"
#include "csta/section.hpp"
#include "csta/session_machine.hpp"
#include "csta/supervision.hpp"
#include "csta/transport.hpp"
#include "main/core/defaults.hpp"
#include "main/core/selection.hpp"
#include "main/core/stacks.hpp"

namespace pal::sipcsta {
namespace {

constexpr int kNoServerAddress = -1;
constexpr auto kLongestWait = 40'000ms;

// On the association.
struct Session {
  SessionState state;
  int openings = 0;        // The number of the present opening, or of the last.
  int closed_opening = 0;  // The last opening that was closed.
  std::string opener;
  std::string releaser;
  std::vector<std::string> waiting;  // For the next opening, oldest first.
  std::vector<std::string> detaches;
  bool detaching = false;  // While a detach ends the monitors, whose ends release nothing: the detach does.
  bool ending_followers = false;
};

// On a transaction.
struct SessionUse {
  int opening = 0;  // The last opening that it sent or listened in.
  int told = 0;     // The last opening whose close it has heard of.
  int awaited = 0;  // While it waits: the opening that it waits for.
};

// On a transaction that waits for the session.
struct Opening {
  Handler post_attach_action = nullptr;
  Element post_attach_parameters;
  bool done = false;     // A doubled answer must not place a second call.
  bool restart = false;  // A monitor that starts again, rather than an operation that began with the opening.
};

struct Detaching {};

Session& sessionOf(Association& assoc) {
  auto& session = assoc.fields<Session>();
  // The host may hold a session open that the stack has not opened.
  if (session.state.phase == Phase::Closed && session.detaches.empty() && active(assoc)) {
    session.state.phase = Phase::Open;
    ++session.openings;
  }
  return session;
}

bool isWaiting(const Session& session, const Transaction& transaction) {
  return std::ranges::count(session.waiting, transaction.ID) > 0;
}

void stopWaiting(Session& session, const Transaction& transaction) { std::erase(session.waiting, transaction.ID); }

// A listener alone does not keep the session: without a monitor, no event of its call comes.
bool usesSession(const Association& assoc, const Session& session, Transaction& transaction) {
  if (isDetaching(transaction)) return false;
  return awaitsAnswer(assoc, transaction) || isWaiting(session, transaction) || holdsMonitor(assoc, transaction);
}

bool inUse(Association& assoc, const Session& session, const Transaction* except = nullptr) {
  return std::ranges::any_of(assoc.listTransactions(), [&](Transaction* other) {
    return other != except && usesSession(assoc, session, *other);
  });
}

void answerDetaches(Association& assoc, Session& session) {
  for (const auto& id : std::exchange(session.detaches, {})) {
    auto* detach = assoc.findTransaction(id);
    if (detach != nullptr && !detach->hasResult()) result(assoc, *detach, 0);
  }
}

// Each transaction that is concerned learns of the close once, as from the transport's own report. A parked request
// is not yet in any session: it waits for the one that its monitor opens, and so does whoever waits for an opening.
// The close drops what they await, so they are found before it.
// A device monitor that waited for an opening which failed has lost it as much as the one that sent it. One that was
// not in the session, as in a back-off, has lost nothing.
bool isConcerned(const Association& assoc, const Session& session, const Transaction& transaction, int closed) {
  const auto* use = transaction.find<SessionUse>();
  const bool monitor = isDeviceMonitor(transaction);
  if (isWaiting(session, transaction)) return monitor && use != nullptr && use->awaited == closed;
  // A monitor that has had its result still awaits the answers of its session.
  const bool awaits = monitor ? Gateway::awaitsCstaService(transaction) : awaitsAnswer(assoc, transaction);
  const bool uses = awaits || isListening(assoc, transaction);
  const bool was_in = !monitor || (use != nullptr && use->opening == closed);
  return uses && was_in && !isParked(transaction);
}

// `closed`: the opening that closes, or has closed.
std::vector<Transaction*> usersOf(Association& assoc, const Session& session, int closed) {
  auto users = assoc.listTransactions();
  std::erase_if(users, [&](const Transaction* other) { return !isConcerned(assoc, session, *other, closed); });
  return users;
}

// `closed`: the opening whose close the transaction hears of. Another may fail meanwhile, as it is told.
bool mayBeTold(const Session& session, Transaction& transaction, int closed) {
  const auto& use = transaction.fields<SessionUse>();
  return use.told < closed && (!isWaiting(session, transaction) || use.awaited == closed);
}

// One that waited for the opening begins anew, with a wait of its own.
void tellOfClose(Session& session, Association& assoc, Transaction& transaction, int closed) {
  if (!mayBeTold(session, transaction, closed)) return;
  transaction.fields<SessionUse>().told = closed;
  stopWaiting(session, transaction);
  handleLoss(assoc, transaction, {.closed_by_layer = true});
}

// A session that has ended for good ends the calls that were followed in it, each through the end of a call.
void tellUsers(Association& assoc, Session& session, const std::vector<Transaction*>& users, int closed) {
  if (!sessionWillReopen(assoc)) {
    std::vector<std::string> calls;
    for (auto* other : users) {
      const auto call_id = followedCallId(*other);
      if (followsCall(*other) && call_id && mayBeTold(session, *other, closed) &&
          std::ranges::count(calls, *call_id) == 0) {
        calls.push_back(*call_id);
      }
    }
    for (const auto& call_id : calls) endCall(assoc, call_id, {.cause = "sessionLost", .session_lost = true});
  }
  for (auto* other : users) tellOfClose(session, assoc, *other, closed);
}

void endWait(Transaction& transaction);

void resumeWaiting(Association& assoc, Session& session) {
  while (!session.waiting.empty() && sessionOpen(assoc)) {
    auto* waiting = assoc.findTransaction(session.waiting.front());
    session.waiting.erase(session.waiting.begin());
    if (waiting == nullptr || waiting->cancelled()) continue;
    endWait(*waiting);
    const auto& opening = waiting->fields<Opening>();
    const auto action = opening.post_attach_action;
    const auto parameters = opening.post_attach_parameters;
    if (isDeviceMonitor(*waiting)) {
      runSlot(action, assoc, *waiting, parameters);
    } else {
      resume(assoc, *waiting, action, parameters);
    }
  }
}

int openFor(Association& assoc, Transaction& transaction);

void openForWaiting(Association& assoc, Session& session) {
  while (!session.waiting.empty() && session.state.phase == Phase::Closed) {
    auto* waiting = assoc.findTransaction(session.waiting.front());
    session.waiting.erase(session.waiting.begin());
    // An operation that has had its result meanwhile opens nothing.
    if (waiting == nullptr || waiting->cancelled() || (!isDeviceMonitor(*waiting) && waiting->hasResult())) continue;
    endWait(*waiting);
    openFor(assoc, *waiting);
  }
}

void carryOut(Association& assoc, Transaction& transaction, const SessionActions& actions) {
  auto& session = assoc.fields<Session>();
  const auto users = actions.tell_users ? usersOf(assoc, session, session.openings) : std::vector<Transaction*>();
  auto close_now = actions.close;
  if (actions.release) {
    session.releaser = transaction.ID;
    assoc.info("sipcsta: the session is released by ", transaction.ID);
    // A session that the transport has lost has no BYE to answer.
    if (!active(assoc) || release(assoc, transaction) < 0) {
      session.state = {.detach_waits = session.state.detach_waits};
      close_now = true;
    }
  }
  if (close_now) {
    assoc.debug("sipcsta: the session is closed by ", transaction.ID);
    session.closed_opening = session.openings;
    session.releaser.clear();
    session.opener.clear();
    close(assoc, transaction);
  }
  if (actions.answer_detach || (close_now && session.state.detach_waits)) {
    session.state.detach_waits = false;
    answerDetaches(assoc, session);
  }
  if (actions.tell_users) tellUsers(assoc, session, users, session.closed_opening);
  if (actions.resume_waiters) resumeWaiting(assoc, session);
  if (actions.open_for_waiter) openForWaiting(assoc, session);
}

void run(Association& assoc, Transaction& transaction, SessionInput input) {
  auto& session = sessionOf(assoc);
  const auto step = nextStep(session.state, input, inUse(assoc, session));
  session.state = step.next;
  carryOut(assoc, transaction, step.actions);
}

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

int failOpening(Association& assoc, Transaction& transaction, int code) {
  if (!isDeviceMonitor(transaction)) return giveUp(assoc, transaction, kConnectionError);
  return handleLoss(assoc, transaction, lossFromCode(assoc, code));
}

// A refused submit of the opening: nothing went out, so there is nothing to close.
int sendOpening(Association& assoc, Transaction& transaction) {
  auto& session = assoc.fields<Session>();
  session.state = nextStep(session.state, SessionInput::OpeningSent, false).next;
  ++session.openings;
  session.opener = transaction.ID;
  const int code = submit(assoc, transaction, newRequest("RequestSystemStatus"), Carrier::Invite);
  if (code >= 0) return code;
  // An opening that never went out has nobody to tell, and counts for nothing.
  session.state = {.detach_waits = session.state.detach_waits};
  --session.openings;
  session.opener.clear();
  return code;
}

// A monitor's start time-out runs while it waits. An operation waits as long as a parked request.
void waitForOpening(Association& assoc, Transaction& transaction) {
  auto& session = assoc.fields<Session>();
  if (!isWaiting(session, transaction)) session.waiting.push_back(transaction.ID);
  const bool opening = session.state.phase == Phase::Opening;
  transaction.fields<SessionUse>().awaited = opening ? session.openings : session.openings + 1;
  assoc.debug("sipcsta: ", transaction.ID, " waits for the session");
  if (!isDeviceMonitor(transaction) && transaction.on_timer == nullptr) {
    transaction.on_timer = abandon;
    transaction.restartTimer(kLongestWait, TimerKind::Guard);
  }
}

void endWait(Transaction& transaction) {
  if (transaction.on_timer != abandon) return;
  transaction.on_timer = nullptr;
  transaction.stopTimer();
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

int getCSTAFeatures(Association& assoc, Transaction& transaction, const Element& response) {
  transaction.on_response = nullptr;
  const auto status = response.getChild("systemStatus");
  if (!status) return refuseEmptyAnswer(assoc, transaction);
  storeInSection(assoc, status);
  const int code = submit(assoc, transaction, newRequest("GetCSTAFeatures"));
  if (code >= 0) return code;
  return failOpening(assoc, transaction, code);
}

int openFor(Association& assoc, Transaction& transaction) {
  const auto& opening = transaction.fields<Opening>();
  // A monitor's wait begins anew with the opening that it sends.
  if (isDeviceMonitor(transaction) || opening.restart) armStartTimeout(assoc, transaction);
  if (opening.restart) {
    transaction.on_response = opening.post_attach_action;
    const int code = sendOpening(assoc, transaction);
    return code < 0 ? handleLoss(assoc, transaction, lossFromCode(assoc, code)) : code;
  }
  transaction.on_response = featuresKnown(assoc) ? cstaAttachDone : getCSTAFeatures;
  const int code = sendOpening(assoc, transaction);
  return code < 0 ? failOpening(assoc, transaction, code) : code;
}

// The opening's answer: the session is open for everybody who waits for it, once the opener has gone on.
int takeOpeningAnswer(Association& assoc, Transaction& transaction, const Element& response, Handler then) {
  auto& session = sessionOf(assoc);
  if (!opensSession(assoc, transaction)) {
    return isCancelledMonitor(transaction) ? 0 : runSlot(then, assoc, transaction, response);
  }
  const auto step = nextStep(session.state, SessionInput::OpeningAnswered, inUse(assoc, session));
  session.state = step.next;
  session.opener.clear();
  auto actions = step.actions;
  const bool leaves = isCancelledMonitor(transaction);
  const int code = leaves ? 0 : runSlot(then, assoc, transaction, response);
  if (actions.release) {
    carryOut(assoc, transaction, {.release = true});
    actions.release = false;
  }
  carryOut(assoc, transaction, actions);
  if (leaves) leaveSession(assoc, transaction);
  return code;
}

}  // namespace

bool sessionOpen(Association& assoc) { return sessionOf(assoc).state.phase == Phase::Open && active(assoc); }

bool acceptsRequest(Association& assoc, const Transaction&) { return sessionOf(assoc).state.phase == Phase::Open; }

void noteUse(Association& assoc, Transaction& transaction) {
  transaction.fields<SessionUse>().opening = sessionOf(assoc).openings;
}

int attach(Association& assoc, Transaction& transaction, Handler operation, const Element& parameters) {
  if (const auto* rest = stacks(assoc).rest) rest->check_csta_provisioning(assoc, transaction);
  if (!hasServerAddress(assoc)) {
    assoc.error("sipcsta.attach: no server address");
    return kNoServerAddress;
  }
  apply_defaults(assoc);
  storeSipSection(assoc);

  transaction.fields<Opening>() = {.post_attach_action = operation, .post_attach_parameters = parameters};
  auto& session = sessionOf(assoc);
  // The transport has lost the session without a word.
  if (session.state.phase == Phase::Open && !active(assoc)) sessionFault(assoc, transaction);
  if (session.state.phase != Phase::Closed) {
    waitForOpening(assoc, transaction);
    return 0;
  }
  return openFor(assoc, transaction);
}

int reopenFor(Association& assoc, Transaction& monitor, Handler restart) {
  auto& session = sessionOf(assoc);
  if (session.state.phase == Phase::Open && !active(assoc)) sessionFault(assoc, monitor);
  if (session.state.phase == Phase::Open) return restart(assoc, monitor, {});
  if (session.state.phase != Phase::Closed) {
    monitor.fields<Opening>() = {.post_attach_action = restart, .restart = true};
    waitForOpening(assoc, monitor);
    return 0;
  }
  monitor.on_response = restart;
  return sendOpening(assoc, monitor);
}

int RequestSystemStatusResponse(Association& assoc, Transaction& transaction, const Element& response) {
  return takeOpeningAnswer(assoc, transaction, response, transaction.on_response);
}

int refuseOpeningRequest(Association& assoc, Transaction& transaction, const Element& response, Handler then) {
  return takeOpeningAnswer(assoc, transaction, response, then);
}

int GetCSTAFeaturesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (isCancelledMonitor(transaction)) return 0;
  const auto services = response.getChild("supportedServices");
  if (!services) return refuseEmptyAnswer(assoc, transaction);
  storeInSection(assoc, services);
  if (const auto events = response.getChild("supportedEvents")) storeInSection(assoc, events);
  return cstaAttachDone(assoc, transaction, response);
}

int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters) {
  int code = 0;
  if (active(assoc)) {
    code = check_network(assoc, transaction, parameters);
    assoc.info("sipcsta.check_network returned ", code);
  }
  cutBackOffsShort(assoc);
  return code < 0 ? result(assoc, transaction, kConnectionError) : result(assoc, transaction, 0);
}

// The request only refreshes the session, so that it outlasts the client's sleep.
int prepareBackground(Association& assoc, Transaction& transaction, const Element&) {
  if (sessionOpen(assoc)) {
    transaction.on_response = ignore;
    submit(assoc, transaction, newRequest("RequestSystemStatus"));
  }
  return result(assoc, transaction, 0);
}

void sessionFault(Association& assoc, Transaction& transaction) {
  auto& session = sessionOf(assoc);
  transaction.fields<SessionUse>().told = session.openings;
  run(assoc, transaction, SessionInput::Fault);
}

void leaveSession(Association& assoc, Transaction& transaction) {
  auto& session = sessionOf(assoc);
  stopWaiting(session, transaction);
  if (session.detaching) return;
  run(assoc, transaction, SessionInput::ReleaseWanted);
  noteOperationEnded(assoc);
}

// Whoever still follows a call of a session that has ended for good ends too. The one that ended may have been the
// last that would have opened another, after the others had heard of the close.
void noteOperationEnded(Association& assoc) {
  auto& session = sessionOf(assoc);
  if (session.detaching || session.ending_followers || session.state.phase != Phase::Closed) return;
  if (sessionWillReopen(assoc)) return;
  session.ending_followers = true;
  const auto users = usersOf(assoc, session, session.closed_opening);
  tellUsers(assoc, session, users, session.closed_opening);
  for (auto* other : users) {
    if (followsCall(*other) && isListening(assoc, *other)) giveUp(assoc, *other, kConnectionError);
  }
  session.ending_followers = false;
}

void withdrawWait(Association& assoc, const Transaction& transaction) { stopWaiting(sessionOf(assoc), transaction); }

void releaseSession(Association& assoc, Transaction& transaction) { run(assoc, transaction, SessionInput::ReleaseNow); }

bool sessionUsedByOthers(Association& assoc, const Transaction& transaction) {
  const auto& session = sessionOf(assoc);
  return inUse(assoc, session, &transaction);
}

bool endsOwnSession(Association& assoc, const Transaction& transaction) {
  const auto& session = sessionOf(assoc);
  const auto phase = session.state.phase;
  if (phase == Phase::Opening && session.opener == transaction.ID) return true;
  if (phase == Phase::Releasing && session.releaser == transaction.ID) return true;
  return phase != Phase::Closed && !usedSessionClosed(assoc, transaction);
}

void useEnded(Association& assoc, Transaction& transaction) {
  if (assoc.fields<Session>().state.release_wanted) run(assoc, transaction, SessionInput::UseEnded);
}

bool byeAnswered(Association& assoc, Transaction& transaction) {
  auto& session = sessionOf(assoc);
  if (session.state.phase != Phase::Releasing || session.releaser != transaction.ID) return false;
  run(assoc, transaction, SessionInput::ByeAnswered);
  return true;
}

bool usedSessionClosed(Association& assoc, const Transaction& transaction) {
  const auto* use = transaction.find<SessionUse>();
  return use != nullptr && use->opening <= sessionOf(assoc).closed_opening;
}

// The transport tells each receiver of one report in turn, and the first of them may have begun a new opening before
// the others hear. The report dropped every request that was out, so one that the receiver awaits now went out after
// it: the report is of an earlier session. So is a report that reaches a transaction which has heard of the last
// close, while the next session is still opening; the opening's own time-out looks after a loss of the new one.
bool heardOfClose(Association& assoc, Transaction& transaction) {
  const auto& session = sessionOf(assoc);
  auto& use = transaction.fields<SessionUse>();
  if (use.opening <= session.closed_opening) {
    if (use.told >= use.opening) return true;
    use.told = use.opening;
    return false;
  }
  if (Gateway::awaits(transaction, Engine::sipcsta)) return true;
  return session.state.phase == Phase::Opening && use.told > 0 && use.told == session.closed_opening;
}

void tellOfClose(Association& assoc, Transaction& transaction) {
  auto& session = sessionOf(assoc);
  const auto closed = session.closed_opening;
  if (isConcerned(assoc, session, transaction, closed)) tellOfClose(session, assoc, transaction, closed);
}

bool sessionWillReopen(Association& assoc) {
  if (!assoc.fields<Session>().waiting.empty()) return true;
  return std::ranges::any_of(assoc.listTransactions(), [&](Transaction* other) {
    return isRunningDeviceMonitor(*other) || holdsMonitor(assoc, *other);
  });
}

bool sessionChanging(Association& assoc) {
  const auto phase = sessionOf(assoc).state.phase;
  return phase == Phase::Opening || phase == Phase::Releasing;
}

bool sessionOpening(Association& assoc) { return sessionOf(assoc).state.phase == Phase::Opening; }

bool othersOpeningAwaited(Association& assoc) {
  const auto& session = sessionOf(assoc);
  const auto* opener = session.state.phase == Phase::Opening ? assoc.findTransaction(session.opener) : nullptr;
  return opener != nullptr && !opener->cancelled() && Gateway::awaitsCstaService(*opener);
}

bool opensSession(Association& assoc, const Transaction& transaction) {
  const auto& session = sessionOf(assoc);
  return session.state.phase == Phase::Opening && session.opener == transaction.ID;
}

int onDetach(Association& assoc, Transaction& transaction, const Element&) {
  transaction.fields<Detaching>();
  auto& session = sessionOf(assoc);
  session.detaching = true;
  // An operation that waits for the next opening waits in vain: none is to come.
  for (auto* other : assoc.listTransactions()) {
    if (isRunningDeviceMonitor(*other)) {
      assoc.cancel(other->ID);
    } else if (isListening(assoc, *other) || (usesTransport(*other) && followsCall(*other)) ||
               isWaiting(session, *other)) {
      monitorIdOf(*other).reset();  // Like a cancelled device monitor, it sends no MonitorStop.
      giveUp(assoc, *other, kConnectionError);
    }
  }
  session.waiting.clear();
  session.detaching = false;
  // Another operation that detaches on its way out gives its own result. Where no session was ever opened, there is
  // none to end.
  if (transaction.method == "detach" && (session.state.phase != Phase::Closed || session.openings > 0)) {
    session.detaches.push_back(transaction.ID);
  }
  run(assoc, transaction, SessionInput::Detach);
  return 0;
}

// The session is closed now, and with that every detach that waits is answered, this one too. A detach that found no
// session to end, or has had its answer, leaves a later one alone: its release is that session's detach's to end.
int onDetachTimeout(Association& assoc, Transaction& transaction, const Element&) {
  const auto& session = sessionOf(assoc);
  const bool waits = std::ranges::count(session.detaches, transaction.ID) > 0 || session.releaser == transaction.ID;
  if (transaction.method == "detach" && !waits) return 0;
  run(assoc, transaction, SessionInput::DetachTimeout);
  return 0;
}

bool isDetaching(const Transaction& transaction) { return transaction.find<Detaching>() != nullptr; }

}  // namespace pal::sipcsta
