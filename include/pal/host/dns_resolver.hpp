// The host's DNS resolver (`dns_resolver`).
#pragma once

#include "pal/host/transaction.hpp"

namespace pal {

class DnsResolver {
 public:
  virtual ~DnsResolver() = default;

  /// A look-up of "NAPTR" or "SRV" records, or without a type of addresses. The caller appends the child `name`.
  static Element newRequest(TextView type = std::nullopt) {
    auto request = newElement("request");
    request.appendText("type", type);
    return request;
  }

  /// Negative: not started. Otherwise one answer comes later, to the same transaction: `name`, `type` and, when
  /// something was found, `records`.
  virtual int submit(Transaction& transaction, const Element& request) = 0;

  /// Adds the server given by `name` and the optional `port`.
  virtual int addServer(Transaction& transaction, const Element& server) = 0;
};

}  // namespace pal
