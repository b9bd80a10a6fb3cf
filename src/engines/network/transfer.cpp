#include "engines/network/transfer.hpp"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace pal::network {
namespace {

// libcurl counts a sleep in an int.
constexpr Duration kLongestSleep = 24h;

Failure connectFailure(CURL* easy) {
  long error = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &error);
  if (error == ECONNREFUSED) return {"ECONNREFUSED", "Connection refused"};
  return {"EHOSTUNREACH", "Cannot connect"};
}

}  // namespace

Transfers::Transfers() : multi_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? curl_multi_init() : nullptr) {
  if (multi_ == nullptr) throw std::runtime_error("cannot start libcurl");
}

Transfers::~Transfers() {
  curl_multi_cleanup(multi_);
  curl_global_cleanup();
}

void Transfers::sleep(Duration longest, std::span<const Watch> watches) {
  std::vector<curl_waitfd> descriptors;
  for (const auto& watch : watches) {
    const int events = (watch.read ? CURL_WAIT_POLLIN : 0) | (watch.write ? CURL_WAIT_POLLOUT : 0);
    descriptors.push_back({.fd = watch.descriptor, .events = static_cast<short>(events), .revents = 0});
  }
  const auto millis = static_cast<int>(std::clamp(longest, Duration::zero(), kLongestSleep).count());
  curl_multi_poll(multi_, descriptors.data(), static_cast<unsigned>(descriptors.size()), millis, nullptr);
}

void Transfers::wake() { curl_multi_wakeup(multi_); }

void Transfers::run() {
  int count = 0;
  curl_multi_perform(multi_, &count);
  while (const auto* message = curl_multi_info_read(multi_, &count)) {
    void* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    if (message->msg == CURLMSG_DONE) static_cast<Transfer*>(transfer)->code_ = message->data.result;
  }
}

Transfer::Transfer(Transfers& transfers, const NetworkOptions& options, const Url& url, bool checks_certificate)
    : transfers_(transfers) {
  set(CURLOPT_PRIVATE, this);
  set(CURLOPT_URL, url.text().c_str());
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(options.timeout, Duration(1)).count()));
  set(CURLOPT_NOSIGNAL, 1L);
  // Or giving up would wait for a name look-up that hangs.
  set(CURLOPT_QUICK_EXIT, 1L);
  // Or the environment could send the credentials to another machine.
  set(CURLOPT_PROXY, "");

  set(CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2});
  set(CURLOPT_SSL_VERIFYPEER, checks_certificate ? 1L : 0L);
  set(CURLOPT_SSL_VERIFYHOST, checks_certificate ? 2L : 0L);
  if (!options.ca_file.empty()) set(CURLOPT_CAINFO, options.ca_file.c_str());
}

Transfer::~Transfer() {
  curl_multi_remove_handle(transfers_.multi_, easy_);
  curl_easy_cleanup(easy_);
}

void Transfer::start() {
  if (!code_ && curl_multi_add_handle(transfers_.multi_, easy_) != CURLM_OK) code_ = CURLE_FAILED_INIT;
  started_ = !code_;
  transfers_.wake();
}

std::optional<Failure> Transfer::failure() const {
  switch (const auto code = code_.value_or(CURLE_OK)) {
    case CURLE_OK: return std::nullopt;
    case CURLE_OPERATION_TIMEDOUT: return timedOut();
    case CURLE_FILESIZE_EXCEEDED: return tooLarge();
    // libcurl keeps a header line in a buffer of 100 KiB, and reports a longer one as a lack of memory.
    case CURLE_OUT_OF_MEMORY: return Failure{"EMSGSIZE", "Header line longer than 100 KiB"};
    case CURLE_COULDNT_CONNECT: return connectFailure(easy_);
    case CURLE_COULDNT_RESOLVE_HOST: return Failure{"EHOSTUNREACH", "Unknown host"};
    case CURLE_PEER_FAILED_VERIFICATION: return Failure{"EPROTO", "Certificate refused"};
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return connectionLost();
    // Once it runs, libcurl gives this for a trailer line without a colon, which in the head it calls a weird reply.
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return Failure{"EPROTO", curl_easy_strerror(started_ ? CURLE_WEIRD_SERVER_REPLY : code)};
    default: return Failure{"EPROTO", curl_easy_strerror(code)};
  }
}

}  // namespace pal::network
