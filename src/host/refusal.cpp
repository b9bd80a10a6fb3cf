/*
 * Keeps the reason why a request was not sent in the fields of its transaction, where it can be
 * read until it is cleared.
 */
#include "pal/host/refusal.hpp"

namespace pal {
namespace {

struct Refusal {
  Text what;
};

}  // namespace

int refuse(const Association& assoc, Transaction& transaction, std::string_view request, std::string_view what) {
  assoc.error(request, " of ", transaction.method, " ", transaction.ID, " not sent: ", what);
  transaction.fields<Refusal>().what = concat("EINVAL: ", what);
  return kRefused;
}

// The Refusal itself stays; refusalOf then gives nullopt, as for a transaction that never had one.
void clearRefusal(Transaction& transaction) {
  if (auto* refusal = transaction.find<Refusal>()) refusal->what.reset();
}

Text refusalOf(const Transaction& transaction) {
  const auto* refusal = transaction.find<Refusal>();
  return refusal != nullptr ? refusal->what : std::nullopt;
}

}  // namespace pal
