// One DNS look-up, made by c-ares. Each has a channel of its own, because the servers of a busy one cannot be changed.
#pragma once

#include <ares.h>

#include <span>
#include <string>

#include "engines/network/context.hpp"

namespace pal::network {

class Lookup {
 public:
  /// The type is "NAPTR" or "SRV", and any other asks for addresses. `servers` are asked before the system's.
  Lookup(Context& context, std::string_view type, const std::string& name,
         std::span<const ares_addr_port_node> servers);
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;
  ~Lookup();

  void prepare(Sleep& sleep) const;

  /// True once it is over, which is by the time-out at the latest.
  bool run();

  /// Absent when nothing was found.
  Element records() const { return records_.hasChildren() ? records_ : Element(); }

 private:
  void prependServers(std::span<const ares_addr_port_node> servers);
  std::vector<Watch> watches() const;

  static void onNaptr(void* self, int status, int, unsigned char* reply, int size) noexcept;
  static void onSrv(void* self, int status, int, unsigned char* reply, int size) noexcept;
  static void onAddresses(void* self, int status, int, ares_addrinfo* found) noexcept;

  Context& context_;
  Duration deadline_;
  ares_channel channel_ = nullptr;
  Element records_{"records"};
  bool answered_ = false;
};

}  // namespace pal::network
