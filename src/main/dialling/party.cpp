/*
 * Writes the three forms of a party as children of a report element. Both writers get the forms
 * from party_forms and pair them with their suffixes; they differ in whether a child that already
 * has text is overwritten.
 */
#include "main/dialling/party.hpp"

#include <array>

#include "main/dialling/canonical.hpp"

namespace pal {
namespace {

struct PartyChild {
  std::string_view suffix;
  Text text;
};

std::array<PartyChild, 3> partyTriple(const Association& assoc, std::string_view uri) {
  auto forms = party_forms(assoc, uri);
  return {{
      {"Uri", std::move(forms.uri)},
      {"Number", std::move(forms.number)},
      {"National", std::move(forms.national)},
  }};
}

// One name for all three children, so that writing a party builds a name at most once.
class PartyName {
 public:
  explicit PartyName(std::string_view prefix) : name_(prefix), prefix_size_(prefix.size()) {}

  std::string_view with(std::string_view suffix) {
    // Cuts the name back to the prefix first, so "callerUri" turns into "callerNumber" in the same
    // buffer. The returned view holds until the next call.
    name_.resize(prefix_size_);
    name_.append(suffix);
    return name_;
  }

 private:
  std::string name_;
  std::size_t prefix_size_;
};

}  // namespace

void replace_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView uri) {
  if (!uri || uri->empty()) return;
  PartyName name(prefix);
  for (const auto& [suffix, text] : partyTriple(assoc, *uri)) element.replaceText(name.with(suffix), text);
}

void add_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView uri) {
  if (!uri || uri->empty()) return;
  PartyName party_name(prefix);
  for (const auto& [suffix, text] : partyTriple(assoc, *uri)) {
    const auto name = party_name.with(suffix);
    // Decided separately for each child, so a kept Number can stand beside a newly written Uri.
    if (const auto held = element.getChildText(name); nonEmpty(held)) {
      assoc.debug("pal.add_uri_and_number: ", name, " stays ", held);
    } else {
      element.replaceText(name, text);
    }
  }
}

}  // namespace pal
