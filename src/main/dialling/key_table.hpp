// Copying fields from one element tree into another by a table.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal {

/// Up to four child names, written as "name" or {"outer", "inner"}.
class KeyPath {
 public:
  template <std::convertible_to<std::string_view>... Names>
  constexpr KeyPath(const Names&... names) : names_{names...}, size_(sizeof...(names)) {}

  constexpr std::span<const std::string_view> names() const { return {names_.data(), size_}; }

 private:
  std::array<std::string_view, 4> names_;
  std::size_t size_;
};

/// Writes what it likes under `parent`. The party-triple writers have this shape too.
using KeyConversion = void (*)(const Association& assoc, const Element& parent, std::string_view key, TextView text);

struct KeyMapping {
  KeyPath src;                   ///< Empty for the source element itself.
  KeyPath dest;                  ///< Its last name is the key. Missing elements on the way are made.
  KeyConversion conv = nullptr;  ///< Without one, a deep copy replaces the child named by the key.
};

/// Applies the rows in order, and skips those whose source is missing.
void copyKeywise(const Association& assoc, const Element& dest, const Element& src, std::span<const KeyMapping> keys);

/// A conversion that stores the text in lower case.
void replace_by_lowercase(const Association& assoc, const Element& parent, std::string_view key, TextView text);

}  // namespace pal
