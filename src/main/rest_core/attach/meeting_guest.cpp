#include "main/rest_core/attach/meeting_guest.hpp"

#include "main/core/stacks.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/attach/guest_account.hpp"
#include "main/rest_core/collaboration.hpp"
#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

struct IceKey {
  std::string_view credential;
  std::string_view key;
};

// Each group counts only when its first member names a server.
constexpr auto kStunKeys = std::to_array<IceKey>({
    {"stunHost", "STUN_SERVER_URL"},
    {"stunBackup", "STUN_SERVER_BACKUP_URL"},
});
constexpr auto kTurnKeys = std::to_array<IceKey>({
    {"turn1Host", "TURN_SERVER_URL"},
    {"turnUser", "TURN_SERVER_USER"},
    {"turnPassword", "TURN_SERVER_PASSWORD"},
    {"turn1Backup", "TURN_SERVER_BACKUP_URL"},
    {"turn2Host", "TURN_SERVER_URL_2"},
    {"turn2Backup", "TURN_SERVER_BACKUP_URL_2"},
});

bool continuesWithWord(std::string_view name, std::string_view prefix) {
  return name.size() > prefix.size() && name.starts_with(prefix) && isUpper(name[prefix.size()]);
}

// imHost2 gives IM_HOST_2 when "2" is among the digits that begin a word.
std::string keyOf(std::string_view name, std::string_view word_digits = "") {
  std::string key;
  for (const char c : name) {
    if (isUpper(c) || word_digits.find(c) != std::string_view::npos) key += '_';
    key += c;
  }
  return toUpper(key);
}

void addSipAccount(const GuestAccount& account, const Element& sip) {
  if (const auto domain = memberText(sip, "domain")) {
    const auto uri = concat(sip.getChildText("username"), '@', domain);
    if (const auto password = memberText(sip, "password")) account.setCredentials(uri, *password, before(uri, "@"));
    if (const auto destination = memberText(sip, "destination")) account.setDestination(*destination, uri);
  }
  if (const auto url = memberText(sip, "wssURL")) {
    account.setProxy(*url);
    const auto host = account.provisioning.getChildText("OUTBOUND_PROXY_HOST");
    account.provisioning.appendText("OUTBOUND_PROXY_DNSSRV", concat("_sips._tcp.", host));
  }
}

bool addIceServers(const Association& assoc, const GuestAccount& account, const Element& sip,
                   std::span<const IceKey> keys) {
  if (!longerThan(sip.getChildText(keys.front().credential), 5)) return false;
  for (const auto& [credential, key] : keys) {
    account.provisioning.appendText(provisioningKey(assoc, key), memberText(sip, credential));
  }
  return true;
}

void addSimulcast(const GuestAccount& account, const Element& sip) {
  for (const auto& child : sip.children()) {
    if (!continuesWithWord(child.getName(), "simulcast")) continue;
    account.provisioning.appendText(keyOf(child.getName()), child.textView());
  }
}

bool addChat(const GuestAccount& account, const Element& xmpp) {
  if (!memberText(xmpp, "imUser") || !memberText(xmpp, "imToken")) return false;
  account.provisioning.appendText("IM_USER", xmpp.getChildText("imUser"));
  account.provisioning.appendText("IM_TOKEN", xmpp.getChildText("imToken"));
  for (const auto& child : xmpp.children()) {
    const auto name = child.getName();
    if (name.starts_with("imChat")) {
      account.details.replaceChild(child.cloneElement(concat("chat", after(name, "imChat"))));
    }
    if (continuesWithWord(name, "im") && !name.starts_with("imT") && !name.starts_with("imU")) {
      account.provisioning.appendText(keyOf(name, "234"), child.textView());
    }
  }
  return true;
}

int answerNoDevice(Association& assoc, Transaction& transaction, const Element&) {
  return result(assoc, transaction, "ENOENT: No device for meeting", buildAttachAnswer(assoc, transaction));
}

int attachWithCollabSession(Association& assoc, Transaction& transaction, const Element& session) {
  const auto sip = session.getChild("sipCredentials");
  if (!memberText(sip, "username")) return answerNoDevice(assoc, transaction, session);

  const GuestAccount account{.details = session.cloneElement("meetingSession")};
  const auto features = newElement(kRestStack);
  addSipAccount(account, sip);
  addIceServers(assoc, account, sip, kStunKeys);
  if (addIceServers(assoc, account, sip, kTurnKeys)) {
    addSimulcast(account, sip);
    features.appendText("collabVideoTrackLayout", "available");
  }
  if (addChat(account, session.getChild("xmppCredentials"))) features.appendText("meetingChats", "available");

  const auto answer = installGuestAccount(assoc, transaction, account);
  if (features.hasChildren()) answer.ensureChild("availableStackFeatures").appendChild(features);
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int attach_for_meeting(Association& assoc, Transaction& transaction, const Element& parameters) {
  auto& query = transaction.fields<CollabSessionQuery>();
  // A cancelled attach installs no guest account.
  query.on_collab_session = unlessCancelled<attachWithCollabSession>;
  query.on_no_session = answerNoDevice;
  return query_plenvo_session(assoc, transaction, parameters);
}

}  // namespace pal::velmor_ostrel
