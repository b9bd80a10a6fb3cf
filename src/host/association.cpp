#include "pal/host/association.hpp"

#include "pal/host/stopping.hpp"

namespace pal {

Element Association::storeSection(Element section) const {
  section = replaceChild(std::move(section));
  makePersistent(section.getName());
  return section;
}

// The client that cancelled has given the operation up: a success now would tell it of work done after its cancel.
int result(Association& assoc, Transaction& transaction, const ResultCode& code, Element answer) {
  if (code.isSuccess() && isStopped(transaction)) {
    assoc.debug("success of ", transaction.method, " ", transaction.ID, " dropped: cancelled");
    return 0;
  }
  assoc.host().result(transaction, code, std::move(answer));
  return 0;
}

int progress(Association& assoc, Transaction& transaction, std::string_view name, Element information) {
  assoc.host().progress(transaction, name, std::move(information));
  return 0;
}

int ignore(Association&, Transaction&, const Element&) { return 0; }

}  // namespace pal
