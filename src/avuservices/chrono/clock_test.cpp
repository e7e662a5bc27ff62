#include "avuservices/chrono/clockServer.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

class InjectedClock : public testing::InjectedSteadyClock
{
protected:
    InjectedClock() : InjectedSteadyClock(5 * kNanosecondsPerSecond) {}
};

TEST_F(InjectedClock, SteadyMillisecondsTruncate)
{
    now() = 999999;
    EXPECT_EQ(ClockSteady::getTimeMs(), 0u);
    now() = 2500000;
    EXPECT_EQ(ClockSteady::getTimeMs(), 2u);
    EXPECT_FALSE(isDeadlinePassed(2));
    EXPECT_TRUE(isDeadlinePassed(1));

    ElapsedTimer timer;
    now() += 7500;
    EXPECT_EQ(timer.getElapsedMicroseconds(false), 7u);
    EXPECT_EQ(timer.getElapsedMicroseconds(true), 0u);
}

TEST_F(InjectedClock, ServerClockIsSetOnceFromAValidTime)
{
    LibraryScope library;
    ClockServer clock;
    now() += 3 * kNanosecondsPerSecond;
    EXPECT_EQ(clock.getTime(), 3 * kNanosecondsPerSecond) << "before the sync it counts from its creation";

    struct Case
    {
        DateTime value;
        const char* printed;
    };
    const Case refused[] = {
        {DateTime(2026, 1, 1, 24, 0, 0), "2026-01-01 24:00:00 (INVALID TIME)"},
        {DateTime(2026, 0, 1, 0, 0, 0), "2026-00-01 (INVALID DATE) 00:00:00"},
        {DateTime(2026, 1, 32, 0, 0, 0), "2026-01-32 (INVALID DATE) 00:00:00"},
        {DateTime(2026, 1, 1, 0, 60, 0), "2026-01-01 00:60:00 (INVALID TIME)"},
        {DateTime(2026, 1, 1, 0, 0, 60), "2026-01-01 00:00:60 (INVALID TIME)"},
    };
    for (const Case& c : refused)
    {
        library.lines().clear();
        EXPECT_FALSE(clock.syncTime(c.value));
        EXPECT_TRUE(library.lines().contains(
            std::string("[AvuServices - Error| Core]: avuservices::ClockServer::syncTime "
                        "Received invalid server time: ") +
            c.printed));
    }
    EXPECT_FALSE(clock.isSynchronised());

    library.lines().clear();
    EXPECT_TRUE(clock.syncTime(DateTime(1970, 1, 1, 0, 0, 0)));
    EXPECT_TRUE(library.lines().contains("Server Clock is set to: 1970-01-01 00:00:00"));
    EXPECT_EQ(clock.getTime(), 0u);
    EXPECT_EQ(clock.getTimePointBeforeSync(), 3 * kNanosecondsPerSecond);
    now() += 90 * kNanosecondsPerSecond;
    EXPECT_EQ(clock.getTime(), 90 * kNanosecondsPerSecond);
    const DateTime now = clock.getServerDateTime();
    EXPECT_EQ(now.time.minute, 1);
    EXPECT_EQ(now.time.second, 30);

    library.lines().clear();
    EXPECT_FALSE(clock.syncTime(DateTime(2026, 1, 1, 0, 0, 0)));
    EXPECT_TRUE(library.lines().get().empty()) << "a second sync is refused silently";
}

TEST_F(InjectedClock, ServerTimeOfADateAndTheUnsyncedReport)
{
    EXPECT_EQ(ClockServer::toUnixNanoseconds(DateTime(1970, 1, 2, 0, 0, 1)), 86401 * kNanosecondsPerSecond);
    AssertRecorder asserts;
    ClockServer clock;
    EXPECT_EQ(clock.getTimePointBeforeSync(), 0u);
    EXPECT_EQ(AssertRecorder::records().size(), 1u);
}

} // namespace
} // namespace avuservices
