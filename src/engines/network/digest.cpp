#include "engines/network/digest.hpp"

#include <openssl/evp.h>

#include <array>
#include <map>
#include <span>

namespace pal::network {
namespace {

using Challenge = std::map<std::string, std::string, std::less<>>;

bool isTokenCharacter(char c) { return c != ',' && !isSpace(c); }

// Takes a token or a quoted string off the front.
std::string takeValue(std::string_view& text) {
  if (!text.starts_with('"')) {
    const auto token = leadingRun(text, isTokenCharacter);
    text.remove_prefix(token.size());
    return std::string(token);
  }
  std::string value;
  std::size_t at = 1;
  for (; at < text.size() && text[at] != '"'; ++at) {
    if (text[at] == '\\' && at + 1 < text.size()) ++at;
    value += text[at];
  }
  text.remove_prefix(std::min(at + 1, text.size()));
  return value;
}

Challenge readChallenge(std::string_view text) {
  Challenge challenge;
  while (const auto rest = after(text, "=")) {
    const auto name = toLower(without(before(text, "="), ", \t"));
    text = trim(*rest);
    challenge.emplace(name, takeValue(text));
  }
  return challenge;
}

std::string hexHash(const EVP_MD* algorithm, std::string_view text) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::array<unsigned char, EVP_MAX_MD_SIZE> hash{};
  unsigned size = 0;
  EVP_Digest(text.data(), text.size(), hash.data(), &size, algorithm, nullptr);
  std::string hex;
  for (const auto byte : std::span(hash).first(size)) hex += concat(kHexDigits[byte / 16], kHexDigits[byte % 16]);
  return hex;
}

std::string quoted(std::string_view text) {
  return concat('"', replaceAll(replaceAll(text, "\\", "\\\\"), "\"", "\\\""), '"');
}

Text answer(Challenge challenge, const Login& login, std::string_view target, std::string_view client_nonce) {
  const auto& name = challenge.try_emplace("algorithm", "MD5").first->second;
  const bool md5 = equalsIgnoreCase(name, "MD5");
  if (!md5 && !equalsIgnoreCase(name, "SHA-256")) return std::nullopt;
  const auto hash = [&](const auto&... pieces) { return hexHash(md5 ? EVP_md5() : EVP_sha256(), concat(pieces...)); };

  const bool protects = challenge.contains("qop");
  const auto response = hash(hash(login.user, ':', challenge["realm"], ':', login.password), ':', challenge["nonce"],
                             protects ? concat(":00000001:", client_nonce, ":auth:") : ":", hash("GET:", target));
  auto header = concat("Digest username=", quoted(login.user), ", realm=", quoted(challenge["realm"]),
                       ", nonce=", quoted(challenge["nonce"]), ", uri=", quoted(target), ", algorithm=", name,
                       ", response=", quoted(response));
  if (protects) header += concat(", qop=auth, nc=00000001, cnonce=", quoted(client_nonce));
  if (challenge.contains("opaque")) header += concat(", opaque=", quoted(challenge["opaque"]));
  return breaksHeaderLine(header) ? Text() : header;
}

}  // namespace

Text answerDigestChallenge(const Reply& reply, const Login& login, std::string_view target,
                           std::string_view client_nonce) {
  for (auto challenge : reply.valuesOf("WWW-Authenticate")) {
    if (!equalsIgnoreCase(takeWord(challenge), "Digest")) continue;
    if (auto header = answer(readChallenge(challenge), login, target, client_nonce)) return header;
  }
  return std::nullopt;
}

}  // namespace pal::network
