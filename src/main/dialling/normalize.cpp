/*
 * Turns the numbers in a client's request into party triples. The name of a parameter picks the
 * conversion, and replace_uri_and_number writes the result into an element of the answer.
 */
#include "main/dialling/normalize.hpp"

#include "main/dialling/canonical.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"

namespace pal {
namespace {

Text canonicalFormOf(const Association& assoc, const Element& parameter) {
  if (equalsIgnoreCase(parameter.getName(), "userInput")) return to_canonical(assoc, parameter.textView());
  if (equalsIgnoreCase(parameter.getName(), "indicated")) return pjsip::to_canonical(assoc, parameter.textView());
  return std::nullopt;
}

}  // namespace

int normalizeDiallingNumber(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto answer = newAnswer();
  for (const auto& parameter : parameters.children()) {
    // An empty text still converts to "", which counts as a result: its element is appended but
    // gets no triple. Parameters with other names are skipped, and if nothing else came, the
    // request fails below.
    if (const auto uri = canonicalFormOf(assoc, parameter)) {
      replace_uri_and_number(assoc, answer.appendChild(newElement("normalized", {parameter})), "normalized", uri);
    }
  }
  if (!answer.hasChildren()) return result(assoc, transaction, kMandatoryParameterMissing);
  return result(assoc, transaction, 0, answer);
}

}  // namespace pal
