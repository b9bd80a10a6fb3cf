/*
 * Decides which local tone a call should have and asks the user agent to play it. The choice rests
 * on whether the peer rings and on how fast audio packets arrive, both kept in the transaction's
 * ToneFields. Call events go through followRingback, which updates those fields, and the tone it
 * gives is meant for playProgressTone. RingbackMonitorEvent repeats the decision from the same
 * fields between call events, so it can start a ringback only after followRingback has seen a 180.
 */
#include "voip/calls/progress_tone.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "voip/calls/followed_call.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr int kBusyToneMillis = 2800;
constexpr double kEarlyMediaPacketRate = 5;  // Up to this many packets a second are keep-alives, not audio.
constexpr std::int64_t kShortestMeasurementMillis = 100;

struct AudioCount {
  std::int64_t millis = 0;
  std::int64_t packets = 0;
};

struct ToneFields {
  bool peer_ringing = false;
  // Empty until a tone is first asked for. Afterwards it holds the last request, which is what
  // keeps the same tone from being requested twice.
  std::optional<Tone> progress_tone;
  double audio_packet_rate = 50;  // Until it is measured, media that has started is taken to flow.
  AudioCount last_calc_rate;
};

std::optional<double> parseDecimal(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be one finite number: "12.5" is taken, while "12.5/s", "inf" and an
  // empty text give nothing.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The duration comes in seconds with three decimals, so its digits are milliseconds.
std::optional<AudioCount> audioCountOf(const Element& event) {
  const auto duration = viewOf(event, "total_duration");
  const auto statistics = event.getChild("audioRxStatistics");
  if (!duration || !statistics.hasChild("packets")) return std::nullopt;
  std::string digits;
  // Without its point, "12.345" becomes 12345 ms.
  std::ranges::copy_if(*duration, std::back_inserter(digits), isDigit);
  return AudioCount{.millis = parseSaturating(digits).value_or(0), .packets = numberOf(statistics, "packets")};
}

void init_audio_packet_rate(ToneFields& fields, const Element& event) {
  // Sets the mark from which the next rate is measured. An event without counts leaves the former
  // mark in place.
  fields.last_calc_rate = audioCountOf(event).value_or(fields.last_calc_rate);
}

double calc_audio_packet_rate(ToneFields& fields, const Element& event) {
  auto& last = fields.last_calc_rate;
  // A rate given by the event wins and leaves the mark alone. Otherwise a gap of 100 ms or less
  // keeps the former rate and the former mark, so that short gaps add up until they are long
  // enough to measure.
  if (const auto given = parseDecimal(event.getChild("audioRxStatistics", "packetRate").textView())) {
    fields.audio_packet_rate = *given;
  } else if (const auto now = audioCountOf(event); now && now->millis - last.millis > kShortestMeasurementMillis) {
    const auto elapsed = static_cast<double>(now->millis - last.millis);
    const auto packets = static_cast<double>(now->packets) - static_cast<double>(last.packets);
    // From 100 packets at 2000 ms to 108 at 4000 ms this is (8000 + 1000) / 2000 = 4.5, which is
    // below the limit and lets the ringback go on.
    fields.audio_packet_rate = (1000 * packets + elapsed / 2) / elapsed;
    last = *now;
  }
  return fields.audio_packet_rate;
}

bool mediaStarted(const Element& event) {
  const auto media_status = viewOf(event, "media_status");
  return nonEmpty(media_status) && media_status != "NONE";
}

std::optional<Tone> decideRingback(ToneFields& fields, const CallNews& news) {
  if (mediaStarted(news.event)) {
    if (!fields.peer_ringing || calc_audio_packet_rate(fields, news.event) > kEarlyMediaPacketRate) return Tone::Off;
  }
  // An empty result means that there is no reason to change the tone, which differs from Off. Only
  // the calling side gets a ringback.
  return news.role == kUac && fields.peer_ringing ? std::optional(Tone::Ringback) : std::nullopt;
}

}  // namespace

std::string_view toneName(Tone tone) {
  if (tone == Tone::Off) return "off";
  return tone == Tone::Ringback ? "ringback" : "busy";
}

std::optional<Tone> followRingback(Transaction& transaction, const CallNews& news) {
  auto& fields = transaction.fields<ToneFields>();
  if (news.role == kUac && news.status == 180) fields.peer_ringing = true;
  if (news.status >= 200) fields.peer_ringing = false;
  // The mark has to be set before the decision. The decision then finds no time elapsed and,
  // unless the event gives a rate, uses the stored one, at first 50, so new media silences the
  // ringback at once.
  if (news.isNamed("CallMediaStateEvent") && mediaStarted(news.event)) init_audio_packet_rate(fields, news.event);
  return decideRingback(fields, news);
}

std::optional<Tone> playProgressTone(Association& assoc, Transaction& transaction, const Element& event,
                                     std::optional<Tone> chosen) {
  auto& progress_tone = transaction.fields<ToneFields>().progress_tone;
  if (!chosen || chosen == progress_tone) return progress_tone;
  progress_tone = chosen;

  const auto call = newParameter("call");
  call.appendChild(event.getChild("id"));
  call.appendText("tone", toneName(*chosen));
  if (chosen == Tone::Busy) call.appendText("duration", kBusyToneMillis);
  return perform(assoc, transaction, SipPrimitive::tone, call) >= 1 ? chosen : Tone::Off;
}

void stopProgressTone(Association& assoc, Transaction& transaction, const Element& call) {
  auto& progress_tone = transaction.fields<ToneFields>().progress_tone;
  if (!progress_tone || progress_tone == Tone::Off) return;
  progress_tone = Tone::Off;
  call.appendText("tone", toneName(Tone::Off));
  perform(assoc, transaction, SipPrimitive::tone, call);
}

int RingbackMonitorEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  if (!news.isComplete() || !followsCall(transaction, news.call_id)) return 0;
  const auto tone = decideRingback(transaction.fields<ToneFields>(), news);
  // The decision above is made in whatever state the call is, which keeps the measurement current,
  // but the tone is touched only while the call is early.
  if (news.state == CallState::Early) playProgressTone(assoc, transaction, event, tone);
  return 0;
}

}  // namespace pal::pjsip
