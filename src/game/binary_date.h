// BinaryDate: the 64-bit date form the game stores as decimal text ("install",
// "focusTime"): bits 0 to 61 count 100-nanosecond ticks since 0001-01-01
// 00:00, bits 62 and 63 hold the kind of the date (01 for UTC).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/time.h"

namespace BinaryDate {

using TimePoint = engine::Time::UtcClock::time_point;

// The stored form of a UTC time.
std::int64_t ToBinary(TimePoint utc);
// The UTC time of a stored value; none when its ticks fall outside the
// years 1 to 9999 or outside what the clock holds (about 1678 to 2262).
// Values of another kind are read as UTC.
std::optional<TimePoint> FromBinary(std::int64_t binary);

// The decimal text, and back (none for anything that is not a whole decimal
// number in range).
std::string ToText(TimePoint utc);
std::optional<TimePoint> FromText(std::string_view text);

// Whole calendar days from the UTC date of `from` to the UTC date of `to`.
int CalendarDaysBetween(TimePoint from, TimePoint to);

}  // namespace BinaryDate
