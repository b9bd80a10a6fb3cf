// The host's HTTP and websocket client (`velmor_ostrel`), and the form of the requests that it takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pal/host/transaction.hpp"

namespace pal {

/// A request for a path relative to the REST base URL. Its children will be:
///
/// - `arg0`, `arg1`, ...: the header lines, numbered without gaps, among them one Cookie line at most;
/// - `data`: the JSON body;
/// - `restServerUrl`: a base URL for this request alone;
/// - `dataFile` with `dataTag`, on a GET: store that member of the answer's result in that file;
/// - `dataFile` or `base64Data`, on a PUT: the document to send as the body;
/// - `chunkSize`: deliver a list in pieces, all but the last with the `resultCode` "PARTIAL".
Element newRestRequest(std::string_view method, std::string_view path);

/// A websocket message: "TEXT", "BINARY", "PING", "PONG" or "CLOSE". It has header lines and `data` too.
Element newWebSocketRequest(std::string_view opcode, std::string_view path);

bool isWebSocketRequest(const Element& request);

/// The HTTP method, or the opcode of a websocket message.
std::string requestMethod(const Element& request);
std::string requestPath(const Element& request);

/// The query parameters of the path whose values are secrets under a name that does not say so, for a printer to hide.
void markSecretQuery(const Element& request, std::string_view name);
std::vector<std::string> secretQueryNames(const Element& request);

/// The name of the child that holds a request's header line of that index.
std::string headerSlot(std::size_t index);
std::vector<std::string> headerLines(const Element& request);

class RestClient {
 public:
  virtual ~RestClient() = default;

  /// Negative: not sent. Otherwise answers, cookies and errors come later, to the same transaction. A transaction's
  /// first websocket message opens a channel of its own, and "CLOSE" ends it.
  virtual int submit(Transaction& transaction, const Element& request) = 0;

  /// The messages of the transaction's channel are no longer delivered.
  virtual void stoplisten(Transaction& transaction) = 0;

  /// What follows the scheme in the user's Authorization header. By default, the Basic credentials.
  virtual std::string restauth(const Element& identification) const;

  /// The answer of getSSLOptions. By default, none.
  virtual Element ssloptions(Transaction& transaction, const Element& parameters);
};

}  // namespace pal
