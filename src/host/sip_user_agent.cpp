/*
 * Gives the name of a SipPrimitive by using its value as the index into a table fixed at compile
 * time.
 */
#include "pal/host/sip_user_agent.hpp"

#include <array>

namespace pal {
namespace {

// In the order of the enumeration.
constexpr auto kNames = std::to_array<std::string_view>({
    "init",
    "release",
    "configureLogging",
    "newAccount",
    "modifyAccount",
    "register",
    "listen",
    "stoplisten",
    "make_call",
    "answer_call",
    "hangup",
    "hold",
    "reinvite",
    "mute",
    "dial_dtmf",
    "feedback_call_state",
    "intend",
    "sip_request",
    "tone",
    "xfer",
    "xfer_replaces",
    "subscribe",
    "unsubscribe",
    "set_audio",
    "get_audio",
    "set_video",
    "get_video",
    "set_zrtp",
    "check_network",
    "prepare_background",
    "strerror",
});
// Compares the length only, and needs strerror to stay last; two names in swapped order would
// still compile.
static_assert(kNames.size() == static_cast<std::size_t>(SipPrimitive::strerror) + 1);

}  // namespace

// A value beyond the table makes at throw std::out_of_range.
std::string_view nameOf(SipPrimitive primitive) { return kNames.at(static_cast<std::size_t>(primitive)); }

}  // namespace pal
