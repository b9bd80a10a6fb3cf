// From dialled text to the canonical URI. Punctuation decides first, since it often shows where a country or area
// code ends; a number that it says nothing about is judged by its length and prefix.
#include <algorithm>

#include "main/dialling/canonical.hpp"
#include "main/dialling/settings.hpp"
#include "main/dialling/uri.hpp"

namespace pal {
namespace {

// Two bytes in UTF-8, which a test of single characters cannot recognise as a space.
constexpr std::string_view kNonBreakingSpace = "\xC2\xA0";

constexpr bool isSeparator(char c) {
  // "+", "*" and "#" are left out, so they survive the cleaning.
  return c == '/' || c == '(' || c == ')' || c == '-' || c == '.' || c == ',' || isSpace(c);
}

constexpr bool isDiallable(char c) { return isDigit(c) || c == '+' || c == '-' || c == '*' || c == '#'; }

std::string withoutSeparators(std::string_view text) {
  std::string number(text);
  std::erase_if(number, isSeparator);
  return number;
}

// Drops an extension such as "x12".
std::string cutTail(std::string number) {
  // Cuts at the first character that cannot be dialled: "4930123x12" becomes "4930123".
  number.resize(leadingRun(number, isDiallable).size());
  return number;
}

// `head` and the rest without separators. Only a number that begins like a real one loses its tail.
std::string publicNumber(std::string_view head, std::string_view rest) {
  auto number = concat(head, withoutSeparators(rest));
  // The first character may be a "+", so the four after it are tested. "+4930123x12" loses its
  // tail, while a text with letters among those four stays whole.
  return number.size() >= 5 && isDigits(number.substr(1, 4)) ? cutTail(std::move(number)) : number;
}

// The text is `head`, then `fewest` to `most` digits, then `mark`.
bool startsLike(std::string_view text, std::string_view head, std::size_t fewest, std::size_t most,
                std::string_view mark) {
  if (!text.starts_with(head)) return false;
  // Counts the whole run of digits. "1234(" therefore does not match with `most` at 3, rather than
  // matching in part.
  const auto digits = leadingDigits(text.substr(head.size())).size();
  return digits >= fewest && digits <= most && text.substr(head.size() + digits).starts_with(mark);
}

bool isCompleteSipUri(std::string_view text) {
  if (!text.starts_with("sip:") && !text.starts_with("sips:")) return false;
  const auto user = before(text.substr(text.find(':') + 1), "@");
  return longerThan(after(text, "@"), 1) && std::ranges::none_of(user, isSpace) &&
         std::ranges::any_of(before(user, ":"), isLetter);
}

// The code "##12*" at the start, when a number follows it.
std::string_view outgoingIdentityOf(std::string_view number) {
  if (!startsLike(number, "##", 1, number.size(), "*")) return {};
  const auto code = number.substr(0, number.find('*') + 1);
  // Without a diallable character behind it, the code is not split off and stays part of the text.
  return containsAnyOf(number.substr(code.size(), 1), "+-(0123456789") ? code : std::string_view();
}

// "+49(030)" is dialled as "+49(30)". Italian numbers keep their zero.
void dropAreaCodeZero(std::string& number, const DiallingSettings& settings) {
  const auto zero = number.find("(0");
  if (zero == std::string::npos) return;
  const std::initializer_list<std::string_view> heads = {"", "+", settings.internationalPrefix};
  // The digits must reach from the head right up to the bracket. "0049(030)" matches behind the
  // international prefix "00", but not behind the empty head, where four digits are too many.
  const auto hasCountryCode = [&](std::string_view head) { return startsLike(number, head, 1, 3, "(0"); };
  const auto isItalian = [&](std::string_view head) { return number.starts_with(concat(head, "39(0")); };
  if (std::ranges::any_of(heads, hasCountryCode) && std::ranges::none_of(heads, isItalian)) number.erase(zero + 1, 1);
}

// Numbers whose brackets or "1-" show a country or area code.
Text numberByPunctuation(std::string_view number, const DiallingSettings& settings) {
  // "49(30)123456" becomes "+4930123456" and "1-212-555-0100" becomes "+12125550100".
  if (startsLike(number, "", 1, 3, "(") || number.starts_with("1-")) return publicNumber("+", number);
  if (!number.starts_with('(')) return std::nullopt;

  const auto inside = number.substr(1);
  const auto& international = settings.internationalPrefix;
  const auto& national = settings.nationalPrefix;
  if (startsLike(inside, "+", 1, 5, ")")) return publicNumber("", inside);
  // An empty prefix is excluded, since it would turn any short code in brackets, such as "(30)",
  // into a country code.
  if (!international.empty() && startsLike(inside, international, 1, 5, ")")) {
    return publicNumber("+", inside.substr(international.size()));
  }
  // In country 49 a bracketed "49" is read as the country code, not as an area code.
  if (settings.countryCode == "49" && inside.starts_with("49)")) return publicNumber("+", inside);
  // Liechtenstein dials Swiss numbers as national ones.
  if (settings.countryCode == "423" && startsLike(inside, "0", 2, 4, ")")) return publicNumber("+41", inside.substr(1));
  // With country 49 and prefix "0", "(030)123456" first becomes "+4930)123456", and publicNumber
  // then removes the bracket. Without a country code the result is "030123456".
  if (startsLike(inside, national, 2, 4, ")")) {
    return publicNumber("", settings.inOwnCountry(number, inside.substr(national.size())));
  }
  // Three digits from "2" up are read as a North American area code whatever the own country is:
  // "(212)555-0100" becomes "+12125550100".
  if (startsLike(inside, "", 3, 3, ")") && inside.front() >= '2') return publicNumber("+1", inside);
  return std::nullopt;
}

// North American numbers have a fixed length, which shows what was dialled in front of them.
Text northAmericanNumber(std::string_view number, const DiallingSettings& settings) {
  // The test for an empty number also protects the substr(1) below, which would throw.
  if (settings.countryCode != "1" || number.empty()) return std::nullopt;
  // Compares a single character, so an access code of another length is not recognised here.
  const bool outside_line = number.substr(0, 1) == settings.accessCode;
  const auto rest = number.substr(1);
  // With area code 212 and access code "9", "5550100", "95550100", "2125550100" and "912125550100"
  // all lead to "+12125550100". Other lengths are left to numberByPrefix.
  if (number.size() == 7) return concat("+1", settings.areaCode, number);
  if (number.size() == 8 && outside_line) return concat("+1", settings.areaCode, rest);
  if (number.size() == 10) return concat("+1", number);
  // Comes before the access code test, so eleven digits led by "1" keep it as their country code.
  if (number.size() == 11 && number.starts_with('1')) return concat("+", number);
  if (number.size() == 11 && outside_line) return concat("+1", rest);
  if (number.size() == 12 && outside_line && rest.starts_with('1')) return concat("+", rest);
  return std::nullopt;
}

std::string numberByPrefix(std::string_view number, const DiallingSettings& settings) {
  // An unset prefix must not match, or it would claim every number.
  const auto hasPrefix = [&](std::string_view prefix) { return !prefix.empty() && number.starts_with(prefix); };
  const auto& country = settings.countryCode;
  // Goes first because a national prefix "0" would also match the start of "00".
  if (hasPrefix(settings.internationalPrefix)) return concat('+', number.substr(settings.internationalPrefix.size()));
  if (country == "423" && hasPrefix("0")) return concat("+41", number.substr(1));
  if (hasPrefix(settings.nationalPrefix)) {
    return settings.inOwnCountry(number, number.substr(settings.nationalPrefix.size()));
  }
  // Indian mobile numbers have no area code.
  if (country == "91" && number.size() >= 10) return concat("+91", number);
  // No prefix was dialled, so the number is local: with country 49 and area 30, "123456" becomes
  // "+4930123456".
  return settings.inOwnCountry(number, concat(settings.areaCode, number));
}

// One dialled URI on its way to canonical form.
class DialledUri {
 public:
  // The order of the steps matters. Non-breaking spaces become plain ones before anything is
  // counted or erased, and white space goes before the identity code is looked for, so that "## 12
  // * 345" is recognised. Brackets and hyphens stay, since numberByPunctuation needs them.
  DialledUri(const Association& assoc, std::string_view text)
      : assoc_(assoc), settings_(get_dialing_prefixes(assoc)), uri_(split_uri(text)) {
    if (uri_.host.empty()) uri_.host = settings_.domainName;
    number_ = replaceAll(uri_.user, kNonBreakingSpace, " ");
    length_ = static_cast<std::size_t>(std::ranges::count_if(number_, [](char c) { return !isSeparator(c); }));
    std::erase_if(number_, [](char c) { return c == ',' || isSpace(c); });
    // Copied into a string of its own, because the next line erases that text from `number_`.
    identity_ = outgoingIdentityOf(number_);
    number_.erase(0, identity_.size());
    dropAreaCodeZero(number_, settings_);
  }

