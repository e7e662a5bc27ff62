#pragma once

// Calendar values (UTC unless the producer says otherwise) and their ISO 8601 text.

#include "avuservices/log/stringStream.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>
#include <ctime>

namespace avuservices
{

struct Date
{
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;

    bool isValid() const noexcept { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }
    bool operator==(const Date& other) const noexcept
    {
        return year == other.year && month == other.month && day == other.day;
    }
    bool operator!=(const Date& other) const noexcept { return !(*this == other); }
};

struct TimeOfDay
{
    uint16_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    bool isValid() const noexcept { return hour <= 23 && minute <= 59 && second <= 59; }
    bool operator==(const TimeOfDay& other) const noexcept
    {
        return hour == other.hour && minute == other.minute && second == other.second;
    }
    bool operator!=(const TimeOfDay& other) const noexcept { return !(*this == other); }
};

class DateTime
{
public:
    DateTime() = default;
    DateTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second);
    explicit DateTime(const std::tm& broken);

    // The day is checked against 1-31 only, not against its month.
    bool isValid() const noexcept { return date.isValid() && time.isValid(); }
    // Milliseconds on the Julian-day scale; 1970-01-01T00:00:00 gives 210,866,760,000,000.
    uint64_t toJulianMilliseconds() const noexcept;

    bool operator<(const DateTime& other) const noexcept;
    bool operator<=(const DateTime& other) const noexcept;
    bool operator>(const DateTime& other) const noexcept;
    bool operator>=(const DateTime& other) const noexcept;
    // The same instant: equal millisecond values.
    bool operator==(const DateTime& other) const noexcept;
    bool operator!=(const DateTime& other) const noexcept { return !(*this == other); }

    Date date;
    TimeOfDay time;
};

// Milliseconds from the Julian epoch to 1970-01-01T00:00:00.
constexpr uint64_t kUnixEpochJulianMilliseconds = 210866760000000ull;

class DateTimeHelper
{
public:
    // "%04d-%02d-%02dT%02d:%02d:%02d" ("0000-00-00T00:00:00" when invalid), then ".000" and "Z".
    static String formatISO8601(const DateTime& value, int withMilliseconds, int withZone);
    // Reads the date (and the time when the text has 19 characters or more); wrong lengths give
    // the zero value, out-of-range fields are logged and returned as read.
    static DateTime parseISO8601(const String& text);
};

StringStream& operator<<(StringStream& stream, const Date& date);
StringStream& operator<<(StringStream& stream, const TimeOfDay& time);
StringStream& operator<<(StringStream& stream, const DateTime& value);

} // namespace avuservices
