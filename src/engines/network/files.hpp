// The files that requests upload and answers are stored in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engines/network/outcome.hpp"

namespace pal::network {

using Document = std::variant<std::string, Failure>;

/// Only a regular file is read: any other kind could keep the loop waiting.
Document readFile(const std::string& name);

/// The file appears whole or not at all, readable by its owner alone. After a failure an older one is as it was. An
/// empty content is no download, and fails.
std::optional<Failure> replaceFile(const std::string& name, std::string_view content);

}  // namespace pal::network
