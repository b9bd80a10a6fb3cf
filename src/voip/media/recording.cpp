#include "voip/media/recording.hpp"

#include "main/core/stacks.hpp"
#include "main/dialling/canonical.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/calls/call_news.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/calls/local_conference.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr std::string_view kActive = "RecordingActive";
constexpr std::string_view kStopped = "RecordingStopped";
constexpr std::string_view kStoppedByClient = "Recording stopped";
constexpr std::string_view kCallCleared = "Recorded call cleared";
constexpr int kOk = 200;
constexpr int kDeclined = 603;
constexpr auto kInfoWait = 35'000ms;

// Why a recording is being stopped. Its `on_cancel` is set for as long as there is something to stop.
struct Recording {
  Text cause;
};

// A recording knows the call that it records from its start on.
const RecordingCall* recordingOf(const Transaction& transaction) {
  const auto* recording = transaction.find<RecordingCall>();
  return recording != nullptr && recording->recorded_callid ? recording : nullptr;
}

struct RecordingNews {
  std::string_view progress;
  std::int64_t status;
  TextView call_id;
  TextView reason;  // Takes the place of the recording's own cause when there is one to speak of.
};

Element causeOf(Transaction& transaction, TextView reason) {
  const auto cause = longerThan(reason, 2) ? reason : TextView(transaction.fields<Recording>().cause);
  return cause ? newElement("cause", *cause) : Element();
}

void reportProgress(Association& assoc, Transaction& transaction, const RecordingNews& news) {
  const auto information = voipInformation({causeOf(transaction, news.reason)});
  information.appendText("callID", news.call_id);
  progress(assoc, transaction, news.progress, information);
}

int report(Association& assoc, Transaction& transaction, const RecordingNews& news) {
  if (news.status < kOk) return 0;
  const bool over = news.status >= 300;
  if (over) {
    transaction.on_cancel = nullptr;
    stoplisten(assoc, transaction);
  }
  reportProgress(assoc, transaction, news);
  if (transaction.reported) return 0;
  if (over) return finish(assoc, transaction, kFailed, voipAnswer({causeOf(transaction, news.reason)}));
  return finish(assoc, transaction, kSuccess);
}

int RecordingEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  auto& [recording_callid, recorded] = transaction.fields<RecordingCall>();
  if (!news.isComplete() || (recording_callid && recording_callid != news.call_id)) return 0;
  if (isOtherCallIndex(transaction, event)) return 0;
  recording_callid = news.call_id;

  switch (news.state) {
    case CallState::Calling:
    case CallState::Early:
    case CallState::Connecting: return 0;
    case CallState::Confirmed: return report(assoc, transaction, {kActive, kOk, recorded});
    case CallState::Disconnected: return report(assoc, transaction, {kStopped, kDeclined, recorded, news.reason});
    default:
      assoc.warn("unhandled call state: ", viewOf(event, "state"));
      return report(assoc, transaction, {event.getName(), news.status, recorded});
  }
}

int CancelRecording(Association& assoc, Transaction& transaction, const Element&) {
  const auto call = callArgument(transaction.fields<RecordingCall>().recording_callid);
  if (const auto pjcid = pjcidOf(transaction); pjcid && !call.hasChildren()) {
    assoc.warn("CancelRecording: hanging up by the call index ", *pjcid);
    call.appendText("id", *pjcid);
  }
  if (!call.hasChildren()) {
    assoc.error("CancelRecording: no recording call ID");
    return kInvalidArgument;
  }
  call.appendText("code", kOk);
  call.appendText("reason", transaction.fields<Recording>().cause.value_or("End recording"));
  return perform(assoc, transaction, SipPrimitive::hangup, call);
}

int startThreeWay(Association& assoc, Transaction& transaction, std::string_view call_id, const Element& parameters) {
  const auto number = assoc.getChildText("domain", "recordingNumber");
  if (!number) return finish(assoc, transaction, "No recording number [ENOSYS]");
  if (!voipActive(assoc)) return finish(assoc, transaction, kInactiveSip);
  const int conference = drawConferenceId(assoc);
  if (!assoc.gateway().offers(SipPrimitive::intend)) return finish(assoc, transaction, kNotImplemented);

  const auto recorded = callArgument(call_id);
  recorded.appendText("conference", conference);
  if (const int code = perform(assoc, transaction, SipPrimitive::intend, recorded); code < 0) {
    return finishWithError(assoc, transaction, code);
  }

  const auto call = newParameter("call");
  call.appendText("dst_uri", pjsip::from_canonical(assoc, pal::to_canonical(assoc, number)));
  call.appendText("conference", conference);
  call.appendCopies(parameters, {"codecs"});
  transaction.fields<RecordingCall>().recorded_callid = call_id;
  transaction.on_cancel = CancelRecording;
  return placeCall(assoc, transaction, call, RecordingEvent);
}

// A recording that has become active goes on listening.
int RecordingInfoTimeout(Association& assoc, Transaction& transaction, const Element&) {
  if (transaction.reported && recordingOf(transaction) != nullptr) return 0;
  stoplisten(assoc, transaction);
  return finish(assoc, transaction, kTimeout);
}

int sendOstrelRecordingInfo(Association& assoc, Transaction& transaction, TextView call_id, std::string_view record) {
  const auto request = newParameter("call");
  request.appendText("request_method", "INFO");
  request.appendText("call_id", call_id);
  request.appendText("Record", record);
  transaction.on_event = RecordingInfoEvent;
  listen(assoc, transaction, request);
  transaction.on_timer = RecordingInfoTimeout;
  transaction.restartTimer(kInfoWait);
  return perform(assoc, transaction, SipPrimitive::sip_request, request);
}

