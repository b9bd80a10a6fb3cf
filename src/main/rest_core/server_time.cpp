#include "main/rest_core/server_time.hpp"

#include <algorithm>

namespace pal::velmor_ostrel {
namespace {

// A date with a year of four digits and two digits before a "Z", up to that "Z". A zone's name may follow it.
TextView utcDateIn(std::string_view text) {
  const auto date = before(text, "Z");
  const bool is_utc = date.size() < text.size() && leadingDigits(date).size() == 4;
  return is_utc && isDigits(date.substr(date.size() - 2)) ? TextView(date) : std::nullopt;
}

}  // namespace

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
  const auto date = utcDateIn(parent.getChild(name).textView());
  const auto twin = concat(name, "Millis");
  if (date && !parent.hasChild(twin)) parent.appendChild(newTimeElement(twin, date));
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
