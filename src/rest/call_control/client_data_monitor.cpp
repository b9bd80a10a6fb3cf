#include "rest/call_control/client_data_monitor.hpp"

#include <algorithm>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "main/rest_core/server_version.hpp"
#include "rest/call_control/client_data.hpp"
#include "rest/monitor_support.hpp"
#include "rest/reload_request.hpp"

namespace pal::velmor_ostrel {
namespace {

struct Subject {
  std::string_view name;                    // How its progress names begin.
  std::array<std::string_view, 2> changes;  // The actions that are reported as "Changed".
};

constexpr Subject kClientData = {"ClientData", {"PUT", "STORE"}};
constexpr Subject kLoggingConfiguration = {"LoggingConfiguration", {"ADD", "UPDATE"}};

std::string progressName(const Subject& subject, const Element& event) {
  const auto action = event.getChild("action").textView();
  if (action.empty()) return concat(event.getChildText("name"));
  if (std::ranges::count(subject.changes, action) > 0) return concat(subject.name, "Changed");
  return concat(subject.name, action.starts_with("DEL") ? "Deleted" : progressWord(action));
}

int onStorageEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  const auto key = event.getChildText("key");
  const auto value = event.getChildText("val");
  assoc.debug("onStorageEvent: ", event.getChildText("name"), " ", event.getChildText("action"), " ", key);
  const auto information = event.cloneElement("information");
  if (key && value) information.appendChild(newElement("kvpairs", {newKvPair(*key, *value)}));
  return reportEvent(assoc, monitor, progressName(kClientData, event), information);
}

int onLogConfigEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  assoc.debug("onLogConfigEvent: ", event.getChildText("name"), " ", event.getChildText("action"));
  const auto information = event.cloneElement("information");
  if (const auto until = event.getChildText("activeUntil")) {
    information.replaceText("validUntil", until);
    replaceModifiedMillis(information, "validUntil");
  }
  return reportEvent(assoc, monitor, progressName(kLoggingConfiguration, event), information);
}

Text applicationOf(const Element& event) { return memberText(event, "app"); }

// The application of a change is that of its key: the name before the full stop.
Text applicationOfKey(const Element& event) {
  if (auto application = applicationOf(event)) return application;
  const auto key = event.getChild("key").textView();
  const auto stop = key.find('.');
  return stop != std::string_view::npos && stop > 0 ? Text(key.substr(0, stop)) : std::nullopt;
}

constexpr EventSelector kByApplication = {
    .filter = "CLI_STORAGE", .list = "apps", .named = applicationOfKey, .every = "all"};
// The channel asks for the logging configuration of one application, the oldest monitor's.
constexpr EventSelector kByLoggedApplication = {.filter = "CLI_LOG", .list = "app", .named = applicationOf};

constexpr auto kEvents = std::to_array<EventRoute>({
    {"CLI_STORAGE", onStorageEvent, &kByApplication},
    {"CLI_LOG", onLogConfigEvent, &kByLoggedApplication},
    kReloadRoute,
});

Element storageFilter(const std::vector<std::string>& applications) {
  auto filter = newEventStreamFilter("clistoragefilter", "CLI_STORAGE");
  const auto apps = filter.appendChild(newJsonArray("apps"));
  for (const auto& application : applications) apps.appendChild(newJsonString("apps_element", application));
  return filter;
}

// For the first application that has a name of its own. Absent when there is none, or the server is too old.
Element logConfigFilter(const Association& assoc, const std::vector<std::string>& applications) {
  const auto main = std::ranges::find_if(applications, [](const std::string& name) { return name != "all"; });
  if (main == applications.end() || !hasRestFeature(assoc, "loggingConfiguration")) return {};
  auto filter = newEventStreamFilter("logconfigfilter", "CLI_LOG");
  filter.appendChild(newJsonString("app", *main));
  return filter;
}

}  // namespace

int monitorClientData(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto list = parameters.getChild("applications");
  if (!list) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto applications = usableNames(list);
  const auto request = newChannelRequest(assoc, {storageFilter(applications), logConfigFilter(assoc, applications)});
  return startEventStreamerMonitor(assoc, transaction, request, {.events = kEvents});
}

int stopClientDataMonitor(Association& assoc, Transaction& transaction, const Element&) {
  return stopMonitorsOf(assoc, transaction, "monitorClientData");
}

}  // namespace pal::velmor_ostrel
