#include <gtest/gtest.h>

#include "voip/calls/hold_machine.hpp"

namespace pal::pjsip {
namespace {

TEST(VoipHoldMachine, Transitions) {
  using enum CallState;
  using enum HoldChange;
  struct Row {
    CallState previous;
    TextView media_status;
    TextView held;
    HoldStep expected;
  };
  int row = 0;
  for (const auto& [previous, media_status, held, expected] : std::initializer_list<Row>{
           {None, "ACTIVE", {}, {Active, Established}},
           {Active, "ACTIVE", "local", {Active, Established}},
           {LocalHold, "ACTIVE", {}, {Active, Retrieved, Side::Local}},
           {RemoteHold, "ACTIVE", {}, {Active, Retrieved, Side::Remote}},
           {TwoWayHold, "ACTIVE", {}, {Active, Retrieved, Side::Local, true}},
           {Active, "LOCAL_HOLD", {}, {LocalHold, Held, Side::Local}},
           {Active, "INACTIVE", "local", {LocalHold, Held, Side::Local}},
           {RemoteHold, "LOCAL_HOLD", {}, {TwoWayHold, Held, Side::Local}},
           {TwoWayHold, "INACTIVE", "local", {TwoWayHold, Held, Side::Local}},
           {TwoWayHold, "REMOTE_HOLD", {}, {RemoteHold, Held, Side::Remote}},
           {Early, {}, {}, {RemoteHold, Held, Side::Remote}},
       }) {
    EXPECT_EQ(hold_retrieve_fsm(previous, media_status, held), expected) << "row " << row;
    ++row;
  }
}

}  // namespace
}  // namespace pal::pjsip
