// The host's SIP user agent (`pjsip`), which runs the SIP account and its calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pal/host/transaction.hpp"

namespace pal {

/// What the user agent can be asked. The comments name the argument, and the returns that the layer relies on.
enum class SipPrimitive : std::uint8_t {
  init,              ///< "config". Optional.
  release,           ///< None. Optional.
  configureLogging,  ///< "logging" with `propertiesFile`. Optional.
  newAccount,        ///< "account". 0: done.
  modifyAccount,     ///< "account". 0: done.
  register_,         ///< "registration". 1 to 99: the account id; 16: other instances remain; -171001: busy.
  listen,            ///< The argument of the coming action, whose events the transaction is to get.
  stoplisten,        ///< None.
  make_call,         ///< "call". Returns the call index, which is the `id` of the call's events.
  answer_call,       ///< "call", like all down to `tone`. -2: no such call.
  hangup,            ///< 16: other instances remain.
  hold,
  reinvite,  ///< 115: in progress, the outcome comes as an event.
  mute,
  dial_dtmf,
  feedback_call_state,  ///< Reports the call's present state as an event.
  intend,               ///< Optional.
  sip_request,
  tone,           ///< 1 or more: it plays.
  xfer,           ///< "transfer".
  xfer_replaces,  ///< "transfer".
  subscribe,      ///< "subscribe" or "buddy".
  unsubscribe,    ///< "unsubscribe".
  set_audio,      ///< The client's parameters or "device", like all down to `get_video`. -40: no video.
  get_audio,
  set_video,
  get_video,
  set_zrtp,            ///< "probe", "zrtp" or "call". -38: a WebRTC engine does the media. Optional.
  check_network,       ///< "parameters".
  prepare_background,  ///< The client's parameters.
  strerror,            ///< Only for `offers`: it stands for SipUserAgent::strerror. Optional.
};

/// The primitive's name as the console and the log write it.
std::string_view nameOf(SipPrimitive primitive);

/// An argument to fill: "config", "account", "registration", "call", "transfer", "device", "buddylist", "buddy",
/// "subscribe" or "unsubscribe".
inline Element newParameter(std::string_view kind) { return newElement(kind); }

class SipUserAgent {
 public:
  virtual ~SipUserAgent() = default;

  /// False for an optional primitive that this agent lacks.
  virtual bool offers(SipPrimitive primitive) const = 0;

  /// True while the account exists.
  virtual bool active() const = 0;

  /// 0 or more: accepted. Negative: failed.
  virtual int perform(SipPrimitive primitive, Transaction& transaction, const Element& argument) = 0;

  /// A description of a positive error code, followed by the error's name in parentheses.
  virtual std::string strerror(int code) const = 0;
};

}  // namespace pal
