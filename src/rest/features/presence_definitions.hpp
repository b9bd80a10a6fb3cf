// The server's rich-presence activities with their labels, kept in the section `richPresenceDefs`.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryRichPresenceDefinitions(Association& assoc, Transaction& transaction, const Element& parameters);

bool hasRichPresenceDefinitions(const Association& assoc);

/// Fetches and stores the definitions, then runs `next` with `parameters`, whether or not the server gave any.
/// An HTTP error goes to the transaction's `on_http_error`, or becomes the result.
int fetchRichPresenceDefinitions(Association& assoc, Transaction& transaction, const Element& parameters, Handler next);

/// Appends `activityLabel` and `activityIcon` for the element's `activity`, which stands in for what is not defined.
void replace_activity_label(const Association& assoc, const Element& rich_presence);

/// The activity that has this label, else the label itself.
std::string activity_from_label(const Association& assoc, std::string_view label);

}  // namespace pal::velmor_ostrel
