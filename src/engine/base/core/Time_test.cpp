#include "engine/base/core/Time.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace Ekr
{
TEST(Time, StampArithmetic)
{
    const Time::tStamp now = Time::fGetStamp();
    EXPECT_EQ(Time::fStampDeltaSeconds(now, now), 0.0f);
    EXPECT_EQ(Time::fStampDeltaMs(now, now), 0.0f);
    EXPECT_EQ(Time::fAddSeconds(now, 0.0f), now);

    const Time::tStamp later = Time::fAddSeconds(now, 2.0f);
    const Time::tStamp earlier = Time::fAddSeconds(now, -2.0f);
    EXPECT_GT(later, now);
    EXPECT_LT(earlier, now);
    EXPECT_NEAR(Time::fStampDeltaSeconds(now, later), 2.0f, 1e-3f);
    EXPECT_NEAR(Time::fStampDeltaMs(earlier, now), 2000.0f, 1.0f);
    // The wrong order gives an enormous duration, never a negative one.
    EXPECT_GT(Time::fStampDeltaSeconds(later, now), 1e9f);
}

// Seconds whose ticks no 64-bit number holds (a breakable's "long ago" is -1e10 s, -1e19 ticks
// at a nanosecond counter) move the stamp by the most the signed or unsigned range holds; NaN
// moves it by nothing.
TEST(Time, FarSecondsSaturate)
{
    const Time::tStamp now = Time::fGetStamp();
    EXPECT_EQ(Time::fAddSeconds(now, -1e30f), now + (u64(1) << 63));
    EXPECT_EQ(Time::fAddSeconds(now, 1e30f), now - 1);
    EXPECT_EQ(Time::fAddSeconds(now, std::numeric_limits<f32>::quiet_NaN()), now);
}

TEST(ScopedLock, SameThreadEntersTwice)
{
    tCriticalSection section;
    tScopedLock outer(section);
    tScopedLock inner(section);
    tScopedLock timed(section, 0.0f);
    EXPECT_TRUE(outer.fLocked());
    EXPECT_TRUE(timed.fLocked());
}

TEST(ScopedLock, TimedLockGivesUpOnASectionHeldElsewhere)
{
    tCriticalSection section;
    {
        tScopedLock timed(section, 0.0f);
        EXPECT_TRUE(timed.fLocked());
    }
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder(
        [&]
        {
            tScopedLock lock(section);
            held = true;
            while (!release)
            {
                std::this_thread::yield();
            }
        });
    while (!held)
    {
        std::this_thread::yield();
    }
    {
        tScopedLock timed(section, 0.0f);
        EXPECT_FALSE(timed.fLocked());
        tScopedLock waiting(section, 0.01f);
        EXPECT_FALSE(waiting.fLocked());
    }
    release = true;
    holder.join();
    tScopedLock after(section, 0.0f);
    EXPECT_TRUE(after.fLocked());
}
} // namespace Ekr
