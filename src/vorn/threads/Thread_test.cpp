/*
 * Exercises the locks, atomics, thread objects, thread-local slots and event ring with real
 * threads. Small Thread subclasses supply bodies that block on events, count their runs or record
 * what they see, and the tests steer them through gates. Ordering comes from events, joins and
 * polled flags instead of sleeps, so results do not hang on timing. A test that starts such a
 * thread waits for its end before it reads the final results and lets the object go.
 */
#include "vorn/threads/Thread.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Error.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "vorn/threads/Atomic.hpp"
#include "vorn/threads/CriticalSection.hpp"
#include "vorn/threads/EventRing.hpp"
#include "vorn/threads/TlsSlotManager.hpp"

#include <atomic>
#include <sched.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vorn
{
namespace
{
using ThreadTest = Testing::LeakChecked;

// Answers whether another thread could take the section right now.
bool FreeForOthers(CriticalSection& section)
{
    // The try has to come from another thread, because the mutex is recursive and would let its
    // present holder in again. The join completes the write to taken before it is read.
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = section.TryLock();
            if (taken)
                section.Unlock();
        });
    other.join();
    return taken;
}

TEST_F(ThreadTest, SwitchableSectionLocksOnlyOnceEnabledAndStaysBalanced)
{
    SwitchableCriticalSection section;
    // Not enabled yet, so this Enter takes no lock and the section stays free.
    section.Enter();
    EXPECT_TRUE(FreeForOthers(section.Section()));
    // Enabled between Enter and Leave: that Leave still sees the section inactive.
    section.SetEnabled(true);
    section.Leave();
    EXPECT_TRUE(FreeForOthers(section.Section()));
    {
        // The first Enter since enabling, which turns the section active and really locks it.
        ScopedSwitchableLock hold(&section);
        EXPECT_FALSE(FreeForOthers(section.Section()));
    }
    EXPECT_TRUE(FreeForOthers(section.Section()));
    // Once active it keeps locking even when disabled again.
    section.SetEnabled(false);
    section.Enter();
    EXPECT_FALSE(FreeForOthers(section.Section()));
    section.Leave();
    // Null sections are skipped on construction and again on destruction.
    ScopedLock none(nullptr);
    ScopedSwitchableLock noneSwitchable(nullptr);
}

TEST_F(ThreadTest, OwnedSectionsLockAndFreeTheirMemory)
{
    OwnedCriticalSection section;
    ASSERT_NE(section.Get(), nullptr);
    section.Lock();
    EXPECT_TRUE(section.TryLock()) << "recursive for its owner";
    EXPECT_FALSE(FreeForOthers(*section.Get()));
    // Lock and TryLock each took a hold, so other threads get in only after the second Unlock.
    section.Unlock();
    section.Unlock();
    EXPECT_TRUE(FreeForOthers(*section.Get()));
}

TEST_F(ThreadTest, AtomicOperationsAnswerTheDocumentedValues)
{
    // The value goes 5, 6, 7. The exchange expecting 3 finds 7 and stores nothing; the one
    // expecting 7 also answers 7, but leaves 9.
    std::atomic<S32> value{5};
    EXPECT_EQ(AtomicIncrement(value), 5);
    EXPECT_EQ(AtomicAddRef(value), 7);
    EXPECT_EQ(AtomicCompareExchange(value, 3, 9), 7);
    EXPECT_EQ(value.load(), 7);
    EXPECT_EQ(AtomicCompareExchange(value, 7, 9), 7);
    EXPECT_EQ(value.load(), 9);
    struct First
    {
    };
    struct Second
    {
    };
    // Each type takes its number on its first call and keeps it in a static, so the third call
    // answers the first number again.
    const U32 first = TypeNumberOf<First>();
    EXPECT_EQ(TypeNumberOf<Second>(), first + 1);
    EXPECT_EQ(TypeNumberOf<First>(), first);
}

// Counts each run and then blocks until the gate opens, which lets a test hold the body in the
// running state. ApplyName is the first thing the entry routine calls, so a stop requested there
// arrives before the state is checked.
class GatedThread : public Thread
{
public:
    Event gate{false, true};
    std::atomic<int> runs{0};
    bool stopBeforeRun = false;

protected:
    void Run() override
    {
        ++runs;
        gate.Wait(-1);
    }
    void ApplyName() noexcept override
    {
        if (stopBeforeRun)
            RequestStop();
    }
};

