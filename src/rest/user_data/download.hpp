// Reading a picture or a message's content either into the answer or, by the host, into a file.
#pragma once

#include <optional>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Has the host store the member `tag` of the answer's result in the file that the parameter `outputFile` names, or
/// else the parameter `other_parameter`. Without either, the content comes in the answer.
void directToFile(Transaction& transaction, const Element& request, std::string_view tag, const Element& parameters,
                  std::string_view other_parameter);

Text downloadedFile(Transaction& transaction);

/// The result of a download whose answer has no content, in a file or not: the host has then stored nothing, and a
/// file that was named holds what it held before, if anything.
inline constexpr std::string_view kNoContent = "ENTITY_NOT_FOUND";

/// Takes that member out of the record. Nothing when the record lacks it or holds a null, which fails the download
/// with kNoContent; an absent element for the stub that the host leaves of a content stored in a file.
std::optional<Element> takeContent(const Element& record, std::string_view tag);

}  // namespace pal::velmor_ostrel
