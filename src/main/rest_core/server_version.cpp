#include "main/rest_core/server_version.hpp"

#include <algorithm>

#include "main/core/stacks.hpp"

namespace pal::velmor_ostrel {
namespace {

bool hasTurnServer(const Association& assoc) {
  return longerThan(assoc.getChildText("provisioning", provisioningKey(assoc, "TURN_SERVER_URL")), 5);
}

bool hasUcGateway(const Association& assoc) {
  return containsAnyOf(assoc.getChildText("domain", "ucGateway"), "123456789");
}

struct Feature {
  std::int64_t since;  // A combined version.
  std::string_view name;
  bool (*condition)(const Association&) = nullptr;
  std::string_view value = "available";
};

constexpr auto kFeatures = std::to_array<Feature>({
    {0, "addressBook"},
    {5'000'002, "userPresence"},
    {5'000'002, "groupPresence"},
    {5'001'000, "contactGroups"},
    {5'001'000, "callCenter"},
    {5'001'001, "markAsReadCallLog"},
    {5'001'001, "markAcdCallLogAsSeen"},
    {5'003'000, "pushServer"},
    {6'000'000, "centralDndDevIds"},
    {6'002'000, "outgoingIdentityForLoggedOutAgent"},
    {7'000'000, "jabberIdInAddressBook"},
    {7'001'000, "functionKeys"},
    {7'002'000, "collaborationMeetings"},
    {7'003'000, "readAcdCallLog"},
    {7'003'000, "clientDataStore"},
    {7'004'000, "collabVideoTrackLayout", hasTurnServer},
    {7'005'000, "monitorGSMCalls"},
    {0, "mobileUC", hasUcGateway, "active"},
    {7'007'000, "meetingChats"},
    {7'007'000, "loggingConfiguration"},
    {7'008'000, "meetingClientData"},
});

struct DigitGroups {
  std::array<std::int64_t, 4> values{};
  std::size_t count = 0;
};

// The text must begin with the first group.
DigitGroups readGroups(std::string_view text) {
  DigitGroups groups;
  for (auto& value : groups.values) {
    const auto digits = leadingDigits(text);
    if (digits.empty()) break;
    value = parseSaturating(digits).value_or(0);
    ++groups.count;
    text.remove_prefix(std::min(text.find_first_of(kDigits, digits.size()), text.size()));
  }
  return groups;
}

}  // namespace

ServerVersion ostrel_version(const Association& assoc) {
  const auto version =
      firstPresent(assoc.getChild("serverInfo", "buildVersion"), assoc.getChild("provisioning", "serverVersion"));
  const auto [values, count] = readGroups(version.textView());
  return count < 2 ? ServerVersion() : ServerVersion{values[0], values[1], values[2], values[3]};
}

bool hasCallCenter(const Association& assoc) {
  const auto version = ostrel_version(assoc);
  return version.major > 5 || (version.major == 5 && version.minor >= 1);
}

void listRestFeatures(const Association& assoc, const Element& list) {
  const auto version = ostrel_version(assoc).combined();
  for (const auto& [since, name, condition, value] : kFeatures) {
    if (version >= since && (condition == nullptr || condition(assoc))) list.replaceText(name, value);
  }
}

bool hasRestFeature(const Association& assoc, std::string_view name) {
  const auto features = newElement("features");
  listRestFeatures(assoc, features);
  return startsWith(features.getChildText(name), "avail");
}

// This test weighs each group a hundred times the next, the build count included.
bool checkaddressbookFilter(const Association& assoc, std::string_view build_version) {
  constexpr std::int64_t kFirstBuildWithFilter = 5'000'216;
  std::int64_t build = 0;
  for (const auto group : readGroups(build_version).values) {
    build = saturatingAdd(saturatingMultiply(build, 100), group);
  }
  const bool supported = build >= kFirstBuildWithFilter;
  assoc.debug("checkaddressbookFilter: ", build, " gives ", booleanText(supported));
  return supported;
}

}  // namespace pal::velmor_ostrel
