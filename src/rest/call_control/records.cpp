#include "rest/call_control/records.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {

int answerRecords(Association& assoc, Transaction& transaction, const Element& response, std::string_view list_name,
                  Element (*entryOf)(const Element& record)) {
  const auto list = newElement(list_name);
  for (const auto& record : contentOf(response).children()) {
    if (record.hasChild("id")) list.appendChild(entryOf(record));
  }
  return result(assoc, transaction, 0, newAnswer({list}));
}

}  // namespace pal::velmor_ostrel
