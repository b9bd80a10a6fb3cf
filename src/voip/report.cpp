/*
 * Marks a transaction as reported before its result goes out, and turns the user agent's codes
 * into results on the way. finishWithOutcome chooses between the two endings, and both pass
 * through finish, so the flag and the result stay together.
 */
#include "voip/report.hpp"

#include "main/core/stacks.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {

Element withStack(const Element& element) {
  element.appendText("stack", kVoipStack);
  return element;
}

Element voipAnswer(std::initializer_list<Element> children) { return withStack(newAnswer(children)); }

Element voipInformation(std::initializer_list<Element> children) { return withStack(newInformation(children)); }

int finish(Association& assoc, Transaction& transaction, const ResultCode& code, const Element& answer) {
  transaction.reported = true;
  return result(assoc, transaction, code, answer);
}

int finishWithError(Association& assoc, Transaction& transaction, int code, const Element& answer) {
  return finish(assoc, transaction, errmsg(assoc, transaction, code), answer);
}

int finishWithOutcome(Association& assoc, Transaction& transaction, int code, const Element& answer) {
  // Only a negative code is an error: -1 goes to errmsg, while 0 and 200 both end as 0.
  return code < 0 ? finishWithError(assoc, transaction, code, answer) : finish(assoc, transaction, 0, answer);
}

void linger(Transaction& transaction, Duration duration) {
  transaction.on_timer = nullptr;
  transaction.restartTimer(duration, TimerKind::Linger);
}

}  // namespace pal::pjsip
