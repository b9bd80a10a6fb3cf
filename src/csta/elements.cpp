#include "csta/elements.hpp"

#include "main/core/stacks.hpp"

namespace pal::sipcsta {

Text filledText(const Element& parent, std::string_view name) {
  auto text = parent.getChildText(name);
  return nonEmpty(text) ? text : std::nullopt;
}

Text deviceIn(const Element& event, std::string_view role) {
  return filledText(event.getChild(role), "deviceIdentifier");
}

Element optionalElement(std::string_view name, TextView text) { return text ? newElement(name, *text) : Element(); }

Element newRequest(std::string_view service, std::initializer_list<Element> parameters) {
  auto request = CstaTransport::newRequest(service);
  for (const auto& parameter : parameters) request.appendChild(parameter);
  return request;
}

Element newConnection(std::string_view role, TextView call_id, TextView device_id) {
  return newElement(role, {optionalElement("callID", call_id), optionalElement("deviceID", device_id)});
}

Element withStack(Element report) {
  report.removeChild("stack");
  report.appendText("stack", kCstaStack);
  return report;
}

}  // namespace pal::sipcsta
