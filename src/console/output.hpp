// All that happens in a console session, for whoever shows or checks it.
#pragma once

#include <cstddef>
#include <string_view>

#include "engines/scripted/script.hpp"
#include "pal/runtime.hpp"

namespace pal::console {

class Output : public Client, public Storage {
 public:
  virtual void engineCall(const scripted::EngineCall& call) = 0;
  virtual void section(std::string_view name, const Element& element) = 0;
  virtual void badLine(std::size_t line_number, std::string_view reason) = 0;
  /// A line that was played and changed nothing, through no fault of its own.
  virtual void notice(std::string_view id, std::string_view text) = 0;
  /// At the end of the input, a transaction that has not ended.
  virtual void stillLive(std::string_view /*id*/, std::string_view /*method*/) {}

  /// The input itself, which only a timeline for people repeats. `id` is empty for news to all listeners.
  virtual void comment(std::string_view /*text*/) {}
  virtual void fromClient(std::string_view /*id*/, std::string_view /*name*/, const Element& /*parameters*/) {}
  virtual void fromEngine(std::string_view /*id*/, std::string_view /*engine*/, std::string_view /*name*/,
                          const Element& /*element*/) {}
};

}  // namespace pal::console
