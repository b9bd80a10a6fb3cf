// What one stack, or the core, may ask of another. No stack includes another: each reaches the others through these.
#pragma once

#include <cstdint>

#include "pal/host/association.hpp"

namespace pal {

/// The PBX server's release. Parts that are not known are 0.
struct ServerVersion {
  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::int64_t patch = 0;
  std::int64_t count = 0;

  /// 7.4.1 gives 7004001. The build count plays no part.
  std::int64_t combined() const {
    return saturatingAdd(saturatingAdd(saturatingMultiply(major, 1'000'000), saturatingMultiply(minor, 1'000)), patch);
  }
};

class VoipServices {
 public:
  virtual ~VoipServices() = default;

  /// Apply changed settings to the running account, and give the transaction its result.
  virtual int enableTLS(Association& assoc, Transaction& transaction, const Element& tls) const = 0;
  virtual int disableTLS(Association& assoc, Transaction& transaction, const Element& tls) const = 0;
  virtual int setSRTP(Association& assoc, Transaction& transaction, const Element& srtp) const = 0;

  /// Hands `userName` and `password` to the running account. Gives no result.
  virtual int updateTurnCredentials(Association& assoc, Transaction& transaction, const Element& turn) const = 0;

  virtual void listFeatures(Association& assoc, Transaction& transaction, const Element& list) const = 0;

  /// The result text for a code of the user agent.
  virtual std::string errmsg(const Association& assoc, int code) const = 0;

  /// Reports the server's answer to queryCallInfo3rdPartyRest.
  virtual int CallInfoEvent(Association& assoc, Transaction& transaction, const Element& answer) const = 0;
};

class RestServices {
 public:
  virtual ~RestServices() = default;

  /// The attach steps. Each answers the transaction, at once or later, and is negative when it cannot start.
  virtual int attach_stack(Association& assoc, Transaction& transaction, const Element& parameters) const = 0;
  virtual int attach_webwidget(Association& assoc, Transaction& transaction, const Element& parameters) const = 0;
  virtual int attach_for_meeting(Association& assoc, Transaction& transaction, const Element& parameters) const = 0;

  /// Drops what the stack keeps for the user whom a re-attach replaces by another: sessions, and the credentials that
  /// provisioning handed out. The identification is the core's to clear.
  virtual void forgetFormerUser(Association& assoc) const = 0;

  virtual ServerVersion ostrel_version(const Association& assoc) const = 0;
  virtual void listRestFeatures(const Association& assoc, const Element& list) const = 0;

  /// Report missing provisioning keys in one "Warning" progress.
  virtual void check_voip_provisioning(Association& assoc, Transaction& transaction) const = 0;
  virtual void check_csta_provisioning(Association& assoc, Transaction& transaction) const = 0;

  /// One of the user's own devices, as the user section holds it.
  virtual Element findUserDeviceBySipUri(const Association& assoc, TextView uri) const = 0;

  /// Asks for the device `devId`. The answer goes to DeviceLookup::on_plainpwd when that is set.
  virtual int getDeviceById(Association& assoc, Transaction& transaction, const Element& parameters) const = 0;

  /// Asks for the server's information on an incoming call. The answer goes to VoipServices::CallInfoEvent.
  virtual int queryCallInfo3rdPartyRest(Association& assoc, Transaction& transaction, TextView call_id) const = 0;

  /// Fills the `featureCodes` section, using a monitor's own transaction.
  virtual int getFeatureCodes(Association& assoc, Transaction& transaction) const = 0;

  /// Appends `activityLabel` and `activityIcon` for the element's `activity`.
  virtual void replace_activity_label(const Association& assoc, const Element& rich_presence) const = 0;

  /// The key of the stored session that a meeting token, meeting id or key names.
  virtual Text getConferenceSessionKey(const Association& assoc, TextView token) const = 0;

  /// Moves calls into a server conference, and gives the transaction its result.
  virtual int migrateToConferenceCall(Association& assoc, Transaction& transaction,
                                      const Element& parameters) const = 0;

  /// Tell the conference of the request's `sessionKey` about a call's media. A VoIP transaction gets no result.
  virtual int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& request) const = 0;
  virtual int describeConferenceVideo(Association& assoc, Transaction& transaction, const Element& request) const = 0;
};

}  // namespace pal
