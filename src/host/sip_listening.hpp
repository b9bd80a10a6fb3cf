// Which of the user agent's events one transaction listens for.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pal/host/element.hpp"
#include "pal/host/gateway.hpp"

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
  /// What events it can take are filed under: every call id and index of its calls, and its kinds. The texts that
  /// pick its notifications are filed one at a time, as its handler declares them.
  struct Keys {
    bool account = false;
    bool notifications = false;
    bool transfer = false;
    std::vector<std::string> call_ids;
    std::vector<std::int64_t> indices;

    bool operator==(const Keys&) const = default;
  };

  /// The texts that pick notifications, by rule, with how many holds each has.
  struct HeldOrder {
    using is_transparent = void;
    template <class Left, class Right>
    bool operator()(const Left& left, const Right& right) const {
      return std::pair<UriRule, std::string_view>(left.first, left.second) <
             std::pair<UriRule, std::string_view>(right.first, right.second);
    }
  };
  using Holds = std::map<std::pair<UriRule, std::string>, int, HeldOrder>;

  Keys keys() const;

  bool any() const { return account_ || notifications_ || !calls_.empty(); }

  /// Adds what the argument of a coming action stands for.
  void listen(const Element& argument);

  /// Ends all listening. What the handler declared of its notifications stays: it is the handler's, not the user
  /// agent's.
  void stop();

  /// Gives the call that was listened for without a `call_id` the return of its `make_call`.
  void callPlaced(int returned);

  /// One hold more or less on a text. True when the text has become held, or is no longer held.
  bool hold(UriRule rule, std::string_view text, bool held);
  const Holds& holds() const { return holds_; }

  /// Whether what the handler declared takes a notification of that subscription URI.
  bool takesUri(std::string_view uri) const;

  /// Whether the event is for this transaction. It changes nothing, so that any number of them may be asked.
  bool takes(const SipEventAddress& event) const;

  /// Takes note of what an event that it takes tells of its calls: that one replaces another, or has ended.
  void note(const SipEventAddress& event);

 private:
  struct Call {
    Text call_id;
    std::optional<std::int64_t> index;
  };

  void follow(const Text& call_id);
  bool follows(const Text& call_id) const;
  /// The call that the event is of, if it follows it. Its end when there is none.
  std::size_t concerned(const SipEventAddress& event) const;
  bool concernsCall(const SipEventAddress& event) const;
  void noteCallEvent(const SipEventAddress& event);

  bool account_ = false;
  bool notifications_ = false;
  bool transfer_ = false;
  std::vector<Call> calls_;
  Holds holds_;
};

}  // namespace pal
