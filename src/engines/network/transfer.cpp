#include "engines/network/transfer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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

// Whether the socket's own end has this address, in the text that libcurl gives it.
bool isAt(curl_socket_t socket, std::string_view address, int port) {
  sockaddr_storage local{};
  socklen_t size = sizeof local;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return false;
  std::array<char, INET6_ADDRSTRLEN> text{};
  int own_port = 0;
  const char* written = nullptr;
  if (local.ss_family == AF_INET) {
    sockaddr_in ip4{};
    std::memcpy(&ip4, &local, sizeof ip4);
    own_port = ntohs(ip4.sin_port);
    written = inet_ntop(AF_INET, &ip4.sin_addr, text.data(), text.size());
  } else if (local.ss_family == AF_INET6) {
    sockaddr_in6 ip6{};
    std::memcpy(&ip6, &local, sizeof ip6);
    own_port = ntohs(ip6.sin6_port);
    written = inet_ntop(AF_INET6, &ip6.sin6_addr, text.data(), text.size());
  }
  return written != nullptr && own_port == port && address == written;
}

// libcurl cannot be told to close one kept connection, and takes one with unread bytes for alive. The socket becomes
// one end of a pair whose other end is closed, which libcurl finds closed by the server and drops; the connection
// itself is closed at once.
void endConnection(curl_socket_t socket) {
  std::array<int, 2> pair{};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair.data()) != 0) {
    shutdown(socket, SHUT_RDWR);
    return;
  }
  dup3(pair[0], socket, O_CLOEXEC);
  close(pair[0]);
  close(pair[1]);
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
  endSpoiledConnections();
  int count = 0;
  curl_multi_perform(multi_, &count);
  while (const auto* message = curl_multi_info_read(multi_, &count)) {
    void* data = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
    if (message->msg != CURLMSG_DONE) continue;
    auto& transfer = *static_cast<Transfer*>(data);
    transfer.code_ = message->data.result;
    if (!transfer.connects_only_) release(transfer);
  }
}

// A connection is known by its own address, as libcurl names no connection to a transfer.
void Transfers::claim(const Transfer& transfer, std::string_view local_address, int local_port) {
  for (auto& [socket, connection] : connections_) {
    if (connection.user == nullptr && isAt(socket, local_address, local_port)) connection.user = &transfer;
  }
}

void Transfers::release(const Transfer& transfer) {
  for (auto& [socket, connection] : connections_) {
    if (connection.user == &transfer) connection.user = nullptr;
  }
}

// What arrives on a kept connection answers no request, and would be taken for the reply to the next one. This runs
// before libcurl picks a connection for a new request.
void Transfers::endSpoiledConnections() {
  for (auto& [socket, connection] : connections_) {
    if (connection.user != nullptr || connection.ended) continue;
    pollfd probe{.fd = socket, .events = POLLIN, .revents = 0};
    if (poll(&probe, 1, 0) <= 0) continue;
    endConnection(socket);
    connection.ended = true;
  }
}

int Transfers::onSocket(void* transfer, curl_socket_t socket, curlsocktype purpose) noexcept {
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKOPT_OK;
  auto& user = *static_cast<const Transfer*>(transfer);
  try {
    user.transfers_.connections_.insert_or_assign(socket, Connection{.user = &user});
  } catch (...) {
    return CURL_SOCKOPT_ERROR;
  }
  return CURL_SOCKOPT_OK;
}

int Transfers::onClose(void* self, curl_socket_t socket) noexcept {
  static_cast<Transfers*>(self)->connections_.erase(socket);
  return close(socket);
}

Transfer::Transfer(Transfers& transfers, const NetworkOptions& options, const Url& url, bool checks_certificate)
    : transfers_(transfers) {
  set(CURLOPT_PRIVATE, this);
  set(CURLOPT_ERRORBUFFER, error_.data());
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

  set(CURLOPT_SOCKOPTFUNCTION, Transfers::onSocket);
  set(CURLOPT_SOCKOPTDATA, this);
  // A connection outlives the transfer that made it.
  set(CURLOPT_CLOSESOCKETFUNCTION, Transfers::onClose);
  set(CURLOPT_CLOSESOCKETDATA, &transfers_);
  set(CURLOPT_PREREQFUNCTION, onConnected);
  set(CURLOPT_PREREQDATA, this);
}

Transfer::~Transfer() {
  curl_multi_remove_handle(transfers_.multi_, easy_);
  curl_easy_cleanup(easy_);
  transfers_.release(*this);
}

void Transfer::connectOnly() {
  set(CURLOPT_CONNECT_ONLY, 1L);
  // A kept connection is watched for bytes that nobody asked for, and would not be the channel's own.
  set(CURLOPT_FRESH_CONNECT, 1L);
  connects_only_ = true;
}

// The type is libcurl's, which writes no const.
// NOLINTNEXTLINE(readability-non-const-parameter)
int Transfer::onConnected(void* self, char*, char* local_address, int, int local_port) noexcept {
  auto& transfer = *static_cast<Transfer*>(self);
  transfer.connected_ = true;
  transfer.transfers_.claim(transfer, local_address, local_port);
  return CURL_PREREQFUNC_OK;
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
    // libcurl gives up on a head of more than 300 KiB in all, and reports it as a failure to receive.
    case CURLE_RECV_ERROR:
      if (std::string_view(error_.data()).starts_with("Too large response headers")) {
        return Failure{"EMSGSIZE", "Header larger than 300 KiB"};
      }
      return connectionLost();
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR: return connectionLost();
    // Once it runs, libcurl gives this for a trailer line without a colon, which in the head it calls a weird reply.
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return Failure{"EPROTO", curl_easy_strerror(started_ ? CURLE_WEIRD_SERVER_REPLY : code)};
    default: return Failure{"EPROTO", curl_easy_strerror(code)};
  }
}

}  // namespace pal::network
