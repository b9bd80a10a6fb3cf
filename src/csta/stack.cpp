#include "csta/stack.hpp"

#include <array>

namespace pal::sipcsta {
namespace {

constexpr std::array<NamedHandler, 0> kOperations = {};

constexpr std::array<NamedHandler, 0> kHandlers = {};

}  // namespace

const StackTable& table() {
  static constexpr StackTable kTable{.operations = kOperations, .handlers = kHandlers};
  return kTable;
}

}  // namespace pal::sipcsta
