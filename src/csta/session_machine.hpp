// The life of the one CSTA session, as a pure function: from its phase and what has happened to the next phase and
// what is to be done. The code that carries the actions out is in session.cpp.
#pragma once

#include <cstdint>

namespace pal::sipcsta {

enum class Phase : std::uint8_t {
  Closed,     ///< No session, or one that the transport has lost.
  Opening,    ///< An INVITE is out, and its request unanswered.
  Open,       ///< Requests may go in.
  Releasing,  ///< A BYE is out. Nothing more goes in.
};

enum class SessionInput : std::uint8_t {
  OpeningSent,      ///< An INVITE has gone out.
  OpeningAnswered,  ///< The request of the INVITE has its answer.
  Fault,          ///< A peer's BYE, a loss, a SIP error of the session, the time-out of the opening, a refused submit.
  ReleaseWanted,  ///< The last monitor has stopped: BYE once nobody uses the session.
  ReleaseNow,     ///< The server no longer knows the session, or a monitor begins anew on the other server.
  UseEnded,       ///< A transaction no longer uses the session.
  ByeAnswered,
  Detach,
  DetachTimeout,
};

struct SessionState {
  Phase phase = Phase::Closed;
  bool release_wanted = false;  ///< Put off while a transaction still uses the session.
  bool detach_waits = false;    ///< A detach awaits the end of the session.
};

struct SessionActions {
  bool close = false;
  bool release = false;
  bool tell_users = false;       ///< Each transaction that uses the session hears of its close.
  bool answer_detach = false;    ///< Every detach that waits gets its answer.
  bool resume_waiters = false;   ///< Those that wait for an opening go on in the open session.
  bool open_for_waiter = false;  ///< The first that waits for an opening sends its INVITE.
};

struct SessionStep {
  SessionState next;
  SessionActions actions;
};

/// `in_use`: some transaction other than the one that gives the input still uses the session.
SessionStep nextStep(SessionState state, SessionInput input, bool in_use);

}  // namespace pal::sipcsta
