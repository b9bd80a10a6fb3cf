/*
 * Runs Beast's WebSocket protocol over a connection that libcurl has made, without blocking or a
 * thread of its own. Beast's reads and writes are parked in `CurlStream`; `run` alternates between
 * Asio's ready handlers and attempts to finish those operations through libcurl. Handlers collect
 * replies, messages and errors in `news_`, which `run` hands over and empties. Frames leave one at
 * a time from `outbox_`, and `prepare` tells the loop what to wait for.
 */
#include "engines/network/web_socket.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <functional>

namespace pal::network {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using beast::error_code;

// A server that sends without a pause must not keep the loop from everything else.
constexpr int kMostStepsPerRun = 256;

// Beast's stream on a connection of libcurl's, which does the TLS. An operation waits here until `step` can finish it.
class CurlStream {
 public:
  using executor_type = asio::io_context::executor_type;

  CurlStream(asio::io_context& context, CURL* easy) : executor_(context.get_executor()), easy_(easy) {}

  executor_type get_executor() const noexcept { return executor_; }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    // There is one slot for each direction, so a second read before the first has finished would
    // replace it. The buffer only points to memory of the caller's, which has to last until the
    // handler is called.
    read_ = {firstFilled<asio::mutable_buffer>(buffers), copyable(std::forward<Handler>(handler))};
  }

  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    write_ = {firstFilled<asio::const_buffer>(buffers), copyable(std::forward<Handler>(handler))};
  }

  // The connection is closed by its transfer.
  template <class Handler>
  friend void async_teardown(beast::role_type, CurlStream& stream, Handler&& handler) {
    // Posted, because Asio does not allow a handler to be called from within the function that
    // starts the operation.
    asio::post(stream.executor_, beast::bind_front_handler(std::forward<Handler>(handler), error_code()));
  }
  friend void beast_close_socket(CurlStream&) {}

  // False when both directions have to wait.
  bool step() {
    // Both are tried before the results are combined, or a successful write would keep the read
    // from its turn.
    const bool wrote = tryToFinish(write_, curl_easy_send);
    const bool read = tryToFinish(read_, curl_easy_recv);
    heard_ |= read;
    return wrote || read;
  }

  bool takeHeard() { return std::exchange(heard_, false); }

  Watch watch() const {
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(easy_, CURLINFO_ACTIVESOCKET, &socket);
    // A direction is watched only while an operation waits in it. A socket is nearly always
    // writable, so watching it without need would end each sleep at once.
    return {.descriptor = socket, .read = read_.handler != nullptr, .write = write_.handler != nullptr};
  }

 private:
  using Completion = std::function<void(error_code, std::size_t)>;

  template <class Buffer>
  struct Operation {
    Buffer buffer;
    Completion handler;
  };

  // libcurl takes one buffer at a time. Finishing only part of a sequence is allowed here, and
  // Beast asks again for the rest.
  template <class Buffer>
  static Buffer firstFilled(const auto& buffers) {
    for (const Buffer buffer : beast::buffers_range_ref(buffers)) {
      if (buffer.size() > 0) return buffer;
    }
    return {};
  }

  template <class Handler>
  static Completion copyable(Handler&& handler) {
    // `std::function` needs a target that can be copied, which Beast's handlers need not be, so
    // the handler is shared instead.
    return [shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler))](
               error_code error, std::size_t size) { (*shared)(error, size); };
  }

  bool tryToFinish(auto& operation, auto transfer) {
    if (!operation.handler) return false;
    const auto buffer = operation.buffer;
    std::size_t size = 0;
    // An operation without bytes succeeds at once and leaves libcurl alone.
    const auto code = buffer.size() > 0 ? transfer(easy_, buffer.data(), buffer.size(), &size) : CURLE_OK;
    if (code == CURLE_AGAIN) return false;
    // No bytes for a buffer that has room means that the other side has closed the connection.
    const bool ended = code != CURLE_OK || (size == 0 && buffer.size() > 0);
    // The slot is emptied before the call, because the handler may put the next operation into it.
    std::exchange(operation.handler, nullptr)(ended ? asio::error::eof : error_code(), size);
    return true;
  }

  executor_type executor_;
  CURL* easy_;
  Operation<asio::mutable_buffer> read_;
  Operation<asio::const_buffer> write_;
  bool heard_ = false;
};

Failure failureOf(error_code error) {
  if (error == websocket::error::message_too_big) return tooLarge();
  if (error == websocket::error::closed) return {"ECONNRESET", "Closed by the server"};
  if (error == asio::error::eof || error == beast::http::error::end_of_stream) return connectionLost();
  return {"EPROTO", error.message()};
}

Reply replyOf(const websocket::response_type& response) {
  Reply reply{.status = static_cast<int>(response.result_int()),
              .reason = std::string(response.reason()),
              .body = response.body()};
  for (const auto& field : response) {
    reply.headers.push_back({std::string(field.name_string()), std::string(field.value())});
  }
  return reply;
}

}  // namespace

