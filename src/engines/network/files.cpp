#include "engines/network/files.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pal::network {
namespace {

namespace fs = std::filesystem;

bool isFileName(std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; }

bool writeAll(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const auto written = ::write(descriptor, content.data(), content.size());
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return ::fsync(descriptor) == 0;
}

}  // namespace

Document readFile(const std::string& name) {
  std::error_code error;
  if (!isFileName(name) || !fs::is_regular_file(name, error)) return Failure{"ENOENT", "No such file"};
  const auto size = fs::file_size(name, error);
  if (!error && size > kLargestBody) return tooLarge();

  std::string content(error ? 0 : size, '\0');
  if (error || !std::ifstream(name, std::ios::binary).read(content.data(), std::ssize(content))) {
    return Failure{"EIO", "Cannot read the file"};
  }
  return content;
}

std::optional<Failure> replaceFile(const std::string& name, std::string_view content) {
  if (content.empty()) return Failure{"EBADMSG", "Empty download"};
  Failure failure{"EIO", "Cannot write the file"};
  std::error_code error;
  const auto older = fs::status(name, error);
  if (!isFileName(name) || (fs::exists(older) && !fs::is_regular_file(older))) return failure;

  auto temporary = (fs::path(name).parent_path() / ".download-XXXXXX").string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return failure;
  const bool written = writeAll(descriptor, content);
  if (::close(descriptor) == 0 && written && std::rename(temporary.c_str(), name.c_str()) == 0) return std::nullopt;
  fs::remove(temporary, error);
  return failure;
}

}  // namespace pal::network
