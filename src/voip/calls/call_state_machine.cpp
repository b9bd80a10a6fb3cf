#include "voip/calls/call_state_machine.hpp"

#include "voip/calls/call_report.hpp"
#include "voip/calls/conference_media.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/calls/media_news.hpp"
#include "voip/calls/progress_tone.hpp"
#include "voip/calls/replaced_call.hpp"
#include "voip/media/recording.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

struct CallFields {
  CallState state = CallState::None;
  std::string collab_aud_cnt = "0";  // The remote stream counts that the conference was last told about.
  std::string collab_vid_cnt = "0";
};

enum class Stage : std::uint8_t { SettingUp, Answered, Cleared };

// What one event means for the call.
struct Step {
  Stage stage = Stage::SettingUp;
  std::string_view progress;
  TextView cause = "normal";      // When absent, the record keeps its own.
  std::string_view answering_as;  // The prefix under which the answering party goes into the record, if it does.
  std::optional<HoldStep> hold;
  std::optional<Tone> tone;  // Overrules the ringback decision.
};

Step alertingStep() { return {.progress = "Delivered", .answering_as = "alerting"}; }

// A refusal outside DISCONNECTED is a challenge or a redirection that the user agent goes on with.
Stage stageByStatus(const CallNews& news) {
  return news.status >= 200 && news.status < 300 ? Stage::Answered : Stage::SettingUp;
}

Step callingStep(const CallNews& news) {
  if (news.status == 180) return alertingStep();
  if (news.status == 181) return {.progress = "Diverted", .cause = news.reason};
  const auto stage = stageByStatus(news);
  if (news.isNamed("DelayWarningEvent")) return {.stage = stage, .progress = "DelayWarning", .cause = news.reason};
  return {.stage = stage, .progress = "Originated"};
}

Step confirmedStep(CallState previous, const CallNews& news) {
  const auto hold = hold_retrieve_fsm(previous, viewOf(news.event, "media_status"), viewOf(news.event, "held"));
  return {.stage = Stage::Answered,
          .progress = progressName(hold.change),
          .answering_as = "answering",
          .hold = hold,
          .tone = Tone::Off};
}

bool releasedHere(const CallNews& news) { return CurrentTransaction(news.event).role == kUac && news.status == 200; }

// The busy tone is for an end that the user did not expect.
Step clearedStep(const Association& assoc, const CallNews& news) {
  const auto intent = viewOf(news.event, "intent");
  const bool intended = longerThan(intent, 1);
  const bool transferred = intended ? startsWith(intent, "Transfer") || startsWith(intent, "transfer")
                                    : containsTrue(viewOf(news.event, "transferred"));
  const auto muteDisconnectTone = viewOf(assoc, "muteDisconnectTone");
  const bool muted = muteDisconnectTone && !containsFalse(muteDisconnectTone);
  return {.stage = Stage::Cleared,
          .progress = "ConnectionCleared",
          .cause = transferred ? "transferred" : news.clearingCause(),
          .tone = intended || transferred || muted || releasedHere(news) ? Tone::Off : Tone::Busy};
}

// Nothing for the early states of a received call, which are the call monitor's to report.
std::optional<Step> decide(const Association& assoc, CallState previous, const CallNews& news) {
  switch (news.state) {
    case CallState::Confirmed: return confirmedStep(previous, news);
    case CallState::Disconnected: return clearedStep(assoc, news);
    case CallState::Calling: return callingStep(news);
    case CallState::Incoming:
    case CallState::Early:
    case CallState::Connecting: return news.role == kUac ? std::optional(alertingStep()) : std::nullopt;
    default:
      assoc.warn("unhandled call state: ", viewOf(news.event, "state"));
      return Step{.stage = stageByStatus(news), .progress = news.event.getName()};
  }
}

void writeReleasingParty(const Association& assoc, const Element& record, const CallNews& news) {
  if (releasedHere(news)) {
    writeSide(assoc, record, "releasing", Side::Local, news);
  } else if (CurrentTransaction(news.event).role == kUas) {
    writeSide(assoc, record, "releasing", Side::Remote, news);
  }
}

void updateRecord(const Association& assoc, const Element& record, const CallNews& news, const Step& step,
                  TextView answering) {
  if (!step.answering_as.empty()) writeParty(assoc, record, step.answering_as, answering);
  if (step.stage == Stage::Cleared) writeReleasingParty(assoc, record, news);
  record.replaceText("cause", step.cause);
  if (!record.hasChild("callDirection")) record.appendText("callDirection", news.role == kUac ? kOutbound : kInbound);
  record.replaceChild(tlsActive(news.event));
  record.replaceChild(srtpActive(news.event));
  record.replaceChild(collaborationOf(news.event));
}

void appendConnectedParty(const Association& assoc, const Element& event, const Element& information) {
  const auto asserted_uri = viewOf(event, "asserted_uri");
  if (!asserted_uri) return;
  writeParty(assoc, information, "connected", asserted_uri);
  const auto name = viewOf(event, "asserted_display_name");
  if (nonEmpty(name)) information.appendText("connectedDisplayName", name);
}

