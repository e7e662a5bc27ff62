/*
 * Turns dates into seconds and back through the C run time, and reads and writes them as text.
 * Changes to fields end in fNormalize, where mktime brings them into range and recomputes the
 * seconds in the local zone; fFromSeconds goes the other way and keeps the seconds it was given.
 * Records from fFromUtcClock pass through both, so their seconds are those of the same fields read
 * as local time. Results therefore depend on the process time zone.
 */
#include "engine/base/localisation/tDateTime.hpp"

#include <cstring>
#include <ctime>

namespace Ekr::Time
{
namespace
{
// The order of the members matters: fFromTm, fNormalize and fFormat fill this struct by position.
struct tDateFields
{
    s32 mSecond, mMinute, mHour, mDay, mMonth, mYear, mWeekday, mDayOfYear, mDaylight;
};

std::tm fToTm(const tDateFields& fields) noexcept
{
    std::tm tm{};
    tm.tm_sec = fields.mSecond;
    tm.tm_min = fields.mMinute;
    tm.tm_hour = fields.mHour;
    tm.tm_mday = fields.mDay;
    tm.tm_mon = fields.mMonth;
    tm.tm_year = fields.mYear;
    tm.tm_wday = fields.mWeekday;
    tm.tm_yday = fields.mDayOfYear;
    tm.tm_isdst = fields.mDaylight;
    return tm;
}

tDateFields fFromTm(const std::tm& tm) noexcept
{
    return {tm.tm_sec,  tm.tm_min,  tm.tm_hour, tm.tm_mday, tm.tm_mon,
            tm.tm_year, tm.tm_wday, tm.tm_yday, tm.tm_isdst};
}

s64 fCurrentClock() noexcept
{
    return static_cast<s64>(std::time(nullptr));
}

bool fIsDateSeparator(char c) noexcept
{
    return c == '-' || c == '/' || c == '\\' || c == '.';
}

// Reads at least one decimal digit; false when none is there.
bool fReadNumber(const char*& at, s32& value) noexcept
{
    if (*at < '0' || *at > '9')
    {
        return false;
    }
    s64 number = 0;
    while (*at >= '0' && *at <= '9')
    {
        number = number * 10 + (*at - '0');
        // The sum is 64 bits wide, so it can pass the limit before the test: 2147483647 is
        // accepted and 2147483648 refused. On refusal the value is untouched, but the cursor has
        // already moved.
        if (number > 0x7FFFFFFF)
        {
            return false;
        }
        ++at;
    }
    value = static_cast<s32>(number);
    return true;
}
} // namespace

tDateTime::tDateTime() noexcept
{
    fNormalize();
}

// The fields take the offsets of struct tm, so December 2014 is stored as month 11 and year 114.
tDateTime::tDateTime(s32 year, s32 month, s32 day, s32 hour, s32 minute, s32 second) noexcept
    : mSecond(second), mMinute(minute), mHour(hour), mDay(day), mMonth(month - 1), mYear(year - 1900)
{
    fNormalize();
}

// With utc set, the fields are UTC but the seconds remain the real clock value. Normalising such a
// record later reads its fields as local time and can change the seconds.
tDateTime tDateTime::fFromSeconds(s64 seconds, bool utc) noexcept
{
    const std::time_t clock = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (utc)
    {
        gmtime_r(&clock, &tm);
    }
    else
    {
        localtime_r(&clock, &tm);
    }
    tDateTime result;
    const tDateFields fields = fFromTm(tm);
    result.mSecond = fields.mSecond;
    result.mMinute = fields.mMinute;
    result.mHour = fields.mHour;
    result.mDay = fields.mDay;
    result.mMonth = fields.mMonth;
    result.mYear = fields.mYear;
    result.mWeekday = fields.mWeekday;
    result.mDayOfYear = fields.mDayOfYear;
    result.mDaylight = fields.mDaylight;
    result.mSeconds = seconds;
    return result;
}

// gmtime_r reports the daylight flag as 0, which mktime would take as standard time and so move a
// summer hour by one. The -1 lets mktime work the flag out for the zone.
tDateTime tDateTime::fFromUtcClock(s64 clock) noexcept
{
    tDateTime result = fFromSeconds(clock, true);
    // The UTC fields read as local time, so that these records compare with ones made from
    // fields.
    result.mDaylight = -1;
    result.fNormalize();
    return result;
}

tDateTime tDateTime::fLatest() noexcept
{
    return tDateTime(2999, 12, 31, 23, 59, 59);
}

s64 tDateTime::fSetYear(s32 year) noexcept
{
    mYear = year - 1900;
    return fNormalize();
}

// Normalisation follows at once, so the order of several setters counts: January 31, 2014 set to
// month 2 becomes March 3, and a day set after that falls in March.
s64 tDateTime::fSetMonth(s32 month) noexcept
{
    mMonth = month - 1;
    return fNormalize();
}

s64 tDateTime::fSetDay(s32 day) noexcept
{
    mDay = day;
    return fNormalize();
}

s64 tDateTime::fSetHour(s32 hour) noexcept
{
    mHour = hour;
    return fNormalize();
}

s64 tDateTime::fSetMinute(s32 minute) noexcept
{
    mMinute = minute;
    return fNormalize();
}

s64 tDateTime::fSetSecond(s32 second) noexcept
{
    mSecond = second;
    return fNormalize();
}

s64 tDateTime::fNormalize() noexcept
{
    std::tm tm = fToTm({mSecond, mMinute, mHour, mDay, mMonth, mYear, mWeekday, mDayOfYear, mDaylight});
    mSeconds = static_cast<s64>(std::mktime(&tm));
    // mktime corrects the struct in place and ignores the weekday and day of the year it is given,
    // so both are right only after this copy back.
    const tDateFields fields = fFromTm(tm);
    mSecond = fields.mSecond;
    mMinute = fields.mMinute;
    mHour = fields.mHour;
    mDay = fields.mDay;
    mMonth = fields.mMonth;
    mYear = fields.mYear;
    mWeekday = fields.mWeekday;
    mDayOfYear = fields.mDayOfYear;
    mDaylight = fields.mDaylight;
    return mSeconds;
}

tDateTime tDateTime::fDateOnly() const noexcept
{
    tDateTime result = *this;
    result.mSecond = 0;
    result.mMinute = 0;
    result.mHour = 0;
    // Midnight may fall on the other side of a daylight change than the time of day.
    result.mDaylight = -1;
    result.fNormalize();
    return result;
}

void tDateTime::fAddSeconds(s64 seconds) noexcept
{
    const s64 second = static_cast<s64>(mSecond) + seconds;
    // The seconds field is 32 bits wide. Within its range the whole sum goes in and normalisation
    // carries it over: noon on February 28, 2014 plus 86400 becomes noon on March 1.
    if (second >= -0x7FFFFFFF && second <= 0x7FFFFFFF)
    {
        mSecond = static_cast<s32>(second);
        fNormalize();
        return;
    }
    // Beyond what the field holds: move the seconds value and break it down again.
    *this = fFromSeconds(mSeconds + seconds, false);
}

f64 tDateTime::fSecondsSince(const tDateTime& other) const noexcept
{
    return std::difftime(static_cast<std::time_t>(mSeconds), static_cast<std::time_t>(other.mSeconds));
}

tStringPtr tDateTime::fToString() const
{
    return tStringPtr(fFormat("%Y-%m-%d %H:%M:%S"));
}

std::string tDateTime::fFormat(const char* format) const
{
    const std::tm tm = fToTm({mSecond, mMinute, mHour, mDay, mMonth, mYear, mWeekday, mDayOfYear, mDaylight});
    char buffer[1024];
    // strftime answers 0 when the text does not fit, which gives an empty string here.
    const std::size_t length = std::strftime(buffer, sizeof(buffer), format, &tm);
    return std::string(buffer, length);
}

// The two kinds do not share a time base: one hour east of UTC, the UTC record's seconds are 3600
// less than the local record's for the same moment.
tDateTime fNow(bool utc)
{
    return utc ? fUtcNow() : fLocalNow();
}

tDateTime fUtcNow()
{
    return tDateTime::fFromUtcClock(fCurrentClock());
}

tDateTime fLocalNow()
{
    return tDateTime::fFromSeconds(fCurrentClock(), false);
}

tDateTime fLocalDate()
{
    return fLocalNow().fDateOnly();
}

tDateTime fUtcDate()
{
    return fUtcNow().fDateOnly();
}

tDateTime fEpoch()
{
    return tDateTime(1970, 1, 1, 0, 0, 0);
}

// Numbers are not checked against the calendar, so month 13 rolls into the next year. A failure
// gives the same record as the text "1970-1-1".
tDateTime fParse(const char* text)
{
    if (text == nullptr)
    {
        return fEpoch();
    }
    const char* at = text;
    s32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The terminator is no separator, so the chain stops there before anything behind it is read.
    if (!fReadNumber(at, year) || !fIsDateSeparator(*at++) || !fReadNumber(at, month) ||
        !fIsDateSeparator(*at++) || !fReadNumber(at, day))
    {
        return fEpoch();
    }
    // A second cursor tries the time, so a failed attempt leaves the first one right behind the
    // date.
    const char* time = at;
    while (*time == ' ' || *time == '\t')
    {
        ++time;
    }
    if (time != at && fReadNumber(time, hour) && *time == ':' && fReadNumber(++time, minute))
    {
        at = time;
        if (*at == ':' && !fReadNumber(++at, second))
        {
            return fEpoch();
        }
    }
    else
    {
        // The hour may have been read before the attempt failed. For "2014-03-07 18" it is cleared
        // here, and the leftover "18" then fails the end-of-text test below.
        hour = minute = 0;
    }
    while (*at == ' ' || *at == '\t')
    {
        ++at;
    }
    if (*at != 0)
    {
        return fEpoch();
    }
    return tDateTime(year, month, day, hour, minute, second);
}
} // namespace Ekr::Time
