// The account of a client that has no user of its own: a meeting guest or a web widget. Its provisioning is made here,
// from the SIP device that the server lends it.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The sections in the making.
struct GuestAccount {
  Element user = newElement("user");
  Element provisioning = newElement("provisioning");
  Element details;  ///< What the server has told, under the name that it has as a section and in the answer.

  void setCredentials(std::string_view sip_uri, std::string_view password, std::string_view main_number) const;
  void setProxy(std::string_view websocket_url) const;

  /// Completes the number that the guest calls into a SIP URI, by default in the domain of its own.
  void setDestination(std::string_view destination, std::string_view sip_uri) const;
};

/// Puts the sections in place of the association's and applies them. The VoIP stack is available when there are
/// credentials and a proxy. Returns the attach answer, with the details in it.
Element installGuestAccount(Association& assoc, Transaction& transaction, const GuestAccount& account);

}  // namespace pal::velmor_ostrel
