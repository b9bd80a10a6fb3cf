// The local progress tone of a call: ringback until the far end's own audio flows, and busy when it is cleared.
#pragma once

#include <optional>

#include "pal/host/association.hpp"
#include "voip/calls/call_news.hpp"

namespace pal::pjsip {

enum class Tone : std::uint8_t { Off, Ringback, Busy };

std::string_view toneName(Tone tone);

/// Takes note of whether the peer rings and of where the audio count stands, and gives the tone that they call for.
std::optional<Tone> followRingback(Transaction& transaction, const CallNews& news);

/// Plays `chosen` unless it is the tone last asked for. Returns the tone to report: Off when the user agent cannot
/// play it, and nothing when the call has never had one.
std::optional<Tone> playProgressTone(Association& assoc, Transaction& transaction, const Element& event,
                                     std::optional<Tone> chosen);

/// Silences a tone that plays, adding `tone` to the argument that names the call.
void stopProgressTone(Association& assoc, Transaction& transaction, const Element& call);

/// The user agent's periodic look at an early call, by which early media ends the ringback between call events.
int RingbackMonitorEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
