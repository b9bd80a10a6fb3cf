/*
 * Starts, changes and stops the transactions that register the account and then receive its call
 * events. monitorCalls attaches the account, stores the answering policy in the transaction and
 * registers; for another device's URI it first fetches that device's password and goes on in
 * monitor_device_on_pwd. startMonitor installs MonitorCallEvent as the event handler, and
 * isCallMonitor recognises a running monitor by that handler. modifyMonitor rewrites the policy of
 * running monitors, and stopMonitor cancels those of one URI before it unregisters.
 */
#include "voip/account/call_monitor.hpp"

#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"
#include "voip/account/account.hpp"
#include "voip/account/monitored_calls.hpp"
#include "voip/account/registration.hpp"
#include "voip/calls/call_news.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// Its presence in a transaction is what marks it for cancelMonitorsOf, even before registration
// has started.
struct Monitor {
  Text monitor_uri;
  Element register_params;  // Kept while another device's password is fetched.
};

// "486 Busy" passes; "48" and "true" do not. The code that answers the call relies on these three
// digits when it cuts the text apart.
bool startsWithStatus(TextView text) { return text && leadingDigits(*text).size() >= 3; }

// Declining outranks answering, and an explicit status outranks a plain true. autoDecline "486
// Busy" is stored as it is, and "true" becomes the 480 text. Failing that, autoAnswer "200" is
// stored as it is, a value that starts as false leaves no automatic answer, and other values give
// "180".
void setAutoAnswer(const Association& assoc, Transaction& monitor, const Element& parameters) {
  const auto autoDecline = viewOf(parameters, "autoDecline");
  const auto autoAnswer = viewOf(parameters, "autoAnswer");
  auto& policy = monitor.fields<IncomingCallPolicy>();
  policy.autofeature = parameters.getChildText("autoDeclineFeature");
  if (startsWithStatus(autoDecline)) {
    policy.autoanswer = autoDecline;
  } else if (startsTrue(autoDecline)) {
    policy.autoanswer = "480 Temporarily Unavailable";
  } else if (startsWithStatus(autoAnswer)) {
    policy.autoanswer = autoAnswer;
  } else {
    policy.autoanswer = startsFalse(autoAnswer) ? Text() : "180";
    // The feature was read before the choice was made. Here neither a decline nor an explicit
    // status was asked for, so there is nothing for it to go with.
    policy.autofeature.reset();
  }
  assoc.info("setAutoAnswer: ", policy.autoanswer, " feature: ", policy.autofeature);
}

// Joins the main number to the host part of the user's own URI: "1000" and "20@host" give
// "1000@host". Without an @ the bare number is returned, and without a main number nothing is.
Text mainUri(const Association& assoc) {
  auto MainNumber = assoc.getChildText("provisioning", "MainNumber");
  const auto sipUri = assoc.getChild("user", "sipUri").textView();
  const auto at = sipUri.rfind('@');
  if (MainNumber && at != std::string_view::npos) *MainNumber += sipUri.substr(at);
  return MainNumber;
}

// Without a REST stack the result is absent, just as for an unknown URI. otherDevice passes that
// on, and monitorCalls then registers the account itself.
Element findDevice(const Association& assoc, TextView uri) {
  const auto* rest = stacks(assoc).rest;
  return rest != nullptr ? rest->findUserDeviceBySipUri(assoc, uri) : Element();
}

// Absent when it is the account itself that is to be registered.
Element otherDevice(const Association& assoc, TextView uri) {
  if (sameText(uri, mainUri(assoc))) {
    assoc.debug("monitorCalls for user main uri ", uri);
  } else if (sameText(uri, assoc.getChildText("user", "sipUri"))) {
    assoc.debug("monitorCalls for user standard uri ", uri);
  } else {
    return findDevice(assoc, uri);
  }
  return {};
}

Element deviceAccount(TextView sipUri) { return newElement("account", {newElement("id", concat("sip:", sipUri))}); }

// A renew of true asks for a registration; cancelMonitor and stopMonitor pass false to take it
// back.
Element registrationArgument(const Association& assoc, bool renew, const Element& expectedCall = {}) {
  auto registration = newParameter("registration");
  registration.appendText("renew", booleanText(renew));
  registration.appendChild(expectedCall);
  registration.appendChild(assoc.getChild("identification", "sharingInstance"));
  return registration;
}

// A request of its own can keep a cancelled monitor alive, and a second cancellation must not unregister its successor.
int cancelMonitor(Association& assoc, Transaction& transaction, const Element&) {
  transaction.on_cancel = nullptr;
  stoplisten(assoc, transaction);
  const auto registration = registrationArgument(assoc, false);
  // Narrows the request to this transaction's account when its id is known; otherwise the request
  // goes out without one.
  if (const auto accid = accidOf(transaction)) registration.appendText("acc_id", *accid);
  perform(assoc, transaction, SipPrimitive::register_, registration);
  return finish(assoc, transaction, 0, voipAnswer());
}

// Serves while the password is being fetched. Nothing has been registered or listened to for this
// monitor yet, so there is nothing to undo but the transaction itself.
int cancelWaitingMonitor(Association& assoc, Transaction& transaction, const Element&) {
  return finish(assoc, transaction, 0, voipAnswer());
}

