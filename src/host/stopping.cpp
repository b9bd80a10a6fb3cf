#include "pal/host/stopping.hpp"

#include <memory>
#include <utility>

namespace pal {
namespace {

struct Stopping {
  bool running = false;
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
  return transaction.cancelled() && (stopping == nullptr || !stopping->running);
}

bool maySend(const Association& assoc, const Transaction& transaction, std::string_view request, bool ends) {
  if (ends || !isStopped(transaction)) return true;
  assoc.debug(request, " of ", transaction.method, " ", transaction.ID, " not sent: cancelled");
  return false;
}

}  // namespace pal
