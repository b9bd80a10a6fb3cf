// From a failed HTTP request to a result text.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The error's text. When it had to be derived, it is also left in the response as `status`.
std::string scanHttpError(const Element& response);

/// The host's entry. It runs the one-shot `on_http_error`, or else gives the error's text as the result.
int HttpErrorResponse(Association& assoc, Transaction& transaction, const Element& response);

/// An error of the layer's own, for HttpErrorResponse.
Element newHttpError(std::string_view status);

}  // namespace pal::velmor_ostrel