TEST_F(ThreadTest, AThreadStoppedBeforeItRunsSkipsItsBodyButSignalsBoth)
{
    GatedThread thread;
    thread.stopBeforeRun = true;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.WaitUntilStarted(-1));
    EXPECT_TRUE(thread.WaitUntilFinished(-1));
    // Both events were signalled although Run was skipped, so neither wait above could hang.
    EXPECT_EQ(thread.runs.load(), 0);
    EXPECT_EQ(thread.GetState(), Thread::THREAD_STOPPED);
}

TEST_F(ThreadTest, WaitsStartAndPauseFollowTheState)
{
    GatedThread thread;
    EXPECT_TRUE(thread.WaitUntilFinished(0)) << "never started";
    ASSERT_TRUE(thread.Start());
    // Refused whether the new thread is still suspended or already running; the closed gate keeps
    // it from ending in between.
    EXPECT_FALSE(thread.Start());
    EXPECT_TRUE(thread.WaitUntilStarted(-1));
    EXPECT_TRUE(thread.WaitUntilStarted(0));
    EXPECT_FALSE(thread.WaitUntilFinished(0));
    // The started event is signalled before the state becomes running, so Pause could still fail
    // after WaitUntilStarted. A counted run proves that the state has changed.
    while (thread.runs.load() == 0)
        std::this_thread::yield();
    EXPECT_TRUE(thread.Pause());
    EXPECT_EQ(thread.GetState(), Thread::THREAD_SUSPENDED);
    EXPECT_FALSE(thread.Pause());
    EXPECT_TRUE(thread.Resume());
    EXPECT_EQ(thread.GetState(), Thread::THREAD_RUNNING);
    thread.gate.Set();
    EXPECT_TRUE(thread.WaitUntilFinished(-1));
    // A finished thread can be started again.
    ASSERT_TRUE(thread.Start());
    // The gate is a manual-reset event and still set, so the second run passes straight through.
    EXPECT_TRUE(thread.WaitUntilFinished(-1));
    EXPECT_EQ(thread.runs.load(), 2);
}

TEST_F(ThreadTest, NamesAndAffinity)
{
    GatedThread thread;
    U32 copied = 0;
    EXPECT_TRUE(thread.SetName("network", &copied));
    EXPECT_EQ(copied, 7u);
    const std::string longName(70, 'n');
    // Of 70 characters 63 are kept, and the answer is false because the name goes on.
    EXPECT_FALSE(thread.SetName(longName.c_str(), &copied));
    EXPECT_EQ(copied, 63u);
    EXPECT_EQ(std::string(thread.GetName()), std::string(63, 'n'));
    EXPECT_TRUE(thread.SetName(nullptr));
    EXPECT_STREQ(thread.GetName(), "");

    const U64 all = thread.GetDefaultAffinityMask();
    EXPECT_NE(all & 1, 0u);
    // Equal to the mask already stored, so it answers true before any processor is compared.
    EXPECT_TRUE(thread.SetAffinityMask(Thread::AFFINITY_NOT_SET));
    EXPECT_FALSE(thread.SetAffinityMask(0)) << "no processor in common";
    EXPECT_EQ(thread.GetAffinityMask(), Thread::AFFINITY_NOT_SET);
    // False does not mean rejected here: the thread is not started, so the mask is only kept. The
    // zero mask above was refused and changed nothing.
    EXPECT_FALSE(thread.SetAffinityMask(1)) << "stored, applied at the next start";
    EXPECT_EQ(thread.GetAffinityMask(), 1u);
    // Linux limits a thread name to 15 characters; a longer one must not keep the thread from
    // running to its end.
    EXPECT_TRUE(thread.SetName("a-name-longer-than-fifteen"));
    thread.gate.Set();
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.WaitUntilFinished(-1));
}

// Records the processors it may run on each time one of its gates opens.
class AffinityThread : public Thread
{
public:
    Event gates[2] = {Event{false, true}, Event{false, true}};
    // Resets itself, so one wait uses up one recording.
    Event recorded{false, false};
    std::atomic<bool> running{false};
    cpu_set_t seen[2] = {};

protected:
    void Run() override
    {
        running = true;
        for (int i = 0; i < 2; ++i)
        {
            gates[i].Wait(-1);
            // Written before recorded is set, so a test that has waited on the event may read the
            // entry.
            pthread_getaffinity_np(pthread_self(), sizeof(seen[i]), &seen[i]);
            recorded.Set();
        }
    }
};

// The processors the calling thread may use, below 64 and within the default mask.
std::vector<int> UsableProcessors(const Thread& thread)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    EXPECT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> usable;
    // The mask has 64 bits, so processors numbered 64 and above cannot be named in it.
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &allowed) && (thread.GetDefaultAffinityMask() >> cpu & 1))
            usable.push_back(cpu);
    return usable;
}

