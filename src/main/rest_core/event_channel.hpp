// The owner's side of the event streamer: the channel's life from opening to closing. Monitors use event_streamer.hpp.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "main/rest_core/channel_members.hpp"
#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

/// On every monitor that has been on a channel.
struct StreamMember {
  MonitorCallbacks monitor_callbacks;
  Element restart_request;  ///< Its own request. Gone once it has left, or on an owner once the channel is closed.
  std::string websocket_transaction_id;  ///< The owner's ID.
  ChannelMembers::Seq seq = 0;           ///< Its place among the owner's members.
  bool left = false;
};

/// On an owner. The channel has handlers of its own, apart from the transaction's `on_response` and one-shot
/// `on_http_error`: those belong to the owner's requests, which may await their answers while the channel awaits its.
struct StreamChannel {
  ChannelMembers members;
  Element sent_filters;                                        ///< What the channel asked for last.
  std::map<ChannelMembers::Seq, std::string> awaiting_result;  ///< The IDs of members that joined since the last event.
  bool reattach = false;                                       ///< From a re-attach until the next message.
  int retries = 0;                                             ///< Re-attaches since the last event.
  Handler on_answer = nullptr;                                 ///< For the acceptance of the channel request.
  Handler on_error = nullptr;  ///< One-shot, for an error of the channel or its request.
};

bool carriesChannel(const Transaction& transaction);

/// It carries a channel that other monitors share, and so goes on sending for them after its own cancel.
bool sharesChannel(const Transaction& transaction);

/// Makes the monitor, whose StreamMember is filled in, the owner of a new channel.
int openChannel(Association& assoc, Transaction& owner, const Element& request);

/// The first channel that monitors with the credentialed submit may share, or null.
Transaction* findSharedChannel(Association& assoc);

/// The member, whose StreamMember is filled in, joins the owner's channel, which asks for its filters from now on.
void admitMember(Association& assoc, Transaction& owner, Transaction& member);
/// The member asks for the filters of `request` from now on. When the channel's request cannot be sent, the return is
/// negative and the member keeps its old ones.
int refilterMember(Association& assoc, Transaction& owner, Transaction& member, const Element& request);
/// The member leaves. The last one closes the channel; otherwise it asks for what the others ask for, at once or at the
/// end of the change of membership under way (changeMembers).
void dismissMember(Association& assoc, Transaction& owner, Transaction& member);

/// Closes the channel.
void cancelEventStreamer(Association& assoc, Transaction& owner);

}  // namespace pal::velmor_ostrel
