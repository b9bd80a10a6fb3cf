#include "main/rest_core/server_time.hpp"

#include <algorithm>

namespace pal::velmor_ostrel {

bool replace_millis_by_utc(const Element& parent, std::string_view name) {
  const auto millis = parent.getChild(name);
  const auto instant = parseInstant(millis.textView());
  if (!instant) return false;
  parent.replaceChild(newDateElement(name, *instant));
  parent.replaceText(concat(name, "Millis"), millis.textView());
  return true;
}

void replaceModifiedMillis(const Element& parent, std::string_view name) {
  if (replace_millis_by_utc(parent, name)) return;
  const auto date = parent.getChildText(name);
  const auto twin = concat(name, "Millis");
  if (endsWith(date, "Z") && !parent.hasChild(twin)) parent.appendChild(newTimeElement(twin, date));
}

std::string millisOf(std::string_view time) {
  const auto instant = parseIsoDate(time);
  return instant ? concat(*instant) : std::string(time);
}

bool isSetTime(TextView time) {
  const auto beginsNumber = [](char first, char second) { return isDigit(first) && first != '0' && isDigit(second); };
  return time && std::ranges::adjacent_find(*time, beginsNumber) != time->end();
}

}  // namespace pal::velmor_ostrel
