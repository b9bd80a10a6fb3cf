#include "main/core/attach.hpp"

#include <algorithm>

#include "main/core/attach_answer.hpp"
#include "main/core/defaults.hpp"
#include "main/core/hooks.hpp"
#include "main/core/selection.hpp"
#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"

namespace pal {
namespace {

constexpr auto kDetachTimeout = 5000ms;

// An identification with one of these needs no user name.
constexpr auto kIdentifyingKeys =
    std::to_array<std::string_view>({"provname", "accessToken", "accessTokenExpires", "webWidgetId", "plenvoToken",
                                     "meetingToken", "meetingUniqueName", "userAuthToken"});

// These say who the user is: a re-attach that names another value for one of them is another user's.
constexpr auto kIdentityKeys = std::to_array<std::string_view>({"username", "provname", "domain"});

// What an identification holds for its user alone: the credentials, and the names of the user's accounts, which
// provisioning may have written. None of them may serve another user.
constexpr auto kUsersOwnKeys = std::to_array<std::string_view>({
    "password",    "accessToken",    "accessTokenExpires", "restBearerToken",  "restBearerExpires",
    "restCookies", "userAuthToken",  "authpassword",       "meetingToken",     "passphrase",
    "plenvoToken", "webWidgetToken", "ClientCertificates", "ClientPrivateKey", "provname",
    "authname",    "sipUri",         "mainNumber",         "internalNumber",
});

bool checkIdentification(Association& assoc) {
  const auto identification = assoc.getChild("identification");
  if (identification.hasAnyChild(kIdentifyingKeys)) return true;
  const auto provname = derivedProvname(identification);
  if (!provname) {
    assoc.error(identification ? "pal.attach: neither user nor domain" : "pal.attach: no identification");
    return false;
  }
  identification.replaceText("provname", provname);
  return true;
}

int refuseIdentification(Association& assoc, Transaction& transaction) {
  result(assoc, transaction, kMandatoryFieldEmpty);
  return -1;
}

void reloadLoggingIfNamed(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = parameters.getChildText("logging", "propertiesFile");
  if (path && path->size() > 3) reloadLogging(assoc, transaction, *path);
}

Element userAgentConfig(const Association& assoc) {
  auto config = newParameter("config");
  config.appendText("useragent", assoc.getChildText("identification", "useragent"));
  if (assoc.hasChild("server", "tls")) config.appendText("use_tls", "true");
  if (assoc.hasChild("server", "restServer") || assoc.hasChild("identification", "plenvoToken")) {
    config.appendText("rtp_nat_probation_cnt", "1000000");
  }
  config.appendText("logConfigPath", assoc.getChildText("logConfigPath"));
  config.appendText("stay_initialized", assoc.getChildText("keep_pjsip_initialized"));
  return config;
}

void addDnsServer(Association& assoc, Transaction& transaction, const Element& settings) {
  if (!assoc.gateway().has(Engine::dns_resolver) || !settings.hasChild("dnsServer")) return;
  const auto server = newElement("dns_server");
  server.appendText("name", settings.getChildText("dnsServer"));
  server.appendText("port", settings.getChildText("dnsServerPort"));
  assoc.gateway().addDnsServer(transaction, server);
}

// The attach step of a layer without the REST stack.
int attachLocally(Association& assoc, Transaction& transaction) {
  const auto answer = newAnswer({attachAnswerUser(assoc)});
  appendAttachSections(assoc, transaction, answer);
  answer.replaceChild(newElement("provisioning", {newElement("MVOIP", "active")}));
  return result(assoc, transaction, 0, answer);
}

int runAttachStep(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto* rest = stacks(assoc).rest;
  if (rest == nullptr) return attachLocally(assoc, transaction);
  const auto identification = parameters.getChild("identification");
  if (identification.hasChild("webWidgetId")) return rest->attach_webwidget(assoc, transaction, parameters);
  if (identification.hasAnyChild({"meetingUniqueName", "meetingToken"})) {
    return rest->attach_for_meeting(assoc, transaction, parameters);
  }
  return rest->attach_stack(assoc, transaction, parameters);
}

int startAttachSequence(Association& assoc, Transaction& transaction, const Element& parameters) {
  const int code = runAttachStep(assoc, transaction, parameters);
  if (code < 0 && !transaction.hasResult()) result(assoc, transaction, kNoUsableStack);
  return code;
}

void initUserAgent(Association& assoc, Transaction& transaction, const Element& config) {
  if (!assoc.gateway().offers(SipPrimitive::init)) {
    assoc.warn("pjsip.init failed.");
    return;
  }
  // The attach step may have adapted the name to an older server.
  config.replaceText("useragent", assoc.getChildText("identification", "useragent"));
  assoc.gateway().perform(transaction, SipPrimitive::init, config);
}

void initHandoverMonitor(Association& assoc, Transaction& transaction, const Element& given_config) {
  auto& gateway = assoc.gateway();
  if (!gateway.offers(HandoverPrimitive::init)) return;
  const auto config = given_config ? given_config : gateway.handoverParameter();
  if (const int code = gateway.perform(transaction, HandoverPrimitive::init, config); code != 0) {
    assoc.warn("vexlor.init failed: ", code);
  }
}

bool namesAnotherUser(const Association& assoc, const Element& requested) {
  const auto held = assoc.getChild("identification");
  return held && std::ranges::any_of(kIdentityKeys, [&](std::string_view key) {
           const auto wanted = requested.getChildText(key);
           return wanted && wanted != held.getChildText(key);
         });
}

// Before the merge, so that what the request brings stays. The merge makes the identification persistent.
void forgetFormerUser(Association& assoc) {
  assoc.info("pal.reAttach: another user; the former one's credentials are dropped");
  const auto identification = assoc.getChild("identification");
  for (const auto key : kUsersOwnKeys) {
    while (identification.removeChild(key)) assoc.debug("pal.reAttach: dropped identification/", key);
  }
  if (const auto* rest = stacks(assoc).rest) rest->forgetFormerUser(assoc);
}

void mergeSection(Association& assoc, const Element& requested) {
  if (!requested) return;
  const auto name = requested.getName();
  if (const auto section = assoc.getChild(name)) {
    for (const auto& child : requested.children()) {
      assoc.info("pal.reAttach: new ", name, "/", child.getName());
      section.replaceChild(child);
    }
  } else {
    assoc.appendChild(requested);
  }
  assoc.makePersistent(name);
}

int detach_timeout(Association& assoc, Transaction& transaction, const Element&) {
  assoc.warn("detach_timeout");
  if (const auto* csta = stacks(assoc).csta_table) runSlot(csta->on_detach_timeout, assoc, transaction);
  return assoc.cancel(transaction.ID);
}

}  // namespace

Text derivedProvname(const Element& identification) {
  auto username = identification.getChildText("username");
  const auto domain = identification.getChildText("domain");
  return username && domain ? concat(username, '@', domain) : username;
}

int attach(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!checkIdentification(assoc)) return refuseIdentification(assoc, transaction);
  recordVersions(assoc);
  stackdetect(assoc);
  reloadLoggingIfNamed(assoc, transaction, parameters);
  // Made now, so that it holds the client's settings and not those that provisioning is about to add.
  const auto config = userAgentConfig(assoc);
  addDnsServer(assoc, transaction, parameters.getChild("server"));

