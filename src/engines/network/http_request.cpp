#include "engines/network/http_request.hpp"

#include "engines/network/files.hpp"
#include "host/base64.hpp"
#include "pal/runtime/json.hpp"

namespace pal::network {
namespace {

bool hasBody(const Element& request) {
  const auto method = requestMethod(request);
  return method == "PUT" || method == "POST" || (method != "GET" && request.hasChild("data"));
}

Document bodyOf(const Element& request) {
  if (const auto file = request.getChildText("dataFile")) return readFile(*file);
  if (const auto encoded = request.getChild("base64Data")) {
    auto document = decodeBase64(encoded.textView());
    if (!document) return Failure{"EINVAL", "Invalid Base64 data"};
    return std::move(*document);
  }
  return request.hasChild("data") ? writeJson(request.getChild("data")) : std::string();
}

}  // namespace

HttpRequest::HttpRequest(Context& context, std::string id, const Element& request, Route route)
    : context_(context), id_(std::move(id)), request_(request.cloneElement()), route_(std::move(route)) {
  if (hasBody(request)) {
    auto document = bodyOf(request);
    if (const auto* failure = std::get_if<Failure>(&document)) {
      body_failure_ = *failure;
      return;
    }
    body_ = std::get<std::string>(std::move(document));
  }
  startAttempt();
}

void HttpRequest::startAttempt() { attempt_.emplace(context_, route_, requestMethod(request_), body_); }

bool HttpRequest::triesAgain(const Outcome& outcome) {
  if (const auto* reply = std::get_if<Reply>(&outcome)) {
    return reply->status == kUnauthorized && route_.releaseRetainedCredentials();
  }
  context_.association().warn("request of ", id_, " to ", route_.url().authority, ": ",
                              std::get<Failure>(outcome).text);
  return attempt_->repeatable() && route_.moveToNextServer();
}

Entries HttpRequest::run() {
  if (body_failure_) return {errorEntry(*body_failure_)};
  if (!attempt_->finished()) return {};

  const auto outcome = attempt_->takeOutcome();
  if (triesAgain(outcome)) {
    startAttempt();
    return {};
  }
  const auto* reply = std::get_if<Reply>(&outcome);
  if (reply == nullptr) return {errorEntry(std::get<Failure>(outcome))};

  Entries entries;
  if (route_.switched()) entries.push_back({RestEntry::on_alt_server, newElement("host", route_.url().host)});
  if (const auto cookies = cookieEntry(*reply); cookies.element) entries.push_back(cookies);
  std::ranges::move(answerEntries(request_, *reply), std::back_inserter(entries));
  return entries;
}

}  // namespace pal::network
