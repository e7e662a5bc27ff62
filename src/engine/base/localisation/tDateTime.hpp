#pragma once

// Calendar time: the broken-down date and time fields of the C run time together with the
// 64-bit seconds value they stand for. Every change of a field ends in normalisation through
// the local time zone, which brings the fields back into range, fills the weekday and the day
// of the year and recomputes the seconds; comparisons look only at the seconds.
//
// The fields are kept as our own members and copied into a `struct tm` for each run-time
// call. Dates before 1970 keep the real (negative) seconds the run time answers, so two such
// dates still compare correctly.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string>

namespace Ekr::Time
{
class tDateTime
{
public:
    // 1970-01-01 00:00:00 local time, normalised.
    tDateTime() noexcept;
    // Month 1 to 12; the daylight flag is left to normalisation.
    tDateTime(s32 year, s32 month, s32 day, s32 hour = 0, s32 minute = 0, s32 second = 0) noexcept;

    // A seconds value broken down as UTC or as local time; the value itself is kept.
    static tDateTime fFromSeconds(s64 seconds, bool utc) noexcept;
    // The wall clock `clock` (seconds since 1970 UTC) broken down as UTC, its seconds then
    // recomputed by local normalisation, as `fUtcNow` does with the current clock.
    static tDateTime fFromUtcClock(s64 clock) noexcept;
    // 2999-12-31 23:59:59.
    static tDateTime fLatest() noexcept;

    s32 fSecond() const noexcept { return mSecond; }
    s32 fMinute() const noexcept { return mMinute; }
    s32 fHour() const noexcept { return mHour; }
    s32 fDay() const noexcept { return mDay; }
    // 0 to 11.
    s32 fMonth() const noexcept { return mMonth; }
    // Years since 1900.
    s32 fYear() const noexcept { return mYear; }
    s32 fWeekday() const noexcept { return mWeekday; }
    s32 fDayOfYear() const noexcept { return mDayOfYear; }
    s32 fDaylight() const noexcept { return mDaylight; }
    s64 fSeconds() const noexcept { return mSeconds; }

    // Each stores its field (the year as given, the month 1 to 12), normalises and returns the
    // new seconds value.
    s64 fSetYear(s32 year) noexcept;
    s64 fSetMonth(s32 month) noexcept;
    s64 fSetDay(s32 day) noexcept;
    s64 fSetHour(s32 hour) noexcept;
    s64 fSetMinute(s32 minute) noexcept;
    s64 fSetSecond(s32 second) noexcept;
    s64 fNormalize() noexcept;

    // A copy at midnight of the same day.
    tDateTime fDateOnly() const noexcept;
    void fAddSeconds(s64 seconds) noexcept;
    // This record's seconds minus the other's.
    f64 fSecondsSince(const tDateTime& other) const noexcept;

    // "%Y-%m-%d %H:%M:%S".
    tStringPtr fToString() const;
    // The fields through strftime (at most 1023 characters).
    std::string fFormat(const char* format = "%m_%d_%H%M") const;

    bool operator==(const tDateTime& other) const noexcept { return mSeconds == other.mSeconds; }
    bool operator!=(const tDateTime& other) const noexcept { return mSeconds != other.mSeconds; }
    bool operator<(const tDateTime& other) const noexcept { return fSecondsSince(other) < 0.0; }
    bool operator>(const tDateTime& other) const noexcept { return fSecondsSince(other) > 0.0; }
    bool operator<=(const tDateTime& other) const noexcept { return fSecondsSince(other) <= 0.0; }
    bool operator>=(const tDateTime& other) const noexcept { return fSecondsSince(other) >= 0.0; }

private:
    s32 mSecond = 0;
    s32 mMinute = 0;
    s32 mHour = 0;
    s32 mDay = 1;
    s32 mMonth = 0;
    s32 mYear = 70;
    s32 mWeekday = 0;
    s32 mDayOfYear = 0;
    s32 mDaylight = -1;
    s64 mSeconds = 0;
};

// The current time broken down as UTC (`fUtcNow`) or as local time.
tDateTime fNow(bool utc);
tDateTime fUtcNow();
tDateTime fLocalNow();
// Today at midnight, local or UTC.
tDateTime fLocalDate();
tDateTime fUtcDate();
// 1970-01-01 00:00:00 built from its fields in local time.
tDateTime fEpoch();

// Reads "year<sep>month<sep>day" with separators from "-/\.", then optionally blanks, the hour,
// ":" and the minute, then optionally ":" and the second; `fEpoch` when the text does not match.
tDateTime fParse(const char* text);
} // namespace Ekr::Time
