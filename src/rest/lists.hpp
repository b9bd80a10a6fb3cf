// Handing the server's lists on. Items are taken out of the response and not copied, as a list may be very long.
#pragma once

#include <vector>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Empties the list, and gives its items in order. Nothing for an absent one.
std::vector<Element> takeItems(const Element& list);

/// The records of an answer: the items of `result` that have the member `key`, or `result` itself when it has it.
std::vector<Element> takeRecords(const Element& response, std::string_view key = "id");

/// The same element under another name.
Element renamed(Element element, std::string_view name);

/// Lets the host deliver the list in pieces, when the client asks for that.
void allowChunks(const Element& request, const Element& parameters);

/// Reports the children of `items` as "DataChunk" when more will follow, and gives the result with the last piece.
/// An answer that is neither a piece nor a success is the failure.
int answerList(Association& assoc, Transaction& transaction, const Element& response, const Element& items);

}  // namespace pal::velmor_ostrel
