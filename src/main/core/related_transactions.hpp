// How the call monitors of both SIP stacks name the other transactions that have to do with a call.
#pragma once

#include "pal/host/transaction.hpp"

namespace pal {

/// On a startRecordingCall: the call that the call monitor relates it to.
struct RecordingCall {
  Text recording_callid;
};

/// The `relatedTransaction` child that names a transaction.
inline Element relatedTransaction(const Transaction& transaction) {
  return newElement("relatedTransaction",
                    {newElement("transactionID", transaction.ID), newElement("method", transaction.method)});
}

}  // namespace pal
