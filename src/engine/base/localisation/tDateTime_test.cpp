/*
 * Checks normalisation, midnight copies, comparisons, dates around 1970, parsing and formatting.
 * Each test pins the process time zone first, because the records are computed through the local
 * zone and the expected values hold only for the pinned one. Most of them compare the formatted
 * text, and some the seconds.
 */
#include "engine/base/localisation/tDateTime.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace Ekr::Time
{
namespace
{
// Pins the process time zone for one test and puts the old one back.
class tPinnedZone
{
public:
    explicit tPinnedZone(const char* zone)
    {
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // survive a change to the environment.
        if (const char* old = std::getenv("TZ"))
        {
            mHad = true;
            mOld = old;
        }
        fSet(zone);
    }
    ~tPinnedZone()
    {
        if (mHad)
        {
            fSet(mOld.c_str());
        }
        else
        {
            unsetenv("TZ");
            tzset();
        }
    }
    static void fSet(const char* zone)
    {
        setenv("TZ", zone, 1);
        // localtime_r need not look at TZ by itself, so the change is made known to the run time
        // here.
        tzset();
    }

private:
    // Tells a TZ that was not set from one that was set to an empty text, so the destructor can
    // restore either.
    bool mHad = false;
    std::string mOld;
};

std::string fText(const tDateTime& date)
{
    return date.fToString().fCStr();
}
} // namespace

TEST(DateTime, SettersAndAddingRenormalise)
{
    // Has to come before the case table, whose dates are normalised as they are constructed. UTC
    // also has no daylight changes that could move an expected hour.
    const tPinnedZone zone("UTC");
    struct tCase
    {
        const char* mWhat;
        tDateTime mDate;
        void (*mChange)(tDateTime&);
        const char* mExpected;
    };
    // Each change pushes a field out of range or onto a missing date. Day 0 of March is the last
    // of February, the 29th in 2016; minute 61 after 23:00 is 00:01 the next day; February 29
    // moved to 2017 becomes March 1.
    const tCase cases[] = {
        {"month 13", tDateTime(2014, 12, 15), [](tDateTime& d) { d.fSetMonth(13); }, "2015-01-15 00:00:00"},
        {"one second back over the year", tDateTime(2014, 1, 1), [](tDateTime& d) { d.fAddSeconds(-1); },
         "2013-12-31 23:59:59"},
        {"a day over the month end", tDateTime(2014, 2, 28, 12), [](tDateTime& d) { d.fAddSeconds(86400); },
         "2014-03-01 12:00:00"},
        {"day 0", tDateTime(2016, 3, 15), [](tDateTime& d) { d.fSetDay(0); }, "2016-02-29 00:00:00"},
        {"minute 61", tDateTime(2014, 3, 7, 23, 5), [](tDateTime& d) { d.fSetMinute(61); },
         "2014-03-08 00:01:00"},
        {"year", tDateTime(2016, 2, 29), [](tDateTime& d) { d.fSetYear(2017); }, "2017-03-01 00:00:00"},
        {"hour 24 back", tDateTime(2014, 3, 7, 5), [](tDateTime& d) { d.fSetHour(-1); },
         "2014-03-06 23:00:00"},
    };
    for (const tCase& c : cases)
    {
        tDateTime date = c.mDate;
        c.mChange(date);
        EXPECT_EQ(fText(date), c.mExpected) << c.mWhat;
    }

    // A setter answers the new seconds value: 2015-01-15 is 16450 days after 1970-01-01.
    tDateTime date(2014, 12, 15);
    EXPECT_EQ(date.fSetMonth(13), s64(16450) * 86400);
    EXPECT_EQ(date.fSeconds(), s64(16450) * 86400);
}

TEST(DateTime, DateOnlyKeepsTheDayAndWeekday)
{
    const tPinnedZone zone("UTC");
    const tDateTime date(2014, 3, 7, 18, 5, 9);
    const tDateTime day = date.fDateOnly();
    EXPECT_EQ(fText(day), "2014-03-07 00:00:00");
    EXPECT_EQ(day.fWeekday(), 5) << "a Friday";
    EXPECT_EQ(day.fWeekday(), date.fWeekday());
    // The day of the year counts from 0, so March 7 has 31 + 28 days of whole months and 6 of its
    // own before it, which is 65.
    EXPECT_EQ(date.fDayOfYear(), 31 + 28 + 6);
    EXPECT_EQ(date.fSecondsSince(day), 18 * 3600 + 5 * 60 + 9);
}

TEST(DateTime, ComparisonsUseTheSeconds)
{
    const tPinnedZone zone("UTC");
    // In the UTC zone the local normalisation leaves the clock value as it is, so the two records
    // are exactly one second apart.
    const tDateTime earlier = tDateTime::fFromUtcClock(1394215509);
    const tDateTime later = tDateTime::fFromUtcClock(1394215510);
    EXPECT_EQ(fText(earlier), "2014-03-07 18:05:09");
    EXPECT_TRUE(earlier < later && later > earlier && earlier <= later && later >= earlier);
    EXPECT_TRUE(earlier != later && !(earlier == later));
    EXPECT_EQ(later.fSecondsSince(earlier), 1.0);
    EXPECT_TRUE(earlier <= tDateTime(2014, 3, 7, 18, 5, 9) && earlier >= tDateTime(2014, 3, 7, 18, 5, 9));
    EXPECT_TRUE(earlier == tDateTime(2014, 3, 7, 18, 5, 9)) << "made from fields, compared by seconds";
}

TEST(DateTime, EpochAndDatesBefore1970)
{
    {
        // The inner block ends this pin and restores the old zone before the next one is set.
        const tPinnedZone zone("UTC");
        EXPECT_EQ(fText(fEpoch()), "1970-01-01 00:00:00");
        EXPECT_EQ(fEpoch().fSeconds(), 0);
        EXPECT_EQ(fText(tDateTime::fLatest()), "2999-12-31 23:59:59");
        const tDateTime fromUtc = tDateTime::fFromSeconds(86399, true);
        EXPECT_EQ(fText(fromUtc), "1970-01-01 23:59:59");
        EXPECT_EQ(fromUtc.fSeconds(), 86399);
    }
    // East of UTC the epoch's fields stand for a moment before 1970: the seconds stay the real
    // value, so such dates keep their order.
    const tPinnedZone zone("CET-1");
    // In the POSIX form of TZ the sign counts westward, so "CET-1" is one hour ahead of UTC. Local
    // midnight on January 1 is then 23:00 UTC the day before, or -3600 seconds.
    EXPECT_EQ(fText(fEpoch()), "1970-01-01 00:00:00");
    EXPECT_EQ(fEpoch().fSeconds(), -3600);
    EXPECT_LT(fEpoch(), fUtcNow());
    EXPECT_LT(tDateTime(1969, 7, 20), tDateTime(1969, 7, 21));
    EXPECT_EQ(tDateTime::fFromUtcClock(0).fSeconds(), -3600) << "UTC fields read as local time";
}

TEST(DateTime, ParsingAndFormatting)
{
    const tPinnedZone zone("UTC");
    struct tCase
    {
        const char* mText;
        const char* mExpected;
    };
    // The accepted texts show mixed separators, several blanks and a time without seconds. The
    // refused ones lack a day or a minute, end in a colon, have a blank before the colon or use
    // another separator; each gives the epoch.
    const tCase cases[] = {
        {"2014-03-07 18:05:09", "2014-03-07 18:05:09"},
        {"2014/3/7", "2014-03-07 00:00:00"},
        {"2014.03.07  18:05", "2014-03-07 18:05:00"},
        {"2014\\03-07", "2014-03-07 00:00:00"},
        {"2014-03", "1970-01-01 00:00:00"},
        {"2014-03-07 18", "1970-01-01 00:00:00"},
        {"2014-03-07 18:05:", "1970-01-01 00:00:00"},
        {"2014-03-07 18 :05", "1970-01-01 00:00:00"},
        {"2014_03_07", "1970-01-01 00:00:00"},
        {"", "1970-01-01 00:00:00"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fText(fParse(c.mText)), c.mExpected) << c.mText;
    }
    // The default format has no year and no seconds.
    EXPECT_EQ(tDateTime(2014, 3, 7, 18, 5, 9).fFormat(), "03_07_1805");
}
} // namespace Ekr::Time