// A started thread takes a new mask at once and the answer is whether that worked; a mask that
// names none of the caller's processors leaves the thread free to use all of them. Once the thread
// has ended, a mask is kept for the next start.
TEST_F(ThreadTest, AffinityOfAStartedThreadIsAppliedAtOnce)
{
    AffinityThread thread;
    const std::vector<int> usable = UsableProcessors(thread);
    ASSERT_FALSE(usable.empty());
    const int first = usable.front();
    const int last = usable.back();
    ASSERT_TRUE(thread.Start());
    while (!thread.running)
        std::this_thread::yield();
    // With processors 0 to 3 the mask is 1 << 3 = 8, and the body must then see processor 3 alone.
    EXPECT_TRUE(thread.SetAffinityMask(U64(1) << last));
    EXPECT_EQ(thread.GetAffinityMask(), U64(1) << last);
    thread.gates[0].Set();
    ASSERT_TRUE(thread.recorded.Wait(-1));
    EXPECT_EQ(CPU_COUNT(&thread.seen[0]), 1);
    EXPECT_TRUE(CPU_ISSET(last, &thread.seen[0]));

    // From a caller pinned to the first processor, a mask of the last one names none of the
    // caller's: no affinity, that is the caller's processors. Bit 63 only makes the mask a new one.
    const bool twoProcessors = first != last;
    if (twoProcessors)
    {
        // A thread of its own is pinned, so the test's thread keeps its processors. It is joined
        // before the second gate opens, so the body records the mask set here.
        std::thread pinned(
            [&]
            {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(first, &one);
                EXPECT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(one), &one), 0);
                EXPECT_TRUE(thread.SetAffinityMask(U64(1) << 63 | U64(1) << last));
            });
        pinned.join();
    }
    thread.gates[1].Set();
    ASSERT_TRUE(thread.WaitUntilFinished(-1));
    EXPECT_EQ(CPU_COUNT(&thread.seen[1]), 1);
    // With a single processor the pinned step was skipped and the earlier mask still holds.
    EXPECT_TRUE(CPU_ISSET(twoProcessors ? first : last, &thread.seen[1]));

    // On a machine with processor 0 alone, the first bit by itself would repeat the stored mask
    // and answer true; bit 62 makes the mask a new one.
    const U64 next = U64(1) << 62 | U64(1) << first;
    EXPECT_FALSE(thread.SetAffinityMask(next)) << "ended: kept for the next start";
    EXPECT_EQ(thread.GetAffinityMask(), next);
}

class CountingThread : public Thread
{
public:
    explicit CountingThread(std::atomic<int>& count) : mCount(count) {}

protected:
    void Run() override { ++mCount; }

private:
    std::atomic<int>& mCount;
};

TEST_F(ThreadTest, TwoHundredThreadsStartAndEnd)
{
    // Declared before the threads and so destroyed after them, since their bodies add to it by
    // reference.
    std::atomic<int> count{0};
    std::vector<std::unique_ptr<CountingThread>> threads;
    for (int i = 0; i < 200; ++i)
    {
        // Held by pointer because a Thread can be neither copied nor moved, and the entry routine
        // keeps its address while the vector grows.
        threads.push_back(std::make_unique<CountingThread>(count));
        ASSERT_TRUE(threads.back()->Start());
    }
    for (auto& thread : threads)
        EXPECT_TRUE(thread->WaitUntilFinished(-1));
    EXPECT_EQ(count.load(), 200);
}

TEST_F(ThreadTest, SlotsAreTakenLowestFirstAndHoldOneValuePerThread)
{
    TlsSlotManager slots;
    // Eight slots, 0 to 7, are all there are, so the ninth Take answers -1. Slot 3 is then the
    // only free one and comes back next.
    for (S32 i = 0; i < 8; ++i)
        EXPECT_EQ(slots.Take(), i);
    EXPECT_EQ(slots.Take(), -1);
    slots.Free(3);
    EXPECT_EQ(slots.Take(), 3);

    int mine = 0, theirs = 0;
    TlsSlotManager::SetValue(5, &mine);
    // Starts as a non-null pointer, so finding null afterwards proves that the other thread read
    // its own empty slot.
    void* seenByOther = &mine;
    std::thread other(
        [&]
        {
            seenByOther = TlsSlotManager::GetValue(5);
            TlsSlotManager::SetValue(5, &theirs);
        });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(TlsSlotManager::GetValue(5), &mine);
    EXPECT_EQ(TlsSlotManager::GetValues()[TlsSlotManager::FIRST_VALUE + 5], &mine);
    // The slot holds the address of a local variable, so it is cleared before the test returns.
    TlsSlotManager::SetValue(5, nullptr);
}

