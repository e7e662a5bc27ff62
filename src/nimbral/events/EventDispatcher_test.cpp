#include "nimbral/events/EventDispatcher.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "support/TestTime.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace nimbral
{
namespace
{
using EventDispatcherTest = Vorn::Testing::LeakChecked;

// An event that says who sent it and its place in that sender's sequence.
class DispatchTestEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DispatchTestEvent, "nimbral::DispatchTestEvent", Event)
    DispatchTestEvent(U32 producer = 0, U32 sequence = 0) noexcept : producer(producer), sequence(sequence) {}
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 producer;
    U32 sequence;
};

// Answers a fixed result and keeps what it saw; can post to a target while it is called.
class DispatchTestHandler : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        seen.push_back(IsA<DispatchTestEvent>(event) ? static_cast<DispatchTestEvent&>(event).sequence : ~0u);
        if (repostTo)
        {
            DispatchTestEvent again(0, 100 + U32(seen.size()));
            repostTo->Invoke(context, &again, GetRefId(), 0);
        }
        return answer;
    }
    S32 answer = EResult::Ok;
    std::vector<U32> seen;
    DispatcherByThread* repostTo = nullptr;
    LogContext* context = nullptr;
};

// Counts the wake-up calls of a dispatcher.
class DispatchTestWake : public WakeUpTarget
{
public:
    EResult Wake() noexcept override
    {
        ++count;
        return EResult::Ok;
    }
    int count = 0;
};

// Both dispatchers, and a log context for each thread.
struct DispatchTestCore
{
    DispatchTestCore()
    {
        network.mThreadIndex = 1;
        EventDispatcherInitParams params;
        EXPECT_EQ(actor.Init(nullptr, &params, nullptr).GetCode(), EResult::Ok);
    }
    ~DispatchTestCore() { actor.Teardown(); }
    DispatcherByThread& Main() { return *actor.GetDispatcher(0); }
    DispatcherByThread& Net() { return *actor.GetDispatcher(1); }
    Testing::CapturingLogContext main;
    Testing::CapturingLogContext network;
    EventDispatcher actor;
};

TEST_F(EventDispatcherTest, ReferenceIdsCarryThreadGenerationAndRefuseStaleIds)
{
    DispatchTestCore core;
    core.main.mLogger.SetGlobalLevel(LOG_INFO);
    DispatchTestHandler handler;
    S32 first = -1;
    ASSERT_EQ(core.actor.AddHandler(&first, &handler, 1, 5, &core.network).GetCode(), EResult::Ok);
    EXPECT_EQ(HandlerRefId::ThreadOf(first), 1u);
    EXPECT_EQ(HandlerRefId::TagOf(first), 5u);
    EXPECT_EQ(HandlerRefId::GenerationOf(first), 1u);
    EXPECT_LT(first, 0);
    EXPECT_EQ(core.actor.FindHandler(first), &handler);

    // Every registration of one slot advances its generation; the cursor comes back to a slot after
    // a full turn of the table.
    const U32 capacity = core.Net().GetCapacity();
    S32 id = first;
    std::vector<U32> generations;
    for (U32 round = 0; round < 32; ++round)
    {
        ASSERT_EQ(core.Net().RemoveHandler(id, nullptr).GetCode(), EResult::Ok);
        for (U32 i = 1; i < capacity; ++i)
        {
            S32 other = -1;
            ASSERT_EQ(core.Net().AddHandler(&other, 1, false, 0, nullptr).GetCode(), EResult::Ok);
            ASSERT_EQ(core.Net().RemoveHandler(other, nullptr).GetCode(), EResult::Ok);
        }
        S32 again = -1;
        ASSERT_EQ(core.Net()
                      .AddHandler(&again, reinterpret_cast<std::uintptr_t>(&handler), false, 0, nullptr)
                      .GetCode(),
                  EResult::Ok);
        ASSERT_EQ(HandlerRefId::SlotOf(again), HandlerRefId::SlotOf(first));
        generations.push_back(HandlerRefId::GenerationOf(again));
        if (round == 0)
        {
            // The first id is stale now: not found, and its removal is refused.
            EXPECT_EQ(core.actor.FindHandler(first), nullptr);
            EXPECT_EQ(core.Net().RemoveHandler(first, nullptr).GetCode(), EResult::Failed);
        }
        id = again;
    }
    EXPECT_EQ(generations[0], 2u);
    EXPECT_EQ(generations[29], 31u);
    EXPECT_EQ(generations[30], 0u); // the 32nd registration of the slot
    EXPECT_EQ(generations[31], 1u);

    ASSERT_EQ(core.Net().RemoveHandler(id, &core.main).GetCode(), EResult::Ok);
    core.main.mLines.clear();
    EXPECT_EQ(core.Net().RemoveHandler(id, &core.main).GetCode(), EResult::HandlerAlreadyRemoved);
    ASSERT_EQ(core.main.mLines.size(), 1u);
    EXPECT_EQ(core.main.mLines[0].channel, "handler");
    EXPECT_EQ(core.main.mLines[0].text,
              "EventDispatcher::DispatcherByThread::RemoveHandler - Handler already freed or cleared.");
    EXPECT_EQ(core.actor.RemoveHandler(-1, nullptr).GetCode(), EResult::Failed);
    EXPECT_EQ(core.Main().RemoveHandler(-1, nullptr).GetCode(), EResult::HandlerAlreadyRemoved);
}

