// Instants, durations and their texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pal/host/element.hpp"

namespace pal {

using namespace std::chrono_literals;

/// Milliseconds since 1970-01-01T00:00:00Z.
using Instant = std::int64_t;
using Duration = std::chrono::milliseconds;

/// 9999-12-31T23:59:59.999Z, the last instant that a date text can name.
inline constexpr Instant kLastInstant = 253'402'300'799'999;

/// A text of digits alone that is not beyond kLastInstant.
std::optional<Instant> parseInstant(TextView millis);

/// Reads "2023-11-14T22:13:20Z". Seconds and their fraction are optional; the zone is "Z", an offset, or none for UTC.
std::optional<Instant> parseIsoDate(TextView date);

/// Gives the form "2023-11-14T22:13:20.000Z". An instant before 1970 or after kLastInstant counts as that limit.
std::string formatIsoDate(Instant instant);

Element newDateElement(std::string_view name, Instant instant);

/// The date as decimal milliseconds; absent when it cannot be read.
Element newTimeElement(std::string_view name, TextView iso_date);

}  // namespace pal
