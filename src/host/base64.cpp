#include "host/base64.hpp"

#include <array>
#include <cstdint>

namespace pal {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kNoDigit = 64;
constexpr auto kDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNoDigit);
  for (std::uint8_t value = 0; value < kNoDigit; ++value) {
    values.at(static_cast<unsigned char>(kAlphabet[value])) = value;
  }
  return values;
}();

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

Text decodeBase64(std::string_view text) {
  while (!text.empty() && (text.back() == '=' || isSpace(text.back()))) text.remove_suffix(1);
  std::string bytes;
  std::uint32_t bits = 0;
  unsigned bit_count = 0;
  for (const char digit : text) {
    if (isSpace(digit)) continue;
    const auto value = kDigitValues.at(static_cast<unsigned char>(digit));
    if (value == kNoDigit) return std::nullopt;
    bits = (bits << 6U) | value;
    bit_count += 6;
    if (bit_count < 8) continue;
    bit_count -= 8;
    bytes += static_cast<char>(bits >> bit_count);
  }
  return bit_count < 6 ? Text(std::move(bytes)) : std::nullopt;
}

}  // namespace pal
