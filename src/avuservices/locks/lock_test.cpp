#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/locks/event.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/platform/threadId.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;

TEST(CriticalSection, NestedHoldsKeepTheOwnerUntilTheLastRelease)
{
    CriticalSection section("Test Lock", 0x40);
    EXPECT_EQ(section.getOwner(), CriticalSection::kNoOwner);
    EXPECT_EQ(section.lock(), getCurrentThreadId());
    section.lock();
    EXPECT_EQ(section.getRecursion(), 2);
    EXPECT_EQ(section.getOwner(), getCurrentThreadId());
    section.unlock();
    EXPECT_EQ(section.getOwner(), getCurrentThreadId());
    section.unlock();
    EXPECT_EQ(section.getRecursion(), 0);
    EXPECT_EQ(section.getOwner(), CriticalSection::kNoOwner);
    EXPECT_EQ(section.getLevel(), 0x40u);
}

TEST(CriticalSection, ANamelessLockIsReportedButWorksAndExcludesOtherThreads)
{
    AssertRecorder asserts;
    CriticalSection section("", 0);
    EXPECT_EQ(AssertRecorder::records().size(), 1u);

    int shared = 0;
    std::thread other(
        [&]
        {
            for (int i = 0; i < 10000; ++i)
            {
                ScopedCS guard(section);
                ++shared;
            }
        });
    for (int i = 0; i < 10000; ++i)
    {
        ScopedCS guard(section);
        ++shared;
    }
    other.join();
    EXPECT_EQ(shared, 20000);
}

TEST(Event, SignalWakesOneWaitAndTimeOutsExpire)
{
    Event event;
    EXPECT_FALSE(event.wait(0));
    EXPECT_FALSE(event.wait(5));
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0)) << "the signal is consumed";
    event.signal();
    event.reset();
    EXPECT_FALSE(event.wait(0));

    std::thread signaller(
        [&]
        {
            sleepMilliseconds(5);
            event.signal();
        });
    EXPECT_TRUE(event.wait(Event::kInfinite));
    signaller.join();
}

} // namespace
} // namespace avuservices
