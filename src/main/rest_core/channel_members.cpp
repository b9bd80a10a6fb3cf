#include "main/rest_core/channel_members.hpp"

#include <algorithm>

#include "host/lookup_check.hpp"

namespace pal::velmor_ostrel {
namespace {

std::string_view filterName(const Element& filter) {
  const auto name = filter.getChild("name");
  return name ? name.textView() : filter.getName();
}

bool isList(const Element& member) { return member.jsonKind() == JsonKind::Array; }

StreamHandler handlerOf(std::span<const EventRoute> routes, std::string_view event_name) {
  const auto route = std::ranges::find(routes, event_name, &EventRoute::name);
  return route != routes.end() ? route->handler : nullptr;
}

}  // namespace

ChannelMembers::Joined ChannelMembers::join(std::string id, const Element& filters,
                                            std::span<const EventRoute> routes) {
  const bool changed = wouldChange(filters);
  const auto seq = next_++;
  const auto& member = members_.emplace(seq, Member{std::move(id), filters, routes}).first->second;
  addFilters(seq, filters);
  addRoutes(seq, member);
  return {seq, changed};
}

// A newcomer is the youngest, so it changes a combination only by a filter of a new name, by an id that a combined list
// lacks, or by asking for every id where the others name some.
bool ChannelMembers::wouldChange(const Element& filters) const {
  for (const auto& filter : filters.children()) {
    const auto kind = kinds_.find(filterName(filter));
    if (kind == kinds_.end()) return true;
    for (const auto& member : kind->second.holders.begin()->second.children()) {
      if (!isList(member)) continue;
      const auto& list = kind->second.lists.find(member.getName())->second;
      if (list.holders < kind->second.holders.size()) continue;
      const auto own = filter.getChild(member.getName());
      if (!isList(own)) return true;
      for (const auto& item : own.children()) {
        if (!list.ids.contains(item.textView())) return true;
      }
    }
  }
  return false;
}

void ChannelMembers::refilter(Seq seq, const Element& filters) {
  const auto found = members_.find(seq);
  if (found == members_.end()) return;
  auto& member = found->second;
  removeRoutes(seq, member);
  removeFilters(seq, member.filters);
  member.filters = filters;
  addFilters(seq, filters);
  addRoutes(seq, member);
}

void ChannelMembers::leave(Seq seq) {
  const auto found = members_.find(seq);
  if (found == members_.end()) return;
  removeRoutes(seq, found->second);
  removeFilters(seq, found->second.filters);
  members_.erase(found);
}

std::vector<ChannelMembers::Seq> ChannelMembers::keepIf(const std::function<bool(const std::string& id)>& keeps) {
  std::vector<Seq> gone;
  for (const auto& [seq, member] : members_) {
    if (!keeps(member.id)) gone.push_back(seq);
  }
  for (const auto seq : gone) leave(seq);
  return gone;
}

void ChannelMembers::clear() {
  members_.clear();
  kinds_.clear();
  audiences_.clear();
}

std::vector<std::string> ChannelMembers::ids() const {
  std::vector<std::string> ids;
  ids.reserve(members_.size());
  for (const auto& [seq, member] : members_) ids.push_back(member.id);
  return ids;
}

void ChannelMembers::addFilters(Seq seq, const Element& filters) {
  std::uint32_t index = 0;
  for (const auto& filter : filters.children()) {
    auto& kind = kinds_[std::string(filterName(filter))];
    kind.holders.emplace(Place{seq, index, 0}, filter);
    for (const auto& member : filter.children()) {
      if (!isList(member)) continue;
      auto& list = kind.lists[std::string(member.getName())];
      ++list.holders;
      std::uint32_t item_index = 0;
      for (const auto& item : member.children()) addId(list, item, Place{seq, index, item_index++});
    }
    ++index;
  }
}

void ChannelMembers::addId(IdList& list, const Element& item, Place place) {
  auto& places = list.ids[std::string(item.textView())];
  const bool first = places.empty() || place < places.begin()->first;
  if (first && !places.empty()) list.order.erase(places.begin()->first);
  places.emplace(place, item);
  if (first) list.order.emplace(place, &places);
}

// An id that loses its first place moves to its next one.
void ChannelMembers::removeId(IdList& list, const Element& item, Place place) {
  const auto entry = list.ids.find(item.textView());
  if (entry == list.ids.end()) return;
  auto& places = entry->second;
  const bool was_first = places.begin()->first == place;
  places.erase(place);
  if (was_first) list.order.erase(place);
  if (places.empty()) {
    list.ids.erase(entry);
  } else if (was_first) {
    list.order.emplace(places.begin()->first, &places);
  }
}

void ChannelMembers::removeFilters(Seq seq, const Element& filters) {
  std::uint32_t index = 0;
  for (const auto& filter : filters.children()) {
    const auto kind = kinds_.find(filterName(filter));
    if (kind == kinds_.end()) continue;
    kind->second.holders.erase(Place{seq, index, 0});
    for (const auto& member : filter.children()) {
      const auto list = isList(member) ? kind->second.lists.find(member.getName()) : kind->second.lists.end();
      if (list == kind->second.lists.end()) continue;
      --list->second.holders;
      std::uint32_t item_index = 0;
      for (const auto& item : member.children()) removeId(list->second, item, Place{seq, index, item_index++});
      if (list->second.holders == 0) kind->second.lists.erase(list);
    }
    if (kind->second.holders.empty()) kinds_.erase(kind);
    ++index;
  }
}

template <class Interest>
void ChannelMembers::interestsOf(const Member& member, const Interest& interest) {
  for (const auto& route : member.routes) {
    const auto* selector = route.selector;
    if (selector == nullptr) {
      interest(route, Scope::All, TextView());
      continue;
    }
    const auto named = [&](std::string_view id) {
      if (id == selector->every) {
        interest(route, Scope::Every, TextView());
      } else {
        interest(route, Scope::Id, TextView(id));
      }
    };
    for (const auto& filter : member.filters.children()) {
      if (filterName(filter) != selector->filter) continue;
      interest(route, Scope::All, TextView());
      const auto ids = selector->list.empty() ? Element() : filter.getChild(selector->list);
      if (!ids) {
        interest(route, Scope::Every, TextView());
      } else if (!isList(ids)) {
        named(ids.textView());
      } else {
        for (const auto& item : ids.children()) named(item.textView());
      }
    }
  }
}

bool ChannelMembers::hears(const Member& member, std::string_view event_name, TextView id) {
  bool heard = false;
  interestsOf(member, [&](const EventRoute& route, Scope scope, TextView named) {
    if (route.name != event_name) return;
    switch (scope) {
      case Scope::All: heard = heard || !id; break;
      case Scope::Every: heard = heard || id.has_value(); break;
      case Scope::Id: heard = heard || sameText(id, named); break;
    }
  });
  return heard;
}

template <class Change>
void ChannelMembers::forEachInterest(const Member& member, const Change& change) {
  interestsOf(member, [&](const EventRoute& route, Scope scope, TextView id) {
    auto& audience = audiences_[std::string(route.name)];
    if (audience.selector == nullptr) audience.selector = route.selector;
    change(audience, scope == Scope::All ? audience.all : audience.every, id);
  });
}

// With an id, the member joins the set of that id; without, `seqs`.
void ChannelMembers::addRoutes(Seq seq, const Member& member) {
  forEachInterest(member, [&](Audience& audience, Seqs& seqs, TextView id) {
    if (!id) {
      seqs.insert(seq);
      return;
    }
    auto found = audience.by_id.find(*id);
    if (found == audience.by_id.end()) found = audience.by_id.emplace(std::string(*id), Seqs()).first;
    found->second.insert(seq);
  });
}

void ChannelMembers::removeRoutes(Seq seq, const Member& member) {
  forEachInterest(member, [&](Audience& audience, Seqs& seqs, TextView id) {
    if (!id) {
      seqs.erase(seq);
      return;
    }
    const auto found = audience.by_id.find(*id);
    if (found == audience.by_id.end()) return;
    found->second.erase(seq);
    if (found->second.empty()) audience.by_id.erase(found);
  });
}

Element ChannelMembers::combinedFilters() const {
  std::vector<const Kind*> kinds;
  kinds.reserve(kinds_.size());
  for (const auto& [name, kind] : kinds_) kinds.push_back(&kind);
  std::ranges::sort(kinds, {}, [](const Kind* kind) { return kind->holders.begin()->first; });

  const auto filters = newJsonArray("filters");
  for (const auto* kind : kinds) {
    const auto& oldest = kind->holders.begin()->second;
    const auto combined = filters.appendChild(newJsonObject(oldest.getName()));
    for (const auto& member : oldest.children()) {
      if (!isList(member)) {
        combined.appendChild(member);
        continue;
      }
      const auto& list = kind->lists.find(member.getName())->second;
      if (list.holders < kind->holders.size()) continue;
      const auto ids = combined.appendChild(newJsonArray(member.getName()));
      for (const auto& [place, places] : list.order) {
        const auto& item = places->begin()->second;
        ids.appendElement(item.getName(), item.textView(), item.jsonKind());
      }
    }
  }
  return filters;
}

Text ChannelMembers::scalarOfOldest(const EventSelector& selector) const {
  const auto kind = kinds_.find(selector.filter);
  if (kind == kinds_.end() || selector.list.empty()) return std::nullopt;
  const auto value = kind->second.holders.begin()->second.getChild(selector.list);
  return value && !isList(value) ? value.getText() : std::nullopt;
}

void ChannelMembers::collect(const Seqs& seqs, std::vector<Hearer>& hearers, std::string_view event_name) const {
  for (const auto seq : seqs) {
    const auto& member = members_.at(seq);
    hearers.push_back({seq, member.id, handlerOf(member.routes, event_name)});
  }
}

const ChannelMembers::Seqs& ChannelMembers::audienceOf(const Audience& audience, const Element& event,
                                                       Seqs& merged) const {
  const auto* selector = audience.selector;
  auto id = selector != nullptr && selector->named != nullptr ? selector->named(event) : std::nullopt;
  // A list of one value is the oldest member's, and so is what an event without an id is about.
  if (selector != nullptr && !id) id = scalarOfOldest(*selector);
  if (!id) return audience.all;

  const auto of_id = audience.by_id.find(*id);
  if (of_id == audience.by_id.end()) return audience.every;
  std::ranges::set_union(audience.every, of_id->second, std::inserter(merged, merged.end()));
  return merged;
}

void ChannelMembers::hearersOf(const Element& event, std::vector<Hearer>& hearers) const {
  const auto event_name = event.getChild("name").textView();
  const auto first = hearers.size();
  if (const auto found = audiences_.find(event_name); found != audiences_.end()) {
    Seqs merged;
    collect(audienceOf(found->second, event, merged), hearers, event_name);
  }
  if constexpr (kCheckLookups) {
    std::vector<Seq> by_index;
    for (auto hearer = hearers.begin() + static_cast<std::ptrdiff_t>(first); hearer != hearers.end(); ++hearer) {
      by_index.push_back(hearer->seq);
    }
    checkLookup("channel hearers", by_index, scanHearers(event), concat(event_name, " among ", members_.size()));
  }
}

Text ChannelMembers::scalarOfOldestMember(const EventSelector& selector) const {
  for (const auto& [seq, member] : members_) {
    for (const auto& filter : member.filters.children()) {
      if (filterName(filter) != selector.filter) continue;
      const auto value = selector.list.empty() ? Element() : filter.getChild(selector.list);
      return value && !isList(value) ? value.getText() : std::nullopt;
    }
  }
  return std::nullopt;
}

// Every member in joining order through its own routes and filters. An event that names no id is about the id of the
// oldest filter of its kind, when that filter names one.
std::vector<ChannelMembers::Seq> ChannelMembers::scanHearers(const Element& event) const {
  const auto event_name = event.getChild("name").textView();
  std::vector<Seq> heard;
  for (const auto& [seq, member] : members_) {
    const auto route = std::ranges::find(member.routes, event_name, &EventRoute::name);
    if (route == member.routes.end()) continue;
    const auto* selector = route->selector;
    auto id = selector != nullptr && selector->named != nullptr ? selector->named(event) : std::nullopt;
    if (selector != nullptr && !id) id = scalarOfOldestMember(*selector);
    if (hears(member, event_name, id)) heard.push_back(seq);
  }
  return heard;
}

}  // namespace pal::velmor_ostrel
