// The websocket channel that the REST monitors share.
//
// The first monitor opens the channel and owns it. Later ones join by having the owner send its request again, with
// the filters of all members; a leave sends it again without the leaver's. An event goes to the members whose filters
// name it (channel_members.hpp). The streamer gives each member its one result, reports a loss to all, re-attaches with
// back-off, and closes the channel when the last member has left. An owner that leaves before the others goes on
// carrying the channel for them.
#pragma once

#include <functional>
#include <span>

#include "main/rest_core/authentication.hpp"

namespace pal::velmor_ostrel {

/// `message` is the whole message of the channel. `element` is one of its events, or the monitor's answer.
using StreamHandler = int (*)(Association& assoc, Transaction& monitor, const Element& message, const Element& element);

/// How an event names what a member asked for: an id in one list of the member's filter of one name.
struct EventSelector {
  std::string_view filter;  ///< The filter's `name`, such as "ACD".
  std::string_view list;    ///< Its ids: an array, or one value. A filter without it asks for every id.
  Text (*named)(const Element& event) = nullptr;  ///< The id that the event names. Nothing: it concerns every member.
  std::string_view every = {};                    ///< An id that stands for all, such as the application "all".
};

struct EventRoute {
  std::string_view name;
  StreamHandler handler;
  /// Those members hear the event whose filter names it. Without a selector, every member with this route does.
  const EventSelector* selector = nullptr;
};

/// Arms the watch on the channel. A monitor's own response slot calls it first.
int onEventStreamerResponse(Association& assoc, Transaction& owner, const Element& response);

/// Gives the result 0 with the answer.
int onEventStreamerSuccess(Association& assoc, Transaction& monitor, const Element& message, const Element& answer);

struct MonitorCallbacks {
  std::span<const EventRoute> events;     ///< A table that outlives the monitor. Other events are passed over.
  Handler submit = submit_authenticated;  ///< With any other, a monitor has a channel to itself.
  Handler response = onEventStreamerResponse;
  StreamHandler success = onEventStreamerSuccess;  ///< Gives the result, at the monitor's first news.
};

/// A filter object, such as "ctifilter" with the name "CTI". A channel carries one filter of each name, which asks for
/// what the members' filters of that name ask for together.
Element newEventStreamFilter(std::string_view kind, std::string_view name);
Element newChannelRequest(const Association& assoc, std::initializer_list<Element> filters);

/// Joins a running channel. Negative when there is none that fits.
int shareESMonitor(Association& assoc, Transaction& monitor, const Element& request, const MonitorCallbacks& callbacks);

/// Opens a channel. A negative return has already been answered.
int connectEventStreamer(Association& assoc, Transaction& monitor, const Element& request,
                         const MonitorCallbacks& callbacks);

/// Joins a channel, or else opens one.
int startEventStreamerMonitor(Association& assoc, Transaction& monitor, const Element& request,
                              const MonitorCallbacks& callbacks);

/// Gives a running monitor new filters, and sends the channel's request again. When that cannot be sent, the return is
/// negative and the old filters stay.
int modifyEventStreamerMonitor(Association& assoc, Transaction& monitor, const Element& request);

/// Leaves the channel and cancels the monitor. One without a result gets "EABORT: Monitor cancelled".
void stopEventStreamerMonitor(Association& assoc, Transaction& monitor);

/// Stops these monitors as one change of the channels that they are on, each of which then sends its request once.
void stopEventStreamerMonitors(Association& assoc, std::span<Transaction* const> monitors);

/// Runs `change`, in which any number of monitors may start or stop, as one change of membership: a channel whose
/// members changed sends its request once, at the end, with what its members ask for then.
void changeMembers(Association& assoc, const std::function<void()>& change);

/// True from a monitor's start on a channel until it is stopped, or the channel fails to open.
bool isRunningMonitor(const Transaction& transaction);

/// The running monitors of that method, in creation order.
std::vector<Transaction*> runningMonitors(const Association& assoc, std::string_view method);

}  // namespace pal::velmor_ostrel
