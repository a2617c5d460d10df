/*
 * Converts clock times to 64-bit date values and decimal text, and back. Text parses to an
 * integer, then FromBinary strips the kind bits and range-checks the ticks before building a time.
 */
#include "game/binary_date.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace BinaryDate {
namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;

constexpr std::int64_t kTicksMask = (std::int64_t{1} << 62) - 1;
constexpr std::int64_t kUtcKind = std::int64_t{1} << 62;
// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochTicks = 621355968000000000LL;
// Ticks from 0001-01-01 to 10000-01-01.
constexpr std::int64_t kMaxTicks = 3155378976000000000LL;

}  // namespace

std::int64_t ToBinary(TimePoint utc) {
  // The cast truncates, so anything finer than 100 nanoseconds is lost in a round trip.
  const auto sinceEpoch = std::chrono::duration_cast<Ticks>(utc.time_since_epoch()).count();
  // The mask keeps the tick count out of the two kind bits. For example, 1970-01-01 becomes
  // 621355968000000000 + 2^62 = 5233041986427387904.
  return ((sinceEpoch + kEpochTicks) & kTicksMask) | kUtcKind;
}

std::optional<TimePoint> FromBinary(std::int64_t binary) {
  const std::int64_t ticks = binary & kTicksMask;
  if (ticks >= kMaxTicks) return std::nullopt;
  // The clock counts nanoseconds in 64 bits: about 292 years around 1970.
  const std::int64_t sinceEpoch = ticks - kEpochTicks;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 100 / 2;
  if (sinceEpoch > kLimit || sinceEpoch < -kLimit) return std::nullopt;
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(Ticks(sinceEpoch)));
}

std::string ToText(TimePoint utc) { return std::to_string(ToBinary(utc)); }

std::optional<TimePoint> FromText(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The ptr check rejects trailing characters: "12x" parses as 12 but stops before the end.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return FromBinary(value);
}

int CalendarDaysBetween(TimePoint from, TimePoint to) {
  // Flooring to UTC midnights counts dates, not elapsed hours: 23:59 to 00:01 the next day gives
  // 1. An earlier `to` gives a negative count.
  const auto fromDay = std::chrono::floor<std::chrono::days>(from);
  const auto toDay = std::chrono::floor<std::chrono::days>(to);
  return static_cast<int>((toDay - fromDay).count());
}

}  // namespace BinaryDate
