// Building REST requests and websocket messages, and the one door through which they all reach the host.
#pragma once

#include <cstdint>
#include <string_view>

#include "main/rest_core/path.hpp"

namespace pal::velmor_ostrel {

enum class Method : std::uint8_t { Get, Put, Post, Delete };

/// The header lines that every request has, and the one that a PUT or POST has too.
enum class StandardHeader : std::uint8_t { Application, RequestId, ContentType };

/// What a submission returns when the request did not go out, and nobody has been told yet.
inline constexpr int kNotSent = -5;

Element rest_request(const Association& assoc, Method method, const Path& path);

/// The same with a body, when there is one. The element itself becomes the request's `data`.
Element rest_request(const Association& assoc, Method method, const Path& path, const Element& body);

/// Aims a request at another interface of the server, such as "/openapi/v1". With a base URL of unusual form it stays
/// with the configured one.
void useInterface(const Association& assoc, const Element& request, std::string_view root);

/// An empty path gives a "TEXT" message, and "BINARY", "PING", "PONG" or "CLOSE" one of that opcode. Its `data` holds
/// a fresh `id` and the `time`.
Element websocket_request(const Association& assoc, std::string_view path);

/// Gives a websocket message a new `id` and the present `time`.
void stampMessage(const Association& assoc, const Element& message);

void appendHeader(const Element& request, TextView line);
void replaceHeader(const Element& request, StandardHeader header, std::string_view line);

/// Hands the request to the host as it is, without credentials. It is kNotSent when the host refuses it, or when its
/// path or a header line could mean something other than what was intended, which is refused (pal/host/refusal.hpp).
int submit(Association& assoc, Transaction& transaction, const Element& request);

/// The error of a request of the transaction that was kNotSent: what was refused, else "ConnectionError".
std::string notSentError(const Transaction& transaction);

/// A JSON number for a whole decimal number, written without leading zeros, and a JSON string for any other text.
Element newJsonInteger(std::string_view name, std::string_view text);

}  // namespace pal::velmor_ostrel
