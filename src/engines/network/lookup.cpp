#include "engines/network/lookup.hpp"

#include <arpa/nameser.h>
#include <netdb.h>

#include <array>

namespace pal::network {
namespace {

// A lost datagram is sent again well within the time-out.
constexpr Duration kLongestFirstTry = 2s;

const char* textOf(const unsigned char* bytes) { return reinterpret_cast<const char*>(bytes); }

}  // namespace

Lookup::Lookup(Context& context, std::string_view type, const std::string& name,
               std::span<const ares_addr_port_node> servers)
    : context_(context), deadline_(context.deadlineAfter(context.options.timeout)) {
  ares_options options{};
  options.timeout = static_cast<int>(std::clamp(context.options.timeout / 4, Duration(1), kLongestFirstTry).count());
  if (breaksHeaderLine(name) || ares_init_options(&channel_, &options, ARES_OPT_TIMEOUTMS) != ARES_SUCCESS) {
    answered_ = true;
    return;
  }
  prependServers(servers);

  if (type == "NAPTR") {
    ares_query(channel_, name.c_str(), ns_c_in, ns_t_naptr, onNaptr, this);
  } else if (type == "SRV") {
    ares_query(channel_, name.c_str(), ns_c_in, ns_t_srv, onSrv, this);
  } else {
    const ares_addrinfo_hints hints{.ai_family = AF_UNSPEC};
    ares_getaddrinfo(channel_, name.c_str(), nullptr, &hints, onAddresses, this);
  }
}

Lookup::~Lookup() {
  if (channel_ != nullptr) ares_destroy(channel_);
}

void Lookup::prependServers(std::span<const ares_addr_port_node> servers) {
  ares_addr_port_node* system_servers = nullptr;
  ares_get_servers_ports(channel_, &system_servers);
  std::vector<ares_addr_port_node> nodes(servers.rbegin(), servers.rend());
  auto* first = system_servers;
  for (auto& node : nodes) node.next = std::exchange(first, &node);
  ares_set_servers_ports(channel_, first);
  ares_free_data(system_servers);
}

std::vector<Watch> Lookup::watches() const {
  std::array<ares_socket_t, ARES_GETSOCK_MAXNUM> sockets{};
  const auto bits = static_cast<unsigned>(ares_getsock(channel_, sockets.data(), ARES_GETSOCK_MAXNUM));
  std::vector<Watch> watches;
  for (unsigned index = 0; index < sockets.size(); ++index) {
    const Watch watch{.descriptor = sockets.at(index),
                      .read = ((bits >> index) & 1U) != 0,
                      .write = ((bits >> (index + ARES_GETSOCK_MAXNUM)) & 1U) != 0};
    if (watch.read || watch.write) watches.push_back(watch);
  }
  return watches;
}

void Lookup::prepare(Sleep& sleep) const {
  sleep.endBy(answered_ ? Duration::zero() : deadline_);
  if (answered_) return;
  std::ranges::copy(watches(), std::back_inserter(sleep.watches));
  if (timeval wait{}; ares_timeout(channel_, nullptr, &wait) != nullptr) {
    const auto span = std::chrono::seconds(wait.tv_sec) + std::chrono::microseconds(wait.tv_usec);
    sleep.endBy(context_.deadlineAfter(std::chrono::ceil<Duration>(span)));
  }
}

// The sockets do not block, so there is no harm in trying one that is not ready.
bool Lookup::run() {
  if (answered_) return true;
  for (const auto& [descriptor, read, write] : watches()) {
    ares_process_fd(channel_, read ? descriptor : ARES_SOCKET_BAD, write ? descriptor : ARES_SOCKET_BAD);
  }
  ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
  return answered_ || context_.passed(deadline_);
}

void Lookup::onNaptr(void* self, int status, int, unsigned char* reply, int size) noexcept {
  auto& lookup = *static_cast<Lookup*>(self);
  lookup.answered_ = true;
  ares_naptr_reply* found = nullptr;
  if (status != ARES_SUCCESS || ares_parse_naptr_reply(reply, size, &found) != ARES_SUCCESS) return;
  for (const auto* record = found; record != nullptr; record = record->next) {
    lookup.records_.appendChild(newElement(
        "record", {newElement("order", record->order), newElement("preference", record->preference),
                   newElement("flags", textOf(record->flags)), newElement("service", textOf(record->service)),
                   newElement("replacement", record->replacement)}));
  }
  ares_free_data(found);
}

void Lookup::onSrv(void* self, int status, int, unsigned char* reply, int size) noexcept {
  auto& lookup = *static_cast<Lookup*>(self);
  lookup.answered_ = true;
  ares_srv_reply* found = nullptr;
  if (status != ARES_SUCCESS || ares_parse_srv_reply(reply, size, &found) != ARES_SUCCESS) return;
  for (const auto* record = found; record != nullptr; record = record->next) {
    lookup.records_.appendChild(
        newElement("record", {newElement("priority", record->priority), newElement("weight", record->weight),
                              newElement("port", record->port), newElement("target", record->host)}));
  }
  ares_free_data(found);
}

void Lookup::onAddresses(void* self, int status, int, ares_addrinfo* found) noexcept {
  auto& lookup = *static_cast<Lookup*>(self);
  lookup.answered_ = true;
  if (status != ARES_SUCCESS) return;
  for (const auto* node = found->nodes; node != nullptr; node = node->ai_next) {
    std::array<char, NI_MAXHOST> address{};
    if (getnameinfo(node->ai_addr, node->ai_addrlen, address.data(), address.size(), nullptr, 0, NI_NUMERICHOST) == 0) {
      lookup.records_.appendChild(newElement("record", {newElement("address", address.data())}));
    }
  }
  ares_freeaddrinfo(found);
}

}  // namespace pal::network
