// Reading and joining text: flags, numbers and ASCII case. Nothing here knows a locale or throws, and every test
// is false for an absent text.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pal {

/// A text that may be absent, which is not the same as empty. Two absent texts compare equal: see sameText.
using Text = std::optional<std::string>;

/// The parameter form of Text. It takes literals, strings and Texts alike, and owns nothing.
using TextView = std::optional<std::string_view>;

inline constexpr std::string_view kDigits = "0123456789";
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isLetter(char c) { return isUpper(c) || isLower(c); }
constexpr bool isLetterOrDigit(char c) { return isLetter(c) || isDigit(c); }
constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

bool startsTrue(TextView text);     ///< Begins with T, t or 1.
bool startsFalse(TextView text);    ///< Begins with F, f or 0.
bool containsTrue(TextView text);   ///< Holds T, t or 1 anywhere.
bool containsFalse(TextView text);  ///< Holds F, f or 0 anywhere.

bool nonEmpty(TextView text);
bool longerThan(TextView text, std::size_t length);
bool sameText(TextView left, TextView right);  ///< Both are present, and equal.
bool startsWith(TextView text, std::string_view prefix);
bool endsWith(TextView text, std::string_view suffix);
bool contains(TextView text, std::string_view piece);
bool startsWithAnyOf(TextView text, std::string_view characters);
bool containsAnyOf(TextView text, std::string_view characters);
bool equalsIgnoreCase(TextView text, std::string_view other);
bool containsIgnoreCase(TextView text, std::string_view piece);

/// Holds CR, LF or NUL, any of which would end a header line early.
bool breaksHeaderLine(TextView text);

/// One or more decimal digits and nothing else.
bool isDigits(TextView text);

/// The whole text as a decimal integer with an optional "-"; nothing for any other text, or one beyond 64 bits.
std::optional<std::int64_t> parseNumber(TextView text);

/// As parseNumber, but a number beyond 64 bits gives the nearest limit.
std::optional<std::int64_t> parseSaturating(TextView text);

std::int64_t saturatingAdd(std::int64_t left, std::int64_t right);
std::int64_t saturatingMultiply(std::int64_t left, std::int64_t right);

/// The longest start of `text` whose characters all pass `accepts`.
std::string_view leadingRun(std::string_view text, bool (*accepts)(char));
std::string_view leadingDigits(std::string_view text);
std::string_view trim(std::string_view text);

/// Takes the first run of characters other than white space off `text`.
std::string_view takeWord(std::string_view& text);

/// What precedes the first `mark`, or all of `text` without one.
std::string_view before(std::string_view text, std::string_view mark);

/// What follows the first `mark`, or nothing without one.
TextView after(std::string_view text, std::string_view mark);

std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
std::string without(std::string_view text, std::string_view characters);
std::string replaceAll(std::string_view text, std::string_view piece, std::string_view replacement);

/// Writes every byte that `keeps` refuses as "%" and two upper-case hexadecimal digits.
std::string percentEncode(std::string_view text, bool (*keeps)(char));

constexpr std::string_view booleanText(bool value) { return value ? "true" : "false"; }

/// The first argument that is present. It serves Texts and Elements alike.
template <class Value, class... Others>
Value firstPresent(Value value, Others... others) {
  if constexpr (sizeof...(others) > 0) {
    if (!value) return firstPresent<Value>(Value(std::move(others))...);
  }
  return value;
}

template <class Value>
concept Number = std::integral<Value> && !std::same_as<Value, bool> && !std::same_as<Value, char>;

namespace detail {

inline void appendPiece(std::string& text, TextView piece) { text += piece.value_or(""); }
void appendPiece(std::string& text, std::same_as<char> auto piece) { text += piece; }
void appendPiece(std::string& text, Number auto piece) { text += std::to_string(piece); }

}  // namespace detail

/// Joins texts, characters and integers. An absent text adds nothing.
template <class... Pieces>
std::string concat(const Pieces&... pieces) {
  std::string text;
  (detail::appendPiece(text, pieces), ...);
  return text;
}

}  // namespace pal