// Reads the registry without a null check, so the core system must be initialized before this
// thread starts.
class RecordingThread : public Thread
{
public:
    Thread* seen = nullptr;
    U32 errorSeen = 99;

protected:
    void Run() override
    {
        seen = CoreSystem::GetThreadRegistry()->GetCurrentThread();
        SetError(ERROR_TIME_OUT);
        errorSeen = GetError();
    }
};

TEST_F(ThreadTest, RegisteredThreadsKeepTheirOwnErrorCode)
{
    ASSERT_TRUE(CoreSystem::Initialize());
    SetError(ERROR_CORRUPTED);
    RecordingThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.WaitUntilFinished(-1));
    EXPECT_EQ(thread.seen, &thread);
    EXPECT_EQ(thread.errorSeen, U32(ERROR_TIME_OUT));
    // The other thread set its own code after this one was set, yet this thread still reads the
    // earlier value.
    EXPECT_EQ(GetError(), U32(ERROR_CORRUPTED));
    EXPECT_EQ(CoreSystem::GetThreadRegistry()->GetCurrentThread(), nullptr);
    CoreSystem::Terminate();
    ClearError();
}

TEST_F(ThreadTest, EventRingKeepsTheOverwrittenEntrysFirstWords)
{
    EventRing<4, 28> ring;
    static_assert(sizeof(EventRing<4, 28>::Entry) == 28 && sizeof(EventRing<4, 32>::Entry) == 32);
    for (U32 i = 0; i < 4; ++i)
    {
        // Event 0 starts with the words 1 to 4, event 1 with 11 to 14, so a saved header tells
        // which entry it came from.
        const U32 event[7] = {10 * i + 1, 10 * i + 2, 10 * i + 3, 10 * i + 4, 0, 0, i};
        EXPECT_EQ(ring.Record(event), i);
    }
    const U32 fifth[7] = {91, 92, 93, 94, 95, 96, 97};
    // Number 4 falls on slot 4 % 4 = 0, so event 0 is replaced and its words 1 to 4 move to the
    // header.
    EXPECT_EQ(ring.Record(fifth), 4u);
    EXPECT_EQ(ring.GetEntry(0).words[0], 91u);
    EXPECT_EQ(ring.GetEntry(0).words[6], 97u);
    for (U32 i = 0; i < 4; ++i)
        EXPECT_EQ(ring.GetLastOverwritten(i), i + 1);
    EXPECT_EQ(ring.GetWriteCount(), 5u);
}

// Appends each message to the string passed as context, so a test can search the output.
void CollectText(void* context, U32, const char* text)
{
    *static_cast<std::string*>(context) += text;
}

TEST_F(ThreadTest, ProfilerDumpsOldestFirstAndWarnsWhenLapped)
{
    EventProfiler<4> profiler;
    for (U32 i = 0; i < 6; ++i)
    {
        const U32 event[7] = {i, 0, 0, 0, 0, 0, 100 + i};
        profiler.Record(event);
    }
    std::vector<U32> seen;
    // Captures nothing, so it converts to the plain function pointer Dump takes; the vector
    // travels through the context. Word 0 repeats the event's number, which checks that each entry
    // is paired with the right one.
    const auto visit = [](void* context, U32 number, const EventRing<4>::Entry& entry)
    {
        EXPECT_EQ(entry.words[0], number);
        static_cast<std::vector<U32>*>(context)->push_back(entry.words[6]);
    };
    std::string messages;
    ASSERT_TRUE(AddMessageOutput(CollectText, &messages));
    // Six events went into four slots, so 6 - 0 - 4 = 2 are lost and the dump visits numbers 2 to
    // 5.
    EXPECT_EQ(profiler.Dump(visit, &seen), 4u);
    EXPECT_EQ(seen, (std::vector<U32>{102, 103, 104, 105}));
    EXPECT_EQ(profiler.GetLostCount(), 2u);
    EXPECT_NE(messages.find("2 events were overwritten"), std::string::npos) << messages;

    messages.clear();
    const U32 last[7] = {6, 0, 0, 0, 0, 0, 106};
    profiler.Record(last);
    seen.clear();
    // The last dump ended at 6 and the count is now 7, so one event is visited and no warning is
    // printed.
    EXPECT_EQ(profiler.Dump(visit, &seen), 1u);
    EXPECT_EQ(seen, (std::vector<U32>{106}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(profiler.Dump(visit, &seen), 0u);
    // Removed before the string it writes to goes out of scope.
    RemoveMessageOutput(CollectText, &messages);
}
} // namespace
} // namespace Vorn
