/*
 * Answers the runtime's DNS questions, and keeps the extra servers that are asked for them.
 * `submit` and `addServer` only queue or start work; `run` first settles the servers' own
 * addresses, then starts the questions and hands over those that are done. Both lists hold
 * look-ups that can be neither copied nor moved, so their elements must stay where they are.
 */
#include "engines/network/resolver.hpp"

#include <arpa/inet.h>

namespace pal::network {
namespace {

constexpr int kRefused = -1;
constexpr int kDnsPort = 53;
constexpr int kHighestPort = 65535;

// Takes a literal address only: a host name or an empty text fails in `inet_pton` and gives
// nothing.
std::optional<ares_addr_port_node> serverAt(const std::string& address, int port) {
  ares_addr_port_node node{.family = contains(address, ":") ? AF_INET6 : AF_INET, .udp_port = port, .tcp_port = port};
  if (inet_pton(node.family, address.c_str(), &node.addr) != 1) return std::nullopt;
  return node;
}

}  // namespace

int Resolver::submit(Transaction& transaction, const Element& request) {
  const auto name = request.getChildText("name");
  if (!nonEmpty(name)) return kRefused;
  auto& question = questions_.emplace_back();
  question.id = transaction.ID;
  question.type = request.getChildText("type").value_or("A");
  question.name = *name;
  // The look-up is started by `runQuestions`, so a sleeping loop has to come round for it.
  context_.transfers.wake();
  return 0;
}

int Resolver::addServer(Transaction&, const Element& server) {
  const auto name = server.getChildText("name");
  const auto port_text = server.getChildText("port");
  // Without a port it is 53, while a text that is no number becomes 0 and is refused below.
  const auto port = nonEmpty(port_text) ? parseNumber(port_text).value_or(0) : kDnsPort;
  if (!nonEmpty(name) || port < 1 || port > kHighestPort) return kRefused;
  // Adding a known server again succeeds without a second entry; the same name with another port
  // is a server of its own.
  if (std::ranges::any_of(servers_, [&](const Server& known) { return known.name == name && known.port == port; })) {
    return 0;
  }

  auto& added = servers_.emplace_back();
  added.name = *name;
  added.port = static_cast<int>(port);
  added.address = serverAt(added.name, added.port);
  // The new entry has no address yet, so its look-up is given only the servers whose addresses are
  // known by now.
  if (!added.address) added.lookup.emplace(context_, "A", added.name, serverAddresses());
  return 0;
}

std::vector<ares_addr_port_node> Resolver::serverAddresses() const {
  std::vector<ares_addr_port_node> addresses;
  for (const auto& server : servers_) {
    if (server.address) addresses.push_back(*server.address);
  }
  return addresses;
}

void Resolver::prepare(Sleep& sleep) const {
  for (const auto& server : servers_) {
    if (server.lookup) server.lookup->prepare(sleep);
  }
  for (const auto& question : questions_) {
    if (question.lookup) question.lookup->prepare(sleep);
  }
}

void Resolver::run() {
  runServers();
  runQuestions();
}

// A server that is not found is forgotten, so that adding it again is another try.
void Resolver::runServers() {
  for (auto& server : servers_) {
    if (!server.lookup || !server.lookup->run()) continue;
    server.address = serverAt(server.lookup->records().getChildText("record", "address").value_or(""), server.port);
    server.lookup.reset();
    if (!server.address) context_.association().warn("the DNS server ", server.name, " is not found");
  }
  servers_.remove_if([](const Server& server) { return !server.lookup && !server.address; });
}

void Resolver::runQuestions() {
  for (auto question = questions_.begin(); question != questions_.end();) {
    // One server still being looked up holds back every question that has not started. Without
    // added servers the condition holds at once.
    if (!question->lookup && std::ranges::all_of(servers_, [](const Server& server) { return !server.lookup; })) {
      question->lookup.emplace(context_, question->type, question->name, serverAddresses());
    }
    if (!question->lookup || !question->lookup->run()) {
      ++question;
      continue;
    }
    // The answer is built from the question, so it is erased only afterwards. A question submitted
    // meanwhile leaves a list's iterator valid.
    context_.runtime->dnsAnswer(
        question->id, newElement("response", {newElement("name", question->name), newElement("type", question->type),
                                              question->lookup->records()}));
    question = questions_.erase(question);
  }
}

}  // namespace pal::network
