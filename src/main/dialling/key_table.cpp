/*
 * Walks a table of key paths and carries each field that is found from the source tree to the
 * destination tree. A row either hands the text to its conversion or clones the element under its
 * new name.
 */
#include "main/dialling/key_table.hpp"

namespace pal {

void copyKeywise(const Association& assoc, const Element& dest, const Element& src, std::span<const KeyMapping> keys) {
  for (const auto& mapping : keys) {
    auto source = src;
    for (const auto name : mapping.src.names()) source = source.getChild(name);
    // Checked before the destination path is built, so a missing source leaves no empty parents
    // behind.
    if (!source) continue;

    const auto path = mapping.dest.names();
    auto parent = dest;
    // The last name is held back as the key, so `dest` needs at least one name.
    for (const auto name : path.first(path.size() - 1)) parent = parent.ensureChild(name);

    if (mapping.conv != nullptr) {
      mapping.conv(assoc, parent, path.back(), source.textView());
    } else {
      parent.replaceChild(source.cloneElement(path.back()));
    }
  }
}

void replace_by_lowercase(const Association& assoc, const Element& parent, std::string_view key, TextView text) {
  if (parent && !key.empty() && text) {
    parent.replaceText(key, toLower(*text));
  } else {
    assoc.error("pal.replace_by_lowercase: missing argument");
  }
}

}  // namespace pal