int abandon(Association& assoc, Transaction& transaction, int code) {
  stoplisten(assoc, transaction);
  return finishWithError(assoc, transaction, code);
}

// After a refusal the server still records, so an active recording stays as it is and can be stopped again.
int RecordingInfoCancel(Association& assoc, Transaction& transaction, const Element&) {
  const auto& call_id = transaction.fields<RecordingCall>().recording_callid;
  const int code = sendOstrelRecordingInfo(assoc, transaction, call_id, "off");
  const bool call_gone = code == kNoSuchCall;
  if (code >= 0 || call_gone) transaction.on_cancel = nullptr;
  if (call_gone) reportProgress(assoc, transaction, {kStopped, kDeclined, call_id});
  if (call_gone || (code < 0 && !transaction.reported)) abandon(assoc, transaction, code);
  return code;
}

int startByInfo(Association& assoc, Transaction& transaction, std::string_view call_id) {
  transaction.fields<RecordingCall>() = {.recording_callid = Text(call_id), .recorded_callid = Text(call_id)};
  const int code = sendOstrelRecordingInfo(assoc, transaction, call_id, "on");
  if (code < 0) return abandon(assoc, transaction, code);
  transaction.on_cancel = RecordingInfoCancel;
  return code;
}

// The server's recording follows a call that replaces the recorded one, while the client may still name the old call.
bool records(const Transaction& transaction, const RecordingCall& recording, std::string_view call_id,
             std::string_view cause) {
  const bool started_on_it = recording.recorded_callid == call_id;
  if (transaction.on_event != RecordingInfoEvent) return started_on_it;
  return recording.recording_callid == call_id || (started_on_it && cause == kStoppedByClient);
}

struct Stops {
  int count = 0;
  int refusal = 0;  // The first one that leaves a call recorded.
};

// The client names the call that it knows, so each recording that it did not pick is worth a warning. A cleared call
// concerns only its own recordings: they are found by the call, and the others hear nothing of it.
Stops stopRecordingCallid(Association& assoc, std::string_view call_id, std::string_view cause) {
  const bool by_client = cause == kStoppedByClient;
  Stops stops;
  for (auto* transaction :
       by_client ? assoc.listTransactions() : assoc.listTransactionsOfCall(call_id, kRecordingMethod)) {
    const auto* recording = transaction->method == kRecordingMethod ? recordingOf(*transaction) : nullptr;
    if (recording == nullptr) continue;
    if (!records(*transaction, *recording, call_id, cause)) {
      if (by_client) {
        assoc.warn("stopRecordingCall: ", transaction->ID, " callid mismatch ", recording->recorded_callid, " ",
                   call_id);
      }
    } else if (transaction->on_cancel != nullptr) {
      transaction->fields<Recording>().cause = cause;
      const int code = runSlot(transaction->on_cancel, assoc, *transaction);
      if (code < 0 && code != kNoSuchCall && stops.refusal == 0) stops.refusal = code;
      ++stops.count;
    }
  }
  return stops;
}

bool usesSipInfo(const Element& parameters) { return startsTrue(viewOf(parameters, "useSipInfoRequest")); }

}  // namespace

int startRecordingCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = viewOf(parameters, "callID");
  if (!call_id) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (usesSipInfo(parameters)) return startByInfo(assoc, transaction, *call_id);
  return startThreeWay(assoc, transaction, *call_id, parameters);
}

int stopRecordingCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = viewOf(parameters, "callID");
  if (!call_id) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (!voipActive(assoc)) return finish(assoc, transaction, kInactiveSip);

  const auto stops = stopRecordingCallid(assoc, *call_id, kStoppedByClient);
  if (stops.count > 0 || !usesSipInfo(parameters)) return finishWithOutcome(assoc, transaction, stops.refusal);
  // Somebody else may have started the server's recording.
  const int code = sendOstrelRecordingInfo(assoc, transaction, call_id, "off");
  return code < 0 ? abandon(assoc, transaction, code) : finish(assoc, transaction, 0);
}

void stopRecordingsOfClearedCall(Association& assoc, std::string_view call_id) {
  stopRecordingCallid(assoc, call_id, kCallCleared);
}

int RecordingInfoEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto call_id = firstPresent(viewOf(event, "call_id"), viewOf(event.getChild("replaced_call"), "call_id"));
  if (recordingOf(transaction) == nullptr || !call_id) return 0;
  auto& [recording_callid, recorded_callid] = transaction.fields<RecordingCall>();
  if (call_id != recorded_callid && call_id != recording_callid) return 0;

  if (event.getName() == "ReplacedCallEvent") {
    recording_callid = firstPresent(event.getChildText("new_call", "call_id"), recording_callid);
    return 0;
  }
  if (viewOf(event, "state") == "DISCONNECTED" && call_id == recording_callid) {
    return report(assoc, transaction, {kStopped, kDeclined, call_id, kCallCleared});
  }
  const auto current = event.getChild("current_transaction");
  const auto reason = viewOf(current, "status_text");
  if (event.getName() == "RecordingStoppedEvent") {
    return report(assoc, transaction, {kStopped, kDeclined, call_id, reason});
  }
  if (event.getName() != "RecordingActiveEvent") return 0;
  const auto status = parseSaturating(firstPresent(viewOf(current, "status"), viewOf(event, "last_status")));
  return report(assoc, transaction, {kActive, status.value_or(0), call_id, reason});
}

}  // namespace pal::pjsip
