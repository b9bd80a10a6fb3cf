// Lists of the records that the server keeps for a user: devices, registrations and push tokens.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Gives the result 0 with a list of that name, which has an entry for each record with an `id`.
int answerRecords(Association& assoc, Transaction& transaction, const Element& response, std::string_view list_name,
                  Element (*entryOf)(const Element& record));

}  // namespace pal::velmor_ostrel
