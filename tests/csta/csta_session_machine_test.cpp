// The session's machine on its own: the transitions whose actions the rest of the stack relies on.
#include <gtest/gtest.h>

#include "csta/session_machine.hpp"

namespace pal::sipcsta {
namespace {

using enum SessionInput;

struct Row {
  Phase from;
  SessionInput input;
  bool in_use;
  Phase to;
  SessionActions actions;
};

TEST(CstaSessionMachine, EachInputMovesThePhaseAndSaysWhatToDo) {
  const SessionActions closes = {.close = true, .tell_users = true, .open_for_waiter = true};
  const std::initializer_list<Row> rows = {
      {Phase::Closed, OpeningSent, false, Phase::Opening, {}},
      {Phase::Closed, Fault, true, Phase::Closed, {}},  // A second report of one loss.
      {Phase::Closed, ByeAnswered, false, Phase::Closed, {}},
      {Phase::Opening, OpeningSent, false, Phase::Opening, {}},  // Only one opening at a time.
      {Phase::Opening, OpeningAnswered, true, Phase::Open, {.resume_waiters = true}},
      {Phase::Opening, Fault, false, Phase::Closed, closes},
      {Phase::Opening, ReleaseWanted, false, Phase::Opening, {}},  // Put off until the answer.
      {Phase::Open, ReleaseWanted, true, Phase::Open, {}},         // Put off until the last use ends.
      {Phase::Open, ReleaseWanted, false, Phase::Releasing, {.release = true}},
      {Phase::Open, ReleaseNow, true, Phase::Releasing, {.release = true}},
      {Phase::Open, UseEnded, false, Phase::Open, {}},  // Nobody asked for a release.
      {Phase::Open, Fault, true, Phase::Closed, closes},
      {Phase::Releasing, ReleaseNow, false, Phase::Releasing, {}},  // One BYE per session.
      {Phase::Releasing, Detach, false, Phase::Releasing, {}},
      {Phase::Releasing, ByeAnswered, false, Phase::Closed, closes},
      {Phase::Releasing, DetachTimeout, false, Phase::Releasing, {}},  // The release of a later session.
      {Phase::Open, DetachTimeout, false, Phase::Open, {}},            // A session opened after the detach.
  };
  for (const auto& [from, input, in_use, to, actions] : rows) {
    const auto step = nextStep({.phase = from}, input, in_use);
    const auto row =
        testing::PrintToString(static_cast<int>(from)) + " " + testing::PrintToString(static_cast<int>(input));
    EXPECT_EQ(step.next.phase, to) << row;
    EXPECT_EQ(step.actions.close, actions.close) << row;
    EXPECT_EQ(step.actions.release, actions.release) << row;
    EXPECT_EQ(step.actions.tell_users, actions.tell_users) << row;
    EXPECT_EQ(step.actions.resume_waiters, actions.resume_waiters) << row;
    EXPECT_EQ(step.actions.open_for_waiter, actions.open_for_waiter) << row;
  }
}

TEST(CstaSessionMachine, ADetachIsAnsweredWhenItsSessionCloses) {
  auto step = nextStep({.phase = Phase::Open}, Detach, false);
  EXPECT_TRUE(step.actions.release);
  EXPECT_TRUE(nextStep(step.next, DetachTimeout, false).actions.answer_detach);
  step = nextStep(step.next, Detach, false);
  EXPECT_FALSE(step.actions.release);
  step = nextStep(step.next, ByeAnswered, false);
  EXPECT_TRUE(step.actions.answer_detach);
  EXPECT_EQ(step.next.phase, Phase::Closed);
  EXPECT_TRUE(nextStep(step.next, Detach, false).actions.answer_detach);

  // A release that was put off goes out when the last use ends.
  step = nextStep({.phase = Phase::Open}, ReleaseWanted, true);
  EXPECT_TRUE(nextStep(step.next, UseEnded, false).actions.release);
}

}  // namespace
}  // namespace pal::sipcsta
