#include "main/core/defaults.hpp"

namespace pal {
namespace {

// A version-control keyword line: keyword, file name, revision, date, time and build account.
constexpr std::string_view svnid = PAL_SVNID;

Element scriptVersion() {
  auto words = svnid;
  takeWord(words);
  const auto name = takeWord(words);
  const auto revision = takeWord(words);
  const auto date = takeWord(words);
  if (!isDigits(revision) || date.empty()) return newElement("script");
  return newElement("script", {newElement("name", name), newElement("revn", revision), newElement("date", date)});
}

}  // namespace

void apply_defaults(Association& assoc) {
  const auto server = assoc.ensureChild("server");
  const auto addDefault = [&](std::string_view key, const auto& value) {
    if (!server.hasChild(key)) server.appendText(key, value);
  };
  addDefault("cstaRequestTimeout", kDefaultCstaRequestTimeout);
  addDefault("cstaPollInterval", kDefaultCstaPollInterval);
  addDefault("sipSubscribeInterval", kDefaultSipSubscribeInterval);
  addDefault("restProvisioningPath", kDefaultProvisioningPath);
  assoc.makePersistent("server");
}

void recordVersions(Association& assoc) {
  const auto versions = assoc.ensureChild("versions");
  versions.replaceChild(scriptVersion());
  versions.replaceChild(newElement("interpreter", {newElement("name", "C++"), newElement("revn", "20")}));
  assoc.makePersistent("versions");
}

}  // namespace pal
