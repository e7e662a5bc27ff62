/*
 * Checks that an event and its listeners stay consistent when callbacks change, refire or destroy
 * them. Recorders append their name and the context to one shared string, so a single comparison
 * shows who was called, in which order and by which firing. An optional action runs inside the
 * callback, which is where the tests disconnect, connect, fire again or destroy things. The list
 * counts on both sides then show what each firing left connected.
 */
#include "engine/base/containers/tCallbackEvent.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Ekr
{
namespace
{
using tIntEvent = tCallbackEvent<s32>;
using tListener = tCallbackListener<s32>;

// A listener that records its calls in a shared log as "name:context" and runs an optional
// action inside its callback.
struct tRecorder
{
    tRecorder(std::string& log, const char* name) : mLog(log), mName(name)
    {
        // The listener keeps this raw pointer, so a recorder must stay at its address; the
        // listener member also makes it non-copyable.
        mListener.fBind<&tRecorder::fOn>(this);
    }

    void fOn(s32 context)
    {
        // Logged before the action runs, so the entries of a nested firing come after the one that
        // caused it.
        mLog += mName + ":" + std::to_string(context) + " ";
        if (mAction)
        {
            mAction(context);
        }
    }

    std::string& mLog;
    std::string mName;
    std::function<void(s32)> mAction;
    tListener mListener;
};
} // namespace

TEST(CallbackEvent, ListenersAreCalledOnceEachInConnectionOrder)
{
    std::string log;
    tIntEvent event;
    event.fFire(1);
    EXPECT_EQ(event.mFiring.fCount(), 0u);

    tRecorder a(log, "a"), b(log, "b");
    tListener skipped; // no function: stays connected, never called
    event.fConnect(&b.mListener);
    event.fConnect(&a.mListener);
    // Repeated connections neither add an entry nor move b behind a; the count of 3 below is b, a
    // and the listener without a function.
    event.fConnect(&b.mListener);
    event.fConnect(&b.mListener);
    event.fConnect(&skipped);
    event.fConnect(nullptr);
    event.fFire(7);
    EXPECT_EQ(log, "b:7 a:7 ");
    EXPECT_EQ(event.mListeners.fCount(), 3u);
    EXPECT_EQ(event.mFiring.fCount(), 0u);
}

TEST(CallbackEvent, EitherSideMayBeDestroyedFirst)
{
    std::string log;
    auto first = std::make_unique<tIntEvent>();
    tIntEvent second, third;
    tRecorder other(log, "other");
    {
        tRecorder shared(log, "shared");
        for (tIntEvent* event : {first.get(), &second, &third})
        {
            event->fConnect(&other.mListener);
            event->fConnect(&shared.mListener);
        }
        ASSERT_EQ(shared.mListener.mEvents.fCount(), 3u);
        EXPECT_EQ(shared.mListener.mEvents[0], first.get());
        EXPECT_EQ(shared.mListener.mEvents[2], &third);
        // Destroying the event takes it out of both listeners' lists, so the second event moves up
        // to index 0.
        first.reset();
        EXPECT_EQ(shared.mListener.mEvents.fCount(), 2u);
        EXPECT_EQ(other.mListener.mEvents[0], &second);
    }
    // The shared recorder has left its scope, and its destructor has removed it from both
    // remaining events.
    for (tIntEvent* event : {&second, &third})
    {
        ASSERT_EQ(event->mListeners.fCount(), 1u);
        EXPECT_EQ(event->mListeners[0], &other.mListener);
    }
    tIntEvent fresh;
    fresh.fConnect(&other.mListener);
    fresh.fFire(3);
    EXPECT_EQ(log, "other:3 ");
}

TEST(CallbackEvent, AFireOnceEventUsesEachConnectionOnce)
{
    std::string log;
    tIntEvent event(1);
    tRecorder a(log, "a"), again(log, "again");
    // A fire-once event empties its list before the first call, so this connection is not refused
    // as a duplicate. It is missing from the running snapshot and is first used by the second
    // firing.
    again.mAction = [&](s32) { event.fConnect(&again.mListener); };
    event.fConnect(&a.mListener);
    event.fConnect(&again.mListener);
    event.fFire(1);
    EXPECT_EQ(log, "a:1 again:1 ");
    EXPECT_EQ(a.mListener.mEvents.fCount(), 0u);
    ASSERT_EQ(event.mListeners.fCount(), 1u);
    event.fFire(2);
    EXPECT_EQ(log, "a:1 again:1 again:2 ");
}

TEST(CallbackEvent, ChangesMadeByACallbackCountFromTheNextFiring)
{
    std::string log;
    tIntEvent event;
    tRecorder a(log, "a"), b(log, "b"), late(log, "late");
    // In the second firing both calls change nothing: b is already gone and the late listener is
    // already connected.
    a.mAction = [&](s32)
    {
        event.fDisconnect(&b.mListener);
        event.fConnect(&late.mListener);
    };
    event.fConnect(&a.mListener);
    event.fConnect(&b.mListener);
    event.fFire(1);
    event.fFire(2);
    EXPECT_EQ(log, "a:1 b:1 a:2 late:2 ");
}

TEST(CallbackEvent, ANestedFiringDoesNotCutTheOuterFiringShort)
{
    std::string log;
    tIntEvent event;
    tRecorder a(log, "a"), b(log, "b"), c(log, "c");
    b.mAction = [&](s32 context)
    {
        if (context == 1)
        {
            event.fFire(2);
        }
    };
    for (tRecorder* recorder : {&a, &b, &c})
    {
        event.fConnect(&recorder->mListener);
    }
    event.fFire(1);
    // The inner firing runs to its end inside b's callback, giving a:2 b:2 c:2; the outer one then
    // resumes with c:1. Sharing one snapshot would lose that last call.
    EXPECT_EQ(log, "a:1 b:1 a:2 b:2 c:2 c:1 ");
    EXPECT_EQ(event.mFiring.fCount(), 0u);
}

TEST(CallbackEvent, AListenerDestroyedDuringAFiringIsNotCalled)
{
    std::string log;
    tIntEvent event;
    tRecorder a(log, "a");
    auto doomed = std::make_unique<tRecorder>(log, "doomed");
    auto unhooked = std::make_unique<tRecorder>(log, "unhooked");
    a.mAction = [&](s32)
    {
        // Disconnected first and destroyed later: the pointer is still in the snapshot.
        event.fDisconnect(&unhooked->mListener);
        // This listener no longer has any event to disconnect from, so only the walk over the
        // running firings clears its snapshot entry.
        unhooked.reset();
        doomed.reset();
    };
    event.fConnect(&a.mListener);
    event.fConnect(&doomed->mListener);
    event.fConnect(&unhooked->mListener);
    event.fFire(1);
    EXPECT_EQ(log, "a:1 ");
    EXPECT_EQ(event.mListeners.fCount(), 1u);
}

TEST(CallbackEvent, AnEventDestroyedByItsCallbackEndsItsFiring)
{
    std::string log;
    auto event = std::make_unique<tIntEvent>();
    tRecorder a(log, "a"), b(log, "b");
    // The event dies while its own firing is on the stack, and the snapshot member with it, so the
    // loop must stop before reading either again.
    a.mAction = [&](s32) { event.reset(); };
    event->fConnect(&a.mListener);
    event->fConnect(&b.mListener);
    event->fFire(1);
    EXPECT_EQ(log, "a:1 ");
    // The event's destructor disconnected b as well, although b was never called.
    EXPECT_EQ(b.mListener.mEvents.fCount(), 0u);
}
} // namespace Ekr
