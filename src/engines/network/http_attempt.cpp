#include "engines/network/http_attempt.hpp"

namespace pal::network {
namespace {

// libcurl goes on to another reply after an interim one, and after a challenge that it answers without its body.
bool mayBeFollowed(const Reply& reply) { return reply.status / 100 == 1 || reply.status == kUnauthorized; }

}  // namespace

HttpAttempt::HttpAttempt(Context& context, const Route& route, const std::string& method, const Text& body)
    : changes_(method != "GET"), transfer_(context.transfers, context.options, route.url(), route.checksCertificate()) {
  transfer_.set(CURLOPT_CUSTOMREQUEST, method.c_str());
  if (body) {
    transfer_.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    transfer_.set(CURLOPT_POSTFIELDS, body->data());
  }
  // When a kept connection dies, libcurl sends the request again, and the change could be made twice.
  transfer_.set(CURLOPT_FRESH_CONNECT, changes_ ? 1L : 0L);
  transfer_.set(CURLOPT_ACCEPT_ENCODING, "");
  transfer_.set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t{kLargestBody});
  setHeaders(route);

  transfer_.set(CURLOPT_HEADERFUNCTION, onHeaderLine);
  transfer_.set(CURLOPT_HEADERDATA, this);
  transfer_.set(CURLOPT_WRITEFUNCTION, onBody);
  transfer_.set(CURLOPT_WRITEDATA, this);
  transfer_.start();
}

void HttpAttempt::setHeaders(const Route& route) {
  std::vector<std::string> lines = {"Accept: application/json", "Expect:"};
  for (const auto& header : route.headers()) lines.push_back(concat(header.name, ": ", header.value));
  if (std::ranges::none_of(route.headers(), [](const Header& header) { return header.is("Content-Type"); })) {
    if (changes_) lines.emplace_back("Content-Type: application/json; charset=utf-8");
  }
  for (const auto& line : lines) header_lines_.reset(curl_slist_append(header_lines_.release(), line.c_str()));
  transfer_.set(CURLOPT_HTTPHEADER, header_lines_.get());

  if (const auto& login = route.login()) {
    // Without CURLAUTH_ONLY, libcurl would ask for the challenge with the body left out.
    transfer_.set(CURLOPT_HTTPAUTH, CURLAUTH_DIGEST | CURLAUTH_ONLY);
    transfer_.set(CURLOPT_USERNAME, login->user.c_str());
    transfer_.set(CURLOPT_PASSWORD, login->password.c_str());
  }
}

Outcome HttpAttempt::takeOutcome() {
  if (refused_again_) return std::move(reply_);
  if (received_ > kLargestBody) return tooLarge();
  if (auto failure = transfer_.failure()) return std::move(*failure);
  // libcurl takes a connection that closes amid the headers for a reply without a body.
  if (!head_complete_) return connectionLost();
  return std::move(reply_);
}

// Interim replies and answered challenges go before the reply that counts, and the trailers of a chunked body come
// after it: only the first line of a reply is its status line.
bool HttpAttempt::takeHeaderLine(std::string_view line) {
  if (awaits_reply_ && line.starts_with("HTTP/")) {
    takeWord(line);
    const auto status = parseNumber(takeWord(line).substr(0, 3));
    reply_ = {.status = static_cast<int>(status.value_or(0)), .reason = std::string(trim(line))};
    received_ = 0;
    head_complete_ = false;
    awaits_reply_ = false;
    if (reply_.status == kUnauthorized) ++refusals_;
  } else if (trim(line).empty()) {
    // libcurl answers a challenge anew for as long as the server calls the last answer stale.
    refused_again_ = !head_complete_ && reply_.status == kUnauthorized && refusals_ > 1;
    head_complete_ = true;
    awaits_reply_ = received_ == 0 && mayBeFollowed(reply_);
    if (refused_again_) return false;
  } else if (contains(line, ":")) {
    reply_.headers.push_back(Header::fromLine(line));
  }
  return true;
}

std::size_t HttpAttempt::onHeaderLine(char* data, std::size_t, std::size_t size, void* self) noexcept {
  return static_cast<HttpAttempt*>(self)->takeHeaderLine({data, size}) ? size : 0;
}

std::size_t HttpAttempt::onBody(char* data, std::size_t, std::size_t size, void* self) noexcept {
  auto& attempt = *static_cast<HttpAttempt*>(self);
  attempt.received_ += size;
  attempt.awaits_reply_ = false;
  if (attempt.received_ > kLargestBody) return 0;
  attempt.reply_.body.append(data, size);
  return size;
}

}  // namespace pal::network
