// A call event of the user agent, read once for everything that decides on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pal/host/element.hpp"

namespace pal::pjsip {

/// The user agent's call states, and the hold states that stand in for Confirmed once it has been seen.
enum class CallState : std::uint8_t {
  None,
  Calling,
  Incoming,
  Early,
  Connecting,
  Confirmed,
  Disconnected,
  Unknown,
  Active,
  LocalHold,
  RemoteHold,
  TwoWayHold,
};

/// True for the states before the confirmation.
constexpr bool isSettingUp(CallState state) { return state < CallState::Confirmed; }

inline constexpr std::string_view kUac = "UAC";  ///< The role of the side that sent a request.
inline constexpr std::string_view kUas = "UAS";

/// The text of a child without a copy of it, valid for as long as the child is.
TextView viewOf(const Element& element, std::string_view name);

/// The number in a child: 0 when it is absent or holds none.
std::int64_t numberOf(const Element& element, std::string_view name);

/// Its views point into `event`, and hold while those children stay in it.
struct CallNews {
  explicit CallNews(Element call_event);

  /// Names both its call and its account. Other events cannot be reported.
  bool isComplete() const { return nonEmpty(call_id) && acc_uri; }

  bool isNamed(std::string_view name) const { return event.getName() == name; }

  /// The reason phrase, or "normal" when there is none to speak of.
  std::string_view clearingCause() const;

  /// The id of the call that this one replaces, in either of the forms that the user agent gives it.
  TextView replacedCallId() const;

  Element event;
  TextView call_id;
  TextView acc_uri;
  TextView remote_uri;
  TextView role;
  TextView reason;
  std::int64_t status;  ///< The last SIP status.
  CallState state;
};

/// The SIP transaction that caused an event.
struct CurrentTransaction {
  explicit CurrentTransaction(const Element& event);

  TextView method;
  TextView role;
  std::int64_t status = 0;
  TextView status_text;
};

}  // namespace pal::pjsip
