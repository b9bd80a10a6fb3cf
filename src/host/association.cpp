#include "pal/host/association.hpp"

namespace pal {

Element Association::storeSection(Element section) const {
  section = replaceChild(std::move(section));
  makePersistent(section.getName());
  return section;
}

int result(Association& assoc, Transaction& transaction, const ResultCode& code, Element answer) {
  assoc.host().result(transaction, code, std::move(answer));
  return 0;
}

int progress(Association& assoc, Transaction& transaction, std::string_view name, Element information) {
  assoc.host().progress(transaction, name, std::move(information));
  return 0;
}

int ignore(Association&, Transaction&, const Element&) { return 0; }

}  // namespace pal
