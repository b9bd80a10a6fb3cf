#include "pal/layer.hpp"

#include "csta/stack.hpp"
#include "main/core/operations.hpp"
#include "main/core/stacks.hpp"
#include "pal/host/stopping.hpp"
#include "voip/stack.hpp"

#if PAL_WITH_REST
#include "rest/stack.hpp"
#endif

namespace pal {
namespace {

Stacks wireStacks(const Gateway& gateway, const LayerOptions& options) {
  Stacks wired{.stun_turn = options.stun_turn};
  if (gateway.has(Engine::pjsip)) {
    wired.voip_table = &pjsip::table();
    wired.voip = &pjsip::services();
  }
  if (gateway.has(Engine::sipcsta)) wired.csta_table = &sipcsta::table();
#if PAL_WITH_REST
  // It also serves an attach that needs no server, so it is there even without its engine.
  if (options.rest) {
    wired.rest_table = &velmor_ostrel::table();
    wired.rest = &velmor_ostrel::services();
  }
#endif
  return wired;
}

const StackTable* tableOf(const Stacks& wired, Stack stack) {
  switch (stack) {
    case Stack::Voip: return wired.voip_table;
    case Stack::Csta: return wired.csta_table;
    case Stack::Rest: return wired.rest_table;
  }
  return nullptr;
}

}  // namespace

Layer::Layer(Host& host, const Engines& engines, LayerOptions options) : assoc_(host, engines) {
  assoc_.fields<Stacks>() = wireStacks(assoc_.gateway(), options);
}

// What a stack keeps the gateway told of, after a call into the layer that may have changed it.
void Layer::settle(Transaction& transaction) {
  const auto& wired = stacks(assoc_);
  for (const auto* table : {wired.voip_table, wired.csta_table, wired.rest_table}) {
    if (table != nullptr) runSlot(table->after_each, assoc_, transaction);
  }
}

int Layer::call(Transaction& transaction, const Element& parameters) {
  assoc_.gateway().begin(transaction);
  const int code = runOperation(assoc_, transaction, parameters ? parameters : newElement("parameters"));
  settle(transaction);
  return code;
}

bool Layer::deliver(Stack stack, std::string_view handler, Transaction& transaction, const Element& element) {
  const auto* table = tableOf(stacks(assoc_), stack);
  const auto found = table != nullptr ? findHandler(table->handlers, handler) : nullptr;
  if (found != nullptr) found(assoc_, transaction, element ? element : newElement(handler));
  settle(transaction);
  return found != nullptr;
}

void Layer::ended(Transaction& transaction) { assoc_.gateway().forget(transaction); }

int Layer::on_timer(Transaction& transaction) {
  const int code = runSlot(transaction.on_timer, assoc_, transaction);
  settle(transaction);
  return code;
}

int Layer::on_cancel(Transaction& transaction) {
  const int code = runStopping(transaction.on_cancel, assoc_, transaction);
  settle(transaction);
  return code;
}

}  // namespace pal
