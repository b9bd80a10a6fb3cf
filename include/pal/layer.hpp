// The protocol-adapter layer for one account, as a host calls it. Most embedders take pal::Runtime, which is such a
// host; one that brings its own must make these calls one at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "pal/build_options.hpp"
#include "pal/host/association.hpp"

namespace pal {

struct LayerOptions {
  /// Without the REST stack an attach is answered locally. A build without it ignores this option.
  bool rest = kBuiltWithRest;

  /// When off, the STUN and TURN servers that provisioning names are not used.
  bool stun_turn = kBuiltWithStunTurn;
};

/// The engines that answer and report by name. The DNS resolver does so through the REST stack, and the handover
/// monitor through the VoIP stack.
enum class Stack : std::uint8_t { Voip, Csta, Rest };

class Layer {
 public:
  Layer(Host& host, const Engines& engines, LayerOptions options = {});

  Association& association() { return assoc_; }

  /// The door to the engines, whose record tells what each transaction awaits and listens for: a host asks it
  /// whom an answer or event is for, and whether a transaction is still held.
  Gateway& gateway() { return assoc_.gateway(); }

  /// Runs the client operation that the transaction's `method` names. Negative: it failed at once.
  /// The layer may keep and change `parameters`.
  int call(Transaction& transaction, const Element& parameters);

  /// Hands an engine's answer or event to the stack's handler of that name. False when there is none.
  bool deliver(Stack stack, std::string_view handler, Transaction& transaction, const Element& element);

  /// The host has ended the transaction. Call it before the transaction is destroyed.
  void ended(Transaction& transaction);

  int on_timer(Transaction& transaction);
  int on_cancel(Transaction& transaction);
  int cancelmonitorCalls(Transaction& transaction) { return on_cancel(transaction); }

 private:
  void settle(Transaction& transaction);

  Association assoc_;
};

}  // namespace pal
