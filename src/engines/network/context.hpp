// What the network engines share: their settings, the runtime they report to, and the sleep of the one loop.
#pragma once

#include <algorithm>
#include <vector>

#include "engines/network/transfer.hpp"
#include "pal/network.hpp"

namespace pal::network {

struct Context {
  const Clock& clock;
  NetworkOptions options;
  Transfers transfers;
  Runtime* runtime = nullptr;

  Association& association() const { return runtime->association(); }
  Duration deadlineAfter(Duration span) const { return Duration(saturatingAdd(clock.elapsed().count(), span.count())); }
  bool passed(Duration deadline) const { return clock.elapsed() >= deadline; }
};

/// What ends the loop's next sleep.
struct Sleep {
  Duration deadline;  ///< On the scale of Clock::elapsed.
  std::vector<Watch> watches;

  void endBy(Duration latest) { deadline = std::min(deadline, latest); }
};

}  // namespace pal::network
