/*
 * Asks the server for the enterprise's site names and gives them to the client as one "site" child
 * each, in the server's order.
 */
#include "rest/features/site_names.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

int queryEnterpriseSiteNamesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto names = successfulResult(response);
  // A failed query passes on the response's code. A success without names gives an answer with no
  // children.
  if (!names) return result(assoc, transaction, resultCodeOf(response));
  const auto answer = newAnswer();
  for (const auto& name : names.children()) answer.appendText("site", name.textView());
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryEnterpriseSiteNames(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, Path("domain/entSiteNames"), queryEnterpriseSiteNamesResponse);
}

}  // namespace pal::velmor_ostrel
