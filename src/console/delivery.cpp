/*
 * Turns an input line into a Delivery: the engine and name it speaks for, its receiver, its
 * element, and a function that makes the matching call on the Runtime. readDelivery() reads the
 * fields in the order in which later checks depend on them, and picks the function last. Nothing
 * reaches the Runtime here; a line that breaks a rule ends in BadLine. The function in send has to
 * be called with the Delivery it belongs to.
 */
#include "console/delivery.hpp"

#include <algorithm>
#include <array>

#include "console/members.hpp"
#include "console/notation.hpp"
#include "engines/scripted/script.hpp"

namespace pal::console {
namespace {

using Send = decltype(Delivery::send);

struct NamedOrigin {
  std::string_view name;
  RestOrigin origin;
};

constexpr auto kOrigins = std::to_array<NamedOrigin>({
    {.name = "request", .origin = RestOrigin::Request},
    {.name = "channel", .origin = RestOrigin::Channel},
});

// Without "origin" an entry answers the transaction's open HTTP request, or else its channel.
RestOrigin readOrigin(const Delivery& delivery, const Element& line) {
  // Unknown leaves the choice to the Runtime, and is also what the entries of the other engines
  // carry.
  if (!line.hasChild("origin")) return RestOrigin::Unknown;
  if (delivery.engine != scripted::kVelmorOstrel) throw BadLine("only the HTTP client's entries have an \"origin\"");
  const auto name = textMember(line, "origin");
  const auto* found = std::ranges::find(kOrigins, name, &NamedOrigin::name);
  if (found == kOrigins.end()) throw BadLine(R"("origin" is "request" or "channel")");
  return found->origin;
}

void requireReceiver(const Delivery& delivery) {
  if (delivery.to.empty()) throw BadLine(quoted(delivery.name) + " needs \"to\"");
}

// The senders do not capture the delivery: they get it again as an argument, so they stay valid
// when the Delivery is moved or copied. Without "to" the element goes out as an event, with it as
// an answer.
Send sipSender(const Delivery& delivery) {
  if (delivery.to.empty()) return [](Runtime& runtime, const Delivery& news) { runtime.sipEvent(news.element); };
  return [](Runtime& runtime, const Delivery& news) { runtime.sipAnswer(news.to, news.element); };
}

Send cstaSender(const Delivery& delivery) {
  if (delivery.name == "event") {
    if (!delivery.to.empty()) throw BadLine("a CSTA event goes to every listener, and takes no \"to\"");
    return [](Runtime& runtime, const Delivery& news) { runtime.cstaEvent(news.element); };
  }
  // With "to", the same name falls through and goes to that one receiver as an answer.
  if (delivery.name == "TransportDisconnected" && delivery.to.empty()) {
    return [](Runtime& runtime, const Delivery& news) { runtime.cstaDisconnected(news.element); };
  }
  requireReceiver(delivery);
  return [](Runtime& runtime, const Delivery& news) { runtime.cstaAnswer(news.to, news.element); };
}

Send restSender(const Delivery& delivery) {
  requireReceiver(delivery);
  // Walks the enumerators by number, which holds as long as they run from 0 without a gap and
  // Fault is the last; one placed after Fault would be reported as unknown.
  for (int index = 0; index <= static_cast<int>(RestEntry::Fault); ++index) {
    const auto entry = static_cast<RestEntry>(index);
    if (nameOf(entry) != delivery.name) continue;
    return [entry](Runtime& runtime, const Delivery& news) {
      runtime.restEntry(news.to, entry, news.element, news.origin);
    };
  }
  throw BadLine("the HTTP client has no " + quoted(delivery.name));
}

Send dnsSender(const Delivery& delivery) {
  if (delivery.name != "on_dns_response") throw BadLine("the DNS resolver has no " + quoted(delivery.name));
  requireReceiver(delivery);
  return [](Runtime& runtime, const Delivery& news) { runtime.dnsAnswer(news.to, news.element); };
}

Send senderFor(const Delivery& delivery) {
  if (delivery.engine == scripted::kPjsip || delivery.engine == scripted::kVexlor) return sipSender(delivery);
  if (delivery.engine == scripted::kSipcsta) return cstaSender(delivery);
  if (delivery.engine == scripted::kVelmorOstrel) return restSender(delivery);
  if (delivery.engine == scripted::kDnsResolver) return dnsSender(delivery);
  throw BadLine("there is no engine " + quoted(delivery.engine));
}

Element readContent(const Element& line, std::string_view name) {
  // The body is taken out of the line rather than copied, since it may be long.
  const auto body = line.getChild("body");
  if (body && line.hasChild("element")) throw BadLine(R"(give "body" or "element", not both)");
  // With no "element" either, a new element named after the entry stands in, so an entry needs no
  // content.
  if (!body) return firstPresent(fromNotation(line.getChild("element"), name), newElement(name));
  line.removeChild(body);
  body.setName("response");
  return body;
}

}  // namespace

Delivery readDelivery(const Element& line) {
  allowOnly(line, {"from", "name", "to", "origin", "element", "body"});
  Delivery delivery;
  delivery.engine = textMember(line, "from");
  delivery.name = textMember(line, "name");
  if (line.hasChild("to")) delivery.to = textMember(line, "to");
  // Looks at the engine, which must be read by now.
  delivery.origin = readOrigin(delivery, line);
  if (line.hasChild("body") && delivery.engine != scripted::kVelmorOstrel) {
    throw BadLine("only the HTTP client delivers a \"body\"");
  }
  delivery.element = readContent(line, delivery.name);
  // Comes last because the choice rests on engine, name and to.
  delivery.send = senderFor(delivery);
  return delivery;
}

}  // namespace pal::console
