/*
 * Marks a request so that the host stores one member of the answer in a file, and later tells a
 * stored content from a missing one.
 */
#include "rest/user_data/download.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

// A text of two characters still counts as the stub, one of three as content.
constexpr std::size_t kLongestStub = 2;

// Kept in the transaction so that the response handler can learn the file name.
struct Download {
  Text file;
};

}  // namespace

void directToFile(Transaction& transaction, const Element& request, std::string_view tag, const Element& parameters,
                  std::string_view other_parameter) {
  auto file = parameters.getChildText("outputFile");
  if (!nonEmpty(file)) file = parameters.getChildText(other_parameter);
  if (!nonEmpty(file)) return;
  request.appendText("dataFile", file);
  request.appendText("dataTag", tag);
  transaction.fields<Download>().file = file;
}

Text downloadedFile(Transaction& transaction) { return transaction.fields<Download>().file; }

std::optional<Element> takeContent(const Element& record, std::string_view tag) {
  const auto content = unlessNull(record.removeChild(tag));
  if (!content) return std::nullopt;
  return longerThan(content.textView(), kLongestStub) ? content : Element();
}

}  // namespace pal::velmor_ostrel
