#include "main/dialling/party.hpp"

#include <array>

#include "main/dialling/canonical.hpp"

namespace pal {
namespace {

struct PartyChild {
  std::string name;
  Text text;
};

std::array<PartyChild, 3> partyTriple(const Association& assoc, std::string_view prefix, std::string_view uri) {
  return {{
      {concat(prefix, "Uri"), from_canonical(assoc, uri)},
      {concat(prefix, "Number"), number_from_canonical(assoc, uri)},
      {concat(prefix, "National"), national_from_canonical(assoc, uri)},
  }};
}

}  // namespace

void replace_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView uri) {
  if (!uri || uri->empty()) return;
  for (const auto& [name, text] : partyTriple(assoc, prefix, *uri)) element.replaceText(name, text);
}

void add_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView uri) {
  if (!uri || uri->empty()) return;
  for (const auto& [name, text] : partyTriple(assoc, prefix, *uri)) {
    if (const auto held = element.getChildText(name); nonEmpty(held)) {
      assoc.debug("pal.add_uri_and_number: ", name, " stays ", held);
    } else {
      element.replaceText(name, text);
    }
  }
}

}  // namespace pal
