// From a failed HTTP request to a result text.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The error's text. When it had to be derived, it is also left in the response as `status`.
std::string scanHttpError(const Element& response);

/// The host's entry. It runs the one-shot `on_http_error`, or else gives the error's text as the result.
int HttpErrorResponse(Association& assoc, Transaction& transaction, const Element& response);

/// An error of the transaction's channel, or of its channel request: the same, but with the channel's own one-shot
/// handler, which a request of the transaction never holds.
int on_channel_error(Association& assoc, Transaction& transaction, const Element& response);

/// An error of the layer's own, for HttpErrorResponse.
Element newHttpError(std::string_view status);

}  // namespace pal::velmor_ostrel
