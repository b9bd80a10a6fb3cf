/*
 * Derives the next hold state from the previous one and the media status. It stores nothing, so
 * the caller has to keep the returned state and pass it in next time.
 */
#include "voip/calls/hold_machine.hpp"

namespace pal::pjsip {

HoldStep hold_retrieve_fsm(CallState previous, TextView media_status, TextView held) {
  using enum CallState;
  // Active media is tested first and so outweighs a `held` flag of "local".
  if (media_status == "ACTIVE") {
    switch (previous) {
      case LocalHold: return {Active, HoldChange::Retrieved, Side::Local};
      case RemoteHold: return {Active, HoldChange::Retrieved, Side::Remote};
      case TwoWayHold: return {Active, HoldChange::Retrieved, Side::Local, true};
      default: return {Active, HoldChange::Established};
    }
  }
  if (media_status == "LOCAL_HOLD" || held == "local") {
    // A local hold on top of RemoteHold gives TwoWayHold; active media then gives Active, with
    // both sides retrieved.
    const bool remote_holds = previous == RemoteHold || previous == TwoWayHold;
    return {remote_holds ? TwoWayHold : LocalHold, HoldChange::Held, Side::Local};
  }
  return {RemoteHold, HoldChange::Held, Side::Remote};
}

std::string_view progressName(HoldChange change) {
  if (change == HoldChange::Established) return "Established";
  return change == HoldChange::Held ? "Held" : "Retrieved";
}

}  // namespace pal::pjsip