  std::string canonical() {
    if (const auto number = numberAsWritten()) return uriWith(*number);

    const auto cleaned = cutTail(withoutSeparators(number_));
    // The length is judged again, since `length_` also counted the extension. With a limit of 5,
    // "12345x12" was too long at first but is internal once cut, giving "-12345".
    if (settings_.isInternalLength(cleaned.size())) return uriWith(internalNumber(cleaned));
    if (const auto number = northAmericanNumber(cleaned, settings_)) return uriWith(*number);

    // URI parameters are dropped on this route alone; the returns above keep them.
    uri_.params.clear();
    auto uri = uriWith(numberByPrefix(cleaned, settings_));
    assoc_.debug("pal.to_canonical: ", uri);
    return uri;
  }

 private:
  // No value means undecided, and canonical() goes on to judge length and prefix. Names and codes
  // that begin with "*" or "#" are returned as they stand.
  Text numberAsWritten() const {
    if (number_.starts_with(DiallingSettings::canonicalPrefix)) return publicNumber("", number_);
    if (number_.empty() || (!isDigit(number_.front()) && number_.front() != '(')) return number_;
    if (isMainNumber(assoc_, settings_, number_, uri_.host)) return "+" + number_;
    if (!settings_.isInternalLength(length_)) return numberByPunctuation(number_, settings_);

    auto number = internalNumber(withoutSeparators(number_));
    // The "-" normally stands at index 0, so index 1 shows whether digits follow: "-123x4" becomes
    // "-123", but a text without a digit there is kept.
    return number.size() > 1 && isDigit(number[1]) ? cutTail(std::move(number)) : number;
  }

