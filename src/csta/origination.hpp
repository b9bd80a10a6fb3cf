// Placing a call from one of the user's devices. The call's events then give the result.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// These two run again from the start once the session is open, and once their temporary monitor has started.
int makeCall(Association& assoc, Transaction& transaction, const Element& parameters);
int consultationCall(Association& assoc, Transaction& transaction, const Element& parameters);

int pickupCall(Association& assoc, Transaction& transaction, const Element& parameters);

int MakeCallResponse(Association& assoc, Transaction& transaction, const Element& response);
int ConsultationCallResponse(Association& assoc, Transaction& transaction, const Element& response);

/// Carries out a cancellation that had to wait for the call's ids, when they are known by now.
void runPendingCancel(Association& assoc, Transaction& transaction);

}  // namespace pal::sipcsta