int startMonitor(Association& assoc, Transaction& transaction, const Element& registration, Retries retries) {
  transaction.stack = kVoipStack;
  transaction.on_event = MonitorCallEvent;
  // Takes the place of cancelWaitingMonitor after a password lookup: from here on, a cancellation
  // must also stop listening and unregister.
  transaction.on_cancel = cancelMonitor;
  return startRegistration(assoc, transaction, registration, retries);
}

int monitor_device_on_pwd(Association& assoc, Transaction& transaction, const Element& answer) {
  // The answer can arrive after a cancellation has finished the transaction. Going on would
  // register a device for a monitor that has already ended.
  if (transaction.cancelled()) return 0;
  const auto sipUri = answer.getChildText("device", "sipUri");
  const auto plainPassword = answer.getChildText("device", "plainPassword");
  if (!sipUri || !plainPassword) return finish(assoc, transaction, "ENODEV");

  // Completes the argument that monitorCalls left here. A sipUri "20@host" gives the account id
  // "sip:20@host" and the user name "20"; the realm "*" lets the credentials serve whatever realm
  // the server names.
  const auto& registration = transaction.fields<Monitor>().register_params;
  registration.appendChild(deviceAccount(sipUri))
      .appendChild(newElement("cred_info", {newElement("realm", "*"), newElement("username", before(*sipUri, "@")),
                                            newElement("password", *plainPassword)}));
  return startMonitor(assoc, transaction, registration, Retries::None);
}

int fetchDevicePassword(Association& assoc, Transaction& transaction, const Element& device) {
  // The slot has to be filled before the lookup starts, since the answer comes back through it.
  transaction.fields<DeviceLookup>().on_plainpwd = monitor_device_on_pwd;
  transaction.on_cancel = cancelWaitingMonitor;
  const auto lookup = newElement("parameters");
  lookup.appendText("devId", viewOf(device, "id"));
  lookup.appendText("plainPwd", "true");
  // The stack needs no null test here: a device can only have come from findDevice, which returns
  // one only when the stack exists.
  stacks(assoc).rest->getDeviceById(assoc, transaction, lookup);
  return 0;
}

// Looks for Monitor fields and not with isCallMonitor, so that it also reaches monitors that still
// wait for a password. Those already cancelled are passed over.
void cancelMonitorsOf(Association& assoc, TextView uri) {
  for (const auto* other : assoc.listTransactions()) {
    const auto* monitor = other->find<Monitor>();
    if (monitor == nullptr || other->cancelled()) continue;
    assoc.debug("stopMonitor: testing ", other->ID);
    if (!sameText(monitor->monitor_uri, uri)) continue;
    assoc.debug("stopMonitor: cancelling ", other->ID);
    assoc.cancel(other->ID);
  }
}

// Why a request about running monitors cannot be served.
TextView refusal(const Association& assoc, const Element& parameters) {
  if (!parameters.hasChild("monitorUri")) return kMandatoryParameterMissing;
  return voipActive(assoc) ? TextView() : kInactiveSip;
}

}  // namespace

// A monitor that still waits for a password does not count, because its event handler is set only
// when registration starts.
bool isCallMonitor(const Transaction& transaction) {
  return transaction.on_event == MonitorCallEvent && !transaction.cancelled();
}

int monitorCalls(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto monitorUri = viewOf(parameters, "monitorUri");
  if (!monitorUri) return finish(assoc, transaction, kMandatoryParameterMissing, voipAnswer());
  // A negative code means that the transaction already has its result, so it must not be finished
  // a second time here.
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  auto& monitor = transaction.fields<Monitor>();
  monitor.monitor_uri = monitorUri;
  setAutoAnswer(assoc, transaction, parameters);
  transaction.fields<IncomingCallPolicy>().querycallinfo = startsTrue(viewOf(parameters, "queryCallInfo3rdParty"));

  const auto registration = registrationArgument(assoc, true, parameters.getChild("expectedCall"));
  const auto device = otherDevice(assoc, monitorUri);
  if (!device) return startMonitor(assoc, transaction, registration, Retries::Allowed);
  // The password arrives in a later call, so the argument has to outlive this one.
  monitor.register_params = registration;
  return fetchDevicePassword(assoc, transaction, device);
}

int modifyMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (const auto error = refusal(assoc, parameters)) return finish(assoc, transaction, *error, voipAnswer());

  // The first monitor that is changed turns this into 0, so ENOENT is left only when no monitor is
  // running. The querycallinfo choice made by monitorCalls is not touched.
  ResultCode outcome = "ENOENT: No such monitor";
  for (auto* other : assoc.listTransactions()) {
    if (!isCallMonitor(*other)) continue;
    assoc.debug("modify ", other->ID);
    setAutoAnswer(assoc, *other, parameters);
    outcome = 0;
  }
  return finish(assoc, transaction, outcome);
}

int stopMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (const auto error = refusal(assoc, parameters)) return finish(assoc, transaction, *error, voipAnswer());

  const auto monitorUri = viewOf(parameters, "monitorUri");
  cancelMonitorsOf(assoc, monitorUri);
  // Unregisters even when no monitor matched. The device's account is named only if the URI
  // belongs to a known device.
  const auto registration = registrationArgument(assoc, false);
  if (const auto device = findDevice(assoc, monitorUri)) {
    registration.appendChild(deviceAccount(viewOf(device, "sipUri")));
  }
  return startUnregistration(assoc, transaction, registration);
}

}  // namespace pal::pjsip
