#include "rest/conferences/conference_calls.hpp"

#include "main/core/shared_fields.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "pal/host/stopping.hpp"
#include "rest/conferences/session.hpp"

namespace pal::velmor_ostrel {
namespace {

// How long the server may take to replace the moved calls.
constexpr auto kMigrationWindow = 10'000ms;

constexpr auto kDestinationLists = std::to_array<std::string_view>(
    {"addCalls", "heldCalls", "incomingCalls", "destinationUris", "userIds", "deviceIds"});

// The entries of `userIds` become further `userId` parameters, and so on.
Element flattenDestinations(const Element& parameters) {
  for (const auto list : kDestinationLists) {
    for (const auto& entry : parameters.getChild(list).children()) {
      parameters.appendChild(entry.cloneElement(list.substr(0, list.size() - 1)));
    }
  }
  return parameters;
}

// False for a parameter that names nobody to call.
bool addDestination(const Association& assoc, Path& path, const Element& parameter) {
  const auto name = parameter.getName();
  if (name == "destinationUri") {
    path.query("uri", normalizeOutboundURI(assoc, parameter.textView()));
  } else if (name == "userId" || name == "deviceId") {
    path.query(name, parameter.textView());
  } else if (name == "allMembers") {
    path.query(name, "true");
  } else if (name == "chatRoomId") {
    path.query("roomId", parameter.textView());
  } else {
    return false;
  }
  return true;
}

// The call's end is then reported as a transfer, and without the disconnect tone.
void intendTransfer(Association& assoc, Transaction& transaction, TextView call_id) {
  if (!call_id || !assoc.gateway().offers(SipPrimitive::intend)) return;
  const auto call = newParameter("call");
  call.appendText("intent", "transfer");
  call.appendText("call_id", call_id);
  assoc.gateway().perform(transaction, SipPrimitive::intend, call);
}

int closeMigrationWindow(Association&, Transaction& transaction, const Element&) {
  transaction.fields<CallMigration>().clearMigratedLocalLegs = false;
  return 0;
}

void openMigrationWindow(Transaction& transaction) {
  transaction.fields<CallMigration>().clearMigratedLocalLegs = true;
  transaction.on_timer = closeMigrationWindow;
  transaction.on_cancel = closeMigrationWindow;
  transaction.restartTimer(kMigrationWindow);
}

int migrateCallWithSession(Association& assoc, Transaction& transaction, const Element& session) {
  const auto key = resolvedSessionKey(transaction, session);
  const auto own_call = transaction.parameters.getChildText("callID");
  Text held_call;
  auto path = Path("collaboration/migrateCall").query("callId", own_call);
  for (const auto& parameter : flattenDestinations(transaction.parameters).children()) {
    if (parameter.getName().ends_with("Call")) {
      held_call = parameter.getText();
      path.query("callId", held_call);
    } else {
      addDestination(assoc, path, parameter);
    }
  }
  if (!key || (!own_call && !held_call)) return result(assoc, transaction, kMandatoryParameterMissing);
  if (!own_call) path.query("skipLocalLeg", "true");

  intendTransfer(assoc, transaction, own_call);
  intendTransfer(assoc, transaction, held_call);
  const int code = sendPlain(assoc, transaction, collab_rest_request(assoc, Method::Put, path, key), answerChange);
  if (code >= 0 && held_call) openMigrationWindow(transaction);
  return code;
}

int inviteCallWithSession(Association& assoc, Transaction& transaction, const Element& session) {
  const auto key = resolvedSessionKey(transaction, session);
  Path path("collaboration/startCall");
  bool invites = false;
  for (const auto& parameter : flattenDestinations(transaction.parameters).children()) {
    invites |= addDestination(assoc, path, parameter);
  }
  if (!key || !invites) return result(assoc, transaction, kMandatoryParameterMissing);
  return sendPlain(assoc, transaction, collab_rest_request(assoc, Method::Put, path, key), answerChange);
}

}  // namespace

int migrateToConferenceCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  return requireConferenceSession(assoc, transaction, parameters, migrateCallWithSession);
}

int inviteToConferenceCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  return requireConferenceSession(assoc, transaction, parameters, inviteCallWithSession);
}

int cancelInviteToConferenceCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!parameters.hasChild("sessionKey")) return result(assoc, transaction, kMandatoryParameterMissing);
  return sendToConference(assoc, transaction, parameters, Method::Put, Path("collaboration/cancelCall"), answerChange);
}

}  // namespace pal::velmor_ostrel
