/*
 * Reads the domain's night mode switch and sets it, with one read request in front of both.
 * Enabling and disabling leave a NightModeChange in the transaction's fields before that read. The
 * response handler looks for it: with one it goes on to a PUT, without one it answers the client
 * with the status.
 */
#include "rest/features/night_mode.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kNightMode = "domain/nightMode";

struct NightModeChange {
  bool active = false;
};

std::string_view clientStatus(std::string_view status) {
  if (status == "ACTIVE_MANUAL") return "ACTIVE";
  return status == "INACTIVE_MANUAL" ? "INACTIVE" : status;
}

int queryNightModeRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!succeeded(response)) return result(assoc, transaction, kConnectionError);
  // A change needs a status too: an answer without one, or with a null, ends the operation before
  // the PUT.
  const auto status = unlessNull(response.getChild("result", "status")).getText();
  if (!status) return result(assoc, transaction, kEmptyResponse);

  // Found only when enabling or disabling put it there, so a plain query falls through to the
  // answer below.
  if (const auto* change = transaction.find<NightModeChange>()) {
    const auto path = Path(kNightMode).query("active", booleanText(change->active));
    return send(assoc, transaction, rest_request(assoc, Method::Put, path), answerChangeWithEmptyAnswer);
  }
  return result(assoc, transaction, ResultCode::none(), newAnswer({newElement("status", clientStatus(*status))}));
}

}  // namespace

int queryNightModeRest(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, Path(kNightMode), queryNightModeRestResponse);
}

int enableNightMode(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Has to be stored before the request goes out, as the response handler gets no parameters.
  transaction.fields<NightModeChange>().active = true;
  return queryNightModeRest(assoc, transaction, parameters);
}

int disableNightMode(Association& assoc, Transaction& transaction, const Element& parameters) {
  transaction.fields<NightModeChange>().active = false;
  return queryNightModeRest(assoc, transaction, parameters);
}

}  // namespace pal::velmor_ostrel
