#include "pal/host/time.hpp"

#include <algorithm>

namespace pal {
namespace {

namespace chrono = std::chrono;

// Consumes a date text from the left. After the first mismatch it stays failed.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : rest_(text) {}

  bool skip(char mark) {
    if (!rest_.starts_with(mark)) return false;
    rest_.remove_prefix(1);
    return true;
  }

  void expect(char mark) { failed_ |= !skip(mark); }

  int number(std::size_t most_digits, int largest) {
    const auto digits = leadingDigits(rest_).substr(0, most_digits);
    rest_.remove_prefix(digits.size());
    const auto value = parseNumber(digits);
    failed_ |= !value || *value > largest;
    return static_cast<int>(value.value_or(0));
  }

  Duration fraction() {
    std::string digits(leadingDigits(rest_));
    rest_.remove_prefix(digits.size());
    failed_ |= digits.empty();
    digits.resize(3, '0');
    return Duration(parseNumber(digits).value_or(0));
  }

  bool atEnd() const { return rest_.empty(); }
  bool readAll() const { return !failed_ && atEnd(); }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

chrono::year_month_day readDay(DateReader& reader) {
  const chrono::year year(reader.number(4, 9999));
  reader.expect('-');
  const int month = reader.number(2, 12);
  reader.expect('-');
  return year / month / reader.number(2, 31);
}

Duration readTimeOfDay(DateReader& reader) {
  Duration time = chrono::hours(reader.number(2, 23));
  reader.expect(':');
  time += chrono::minutes(reader.number(2, 59));
  if (reader.skip(':')) time += chrono::seconds(reader.number(2, 60));
  if (reader.skip('.')) time += reader.fraction();
  return time;
}

Duration readZoneOffset(DateReader& reader) {
  if (reader.skip('Z') || reader.atEnd()) return {};
  const bool west = reader.skip('-');
  if (!west) reader.expect('+');
  Duration offset = chrono::hours(reader.number(2, 23));
  if (reader.skip(':') || !reader.atEnd()) offset += chrono::minutes(reader.number(2, 59));
  return west ? -offset : offset;
}

// Overwrites the digits that end before `end`.
void putNumber(std::string& text, std::size_t end, std::int64_t value) {
  for (; value > 0; value /= 10) text[--end] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<Instant> parseInstant(TextView millis) {
  const auto instant = isDigits(millis) ? parseNumber(millis) : std::nullopt;
  return instant <= kLastInstant ? instant : std::nullopt;
}

std::optional<Instant> parseIsoDate(TextView date) {
  DateReader reader(date.value_or(""));
  const auto day = readDay(reader);
  reader.expect('T');
  const auto time = readTimeOfDay(reader);
  const auto offset = readZoneOffset(reader);
  if (!reader.readAll() || !day.ok()) return std::nullopt;
  return (chrono::sys_days(day) + time - offset).time_since_epoch().count();
}

std::string formatIsoDate(Instant instant) {
  const chrono::sys_time<Duration> point(Duration(std::clamp<Instant>(instant, 0, kLastInstant)));
  const auto midnight = chrono::floor<chrono::days>(point);
  const chrono::year_month_day day(midnight);
  const chrono::hh_mm_ss time(point - midnight);

  std::string text = "0000-00-00T00:00:00.000Z";
  putNumber(text, 4, static_cast<int>(day.year()));
  putNumber(text, 7, static_cast<unsigned>(day.month()));
  putNumber(text, 10, static_cast<unsigned>(day.day()));
  putNumber(text, 13, time.hours().count());
  putNumber(text, 16, time.minutes().count());
  putNumber(text, 19, time.seconds().count());
  putNumber(text, 23, time.subseconds().count());
  return text;
}

Element newDateElement(std::string_view name, Instant instant) { return newElement(name, formatIsoDate(instant)); }

Element newTimeElement(std::string_view name, TextView iso_date) {
  const auto instant = parseIsoDate(iso_date);
  return instant ? newElement(name, *instant) : Element();
}

}  // namespace pal