  std::string internalNumber(const std::string& digits) const {
    // Behind an identity code the digits get no "-", so uriWith yields "##12*345" and not
    // "##12*-345".
    if (identity_.empty()) return DiallingSettings::internalPrefix + digits;
    assoc_.debug("pal.to_canonical: internal number ", digits, " with outgoing identity ", identity_);
    return digits;
  }

  std::string uriWith(std::string_view number) {
    // `number` must not point into `uri_.user`, which is overwritten before it is appended.
    uri_.user.assign(identity_).append(number);
    return uri_.joined();
  }

  const Association& assoc_;
  DiallingSettings settings_;
  UriParts uri_;
  std::string identity_;
  std::string number_;
  std::size_t length_;  // Without separators, but with the identity code and an extension.
};

}  // namespace

std::string to_canonical(const Association& assoc, TextView text) {
  if (!text || text->empty()) return {};
  // Comes before the switch, so a complete URI loses its commas and nothing else in either case.
  if (isCompleteSipUri(*text)) return without(*text, ",");
  // With normalization disabled no prefix, country code or host is added; the text just loses
  // these characters.
  if (normalizationDisabled(assoc)) return without(*text, concat("/(),", kWhiteSpace));
  return DialledUri(assoc, *text).canonical();
}

}  // namespace pal
