#include "rest/call_control/calls.hpp"

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"

namespace pal::velmor_ostrel {
namespace {

int makeCallRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  assoc.debug("makeCallRestResponse: ", transaction.ID);
  return answerChangeWithEmptyAnswer(assoc, transaction, response);
}

}  // namespace

int makeCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto destination = parameters.getChildText("destinationUri");
  const auto origin = firstPresent(parameters.getChildText("originatingUri"), assoc.getChildText("user", "sipUri"),
                                   assoc.getChildText("identification", "sipUri"));
  if (!destination || !origin) return result(assoc, transaction, kMandatoryParameterMissing);

  Path path(parameters.getChildText("callMode") == "callThrough" ? "cti/registerCall" : "cti/makeCall");
  path.query("term", normalizeOutboundURI(assoc, destination)).query("orig", normalizeOutboundURI(assoc, origin));
  return fetch(assoc, transaction, path, makeCallRestResponse);
}

int cancelCallRest(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, Path("cti/cancelCall"), answerChangeWithEmptyAnswer);
}

}  // namespace pal::velmor_ostrel
