// The one SIP session in which all CSTA documents travel: opening it on demand, looking after it, and ending it. Its
// life is the machine of session_machine.hpp; this unit feeds it every road that moves it, and alone acts on what it
// decides: it alone closes and releases the session, and tells the transactions of a close.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// Requests may go into the session. A session that the host keeps open without an INVITE of the stack counts.
bool sessionOpen(Association& assoc);

/// Whether a request of the transaction may go in now, and noting that it uses the session once it has.
bool acceptsRequest(Association& assoc, const Transaction& transaction);
void noteUse(Association& assoc, Transaction& transaction);

/// Opens the session, and then runs the operation with its parameters. While another opening or a release is under
/// way, the operation waits for the session that follows. Negative, with no result, when there is no server address.
/// Every other failure is reported on the transaction.
int attach(Association& assoc, Transaction& transaction, Handler operation, const Element& parameters);

/// For a monitor that starts again: `restart` runs once the session is open, at once when it is.
/// Negative when the INVITE could not be sent.
int reopenFor(Association& assoc, Transaction& monitor, Handler restart);

int RequestSystemStatusResponse(Association& assoc, Transaction& transaction, const Element& response);

/// The server refuses the request of an INVITE that it has accepted: the session is open all the same, and `then`
/// deals with the refusal before those that wait go on.
int refuseOpeningRequest(Association& assoc, Transaction& transaction, const Element& response, Handler then);
int GetCSTAFeaturesResponse(Association& assoc, Transaction& transaction, const Element& response);

int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters);
int prepareBackground(Association& assoc, Transaction& transaction, const Element& parameters);

/// A fault of the session itself: it is closed, once, and every other transaction that uses it is told, once.
void sessionFault(Association& assoc, Transaction& transaction);

/// The transaction is done with the session: BYE when it was the last monitor and nobody else uses the session, or
/// as soon as the last use ends.
void leaveSession(Association& assoc, Transaction& transaction);

/// The transaction waits for no opening any more.
void withdrawWait(Association& assoc, const Transaction& transaction);

/// An operation has ended, or given up: when no session is to come any more, whoever follows a call ends too.
void noteOperationEnded(Association& assoc);

/// BYE, whoever still uses the session: the server no longer knows it, or a monitor begins anew. Once per opening.
void releaseSession(Association& assoc, Transaction& transaction);

/// Another transaction uses the session, or waits for it.
bool sessionUsedByOthers(Association& assoc, const Transaction& transaction);

/// An error to the INVITE or BYE of the transaction ends the session it concerns, and not an earlier one.
bool endsOwnSession(Association& assoc, const Transaction& transaction);

/// For whatever ends a use of the session.
void useEnded(Association& assoc, Transaction& transaction);

/// The answer to a BYE. False when it is not the answer to the release of this session.
bool byeAnswered(Association& assoc, Transaction& transaction);

/// The session that the transaction last used has been closed already.
bool usedSessionClosed(Association& assoc, const Transaction& transaction);

/// For a report of a loss: true when the transaction has heard of it already, by the close that it caused. Otherwise
/// notes that it now has, when its session was closed.
bool heardOfClose(Association& assoc, Transaction& transaction);

/// A running monitor will open the session again, or somebody waits for its next opening.
bool sessionWillReopen(Association& assoc);

/// Tells the transaction of the last close of the session, unless it has heard of it.
void tellOfClose(Association& assoc, Transaction& transaction);

/// The session is opening, or being released.
bool sessionChanging(Association& assoc);

bool sessionOpening(Association& assoc);

/// The transaction that sent the INVITE of the session that is opening still awaits its answer.
bool othersOpeningAwaited(Association& assoc);

/// The transaction sent the INVITE of the session that is opening.
bool opensSession(Association& assoc, const Transaction& transaction);

/// Ends the monitors and calls, which would otherwise open the session again behind the client's back.
int onDetach(Association& assoc, Transaction& transaction, const Element& parameters);
int onDetachTimeout(Association& assoc, Transaction& transaction, const Element& unused);

/// The transaction is detaching the association, and its timer is the core's.
bool isDetaching(const Transaction& transaction);

}  // namespace pal::sipcsta
