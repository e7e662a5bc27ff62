#include "engine/app/steam/tPlatformOpTimer.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
struct tSubject final : tPlatformOpSubject
{
    bool mReady = true;
    bool fIsReadyForPlatformOp() const override { return mReady; }
};
} // namespace

TEST(PlatformOpTimer, AStartedOperationWaitsForThePlatform)
{
    tPlatformOpTimer timer(7, 100, 0);
    EXPECT_EQ(timer.fState(), tPlatformOpTimer::cIdle);
    EXPECT_EQ(timer.fValue(), 7u);

    // An object that is not ready starts nothing.
    tRefCounterPtr<tSubject> subject(new tSubject());
    subject->mReady = false;
    timer.fStart(subject.fGetRawPtr(), 3);
    EXPECT_EQ(timer.fState(), tPlatformOpTimer::cIdle);
    EXPECT_EQ(timer.fObject(), nullptr);

    EXPECT_TRUE(timer.fArm(5));
    EXPECT_EQ(timer.fStamp(), 5u);
    subject->mReady = true;
    timer.fStart(subject.fGetRawPtr(), 3);
    EXPECT_EQ(timer.fState(), tPlatformOpTimer::cStarted);
    EXPECT_EQ(timer.fHandle(), 3u);
    EXPECT_EQ(timer.fStamp(), 0u) << "starting clears the stamp";
    // The platform never reports it complete here.
    for (int i = 0; i < 3; ++i)
    {
        timer.fPoll();
        EXPECT_EQ(timer.fState(), tPlatformOpTimer::cStarted);
    }
    timer.fReset(9, 0, 0);
    EXPECT_EQ(timer.fState(), tPlatformOpTimer::cIdle);
    EXPECT_EQ(timer.fValue(), 9u);
}

TEST(PlatformOpTimer, DeadlinesAgainstTheClockThatReadsZero)
{
    tPlatformOpTimer timer(0, 0, 0);
    // No stamp: never passed.
    EXPECT_FALSE(timer.fDeadlinePassed(0, 0));
    timer.fArm(1);
    // The clock at 0 has reached a deadline of 0, not one of 1 or of 2^32.
    EXPECT_TRUE(timer.fDeadlinePassed(0, 0));
    EXPECT_FALSE(timer.fDeadlinePassed(1, 0));
    EXPECT_FALSE(timer.fDeadlinePassed(0, 1));
    // Passed, but idle: nothing runs.
    EXPECT_TRUE(timer.fIsIdle());
}
} // namespace Ekr
