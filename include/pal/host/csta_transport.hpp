// The host's CSTA transport (`sipcsta`), which carries CSTA documents in one SIP session.
#pragma once

#include <cstdint>
#include <string_view>

#include "pal/host/transaction.hpp"

namespace pal {

class CstaTransport {
 public:
  enum class Carrier : std::uint8_t {
    Session,  ///< The request goes inside the open session.
    Invite,   ///< The request travels in the INVITE of a new session.
  };

  /// What `submit` returns when there is no session to send in.
  static constexpr int kNoSession = -2;

  virtual ~CstaTransport() = default;

  /// An unsent request. Its name is the CSTA service, and its children will be the service's parameters.
  static Element newRequest(std::string_view service) { return newElement(service); }

  /// True while the session is open.
  virtual bool active() const = 0;

  /// Negative: not sent. Otherwise the answer comes later, to the same transaction.
  virtual int submit(Transaction& transaction, const Element& request, Carrier carrier) = 0;

  /// The request is not sent: its name, followed by "Event", names the handler of the transaction's events.
  virtual void listen(Transaction& transaction, const Element& request) = 0;
  virtual void stoplisten(Transaction& transaction) = 0;

  /// Ends the session with BYE, whose answer comes to this transaction. Negative: not sent.
  virtual int release(Transaction& transaction) = 0;

  /// Drops the session at once. Its open requests get no answers.
  virtual void close(Transaction& transaction) = 0;

  /// Checks network and session again. Negative on failure.
  virtual int check_network(Transaction& transaction, const Element& parameters) = 0;
};

}  // namespace pal
