#include "pal/host/text.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace pal {
namespace {

constexpr std::string_view kTrueMarks = "Tt1";
constexpr std::string_view kFalseMarks = "Ff0";
constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
constexpr auto kSmallest = std::numeric_limits<std::int64_t>::min();

char upper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool startsTrue(TextView text) { return startsWithAnyOf(text, kTrueMarks); }
bool startsFalse(TextView text) { return startsWithAnyOf(text, kFalseMarks); }
bool containsTrue(TextView text) { return containsAnyOf(text, kTrueMarks); }
bool containsFalse(TextView text) { return containsAnyOf(text, kFalseMarks); }

bool nonEmpty(TextView text) { return longerThan(text, 0); }
bool longerThan(TextView text, std::size_t length) { return text && text->size() > length; }
bool sameText(TextView left, TextView right) { return left && left == right; }
bool startsWith(TextView text, std::string_view prefix) { return text && text->starts_with(prefix); }
bool endsWith(TextView text, std::string_view suffix) { return text && text->ends_with(suffix); }
bool contains(TextView text, std::string_view piece) { return text && text->find(piece) != std::string_view::npos; }

bool startsWithAnyOf(TextView text, std::string_view characters) {
  return text && containsAnyOf(text->substr(0, 1), characters);
}
bool containsAnyOf(TextView text, std::string_view characters) {
  return text && text->find_first_of(characters) != std::string_view::npos;
}

bool equalsIgnoreCase(TextView text, std::string_view other) {
  return text && std::ranges::equal(*text, other, {}, lower, lower);
}

bool containsIgnoreCase(TextView text, std::string_view piece) {
  return text && contains(toLower(*text), toLower(piece));
}

bool breaksHeaderLine(TextView text) {
  using namespace std::string_view_literals;
  return containsAnyOf(text, "\r\n\0"sv);
}

bool isDigits(TextView text) { return text && !text->empty() && std::ranges::all_of(*text, isDigit); }

std::optional<std::int64_t> parseNumber(TextView text) {
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const char* const end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseSaturating(TextView text) {
  if (!text) return std::nullopt;
  const bool negative = text->starts_with('-');
  if (!isDigits(text->substr(negative ? 1 : 0))) return std::nullopt;
  return parseNumber(text).value_or(negative ? kSmallest : kLargest);
}

std::int64_t saturatingAdd(std::int64_t left, std::int64_t right) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(left, right, &sum)) return sum;
  return left < 0 ? kSmallest : kLargest;
}

std::int64_t saturatingMultiply(std::int64_t left, std::int64_t right) {
  std::int64_t product = 0;
  if (!__builtin_mul_overflow(left, right, &product)) return product;
  return (left < 0) == (right < 0) ? kLargest : kSmallest;
}

std::string_view leadingRun(std::string_view text, bool (*accepts)(char)) {
  return {text.begin(), std::ranges::find_if_not(text, accepts)};
}

std::string_view leadingDigits(std::string_view text) { return leadingRun(text, isDigit); }

std::string_view trim(std::string_view text) {
  text.remove_prefix(leadingRun(text, isSpace).size());
  return text.substr(0, text.find_last_not_of(kWhiteSpace) + 1);
}

std::string_view takeWord(std::string_view& text) {
  text = trim(text);
  const auto word = text.substr(0, text.find_first_of(kWhiteSpace));
  text.remove_prefix(word.size());
  return word;
}

std::string_view before(std::string_view text, std::string_view mark) { return text.substr(0, text.find(mark)); }

TextView after(std::string_view text, std::string_view mark) {
  const auto position = text.find(mark);
  if (position == std::string_view::npos) return std::nullopt;
  return text.substr(position + mark.size());
}

std::string toUpper(std::string_view text) {
  std::string converted(text);
  std::ranges::transform(converted, converted.begin(), upper);
  return converted;
}

std::string toLower(std::string_view text) {
  std::string converted(text);
  std::ranges::transform(converted, converted.begin(), lower);
  return converted;
}

std::string without(std::string_view text, std::string_view characters) {
  std::string kept(text);
  std::erase_if(kept, [&](char c) { return characters.find(c) != std::string_view::npos; });
  return kept;
}

std::string replaceAll(std::string_view text, std::string_view piece, std::string_view replacement) {
  std::string replaced;
  while (const auto rest = piece.empty() ? std::nullopt : after(text, piece)) {
    replaced.append(before(text, piece)).append(replacement);
    text = *rest;
  }
  replaced += text;
  return replaced;
}

std::string percentEncode(std::string_view text, bool (*keeps)(char)) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (keeps(c)) {
      encoded += c;
    } else {
      encoded += {'%', kHexDigits[byte / 16], kHexDigits[byte % 16]};
    }
  }
  return encoded;
}

}  // namespace pal
