/*
 * Brings an event's video sources into one form, a `videoTracks` element, whether they come as a
 * list or as a string. Both ways end in withClientIds, which adds the ids that the client uses.
 */
#include "rest/conferences/video_tracks.hpp"

#include "main/rest_core/operation.hpp"
#include "rest/meetings/decimal.hpp"

namespace pal::velmor_ostrel {
namespace {

// A call's first media stream is its audio, so track 0 is stream 1.
Element withClientIds(const Element& track) {
  const auto track_id = track.getChildText("track_id");
  // A `track_id` that is not a number gets no `mediaId`.
  if (isDigits(track_id)) track.replaceText("mediaId", addToDecimal(*track_id, 1));
  track.replaceText("participantId", memberText(track, "source"));
  return track;
}

// The first word of the form key=value. Absent without one.
Element pairIn(std::string_view piece) {
  // Words without a key or a value are skipped, so "x a= b=2" gives `b` with the text 2.
  while (!piece.empty()) {
    const auto word = takeWord(piece);
    const auto key = before(word, "=");
    const auto value = after(word, "=").value_or("");
    if (!key.empty() && !value.empty()) return newElement(key, value);
  }
  return {};
}

Element parseTrack(std::string_view text) {
  auto track = newElement("videoTrack");
  // Because of the replacing, a repeated key keeps its last value.
  for (TextView rest = text; rest; rest = after(*rest, ",")) track.replaceChild(pairIn(before(*rest, ",")));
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
    // Skips empty parts, such as the one after a closing semicolon: "track_id=0,source=5;" gives
    // one track, with `mediaId` 1 and `participantId` 5.
    if (const auto part = before(*rest, ";"); !part.empty()) tracks.appendChild(withClientIds(parseTrack(part)));
  }
  return tracks;
}

}  // namespace pal::velmor_ostrel
