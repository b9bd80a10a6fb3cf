#include "rest/conferences/video_tracks.hpp"

#include "rest/meetings/decimal.hpp"

namespace pal::velmor_ostrel {
namespace {

// A call's first media stream is its audio, so track 0 is stream 1.
Element withClientIds(const Element& track) {
  const auto track_id = track.getChildText("track_id");
  if (isDigits(track_id)) track.replaceText("mediaId", addToDecimal(*track_id, 1));
  track.replaceText("participantId", track.getChildText("source"));
  return track;
}

Element parseTrack(std::string_view text) {
  auto track = newElement("videoTrack");
  const auto words = replaceAll(text, ",", " ");
  for (std::string_view rest = words; !rest.empty();) {
    const auto pair = takeWord(rest);
    const auto key = before(pair, "=");
    const auto value = after(pair, "=");
    if (!key.empty() && nonEmpty(value)) track.replaceText(key, value);
  }
  return track;
}

}  // namespace

Element formatSfuVideoSources(const Element& list) {
  auto tracks = newElement("videoTracks");
  for (const auto& source : list.children()) tracks.appendChild(withClientIds(source.cloneElement("videoTrack")));
  return tracks;
}

Element splitSfuVideoSource1(std::string_view text) {
  auto tracks = newElement("videoTracks");
  if (!contains(text, "track_id=")) return tracks;
  for (TextView rest = text; rest; rest = after(*rest, ";")) {
    if (const auto part = before(*rest, ";"); !part.empty()) tracks.appendChild(withClientIds(parseTrack(part)));
  }
  return tracks;
}

}  // namespace pal::velmor_ostrel
