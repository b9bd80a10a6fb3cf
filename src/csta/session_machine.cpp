#include "csta/session_machine.hpp"

namespace pal::sipcsta {
namespace {

using enum SessionInput;

SessionStep unchanged(SessionState state) { return {.next = state, .actions = {}}; }

// Whoever waits for the next session opens it.
SessionStep closed(SessionState state) {
  return {.next = {},
          .actions = {.close = true, .tell_users = true, .answer_detach = state.detach_waits, .open_for_waiter = true}};
}

SessionStep released(SessionState state) {
  state.phase = Phase::Releasing;
  state.release_wanted = false;
  return {.next = state, .actions = {.release = true}};
}

SessionStep fromClosed(SessionState state, SessionInput input) {
  if (input == OpeningSent) return {.next = {.phase = Phase::Opening}, .actions = {}};
  if (input == Detach) return {.next = {}, .actions = {.answer_detach = true}};
  return unchanged(state);
}

// The last user's end is put off until the opening's answer, which comes back here.
SessionStep fromOpening(SessionState state, SessionInput input, bool in_use) {
  switch (input) {
    case OpeningAnswered: {
      state.phase = Phase::Open;
      auto step = state.release_wanted && !in_use ? released(state) : unchanged(state);
      step.actions.resume_waiters = true;
      return step;
    }
    case Fault: return closed(state);
    case Detach: state.detach_waits = true; return closed(state);
    case ReleaseWanted: state.release_wanted = true; return unchanged(state);
    default: return unchanged(state);
  }
}

SessionStep fromOpen(SessionState state, SessionInput input, bool in_use) {
  switch (input) {
    case Fault: return closed(state);
    case ReleaseWanted: state.release_wanted = true; return in_use ? unchanged(state) : released(state);
    case UseEnded: return state.release_wanted && !in_use ? released(state) : unchanged(state);
    case ReleaseNow: return released(state);
    case Detach: state.detach_waits = true; return released(state);
    default: return unchanged(state);
  }
}

// A detach that comes now waits for this release, and sends no BYE of its own.
SessionStep fromReleasing(SessionState state, SessionInput input) {
  switch (input) {
    case Fault:
    case ByeAnswered: return closed(state);
    // A detach that has had its answer leaves a later release alone.
    case DetachTimeout: return state.detach_waits ? closed(state) : unchanged(state);
    case Detach: state.detach_waits = true; return unchanged(state);
    default: return unchanged(state);
  }
}

}  // namespace

SessionStep nextStep(SessionState state, SessionInput input, bool in_use) {
  switch (state.phase) {
    case Phase::Closed: return fromClosed(state, input);
    case Phase::Opening: return fromOpening(state, input, in_use);
    case Phase::Open: return fromOpen(state, input, in_use);
    case Phase::Releasing: return fromReleasing(state, input);
  }
  return unchanged(state);
}

}  // namespace pal::sipcsta
