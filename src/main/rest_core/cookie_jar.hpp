// The cookie store as the server's replies change it. It is bounded, so that no server can make the head of every
// later request grow without end: it keeps what a client must keep of cookies, and no more.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// One pass over the store, for the cookies of one reply, which is then handed to the embedder's storage once.
class CookieJar {
 public:
  static constexpr std::size_t kCookiesPerDomain = 50;
  static constexpr std::size_t kCookiesInAll = 3000;
  static constexpr std::size_t kLongestCookie = 4096;  ///< Its name, value and attributes.

  explicit CookieJar(Association& assoc) : assoc_(assoc) {}
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  /// The entry of that name, made when there is none. Call `set` once it is filled in.
  Element entryOf(std::string_view name);

  /// The entry is now the most recently set one. Beyond a bound, the least recently set go, but never the token.
  void set(std::string_view name);

  void persist() const;

 private:
  /// Cookies that this session has not set count as older than all it has, in the order of the store.
  struct Age {
    std::uint64_t set_at = 0;
    std::size_t position = 0;
    auto operator<=>(const Age&) const = default;
  };
  using Order = std::set<std::pair<Age, std::string>>;

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };

  struct Cookie {
    Element entry;
    Age age;
    std::string domain;
  };

  void load();
  void order(const std::string& name, const Cookie& cookie);
  void unorder(const std::string& name, const Cookie& cookie);
  void dropOldestOf(Order& order);
  void drop(std::string name);

  Association& assoc_;
  Element store_;
  std::unordered_map<std::string, Cookie, NameHash, std::equal_to<>> cookies_;
  Order in_all_;
  std::unordered_map<std::string, Order> by_domain_;
  bool stored_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace pal::velmor_ostrel
