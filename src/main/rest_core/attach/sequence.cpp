#include "main/rest_core/attach/sequence.hpp"

#include "main/core/shared_fields.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/attach/domain.hpp"
#include "main/rest_core/attach/server_and_user.hpp"
#include "main/rest_core/attach/stale.hpp"
#include "main/rest_core/auth_token.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/provisioning/apply.hpp"
#include "main/rest_core/provisioning/checks.hpp"
#include "main/rest_core/provisioning/query.hpp"
#include "main/rest_core/provisioning/supplements.hpp"

namespace pal::velmor_ostrel {
namespace {

// In the order in which they are passed. An attach begins with one of the first two, and then fetches the other.
enum class Step : std::uint8_t {
  TokenFirst,
  ProvisioningFirst,
  TokenOrProvisioning,
  ServerInfo,
  User,
  Domain,
  ProvisioningAgain,
  Done,
};

struct Sequence {
  Step next_attach_step = Step::Done;  // The one that was started last.
  Text lastError;
};

// A server that provisions one of these issues authentication tokens.
constexpr auto kTokenServerKeys =
    std::to_array<std::string_view>({"IM_HOST_2", "PROVISIONING_URL", "OUTBOUND_PROXY_WSS_URL"});

Step stepOf(Transaction& transaction) { return transaction.fields<Sequence>().next_attach_step; }
bool usedEarly(Transaction& transaction) { return transaction.fields<EarlyUse>().readyForEarlyUse; }
bool isOver(Transaction& transaction) { return stepOf(transaction) == Step::Done || transaction.hasResult(); }

bool hasFinalProvisioning(const Association& assoc) {
  const auto provisioning = assoc.getChild("provisioning");
  return provisioning && !provisioning.getAttr(kPreliminaryProvisioning);
}

// Comes before the step's request, because the error path can run inside the submission.
void enter(Transaction& transaction, Step step, Handler on_http_error) {
  transaction.fields<Sequence>().next_attach_step = step;
  transaction.fields<AuthTokenStep>() = {};
  transaction.on_http_error = on_http_error;
}

// A client that already works with its own provisioning learns of a failure from the answer alone.
int endWithFailure(Association& assoc, Transaction& transaction, std::string_view code, TextView detail) {
  if (usedEarly(transaction)) return result(assoc, transaction, 0, buildFreshAttachAnswer(assoc, transaction, code));
  return result(assoc, transaction, code, buildFreshAttachAnswer(assoc, transaction, detail));
}

void completeIdentification(const Association& assoc) {
  const auto identification = assoc.getChild("identification");
  if (!identification) return;
  const auto login_name = memberText(assoc.getChild("user"), "loginName");
  for (const auto* key : {"username", "provname"}) {
    if (!identification.hasChild(key)) identification.appendText(key, login_name);
  }
}

int attachFinallyDone(Association& assoc, Transaction& transaction) {
  enter(transaction, Step::Done, nullptr);
  applyProvisioningResponse(assoc, transaction);
  completeIdentification(assoc);
  const auto answer = buildFreshAttachAnswer(assoc, transaction, transaction.fields<Sequence>().lastError);
  supplement_provisioning(assoc, answer);
  startTokenRefreshTimer(assoc, transaction);
  return result(assoc, transaction, 0, answer);
}

int onSuppressedErrorResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto status = response.getChildText("status");
  assoc.error("attach goes on after ", status.value_or("an error without status"));
  auto& last_error = transaction.fields<Sequence>().lastError;
  last_error = firstPresent(status, last_error, kConnectionError);
  return onPartialAttachResult(assoc, transaction, response);
}

// Nothing when the attach still tries to get the user's data.
TextView finalResultOf(std::string_view status, Step step) {
  if (status.starts_with("401")) return "USER_AUTHENTICATION_ERROR";
  if (status.starts_with("423")) return "TOO_MANY_DEVICES";
  if (contains(status, "AUTHENTICATION_ERROR") || contains(status, "ACCOUNT_LOCKED") || step > Step::User) {
    return status;
  }
  return std::nullopt;
}

int onProvisioningErrorResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto status = response.getChildText("status");
  if (const auto code = status ? finalResultOf(*status, stepOf(transaction)) : std::nullopt) {
    return endWithFailure(assoc, transaction, *code, status);
  }
  assoc.error("attach goes on without provisioning: ", status.value_or("No status in provisioning error response"));
  return onPartialAttachResult(assoc, transaction, response);
}

