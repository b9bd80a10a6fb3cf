// What the call reports of both SIP stacks have in common.
#pragma once

#include "pal/host/host.hpp"

namespace pal {

/// The values of `callDirection`.
inline constexpr std::string_view kInbound = "INBOUND";
inline constexpr std::string_view kOutbound = "OUTBOUND";

/// The `relatedTransaction` child that names a transaction.
inline Element relatedTransaction(const Transaction& transaction) {
  return newElement("relatedTransaction",
                    {newElement("transactionID", transaction.ID), newElement("method", transaction.method)});
}

}  // namespace pal
