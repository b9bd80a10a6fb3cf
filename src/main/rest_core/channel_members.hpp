// Who is on an event channel, what they ask for together, and who hears which event.
//
// The channel carries one filter object for each filter name. Its id lists (`acdIds`, `apps`, `meetingIds`, ...) hold
// the ids of every member in member order, each once; its other members are those of the oldest member with a filter of
// that name. A list that one member's filter leaves out asks for every id, and so is left out. The record changes with
// each join and leave by the member's own filters alone, so its cost does not grow with the number of members; an
// event finds its hearers by the id that it names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

class ChannelMembers {
 public:
  /// A member's place in joining order.
  using Seq = std::uint64_t;

  struct Hearer {
    Seq seq;
    std::string id;
    StreamHandler handler;
  };

  struct Joined {
    Seq seq;
    bool changed;  ///< The combined filters are no longer those of before.
  };

  /// `filters` is the member's array of filter objects. The routes outlive the member.
  Joined join(std::string id, const Element& filters, std::span<const EventRoute> routes);
  /// Gives a member other filters, in the same place.
  void refilter(Seq seq, const Element& filters);
  void leave(Seq seq);
  /// Those leave whose ID the test rejects. Their places, in joining order.
  std::vector<Seq> keepIf(const std::function<bool(const std::string& id)>& keeps);
  void clear();

  bool empty() const { return members_.empty(); }
  bool hasMemberBut(std::string_view id) const {
    return members_.size() > 1 || (members_.size() == 1 && members_.begin()->second.id != id);
  }
  /// In joining order.
  std::vector<std::string> ids() const;
  /// The array "filters" that the channel asks for.
  Element combinedFilters() const;
  /// Those that hear the event, in joining order. Empty when nobody asked for it.
  void hearersOf(const Element& event, std::vector<Hearer>& hearers) const;

 private:
  // A filter object, or an id in one, by member, filter and item.
  struct Place {
    Seq seq;
    std::uint32_t filter;
    std::uint32_t item;
    auto operator<=>(const Place&) const = default;
  };

  struct Member {
    std::string id;
    Element filters;
    std::span<const EventRoute> routes;
  };

  struct IdList {
    std::size_t holders = 0;                                           // The filters that have this list.
    std::map<std::string, std::map<Place, Element>, std::less<>> ids;  // Where each id stands, the first place first.
    std::map<Place, const std::map<Place, Element>*> order;            // Each id at its first place.
  };

  struct Kind {
    std::map<Place, Element> holders;  // The filters of this name, the oldest first.
    std::map<std::string, IdList, std::less<>> lists;
  };

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  using Seqs = std::set<Seq>;

  // The members that have a route for one event name.
  struct Audience {
    const EventSelector* selector = nullptr;
    Seqs all;    // With a selector, those that have a filter of its name.
    Seqs every;  // Those whose filter asks for every id.
    std::unordered_map<std::string, Seqs, TextHash, std::equal_to<>> by_id;
  };

  // What a member asks to hear: through its route of one event name, those events that name no member (`All`), every
  // id (`Every`) or one id. Both the index and the scan below read a member's interests through this alone.
  enum class Scope : std::uint8_t { All, Every, Id };
  template <class Interest>
  static void interestsOf(const Member& member, const Interest& interest);
  static bool hears(const Member& member, std::string_view event_name, TextView id);
  Text scalarOfOldestMember(const EventSelector& selector) const;
  std::vector<Seq> scanHearers(const Element& event) const;

  bool wouldChange(const Element& filters) const;
  static void addId(IdList& list, const Element& item, Place place);
  static void removeId(IdList& list, const Element& item, Place place);
  void addFilters(Seq seq, const Element& filters);
  void removeFilters(Seq seq, const Element& filters);
  void addRoutes(Seq seq, const Member& member);
  void removeRoutes(Seq seq, const Member& member);
  template <class Change>
  void forEachInterest(const Member& member, const Change& change);
  Text scalarOfOldest(const EventSelector& selector) const;
  const Seqs& audienceOf(const Audience& audience, const Element& event, Seqs& merged) const;
  void collect(const Seqs& seqs, std::vector<Hearer>& hearers, std::string_view event_name) const;

  Seq next_ = 0;
  std::map<Seq, Member> members_;
  std::map<std::string, Kind, std::less<>> kinds_;
  std::unordered_map<std::string, Audience, TextHash, std::equal_to<>> audiences_;
};

}  // namespace pal::velmor_ostrel
