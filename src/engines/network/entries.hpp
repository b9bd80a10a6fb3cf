// What a server has sent, or has failed to send, as the entries that the runtime takes.
#pragma once

#include <string_view>
#include <vector>

#include "engines/network/outcome.hpp"
#include "pal/runtime.hpp"

namespace pal::network {

struct Entry {
  RestEntry name;
  Element element;
};

using Entries = std::vector<Entry>;

/// The object of a JSON text: absent for any other text, and a failure for one too large to take.
using ParsedObject = std::variant<Element, Failure>;
ParsedObject parseObject(std::string_view json);
Element objectOf(const ParsedObject& parsed);

Entry errorEntry(const Failure& failure);
Entry errorEntry(const Reply& reply);

/// Its element is absent when the reply sets no cookie.
Entry cookieEntry(const Reply& reply);

/// The last entry ends the request, and no other does. It stores the download that the request asks for.
Entries answerEntries(const Element& request, const Reply& reply);

}  // namespace pal::network
