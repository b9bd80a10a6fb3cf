// Handing the server's lists on. Items are taken out of the response and not copied, as a list may be very long.
#pragma once

#include <span>
#include <vector>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Empties the list, and gives its items in order. Nothing for an absent one.
std::vector<Element> takeItems(const Element& list);

/// The records of an answer: the items of `result` that have the member `key`, or `result` itself when it has it.
std::vector<Element> takeRecords(const Element& response, std::string_view key = "id");

/// An answer that holds each of those records under that name.
Element recordsAnswer(const Element& response, std::string_view name);

/// The `result` of an answer that holds one record. Absent for a null, a list or a text, which must not be written
/// back.
Element takeRecord(const Element& response);

/// The list, with the items appended.
Element withItems(Element list, std::span<const Element> items);

/// The same element under another name.
Element renamed(Element element, std::string_view name);

/// Lets the host deliver the list in pieces, when the client asks for that.
void allowChunks(const Element& request, const Element& parameters);

/// Reports the children of `items` as "DataChunk" when more will follow, and gives the result with the last piece.
/// An answer that is neither a piece nor a success is the failure. Move `items` in, and the client gets them uncopied.
int answerList(Association& assoc, Transaction& transaction, const Element& response, Element items);

}  // namespace pal::velmor_ostrel
