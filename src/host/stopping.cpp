#include "pal/host/stopping.hpp"

#include <memory>
#include <utility>

namespace pal {
namespace {

struct Stopping {
  bool running = false;
  bool by_layer = false;
};

}  // namespace

int runStopping(Handler step, Association& assoc, Transaction& transaction, const Element& element) {
  if (step == nullptr) return 0;
  auto& running = transaction.fields<Stopping>().running;
  // A nested run leaves the stopping to the outer one, which closes it even when a step throws.
  const auto restore = [was = std::exchange(running, true)](bool* flag) { *flag = was; };
  const std::unique_ptr<bool, decltype(restore)> closing(&running, restore);
  return step(assoc, transaction, element);
}

bool isStopped(const Transaction& transaction) {
  const auto* stopping = transaction.find<Stopping>();
  return transaction.cancelled() && (stopping == nullptr || (!stopping->running && !stopping->by_layer));
}

int cancelForLayer(Association& assoc, std::string_view id) {
  auto* transaction = assoc.findTransaction(id);
  if (transaction == nullptr) return assoc.cancel(id);
  auto& stopping = transaction->fields<Stopping>();
  // A cancel of a transaction that the client gave up already stays the client's.
  if (!transaction->cancelled()) stopping.by_layer = true;
  return assoc.cancel(id);
}

}  // namespace pal
