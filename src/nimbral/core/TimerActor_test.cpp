/*
 * Runs a TimerActor by hand: a rig starts it on a clock that the tests set, and a recording client
 * collects the ids it is called with. FireAt moves the clock, runs one update and returns just
 * that pass's calls, so a test states a time and the ids due at it. In each test the rig is
 * declared before the clients, so they are destroyed while the actor they arm timers on still
 * exists.
 */
#include "nimbral/core/TimerActor.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <vector>

namespace nimbral
{
namespace
{
using TimerActorTest = Vorn::Testing::LeakChecked;

class TimerTestClock : public MillisecondClock
{
public:
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    U32 now = 0;
};

// Notes every call; can kill or re-arm from inside OnTimer.
class TimerTestClient : public TimerClient
{
public:
    explicit TimerTestClient(TimerActor& actor) noexcept : mActor(actor) {}
    void OnTimer(const U32* idLocation) noexcept override
    {
        fired.push_back(*idLocation);
        // The kills come before the re-arm; in the other order KillAllTimers would also take the
        // timer just armed.
        if (killAllInside)
            mActor.KillAllTimers(this);
        if (killOwnInside)
            mActor.KillTimer(this, idLocation);
        if (rearmInside)
            mActor.SetTimer(this, rearmInside, 50);
    }
    std::vector<U32> fired;
    bool killAllInside = false;
    bool killOwnInside = false;
    // Null arms nothing. A timer record keeps this pointer and reads the id through it, so the
    // variable must outlive the timer.
    const U32* rearmInside = nullptr;

private:
    TimerActor& mActor;
};

struct TimerTestRig
{
    TimerTestRig()
    {
        actor.Init(nullptr, nullptr, nullptr);
        actor.Startup(nullptr, nullptr);
    }
    std::vector<U32> FireAt(U32 now, TimerTestClient& client)
    {
        clock.now = now;
        client.fired.clear();
        actor.Update(3);
        return client.fired;
    }
    // Declared before the actor, which holds its address: members are destroyed in reverse order,
    // so the clock goes last.
    TimerTestClock clock;
    TimerActor actor{&clock};
};

TEST_F(TimerActorTest, OneShotFiresOnceAfterItsDurationAlsoAcrossTheClockWrap)
{
    struct Case
    {
        U32 armedAt;
        U32 lastQuiet;
    };
    // The second case wraps: 0xFFFFFFC0 + 100 is 0x100000024, which a U32 keeps as 0x24, so the
    // expiry is a smaller number than the start.
    for (const Case& c : {Case{1000, 1100}, Case{0xFFFFFFC0u, 0x24}})
    {
        TimerTestRig rig;
        TimerTestClient client(rig.actor);
        const U32 id = 42;
        rig.clock.now = c.armedAt;
        EXPECT_EQ(rig.actor.SetTimer(&client, &id, 100), c.armedAt + 100);
        EXPECT_TRUE(rig.FireAt(c.armedAt + 50, client).empty());
        EXPECT_TRUE(rig.FireAt(c.lastQuiet, client).empty()); // exactly 100 ms: not yet
        EXPECT_EQ(rig.FireAt(c.lastQuiet + 1, client), std::vector<U32>{42});
        EXPECT_TRUE(rig.FireAt(c.lastQuiet + 500, client).empty());
        EXPECT_EQ(rig.actor.GetTimerCount(), 0u);
    }
}

TEST_F(TimerActorTest, ReArmingAPendingTimerRestartsIt)
{
    TimerTestRig rig;
    TimerTestClient client(rig.actor);
    const U32 id = 1;
    rig.actor.SetTimer(&client, &id, 100);
    rig.clock.now = 80;
    EXPECT_EQ(rig.actor.SetTimer(&client, &id, 100), 180u);
    EXPECT_EQ(rig.actor.GetTimerCount(), 1u);
    // 150 is past the first expiry of 100 but before the new one, 80 + 100 = 180.
    EXPECT_TRUE(rig.FireAt(150, client).empty());
    EXPECT_EQ(rig.FireAt(181, client), std::vector<U32>{1});
}

TEST_F(TimerActorTest, EveryUpdateTimersRunEachPassUntilKilled)
{
    TimerTestRig rig;
    TimerTestClient client(rig.actor);
    const U32 id = 7;
    rig.actor.SetTimer(&client, &id, 0);
    // With duration 0 a second arming adds a record instead of replacing the first, so each pass
    // calls the same id twice.
    rig.actor.SetTimer(&client, &id, 0);
    EXPECT_EQ(rig.FireAt(1, client), (std::vector<U32>{7, 7}));
    EXPECT_EQ(rig.FireAt(2, client), (std::vector<U32>{7, 7}));
    // Killing its own timer inside the call stops both records: the second is not called.
    client.killOwnInside = true;
    EXPECT_EQ(rig.FireAt(3, client), std::vector<U32>{7});
    EXPECT_EQ(rig.actor.GetTimerCount(), 0u);
    EXPECT_TRUE(rig.FireAt(4, client).empty());
}

TEST_F(TimerActorTest, KillingAndReArmingInsideOnTimerFreesEachRecordOnce)
{
    TimerTestRig rig;
    TimerTestClient client(rig.actor);
    const U32 first = 1;
    const U32 second = 2;
    const U32 again = 3;
    rig.actor.SetTimer(&client, &first, 10);
    rig.actor.SetTimer(&client, &second, 10);
    client.killAllInside = true;
    client.rearmInside = &again;
    // The first call kills the other due timer and arms a new one.
    EXPECT_EQ(rig.FireAt(20, client), std::vector<U32>{1});
    EXPECT_EQ(rig.actor.GetTimerCount(), 1u);
    client.killAllInside = false;
    client.rearmInside = nullptr;
    // Armed in the pass at 20 for 50 ms, the new timer expires at 70: quiet at 69, called at 71.
    EXPECT_TRUE(rig.FireAt(69, client).empty());
    EXPECT_EQ(rig.FireAt(71, client), std::vector<U32>{3});

    // A client that goes away takes its timers with it.
    {
        TimerTestClient passing(rig.actor);
        // One timer goes to each of the actor's two lists, so the count of 0 below shows that both
        // were emptied.
        rig.actor.SetTimer(&passing, &first, 10);
        rig.actor.SetTimer(&passing, &first, 0);
    }
    EXPECT_EQ(rig.actor.GetTimerCount(), 0u);
    rig.actor.SetTimer(&client, &first, 10);
    // The shutdown finds a timer still pending and frees its record while the client is alive.
    rig.actor.Shutdown();
    EXPECT_EQ(rig.actor.GetTimerCount(), 0u);
}
} // namespace
} // namespace nimbral