TEST_F(EventDispatcherTest, TableDoublesWithFewerThanHundredFreeSlotsAndStopsAt65536)
{
    DispatchTestCore core;
    DispatcherByThread& table = core.Main();
    S32 id = -1;
    for (U32 i = 0; i < 16284; ++i)
        ASSERT_EQ(table.AddHandler(&id, 1, false, 0, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(table.GetCapacity(), 16384u);
    ASSERT_EQ(table.AddHandler(&id, 1, false, 0, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(table.GetCapacity(), 32768u);
    EXPECT_EQ(HandlerRefId::SlotOf(id), 16284u);

    for (U32 i = 16285; i < 65536; ++i)
        ASSERT_EQ(table.AddHandler(&id, 1, false, 0, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(table.GetCapacity(), 65536u);
    EXPECT_EQ(table.GetHandlerCount(), 65536u);
    EXPECT_EQ(table.AddHandler(&id, 1, false, 0, nullptr).GetCode(), EResult::Failed);
    // The slots past the first segment hold what was stored in them.
    EXPECT_EQ(HandlerRefId::SlotOf(id), 65535u);
    table.Teardown(nullptr); // the handlers are fakes: free the slots without reporting
}

TEST_F(EventDispatcherTest, PostingQueuesAcrossThreadsAndAnswersThroughResultEvents)
{
    DispatchTestCore core;
    DispatchTestHandler target;
    ResultHandler results;
    S32 targetId = -1;
    S32 resultsId = -1;
    ASSERT_EQ(core.actor.AddHandler(&targetId, &target, 1, 0, nullptr).GetCode(), EResult::Ok);
    ASSERT_EQ(core.actor.AddHandler(&resultsId, &results, 0, 0, nullptr).GetCode(), EResult::Ok);

    {
        // From the main thread: queued as a copy, so the caller's event may go at once.
        DispatchTestEvent request(0, 7);
        request.SetReplyTo(resultsId);
        request.SetCookie(MakeCookie(0x1234, 0xCAFE));
        EXPECT_EQ(core.actor.Invoke(&core.main, &request, targetId, 1).GetCode(), EResult::OkAsync);
    }
    EXPECT_TRUE(target.seen.empty());
    EXPECT_EQ(core.Net().GetQueuedCount(), 1);
    EXPECT_EQ(core.Net().Dispatch(&core.network).GetCode(), EResult::Ok);
    EXPECT_EQ(target.seen, std::vector<U32>{7});
    EXPECT_FALSE(results.HasResult()); // the answer is queued for the main thread
    core.Main().Dispatch(&core.main);
    ASSERT_TRUE(results.HasResult());
    EXPECT_EQ(results.GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(results.GetOperationTag(), 0x1234u);
    EXPECT_EQ(results.GetUserData(), 0xCAFEu);

    // From the network thread: delivered at once; the handler's failure travels back.
    target.answer = EResult::NotImplemented;
    DispatchTestEvent local(0, 8);
    local.SetReplyTo(resultsId);
    EXPECT_EQ(core.actor.Invoke(&core.network, &local, targetId, 1).GetCode(), EResult::NotImplemented);
    core.Main().Dispatch(&core.main);
    EXPECT_EQ(results.GetResult().GetCode(), EResult::NotImplemented);

    // Ok_Async and a missing reply-to produce no result event.
    results.ReleaseResult();
    target.answer = EResult::OkAsync;
    EXPECT_EQ(core.actor.Invoke(&core.network, &local, targetId, 1).GetCode(), EResult::OkAsync);
    target.answer = EResult::Ok;
    local.SetReplyTo(-1);
    EXPECT_EQ(core.actor.Invoke(&core.network, &local, targetId, 1).GetCode(), EResult::Ok);
    EXPECT_EQ(core.Main().GetQueuedCount(), 0);

    // Nowhere to go: -1 is refused, a removed handler answers through the result.
    auto* owned = NewObject<DispatchTestEvent>();
    owned->SetCallerOwned(false);
    EXPECT_EQ(core.actor.Invoke(&core.main, owned, -1, 1).GetCode(), EResult::InvalidHandlerReferenceId);
    ASSERT_EQ(core.actor.RemoveHandler(targetId, nullptr).GetCode(), EResult::Ok);
    local.SetReplyTo(resultsId);
    EXPECT_EQ(core.actor.Invoke(&core.network, &local, targetId, 1).GetCode(),
              EResult::HandlerAlreadyRemoved);
    core.Main().Dispatch(&core.main);
    EXPECT_EQ(results.GetResult().GetCode(), EResult::HandlerAlreadyRemoved);

    // A result handler takes nothing but result events.
    EXPECT_EQ(results.OnEvent(local).GetCode(), EResult::Failed);
    EXPECT_EQ(results.GetResult().GetCode(), EResult::HandlerAlreadyRemoved);
    core.actor.RemoveHandler(resultsId, nullptr);
}

// A handler of the network thread that queues its own next step at each delivery (a poll, as the
// joining session's wait for its clock) must not wake its thread: the wake-up would cut every
// wait of the thread short and keep it spinning at full speed until the poll ends.
TEST_F(EventDispatcherTest, AnEventTheThreadQueuesForItselfDoesNotWakeIt)
{
    DispatchTestCore core;
    DispatchTestWake wake;
    core.actor.SetWakeUp(1, &wake);
    DispatchTestHandler handler;
    handler.repostTo = &core.Net();
    handler.context = &core.network;
    S32 id = -1;
    ASSERT_EQ(core.actor.AddHandler(&id, &handler, 1, 0, nullptr).GetCode(), EResult::Ok);
    handler.SetRefId(id);
    DispatchTestEvent first(0, 7);
    core.actor.Invoke(&core.main, &first, id, 0);
    EXPECT_EQ(wake.count, 1); // from the main thread into an empty queue
    for (U32 round = 1; round <= 3; ++round)
    {
        core.Net().Dispatch(&core.network);
        EXPECT_EQ(handler.seen.size(), round);
        EXPECT_EQ(core.Net().GetQueuedCount(), 1); // the next step waits for the next round
        EXPECT_EQ(wake.count, 1) << "round " << round;
    }
    handler.repostTo = nullptr;
    core.Net().Dispatch(&core.network);
    EXPECT_EQ(handler.seen, (std::vector<U32>{7, 101, 102, 103}));
    EXPECT_EQ(core.Net().GetQueuedCount(), 0);
    // Another thread's event into the empty queue wakes the thread again.
    DispatchTestEvent later(0, 8);
    core.actor.Invoke(&core.main, &later, id, 0);
    EXPECT_EQ(wake.count, 2);
    core.Net().Dispatch(&core.network);
    core.actor.SetWakeUp(1, nullptr);
    core.actor.RemoveHandler(id, nullptr);
}

TEST_F(EventDispatcherTest, DispatchDeliversOnlyWhatWasQueuedAndWakesOnlyAnEmptyQueue)
{
    DispatchTestCore core;
    DispatchTestWake wake;
    core.actor.SetWakeUp(1, &wake);
    DispatchTestHandler handler;
    handler.repostTo = &core.Net();
    handler.context = &core.main;
    S32 id = -1;
    ASSERT_EQ(core.actor.AddHandler(&id, &handler, 1, 0, nullptr).GetCode(), EResult::Ok);
    handler.SetRefId(id);
    for (U32 i = 0; i < 3; ++i)
    {
        DispatchTestEvent event(0, i);
        core.actor.Invoke(&core.main, &event, id, 0);
    }
    EXPECT_EQ(wake.count, 1);
    // Each delivery queues one more event: they wait for the next pass.
    core.Net().Dispatch(&core.network);
    EXPECT_EQ(handler.seen, (std::vector<U32>{0, 1, 2}));
    EXPECT_EQ(core.Net().GetQueuedCount(), 3);
    EXPECT_EQ(wake.count, 1); // the reposts found the queue not empty
    handler.repostTo = nullptr;
    core.Net().Dispatch(&core.network);
    EXPECT_EQ(handler.seen, (std::vector<U32>{0, 1, 2, 101, 102, 103}));
    DispatchTestEvent event;
    core.actor.Invoke(&core.main, &event, id, 0);
    EXPECT_EQ(wake.count, 2);
    core.actor.SetWakeUp(1, nullptr);
    // Left queued and left registered: teardown frees the event and reports the handler.
    core.network.mLines.clear();
    core.Net().Teardown(&core.network);
    ASSERT_EQ(core.network.mLines.size(), 1u);
    EXPECT_EQ(core.network.mLines[0].channel, "eventdispatcher");
    EXPECT_EQ(core.network.mLines[0].text, "Handler " + std::to_string(id) + " was not removed");
    EXPECT_EQ(handler.seen.size(), 6u);
}

TEST_F(EventDispatcherTest, DoubleReferencesAreFollowedAndClearedDepthFirst)
{
    DispatchTestCore core;
    DispatchTestHandler handler;
    S32 id = -1;
    S32 first = -1;
    S32 second = -1;
    ASSERT_EQ(core.actor.AddHandler(&id, &handler, 0, 0, nullptr).GetCode(), EResult::Ok);
    ASSERT_EQ(core.actor.AddHandlerReference(&first, id, 3, nullptr).GetCode(), EResult::Ok);
    ASSERT_EQ(core.actor.AddHandlerReference(&second, first, 3, nullptr).GetCode(), EResult::Ok);
    EXPECT_TRUE(HandlerRefId::IsDoubleRef(second));
    EXPECT_EQ(core.actor.FindHandler(second), &handler);
    DispatchTestEvent event(0, 9);
    EXPECT_EQ(core.actor.Invoke(&core.main, &event, second, 1).GetCode(), EResult::Ok);
    EXPECT_EQ(handler.seen, std::vector<U32>{9});

    core.Main().ClearAllHandlerSoftReference(id, nullptr);
    EXPECT_EQ(core.actor.FindHandler(first), nullptr);
    EXPECT_EQ(core.actor.FindHandler(second), nullptr);
    EXPECT_EQ(core.actor.FindHandler(id), &handler);
    EXPECT_EQ(core.Main().GetHandlerCount(), 1u);
    core.actor.RemoveHandler(id, nullptr);
}

// Answers synchronous calls with what the data says, with or without the sender.
class DispatchTestSyncHandler : public SenderAwareHandler
{
public:
    EResult OnEventWithSender(LogContext*, Event&) noexcept override { return EResult::Ok; }
    EResult OnSyncEventWithSender(LogContext* sender, const CallRecord&, void* data) noexcept override
    {
        lastSender = sender;
        return *static_cast<S32*>(data);
    }
    LogContext* lastSender = nullptr;
};

TEST_F(EventDispatcherTest, SynchronousCallsAnswerAtOnceAndPostTheirResult)
{
    DispatchTestCore core;
    DispatchTestSyncHandler handler;
    ResultHandler results;
    S32 id = -1;
    S32 resultsId = -1;
    ASSERT_EQ(core.actor.AddHandler(&id, &handler, 0, 0, nullptr).GetCode(), EResult::Ok);
    ASSERT_EQ(core.actor.AddHandler(&resultsId, &results, 0, 0, nullptr).GetCode(), EResult::Ok);
    S32 answer = EResult::NotImplemented;
    CallRecord record{resultsId, MakeCookie(3, 4)};
    EXPECT_EQ(core.Main().CallHandler(&core.main, record, &answer, id).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(handler.lastSender, &core.main);
    ASSERT_TRUE(results.HasResult()); // same thread: the result was delivered at once
    EXPECT_EQ(results.GetResult().GetCode(), EResult::NotImplemented);
    EXPECT_EQ(results.GetUserData(), 4u);
    // The plain handler base does not take calls; a missing handler answers -999996.
    ResultHandler plain;
    S32 plainId = -1;
    ASSERT_EQ(core.actor.AddHandler(&plainId, &plain, 0, 0, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(core.Main().CallHandler(&core.main, CallRecord{}, &answer, plainId).GetCode(),
              EResult::NotImplemented);
    core.actor.RemoveHandler(plainId, nullptr);
    EXPECT_EQ(core.Main().CallHandler(&core.main, CallRecord{}, &answer, plainId).GetCode(),
              EResult::HandlerAlreadyRemoved);
    core.actor.RemoveHandler(id, nullptr);
    core.actor.RemoveHandler(resultsId, nullptr);
}

// An object module's event, whose queueing the dispatcher traces.
class DispatchTestMasterUnicast : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DispatchTestMasterUnicast, "nimbral::sonvel::object::outEvent::MasterUnicast", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 GetObjectRefId() const noexcept override { return 77; }
};

TEST_F(EventDispatcherTest, ObjectEventsAreTracedWhenQueuedAcrossOrBehindOthers)
{
    DispatchTestCore core;
    for (Testing::CapturingLogContext* context : {&core.main, &core.network})
        context->mLogger.SetChannelLevel(LogChannel(LOG_TRYSYNC).GetId(), LOG_INFO);
    DispatchTestHandler handler;
    S32 id = -1;
    ASSERT_EQ(core.actor.AddHandler(&id, &handler, 1, 0, nullptr).GetCode(), EResult::Ok);
    DispatchTestMasterUnicast event;
    DispatchTestEvent plain;
    core.actor.Invoke(&core.main, &plain, id, 1); // not traced
    core.actor.Invoke(&core.main, &event, id, 1);
    core.actor.Invoke(&core.network, &event, id, 1); // at once, behind queued events
    const std::string prefix = "EventDispatcher::DispatcherByThread::Invoke:";
    const std::string subject = "(Event nimbral::sonvel::object::outEvent::MasterUnicast)(ObjectRefId 77)";
    ASSERT_EQ(core.main.mLines.size(), 1u);
    EXPECT_EQ(core.main.mLines[0].channel, "trysync");
    EXPECT_EQ(core.main.mLines[0].text, prefix + "0:TRYSYNC - ** SKIP **" + subject + "(Queue size 1)");
    ASSERT_EQ(core.network.mLines.size(), 1u);
    EXPECT_EQ(core.network.mLines[0].text, prefix + "1:TrySync - Queue " + subject);
    EXPECT_EQ(handler.seen.size(), 1u);
    core.Net().Dispatch(&core.network);
    core.actor.RemoveHandler(id, nullptr);
}

// Counts result events per producer and checks each producer's order.
class DispatchTestResults : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        if (!IsA<ResultEvent>(event) || static_cast<ResultEvent&>(event).GetResult().GetCode() != EResult::Ok)
            ++faults;
        const U32 producer = event.GetOperationTag();
        if (producer >= next.size() || event.GetUserData() != next[producer])
            ++faults;
        else
            ++next[producer];
        ++count;
        return EResult::Ok;
    }
    std::vector<U32> next = std::vector<U32>(4, 0);
    U32 count = 0;
    U32 faults = 0;
};

// Checks that each producer's events arrive once and in order.
class DispatchTestSink : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        auto& sequenced = static_cast<DispatchTestEvent&>(event);
        if (sequenced.producer >= next.size() || sequenced.sequence != next[sequenced.producer])
            ++faults;
        else
            ++next[sequenced.producer];
        received.fetch_add(1, std::memory_order_release);
        return EResult::Ok;
    }
    std::vector<U32> next = std::vector<U32>(4, 0);
    U32 faults = 0;
    std::atomic<U32> received{0};
};

TEST_F(EventDispatcherTest, FourProducersReachTheNetworkThreadOnceAndInOrder)
{
    constexpr U32 PRODUCERS = 4;
    constexpr U32 EVENTS = 10000;
    constexpr U32 TOTAL = PRODUCERS * EVENTS;
    DispatchTestCore core;
    DispatchTestSink sink;
    DispatchTestResults results;
    S32 sinkId = -1;
    S32 resultsId = -1;
    ASSERT_EQ(core.actor.AddHandler(&sinkId, &sink, 1, 0, nullptr).GetCode(), EResult::Ok);
    ASSERT_EQ(core.actor.AddHandler(&resultsId, &results, 0, 0, nullptr).GetCode(), EResult::Ok);

    std::atomic<bool> stop{false};
    std::thread network(
        [&]
        {
            // Bounded by the test's time: gives up then rather than hanging the test.
            const auto limit = TestSupport::fTestDeadline();
            while (sink.received.load(std::memory_order_acquire) < TOTAL && !stop.load() &&
                   std::chrono::steady_clock::now() < limit)
            {
                if (core.Net().GetQueuedCount() == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                core.Net().Dispatch(&core.network);
            }
        });
    std::vector<std::thread> producers;
    for (U32 p = 0; p < PRODUCERS; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                for (U32 i = 0; i < EVENTS; ++i)
                {
                    DispatchTestEvent event(p, i);
                    event.SetReplyTo(resultsId);
                    event.SetCookie(MakeCookie(p, i));
                    core.actor.Invoke(&core.main, &event, sinkId, 1);
                }
            });
    }
    const auto limit = TestSupport::fTestDeadline();
    while (results.count < TOTAL && std::chrono::steady_clock::now() < limit)
    {
        if (core.Main().GetQueuedCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        core.Main().Dispatch(&core.main);
    }
    for (std::thread& producer : producers)
        producer.join();
    stop.store(true);
    network.join();

    EXPECT_EQ(sink.received.load(), TOTAL);
    EXPECT_EQ(sink.faults, 0u);
    EXPECT_EQ(sink.next, std::vector<U32>(PRODUCERS, EVENTS));
    EXPECT_EQ(results.count, TOTAL);
    EXPECT_EQ(results.faults, 0u);
    core.actor.RemoveHandler(sinkId, nullptr);
    core.actor.RemoveHandler(resultsId, nullptr);
}
} // namespace
} // namespace nimbral
