#include "host/base64.hpp"

#include <cstdint>

namespace pal {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string text;
  std::uint32_t bits = 0;
  unsigned bit_count = 0;
  for (const char byte : bytes) {
    bits = (bits << 8U) | static_cast<unsigned char>(byte);
    for (bit_count += 8; bit_count >= 6; bit_count -= 6) text += kAlphabet[(bits >> (bit_count - 6)) % 64];
  }
  if (bit_count > 0) text += kAlphabet[(bits << (6 - bit_count)) % 64];
  while (text.size() % 4 != 0) text += '=';
  return text;
}

}  // namespace pal
