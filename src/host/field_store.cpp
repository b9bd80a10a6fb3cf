#include "pal/host/field_store.hpp"

namespace pal {

void* FieldStore::add(const void* key, Owner value) { return values_.emplace_back(key, std::move(value)).second.get(); }

void* FieldStore::lookUp(const void* key) const {
  for (const auto& [held_key, value] : values_) {
    if (held_key == key) return value.get();
  }
  return nullptr;
}

}  // namespace pal
