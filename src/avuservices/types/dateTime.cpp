/*
 * Turns calendar values into ISO 8601 text and back, and into a millisecond count on which the
 * ordering and equality operators rest. Fields are stored without being checked: parsing logs bad
 * ones but still returns them, and the stream operators print them with a marker. A caller that
 * needs a real date therefore has to ask isValid() itself.
 */
#include "avuservices/types/dateTime.hpp"

#include "avuservices/log/logMacros.hpp"

#include <cstdio>
#include <cstdlib>

namespace avuservices
{

DateTime::DateTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second)
    : date{year, month, day}, time{hour, minute, second}
{
}

// std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 1 becomes February
// 2024. A leap second, tm_sec 60, is kept and makes the value invalid.
DateTime::DateTime(const std::tm& broken)
    : date{static_cast<uint16_t>(broken.tm_year + 1900), static_cast<uint8_t>(broken.tm_mon + 1),
           static_cast<uint8_t>(broken.tm_mday)},
      time{static_cast<uint16_t>(broken.tm_hour), static_cast<uint8_t>(broken.tm_min),
           static_cast<uint8_t>(broken.tm_sec)}
{
}

uint64_t DateTime::toJulianMilliseconds() const noexcept
{
    // The year is taken to start in March, which puts the leap day at its very end: 2024-02-29
    // belongs to year 2023, month 11. Signed, because year 0 with a month below 3 gives -1.
    const int64_t y = date.month < 3 ? static_cast<int64_t>(date.year) - 1 : date.year;
    const int64_t c = y / 100;
    const int64_t a = y - 100 * c;
    const int64_t m = (date.month + 9) % 12;
    // 146097 days make 400 years and 1461 make four. The month term gives the days before month m
    // counted from March: 31 for m = 1, 61 for m = 2.
    const int64_t day = (146097 * c) / 4 + (1461 * a) / 4 + (153 * m + 2) / 5 + date.day;
    // For 1970-01-01 day is 719469, or 62,162,121,600 seconds; the constant lifts that to
    // 210,866,760,000.
    const int64_t seconds = day * 86400 + time.hour * 3600 + time.minute * 60 + time.second + 148704638400LL;
    return static_cast<uint64_t>(seconds) * 1000u;
}

bool DateTime::operator<(const DateTime& other) const noexcept
{
    return toJulianMilliseconds() < other.toJulianMilliseconds();
}

// Days past the end of a month run on into the next, so 2023-02-31 equals 2023-03-03 here although
// their Date members differ.
bool DateTime::operator==(const DateTime& other) const noexcept
{
    return toJulianMilliseconds() == other.toJulianMilliseconds();
}

bool DateTime::operator<=(const DateTime& other) const noexcept
{
    return toJulianMilliseconds() <= other.toJulianMilliseconds();
}

bool DateTime::operator>(const DateTime& other) const noexcept
{
    return toJulianMilliseconds() > other.toJulianMilliseconds();
}

bool DateTime::operator>=(const DateTime& other) const noexcept
{
    return toJulianMilliseconds() >= other.toJulianMilliseconds();
}

String DateTimeHelper::formatISO8601(const DateTime& value, int withMilliseconds, int withZone)
{
    String text = value.isValid() ? String::formatText("%04d-%02d-%02dT%02d:%02d:%02d", value.date.year,
                                                       value.date.month, value.date.day, value.time.hour,
                                                       value.time.minute, value.time.second)
                                  : String("0000-00-00T00:00:00");
    // Only the value 1 switches a suffix on; 2 does not. The fraction is fixed because DateTime
    // holds whole seconds.
    if (withMilliseconds == 1)
        text = text + ".000";
    if (withZone == 1)
        text = text + "Z";
    return text;
}

static int readNumber(const String& text, size_t first, size_t count)
{
    // atoi gives 0 for a field without digits, which the range check catches for month and day.
    // The temporary strings live until the call has returned.
    return std::atoi(text.substringFrom(first).left(count).getUtf8());
}

DateTime DateTimeHelper::parseISO8601(const String& text)
{
    DateTime value;
    const size_t length = text.getLength();
    // 10 characters are a date alone and 19 reach through the seconds.
    if (length < 19 && length != 10)
    {
        AVU_LOG(Warning, Core, "Invalid Date Text (ISO 8601): " << text);
        return value;
    }
    const int year = readNumber(text, 0, 4);
    const int month = readNumber(text, 5, 2);
    const int day = readNumber(text, 8, 2);
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (length >= 19)
    {
        hour = readNumber(text, 11, 2);
        minute = readNumber(text, 14, 2);
        second = readNumber(text, 17, 2);
    }
    value = DateTime(static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                     static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second));
    // Tests the ints, not the stored bytes: atoi accepts a sign, and an hour of -5 has already
    // become 251 in value.
    if (month <= 0 || month > 12 || day <= 0 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
        hour < 0 || minute < 0 || second < 0)
    {
        AVU_LOG(Warning, Core, "Invalid Date (ISO 8601): " << text);
    }
    return value;
}

StringStream& operator<<(StringStream& stream, const Date& date)
{
    stream << String::formatText("%04d-%02d-%02d", date.year, date.month, date.day);
    if (!date.isValid())
        stream << " (INVALID DATE)";
    return stream;
}

StringStream& operator<<(StringStream& stream, const TimeOfDay& time)
{
    stream << String::formatText("%02d:%02d:%02d", time.hour, time.minute, time.second);
    if (!time.isValid())
        stream << " (INVALID TIME)";
    return stream;
}

StringStream& operator<<(StringStream& stream, const DateTime& value)
{
    return stream << value.date << " " << value.time;
}

} // namespace avuservices