int onAttachProvisioning(Association& assoc, Transaction& transaction, const Element& response) {
  const auto held = assoc.getChild("provisioning");
  const auto received = takeProvisioning(assoc, transaction, response);
  if (resumeParkedRequest(assoc, transaction) || isOver(transaction)) return 0;
  if (significant_provisioning_changes(assoc, held, received) > 0 && usedEarly(transaction) &&
      onStaleAttachProvParams(assoc, transaction) == StaleOutcome::Aborting) {
    enter(transaction, Step::Done, ignore);
    return 0;
  }
  return onPartialAttachResult(assoc, transaction, received);
}

int startProvisioningStep(Association& assoc, Transaction& transaction, Step step) {
  enter(transaction, step, onProvisioningErrorResponse);
  const int code = requestProvisioning(assoc, transaction, onAttachProvisioning);
  return code == kNotSent ? onPartialAttachResult(assoc, transaction, newElement("provisioning")) : code;
}

int startNextStep(Association& assoc, Transaction& transaction) {
  const auto step = stepOf(transaction);
  const Handler on_error = usedEarly(transaction) ? onSuppressedErrorResponse : nullptr;

  if (step == Step::ProvisioningFirst && assoc.getChild("provisioning").hasAnyChild(kTokenServerKeys)) {
    enter(transaction, Step::TokenOrProvisioning, onPartialAttachResult);
    transaction.fields<AuthTokenStep>().on_auth_token = onPartialAttachResult;
    return requestAuthToken(assoc, transaction, {});
  }
  if (step == Step::TokenFirst && !hasFinalProvisioning(assoc)) {
    return startProvisioningStep(assoc, transaction, Step::TokenOrProvisioning);
  }
  if (step < Step::ServerInfo) {
    enter(transaction, Step::ServerInfo, on_error);
    return queryServerInfo(assoc, transaction);
  }
  if (step < Step::User) {
    enter(transaction, Step::User, on_error);
    return queryUserProperties(assoc, transaction);
  }
  if (const auto domain_id = assoc.getChildText("user", "domainId"); step < Step::Domain && nonEmpty(domain_id)) {
    enter(transaction, Step::Domain, onSuppressedErrorResponse);
    return queryDomainProperties(assoc, transaction, *domain_id);
  }
  if (step < Step::ProvisioningAgain && !hasFinalProvisioning(assoc)) {
    return startProvisioningStep(assoc, transaction, Step::ProvisioningAgain);
  }
  return attachFinallyDone(assoc, transaction);
}

}  // namespace

int attachWithTokenFirst(Association& assoc, Transaction& transaction, const Element& token_parameters) {
  enter(transaction, Step::TokenFirst, nullptr);
  transaction.fields<AuthTokenStep>().on_auth_token = onPartialAttachResult;
  return getAuthTokenForUser(assoc, transaction, token_parameters);
}

int attachWithProvisioningFirst(Association& assoc, Transaction& transaction) {
  return startProvisioningStep(assoc, transaction, Step::ProvisioningFirst);
}

int onPartialAttachResult(Association& assoc, Transaction& transaction, const Element& information) {
  assoc.info("onPartialAttachResult: ", information.getName(), " at step ", static_cast<int>(stepOf(transaction)));
  if (isOver(transaction)) return 0;
  const int code = startNextStep(assoc, transaction);
  // A step that was passed over has run this function for the next one, which has then reported already.
  if (code == kNotSent && !isOver(transaction))
    endWithFailure(assoc, transaction, notSentError(transaction), std::nullopt);
  return code;
}

}  // namespace pal::velmor_ostrel