class WebSocket::Implementation {
 public:
  explicit Implementation(CURL* easy) : stream_(context_, easy) {
    stream_.read_message_max(kLargestBody);
    // Each message goes out as a single frame.
    stream_.auto_fragment(false);
    // Beast calls this from within a read, so pongs are noticed only while one is pending. A
    // pong's payload joins those of the messages and is counted as well.
    stream_.control_callback([this](websocket::frame_type type, beast::string_view payload) {
      if (type != websocket::frame_type::pong) return;
      news_.payloads.emplace_back(payload);
      ++news_.pongs;
    });
  }

  void open(const Url& url, const std::vector<Header>& headers) {
    // The headers are captured by value, as the stream keeps the decorator. `insert` adds a field
    // beside one of the same name, so repeated headers survive.
    stream_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
      for (const auto& header : headers) request.insert(header.name, header.value);
    }));
    try {
      stream_.async_handshake(response_, url.authority, url.target, [this](error_code error) { onHandshake(error); });
    } catch (const std::length_error&) {
      news_.end = Failure{"EMSGSIZE", "Header too long"};
    }
  }

  void send(Frame frame) {
    outbox_.push_back(std::move(frame));
    // With more than one frame queued a write is already under way, and its completion starts the
    // next.
    if (outbox_.size() == 1) writeNext();
    has_work_ = true;
  }

  std::size_t queued() const { return outbox_.size(); }

  void prepare(Sleep& sleep) const {
    sleep.watches.push_back(stream_.next_layer().watch());
    // Work that is ready causes no event on the socket, so the loop must not sleep.
    if (has_work_) sleep.endBy(Duration::zero());
  }

  News run() {
    has_work_ = true;
    // Ready handlers go first, and the connection is tried only when there are none. If the limit
    // ends the loop, `has_work_` stays true and the next sleep is cut to nothing.
    for (int step = 0; has_work_ && step < kMostStepsPerRun; ++step) {
      // An `io_context` that runs out of work stops, and would run no further handlers without
      // this.
      context_.restart();
      has_work_ = context_.poll() > 0 || stream_.next_layer().step();
    }
    news_.heard = stream_.next_layer().takeHeard();
    return std::exchange(news_, {});
  }

 private:
  bool failed(error_code error) {
    // The first error is kept, as one lost connection can fail both the read and the write.
    if (error && !news_.end) news_.end = failureOf(error);
    return error.failed();
  }

  void onHandshake(error_code error) {
    // A server that declines the upgrade has still answered: its reply is passed on as the
    // handshake, and no reading starts.
    if (error != websocket::error::upgrade_declined && failed(error)) return;
    news_.handshake = replyOf(response_);
    if (!error) readNext();
  }

  void readNext() {
    stream_.async_read(inbox_, [this](error_code error, std::size_t) {
      if (failed(error)) return;
      news_.payloads.push_back(beast::buffers_to_string(inbox_.data()));
      // Beast appends to the buffer, so the next message would otherwise begin with this one.
      inbox_.clear();
      readNext();
    });
  }

  void writeNext() {
    // The frame stays at the front until it is written, because the write refers to its payload.
    // Adding to the back of a deque leaves that reference valid.
    const auto& [opcode, payload] = outbox_.front();
    // The default size lets one handler serve both the control frames, which report only an error,
    // and the messages.
    const auto written = [this](error_code error, std::size_t = 0) {
      if (failed(error)) return;
      outbox_.pop_front();
      if (!outbox_.empty()) writeNext();
    };
    switch (opcode) {
      case Opcode::Ping: stream_.async_ping({payload.data(), payload.size()}, written); break;
      case Opcode::Pong: stream_.async_pong({payload.data(), payload.size()}, written); break;
      case Opcode::Close: stream_.async_close(websocket::close_code::normal, written); break;
      case Opcode::Text:
      // The kind is a setting of the stream, so it has to be set before each message.
      case Opcode::Binary: stream_.text(opcode == Opcode::Text); stream_.async_write(asio::buffer(payload), written);
    }
  }

  asio::io_context context_{1};
  websocket::response_type response_;
  beast::flat_buffer inbox_;
  std::deque<Frame> outbox_;
  News news_;
  bool has_work_ = true;
  // Declared last, so it is destroyed before the context whose executor it uses and the buffers
  // its operations refer to.
  websocket::stream<CurlStream, false> stream_;
};

// The handle still belongs to the transfer, which must outlive this object.
WebSocket::WebSocket(const Transfer& connection, const Url& url, const std::vector<Header>& headers)
    : self_(std::make_unique<Implementation>(connection.handle())) {
  self_->open(url, headers);
}

WebSocket::~WebSocket() = default;

void WebSocket::send(Frame frame) { self_->send(std::move(frame)); }
std::size_t WebSocket::queued() const { return self_->queued(); }
void WebSocket::prepare(Sleep& sleep) const { self_->prepare(sleep); }
WebSocket::News WebSocket::run() { return self_->run(); }

}  // namespace pal::network
