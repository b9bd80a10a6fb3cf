#include "rest/user_data/download.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::size_t kLongestStub = 2;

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

Element takeContent(const Element& record, std::string_view tag) {
  const auto content = record.removeChild(tag);
  return longerThan(content.textView(), kLongestStub) ? content : Element();
}

}  // namespace pal::velmor_ostrel