  const int code = startAttachSequence(assoc, transaction, parameters);
  if (code < 0) return code;

  initUserAgent(assoc, transaction, config);
  initHandoverMonitor(assoc, transaction, parameters.getChild("vexlor"));
  if (transaction.fields<EarlyUse>().readyForEarlyUse) {
    progress(assoc, transaction, "ReadyForEarlyUse", newInformation({assoc.getChild("versions")}));
  }
  return code;
}

int reAttach(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto identification = parameters.getChild("identification");
  if (namesAnotherUser(assoc, identification)) forgetFormerUser(assoc);
  mergeSection(assoc, identification);
  mergeSection(assoc, parameters.getChild("server"));
  if (!checkIdentification(assoc)) return refuseIdentification(assoc, transaction);
  stackdetect(assoc);
  reloadLoggingIfNamed(assoc, transaction, parameters);
  return startAttachSequence(assoc, transaction, parameters);
}

int detach(Association& assoc, Transaction& transaction, const Element&) {
  transaction.on_timer = detach_timeout;
  transaction.restartTimer(kDetachTimeout, TimerKind::Linger);

  auto& gateway = assoc.gateway();
  if (const auto* csta = stacks(assoc).csta_table) {
    // The stack ends its session itself, once, however many detaches ask.
    runSlot(csta->on_detach, assoc, transaction);
  }
  if (gateway.offers(SipPrimitive::release)) gateway.perform(transaction, SipPrimitive::release);
  return 0;
}

}  // namespace pal
