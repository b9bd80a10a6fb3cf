// Which of the user agent's events one transaction listens for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pal/host/element.hpp"

namespace pal {

/// What routing needs of an event, read once for all receivers.
struct SipEventAddress {
  enum class Kind : std::uint8_t { Account, Call, TransferStatus, Notification };

  explicit SipEventAddress(const Element& event);

  Kind kind = Kind::Account;
  Text call_id;
  std::optional<std::int64_t> index;
  Text replaced_call_id;
  /// What a notification is of: the URI that was subscribed.
  Text uri;
  bool tells_state = false;
  bool disconnected = false;
};

class SipListening {
 public:
  /// What events it can take are filed under: every call id and index of its calls, and its kinds.
  struct Keys {
    bool account = false;
    bool notifications = false;
    bool transfer = false;
    std::vector<std::string> call_ids;
    std::vector<std::int64_t> indices;

    bool operator==(const Keys&) const = default;
  };

  Keys keys() const;

  bool any() const { return account_ || notifications_ || !calls_.empty(); }

  /// Adds what the argument of a coming action stands for.
  void listen(const Element& argument);

  /// Gives the call that was listened for without a `call_id` the return of its `make_call`.
  void callPlaced(int returned);

  /// Whether the event is for this transaction. Takes note of calls that it replaces or ends.
  bool accept(const SipEventAddress& event);

 private:
  struct Call {
    Text call_id;
    std::optional<std::int64_t> index;
  };

  void follow(const Text& call_id);
  bool follows(const Text& call_id) const;
  bool acceptCallEvent(const SipEventAddress& event);

  bool account_ = false;
  bool notifications_ = false;
  bool transfer_ = false;
  std::vector<Call> calls_;
};

}  // namespace pal
