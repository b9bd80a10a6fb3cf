/*
 * Turns DNS answers into numbered server records for the SIP proxy and the CSTA gateway. Both
 * services run through the same steps, driven by a table of key names. A NAPTR answer yields an
 * SRV name, which is stored and looked up in turn; the SRV answer is then ordered by priority and
 * weight and written out as text. The names in the server section are the only link between
 * question and answer, so an answer whose name is no longer held there is ignored.
 */
#include "main/rest_core/provisioning/dns_discovery.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "main/dialling/srv.hpp"

namespace pal::velmor_ostrel {
namespace {

// The largest order or priority that DNS can carry, and so that of a record which has none.
constexpr std::int64_t kLastRank = 65'535;
constexpr std::int64_t kOrderWeight = 1000;
constexpr std::string_view kDefaultTtl = "3600";

struct Service {
  std::string_view naptr_key;         // Of the server section,
  std::string_view srv_key;           // like this one.
  std::string_view provisioning_key;  // The SRV name's.
};

constexpr auto kServices = std::to_array<Service>({
    {"sipProxyNAPTR", "sipProxySRV", "OUTBOUND_PROXY_DNSSRV"},
    {"cstaServerNAPTR", "cstaServerSRV", "CSTA_GATEWAY_DNSSRV"},
});

using Records = std::vector<Element>;

bool isHostCharacter(char c) { return isLetterOrDigit(c) || c == '-' || c == '.'; }
// A NAPTR record names an SRV service, whose labels begin with "_".
bool isServiceCharacter(char c) { return isHostCharacter(c) || c == '_'; }

// A target goes into SIP URIs and DNS questions, so it must be a name and nothing more. Without one, a record is passed
// over.
bool hasTarget(const Association& assoc, const Element& record, std::string_view field, bool (*accepts)(char)) {
  const auto target = record.getChild(field);
  // A missing field is passed over silently, while an empty or malformed one also leaves a
  // warning.
  if (!target) return false;
  if (!target.textView().empty() && std::ranges::all_of(target.textView(), accepts)) return true;
  assoc.warn("on_dns_response: a record whose ", field, " is no host name is skipped");
  return false;
}

// Text that is not made of digits alone, such as "-1", gives the fallback, so a bad field is
// treated like a missing one.
std::int64_t numberOf(const Element& record, std::string_view name, std::int64_t fallback) {
  const auto text = record.getChildText(name);
  return isDigits(text) ? parseSaturating(text).value_or(fallback) : fallback;
}

// Of equals the first received wins.
Element bestNaptrRecord(const Association& assoc, const Element& records) {
  Element best;
  // Starts at 65,536,000, just above the 65,535,000 of a record with neither order nor preference,
  // so that even such a record can be chosen. An order of 70000 gives 70,000,000 and is never
  // taken.
  auto best_key = (kLastRank + 1) * kOrderWeight;
  for (const auto& record : records.children()) {
    if (!hasTarget(assoc, record, "replacement", isServiceCharacter)) continue;
    // The lowest key wins: order 10 with preference 50 gives 10050 and beats order 20 with
    // preference 10 at 20010.
    const auto key = saturatingAdd(saturatingMultiply(numberOf(record, "order", kLastRank), kOrderWeight),
                                   numberOf(record, "preference", 0));
    if (key >= best_key) continue;
    best = record;
    best_key = key;
  }
  // Stays empty when no record qualifies; the caller then finds no replacement and stops.
  return best;
}

// The clock stands in for chance, and spreads the clients over the servers.
Records::iterator select_by_weight(const Association& assoc, Records& records) {
  std::int64_t total = 0;
  for (const auto& record : records) total = saturatingAdd(total, numberOf(record, "weight", 0));
  // The modulo needs a total above 0. Without weights the lot stays 0, no step makes it negative,
  // and the search ends on the last record.
  auto lot = total > 0 ? assoc.now() / 100 % total : 0;
  // With weights 10, 30 and 60 and a lot of 25, the first record leaves 15 and the second makes it
  // negative, so the second is chosen. The search stops short of the last record, which is the
  // result when no earlier one matches; the list must therefore not be empty. The lot is captured
  // by reference to keep its running value from record to record.
  return std::find_if(records.begin(), records.end() - 1, [&lot](const Element& record) {
    lot -= numberOf(record, "weight", 0);
    return lot < 0;
  });
}

Records sort_srvitems(const Association& assoc, const Element& records) {
  // The map keeps the priorities in ascending order, and a group exists only once a record is in
  // it, which select_by_weight relies on.
  std::map<std::int64_t, Records> by_priority;
  for (const auto& record : records.children()) {
    const auto priority = numberOf(record, "priority", kLastRank);
    // A record without a readable priority counts as 65535 and comes last, while one with a larger
    // number is dropped.
    if (priority <= kLastRank) by_priority[priority].push_back(record);
  }
  Records sorted;
  for (auto& [priority, equals] : by_priority) {
    const auto chosen = select_by_weight(assoc, equals);
    // Moves the chosen record to the front and keeps the others in their order: A, B, C with B
    // chosen becomes B, A, C.
    std::rotate(equals.begin(), chosen, chosen + 1);
    sorted.insert(sorted.end(), equals.begin(), equals.end());
  }
  return sorted;
}

// The record as a zone file has it. Nothing for an incomplete one.
Text srvRecordText(std::string_view name, const Element& record) {
  // For _sip._udp.lan with priority 10, weight 5, port 5060, target sip1.lan and no TTL the result
  // is "_sip._udp.lan. 3600 IN SRV 10 5 5060 sip1.lan."
  auto text = concat(name, ". ", record.getChildText("ttl").value_or(std::string(kDefaultTtl)), " IN SRV");
  for (const auto* field : {"priority", "weight", "port", "target"}) {
    if (!record.hasChild(field)) return std::nullopt;
    text += concat(' ', record.getChildText(field));
  }
  return text + '.';
}

void on_naptr_response(Association& assoc, Transaction& transaction, const Element& records, const Service& service) {
  const auto record = bestNaptrRecord(assoc, records);
  const auto replacement = record.getChildText("replacement");
  // Only the best record is considered. If it does not carry the S flag, no other one is tried.
  if (!replacement || !containsAnyOf(record.getChildText("flags"), "Ss")) return;

  const auto name = srvNameForTransport(assoc, *replacement);
  // The provisioning keeps the name as DNS gave it, while the server section gets the one adapted
  // to the transport. The latter must be stored under exactly the name that is looked up, or
  // on_dns_response would not recognise the SRV answer.
  assoc.getChild("provisioning").replaceText(service.provisioning_key, replacement);
  assoc.getChild("server").replaceText(service.srv_key, name);
  lookUp(assoc, transaction, name, kSrv);
}

void on_srv_response(Association& assoc, std::string_view name, const Element& records, const Service& service) {
  int number = 0;
  for (const auto& record : sort_srvitems(assoc, records)) {
    const auto text = srvRecordText(name, record);
    if (!text || !hasTarget(assoc, record, "target", isHostCharacter)) continue;
    // Counts accepted records only, so the keys have no gaps: when the second of three is skipped,
    // the third is stored under _2.
    ++number;
    assoc.getChild("server").replaceText(concat(service.srv_key, '_', number), text);
    assoc.getChild("provisioning").replaceText(concat(service.provisioning_key, '_', number), text);
  }
}

}  // namespace

void lookUp(Association& assoc, Transaction& transaction, TextView name, TextView type) {
  if (!name || !assoc.gateway().has(Engine::dns_resolver)) return;
  const auto request = DnsResolver::newRequest(type);
  request.appendText("name", name);
  assoc.gateway().lookUp(transaction, request);
}

std::string srvNameForTransport(const Association& assoc, std::string_view name) {
  return assoc.getChildText("server", "sipTransport") == "tcp" ? tcpServiceName(name) : std::string(name);
}

int on_dns_response(Association& assoc, Transaction& transaction, const Element& response) {
  const auto name = response.getChildText("name");
  const auto type = response.getChildText("type");
  const auto records = response.getChild("records");
  assoc.debug("on_dns_response: ", type, " ", name, records ? "" : " has no records");
  // Both handlers write into the provisioning section, so an answer that arrives without one is
  // dropped.
  if (!name || !records || !assoc.hasChild("provisioning")) return 0;

  // The loop goes on after a match, so one answer serves the proxy and the gateway when both hold
  // the same name.
  for (const auto& service : kServices) {
    if (type == kNaptr && name == assoc.getChildText("server", service.naptr_key)) {
      on_naptr_response(assoc, transaction, records, service);
    } else if (type == kSrv && name == assoc.getChildText("server", service.srv_key)) {
      on_srv_response(assoc, *name, records, service);
    }
  }
  return 0;
}

}  // namespace pal::velmor_ostrel
