// Typed state that units attach to a transaction or an association, without either knowing the units.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace pal {

/// Holds at most one value of each struct type. A value keeps its address for as long as the store lives.
class FieldStore {
 public:
  /// The value of that type, made on first use.
  template <class Fields>
  Fields& fields() {
    if (auto* held = find<Fields>()) return *held;
    Owner made(new Fields(), [](void* value) { delete static_cast<Fields*>(value); });
    return *static_cast<Fields*>(add(&kTypeKey<Fields>, std::move(made)));
  }

  /// The value of that type, or null when nobody has made it.
  template <class Fields>
  Fields* find() {
    return static_cast<Fields*>(lookUp(&kTypeKey<Fields>));
  }
  template <class Fields>
  const Fields* find() const {
    return static_cast<const Fields*>(lookUp(&kTypeKey<Fields>));
  }

 private:
  using Owner = std::unique_ptr<void, void (*)(void*)>;

  // Only its address matters: it is distinct for each type.
  template <class Fields>
  static constexpr char kTypeKey = 0;

  void* add(const void* key, Owner value);
  void* lookUp(const void* key) const;

  std::vector<std::pair<const void*, Owner>> values_;
};

}  // namespace pal
