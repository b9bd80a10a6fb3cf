#include "voip/calls/call_report.hpp"

#include <algorithm>
#include <array>

#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"

namespace pal::pjsip {
namespace {

constexpr auto kSecureTransportMarks = std::to_array<std::string_view>({"tls", "wss", "tss", "wls"});

}  // namespace

void writeParty(const Association& assoc, const Element& report, std::string_view prefix, TextView uri) {
  replace_uri_and_number(assoc, report, prefix, pjsip::to_canonical(assoc, uri));
}

void writeSide(const Association& assoc, const Element& report, std::string_view prefix, Side side,
               const CallNews& news) {
  writeParty(assoc, report, prefix, side == Side::Local ? news.acc_uri : news.remote_uri);
  if (side == Side::Local) report.replaceText(concat(prefix, "Uri"), news.acc_uri);
}

void writeDialledParty(const Association& assoc, const Element& report, const CallNews& news) {
  if (const auto local_uri = viewOf(news.event, "local_uri")) {
    replace_uri_and_number(assoc, report, "destination", local_uri);
  } else {
    writeParty(assoc, report, "destination", news.acc_uri);
  }
}

void writeActingSide(const Association& assoc, const Element& report, std::string_view prefix, Side side,
                     const CallNews& news) {
  writeSide(assoc, report, prefix, side, news);
  report.replaceText(concat(prefix, "Party"), side == Side::Local ? "local" : "remote");
}

void addCallIdentity(const Element& report, const CallNews& news) {
  if (!report.hasChild("callID")) report.appendText("callID", news.call_id);
  if (!report.hasChild("deviceID")) report.appendText("deviceID", news.acc_uri);
}

Element tlsActive(const Element& source) {
  const auto transport = viewOf(source, "transport");
  if (!transport) return {};
  const auto isMarked = [&](std::string_view mark) { return containsIgnoreCase(transport, mark); };
  return newElement("tlsActive", booleanText(std::ranges::any_of(kSecureTransportMarks, isMarked)));
}

Element srtpActive(const Element& event) {
  const auto protocol = viewOf(event, "audio_protocol");
  return protocol ? newElement("srtpActive", booleanText(contains(protocol, "RTP/S"))) : Element();
}

Element collaborationOf(const Element& call) {
  const auto key = viewOf(call, "collabSession");
  return key ? newElement("collaboration", {newElement("sessionKey", *key)}) : Element();
}

void appendSharingInstances(const Element& event, const Element& information) {
  for (const auto& child : event.children()) {
    if (contains(child.getName(), "Instance")) information.appendChild(child);
  }
}

}  // namespace pal::pjsip