// By now `step.tone` is the tone that plays.
Element informationOf(const Association& assoc, const Element& record, const CallNews& news, const Step& step) {
  const auto information = record.cloneElement("information");
  if (step.hold && step.hold->change != HoldChange::Established) {
    const auto* const prefix = step.hold->change == HoldChange::Held ? "holding" : "retrieving";
    writeActingSide(assoc, information, prefix, step.hold->side, news);
  }
  appendConnectedParty(assoc, news.event, information);
  appendVideoViews(news.event, information);
  appendStreamDetails(assoc, news.event, information);
  if (step.tone && (step.tone != Tone::Off || step.stage == Stage::Cleared)) {
    information.appendText("localProgressTone", toneName(*step.tone));
  }
  appendSharingInstances(news.event, information);
  return withStack(information);
}

void giveResult(Association& assoc, Transaction& transaction, const CallNews& news, std::string_view text) {
  const auto answer = transaction.answer.cloneElement();
  appendVideoViews(news.event, answer);
  finish(assoc, transaction, text, answer);
}

int ConnectedCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  return takesCallEvent(assoc, transaction, news) ? CallEvent(assoc, transaction, news, std::nullopt) : 0;
}

// Notes a stream count that is news to the conference.
bool noteStreams(std::string& told, std::string_view count) {
  return count != "0" && std::exchange(told, count) != count;
}

void describeNewStreams(Association& assoc, Transaction& transaction, const Element& event) {
  if (!transaction.answer.hasChild("collaboration", "sessionKey")) return;
  auto& fields = transaction.fields<CallFields>();
  if (noteStreams(fields.collab_aud_cnt, viewOf(event, "rem_aud_cnt").value_or("1"))) {
    describeConferenceAudio(assoc, transaction, transaction.answer, event);
  }
  if (noteStreams(fields.collab_vid_cnt, viewOf(event, "rem_sdp_vid_cnt").value_or("0"))) {
    describeConferenceVideo(assoc, transaction, transaction.answer, event);
  }
}

void reportAnswered(Association& assoc, Transaction& transaction, const CallNews& news, Step step, CallState previous) {
  auto information = informationOf(assoc, transaction.answer, news, step);
  const bool newly_confirmed = step.hold && (!transaction.reported || isSettingUp(previous));
  if (newly_confirmed && step.hold->change != HoldChange::Established) {
    progress(assoc, transaction, progressName(HoldChange::Established), information);
  }
  progress(assoc, transaction, step.progress, std::move(information));
  if (step.hold && step.hold->remote_as_well) {
    step.hold->side = Side::Remote;
    progress(assoc, transaction, step.progress, informationOf(assoc, transaction.answer, news, step));
  }
  if (!transaction.reported) {
    transaction.on_event = ConnectedCallEvent;
    giveResult(assoc, transaction, news, kSuccess);
  }
  describeNewStreams(assoc, transaction, news.event);
}

void reportCleared(Association& assoc, Transaction& transaction, const CallNews& news, const Step& step) {
  stoplisten(assoc, transaction);
  stopRecordingsOfClearedCall(assoc, news.call_id.value_or(""));
  progress(assoc, transaction, step.progress, informationOf(assoc, transaction.answer, news, step));
  if (!transaction.reported) giveResult(assoc, transaction, news, kFailed);
}

}  // namespace

bool takesCallEvent(Association& assoc, Transaction& transaction, const CallNews& news) {
  if (!news.isComplete() || !transaction.answer) return false;
  if (!transaction.answer.hasChild("callID") || followsCall(transaction, news.call_id)) return true;
  if (news.event.hasChild("replaced_call")) handleReplacedCall(assoc, transaction, news.event);
  return false;
}

int CallEvent(Association& assoc, Transaction& transaction, const CallNews& news, TextView answering) {
  auto& state = transaction.fields<CallFields>().state;
  const auto previous = state;
  auto step = decide(assoc, previous, news);
  if (!step) return 0;

  state = step->hold ? step->hold->state : news.state;
  updateRecord(assoc, transaction.answer, news, *step, answering);
  if (step->hold && step->hold->change == HoldChange::Retrieved) intend(assoc, transaction, *news.call_id, "none");
  const auto tone = firstPresent(step->tone, followRingback(transaction, news));
  step->tone = playProgressTone(assoc, transaction, news.event, tone);

  if (step->stage == Stage::Cleared) {
    reportCleared(assoc, transaction, news, *step);
  } else if (step->stage == Stage::Answered) {
    reportAnswered(assoc, transaction, news, *step, previous);
  } else if (!transaction.reported) {
    progress(assoc, transaction, step->progress, informationOf(assoc, transaction.answer, news, *step));
  }
  return 0;
}

int forwardCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  return runSlot(transaction.on_event, assoc, transaction, event);
}

}  // namespace pal::pjsip
