#include "engines/network/channel.hpp"

#include "engines/network/digest.hpp"

namespace pal::network {
namespace {

constexpr Duration kUsualKeepAlive = 30s;
constexpr int kFirstRefusal = 300;
// Frames that wait for the server to accept the channel or to read. A server that stops reading loses the channel, as
// one that breaks it does.
constexpr std::size_t kLongestQueue = 1024;

Duration keepAliveOf(const Association& assoc) {
  const auto seconds = parseSaturating(assoc.getChildText("server", "wsKeepAlive")).value_or(0);
  return seconds > 0 ? Duration(saturatingMultiply(seconds, 1000)) : kUsualKeepAlive;
}

}  // namespace

Channel::Channel(Context& context, std::string id, Route route)
    : context_(context), id_(std::move(id)), route_(std::move(route)), keep_alive_(keepAliveOf(context.association())) {
  connect();
}

void Channel::send(Frame frame) {
  if (ended()) return;
  if (waiting_.size() + (socket_ ? socket_->queued() : 0) >= kLongestQueue) {
    const Failure failure{"ENOBUFS", "Too many messages waiting"};
    warn(failure);
    end(errorEntry(failure));
    return;
  }
  if (state_ == State::Open) {
    transmit(std::move(frame));
  } else {
    waiting_.push_back(std::move(frame));
  }
}

void Channel::close() {
  wanted_ = false;
  state_ = state_ == State::Open ? State::Closing : State::Ended;
  if (state_ != State::Closing) return;
  socket_->send({Opcode::Close, {}});
  deadline_ = context_.deadlineAfter(context_.options.timeout);
}

void Channel::prepare(Sleep& sleep) const {
  if (socket_) socket_->prepare(sleep);
  sleep.endBy(ended() ? Duration::zero() : deadline_);
  if (state_ == State::Open && !pongs_due_.empty()) sleep.endBy(pongs_due_.front());
}

Entries Channel::run() {
  if (state_ == State::Connecting && connection_->finished()) onConnected();
  if (socket_ && !ended()) onNews(socket_->run());
  if (state_ == State::Open && !pongs_due_.empty() && context_.passed(pongs_due_.front())) fail(timedOut());
  if (!ended() && context_.passed(deadline_)) onDeadline();
  return std::exchange(entries_, {});
}

void Channel::connect() {
  state_ = State::Connecting;
  deadline_ = context_.deadlineAfter(context_.options.timeout);
  socket_.reset();
  connection_.emplace(context_.transfers, context_.options, route_.url(), route_.checksCertificate());
  connection_->connectOnly();
  connection_->start();
}

void Channel::onConnected() {
  if (const auto failure = connection_->failure()) {
    fail(*failure);
    return;
  }
  auto headers = route_.headers();
  if (digest_) headers.push_back({"Authorization", *digest_});
  socket_.emplace(*connection_, route_.url(), headers);
  state_ = State::Handshaking;
}

void Channel::onHandshake(const Reply& reply) {
  if (reply.status == kUnauthorized && authorizesAnew(reply)) {
    connect();
    return;
  }
  if (const auto cookies = cookieEntry(reply); cookies.element) entries_.push_back(cookies);
  if (reply.status != WebSocket::kSwitchingProtocols) {
    // A status below 300 would read as no error at all.
    if (reply.status < kFirstRefusal) {
      fail({"EPROTO", concat("Status ", reply.status, " and no upgrade")});
    } else {
      end(errorEntry(reply));
    }
    return;
  }
  state_ = State::Open;
  entries_.push_back({RestEntry::on_response, newJsonObject("response", {newJsonString("resultCode", "SUCCESS")})});
  for (auto& frame : std::exchange(waiting_, {})) transmit(std::move(frame));
}

bool Channel::authorizesAnew(const Reply& refusal) {
  if (digest_) return false;
  const bool released = route_.releaseRetainedCredentials();
  if (const auto& login = route_.login()) {
    digest_ = answerDigestChallenge(refusal, *login, route_.url().target, context_.association().newUuid());
  }
  return released || digest_;
}

// The server has the time-out to answer each ping, whoever sent it.
void Channel::transmit(Frame frame) {
  if (frame.opcode == Opcode::Ping) pongs_due_.push_back(context_.deadlineAfter(context_.options.timeout));
  socket_->send(std::move(frame));
}

void Channel::onNews(const WebSocket::News& news) {
  if (news.handshake) {
    onHandshake(*news.handshake);
    if (state_ != State::Open) return;
  }
  if (state_ == State::Open && (news.heard || news.handshake)) deadline_ = context_.deadlineAfter(keep_alive_);
  for (auto pongs = news.pongs; pongs > 0 && !pongs_due_.empty(); --pongs) pongs_due_.pop_front();
  for (const auto& payload : news.payloads) {
    const auto parsed = parseObject(payload);
    if (const auto* const failure = std::get_if<Failure>(&parsed)) {
      fail(*failure);
      return;
    }
    if (const auto message = objectOf(parsed)) {
      entries_.push_back({RestEntry::on_event, message});
    } else if (!payload.empty()) {
      context_.association().warn("channel of ", id_, ": skipped a message that is no JSON object");
    }
  }
  if (news.end) fail(*news.end);
}

// An open channel that has been silent is pinged. The pong to a keep-alive is empty, and so is no message.
void Channel::onDeadline() {
  if (state_ != State::Open) {
    fail(timedOut());
    return;
  }
  transmit({Opcode::Ping, {}});
  deadline_ = context_.deadlineAfter(keep_alive_);
}

void Channel::warn(const Failure& failure) const {
  if (wanted_) context_.association().warn("channel of ", id_, " to ", route_.url().authority, ": ", failure.text);
}

void Channel::fail(const Failure& failure) {
  warn(failure);
  const bool opening = state_ == State::Connecting || state_ == State::Handshaking;
  if (opening && route_.moveToNextServer()) {
    digest_.reset();
    connect();
  } else {
    end(errorEntry(failure));
  }
}

void Channel::end(Entry error) {
  state_ = State::Ended;
  entries_.push_back(std::move(error));
}

}  // namespace pal::network
