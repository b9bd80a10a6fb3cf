#include "main/rest_core/cookie_jar.hpp"

#include "main/rest_core/credentials.hpp"

namespace pal::velmor_ostrel {
namespace {

// When the cookies that this session set were set, counted in settings. It outlives the passes, and forgets a cookie
// once it is dropped.
struct CookieAges {
  std::uint64_t last = 0;
  std::unordered_map<std::string, std::uint64_t> set_at;
};

// A cookie without a Domain attribute belongs to the server that set it, the one that every request goes to.
std::string domainOf(const Element& entry) {
  auto domain = toLower(entry.getChild("domain").textView());
  if (domain.starts_with('.')) domain.erase(0, 1);
  return domain;
}

}  // namespace

void CookieJar::load() {
  store_ = ensureCookieStore(assoc_);
  const auto& ages = assoc_.fields<CookieAges>().set_at;
  std::size_t position = 0;
  for (const auto& entry : store_.children()) {
    const std::string name(entry.getName());
    const auto known = ages.find(name);
    Cookie cookie{.entry = entry,
                  .age = {.set_at = known != ages.end() ? known->second : 0, .position = position++},
                  .domain = domainOf(entry)};
    if (cookies_.try_emplace(name, cookie).second) order(name, cookie);
  }
}

Element CookieJar::entryOf(std::string_view name) {
  if (!store_) load();
  if (const auto found = cookies_.find(name); found != cookies_.end()) return found->second.entry;
  const std::string key(name);
  return cookies_.try_emplace(key, Cookie{.entry = store_.appendElement(name)}).first->second.entry;
}

void CookieJar::set(std::string_view name) {
  stored_ = true;
  const auto found = cookies_.find(name);
  if (found == cookies_.end()) return;
  const auto key = found->first;
  auto& cookie = found->second;
  unorder(key, cookie);
  auto& ages = assoc_.fields<CookieAges>();
  cookie.age = {.set_at = ++ages.last};
  cookie.domain = domainOf(cookie.entry);
  ages.set_at[key] = cookie.age.set_at;
  order(key, cookie);

  const auto domain = cookie.domain;
  while (by_domain_[domain].size() > kCookiesPerDomain) dropOldestOf(by_domain_[domain]);
  while (in_all_.size() > kCookiesInAll) dropOldestOf(in_all_);
}

void CookieJar::persist() const {
  if (dropped_ > 0) assoc_.warn("storeHttpCookie: too many cookies, the ", dropped_, " least recently set are dropped");
  if (stored_) persistCookies(assoc_);
}

void CookieJar::order(const std::string& name, const Cookie& cookie) {
  in_all_.emplace(cookie.age, name);
  by_domain_[cookie.domain].emplace(cookie.age, name);
}

void CookieJar::unorder(const std::string& name, const Cookie& cookie) {
  in_all_.erase({cookie.age, name});
  if (const auto domain = by_domain_.find(cookie.domain); domain != by_domain_.end()) {
    domain->second.erase({cookie.age, name});
  }
}

// The token is the user's credential, which only a new token replaces.
void CookieJar::dropOldestOf(Order& order) {
  auto oldest = order.begin();
  if (oldest != order.end() && oldest->second == kAuthCookie) ++oldest;
  if (oldest != order.end()) drop(oldest->second);
}

// A copy: the name may be the key of an order entry, which this erases.
void CookieJar::drop(std::string name) {  // NOLINT(performance-unnecessary-value-param)
  const auto found = cookies_.find(name);
  assoc_.debug("storeHttpCookie: ", name, " is dropped");
  ++dropped_;
  unorder(name, found->second);
  store_.removeChild(found->second.entry);
  cookies_.erase(found);
  assoc_.fields<CookieAges>().set_at.erase(name);
}

}  // namespace pal::velmor_ostrel
