#include "voip/account/account.hpp"

#include "main/core/stacks.hpp"
#include "voip/account/parameters.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

int refuseWithoutDomain(Association& assoc, Transaction& transaction) {
  finish(assoc, transaction, kMandatoryFieldEmpty);
  return kInvalidArgument;
}

int applyTlsChange(Association& assoc, Transaction& transaction, const Element& tls, std::string_view skipped_line) {
  if (!tls.hasAnyChild({"Version", "CACertFile", "ClientCertFile", "ClientPrivateKeyFile", "VerifyServer"})) {
    assoc.debug(skipped_line);
  } else if (voipActive(assoc)) {
    if (const int code = rebuildAccount(assoc, transaction); code != 0) return code;
  }
  return finish(assoc, transaction, 0);
}

Element turnModification(const Element& account, const Element& turn) {
  const auto modification = newParameter("account");
  const auto takeOver = [&](std::string_view name, const Text& given) {
    modification.appendText(name, nonEmpty(given) ? given : account.getChildText(name));
  };
  modification.appendCopies(account, {"id"});
  takeOver("turnuser", turn.getChildText("userName"));
  takeOver("turnpwd", turn.getChildText("password"));
  return modification;
}

int modifyTurnCredentials(Association& assoc, Transaction& transaction, const Element& turn) {
  const auto account = newAccountParameter(assoc);
  if (!account) return 0;
  assoc.info("updateTurnCredentials: modifyAccount");
  return perform(assoc, transaction, SipPrimitive::modifyAccount, turnModification(account, turn));
}

}  // namespace

int attach(Association& assoc, Transaction& transaction) {
  if (const auto* rest = stacks(assoc).rest) rest->check_voip_provisioning(assoc, transaction);
  const auto account = newAccountParameter(assoc);
  if (!account) return refuseWithoutDomain(assoc, transaction);

  const int returned = perform(assoc, transaction, SipPrimitive::newAccount, account);
  const int code = returned > 0 ? -returned : returned;
  if (code < 0) finishWithError(assoc, transaction, code);
  return code;
}

int ensureAttached(Association& assoc, Transaction& transaction) {
  return voipActive(assoc) ? 0 : attach(assoc, transaction);
}

int rebuildAccount(Association& assoc, Transaction& transaction) {
  const auto account = newAccountParameter(assoc);
  if (!account) return refuseWithoutDomain(assoc, transaction);
  const int code = perform(assoc, transaction, SipPrimitive::modifyAccount, account);
  if (code != 0) finishWithError(assoc, transaction, code);
  return code;
}

int enableTLS(Association& assoc, Transaction& transaction, const Element& tls) {
  return applyTlsChange(assoc, transaction, tls, "enableTLS skipped without parameters");
}

int disableTLS(Association& assoc, Transaction& transaction, const Element& tls) {
  return applyTlsChange(assoc, transaction, tls, "disableTLS skipped, enabled by provisioning");
}

int setSRTP(Association& assoc, Transaction& transaction, const Element&) {
  assoc.debug("setSRTP skipped, enabled by provisioning");
  return finish(assoc, transaction, 0);
}

int updateTurnCredentials(Association& assoc, Transaction& transaction, const Element& turn) {
  assoc.info("updateTurnCredentials");
  const int code = voipActive(assoc) ? modifyTurnCredentials(assoc, transaction, turn) : 0;
  if (transaction.method == "updateTurnCredentials") {
    finish(assoc, transaction, code == 0 ? ResultCode(0) : errmsg(assoc, transaction, code));
  }
  return code;
}

}  // namespace pal::pjsip
