#include "nimbral/packer/CTransmissionHistoryMessage.hpp"
#include "nimbral/packer/CTransmissionHistoryTouchedBits.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/StreamPacketPorts.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
// A numbered message that counts how often it completes and keeps its last result.
class NumberedMessage : public OutgoingMessage
{
public:
    NumberedMessage(U32 number, U32 key, std::vector<std::string>* trace) : number(number), trace(trace)
    {
        orderingKey = key;
        size = 10;
    }
    void Complete(const EResult& result) noexcept override
    {
        OutgoingMessage::Complete(result);
        ++completions;
        if (trace)
            trace->push_back("complete " + std::to_string(number) + " " + std::to_string(result.GetCode()));
    }
    U32 number;
    int completions = 0;
    std::vector<std::string>* trace;
};

// The owner's listeners: every call is traced in order.
class Owner : public HistoryNotificationListener,
              public HistoryThresholdListener,
              public MessageQueuedListener
{
public:
    void OnHistoryChanged(LogContext*) noexcept override { trace.push_back("changed"); }
    EResult OnThresholdRaise(LogContext*, U32 peerId) noexcept override
    {
        trace.push_back("raise " + std::to_string(peerId));
        return EResult::Ok;
    }
    EResult OnThresholdClear(LogContext*, U32 peerId) noexcept override
    {
        trace.push_back("clear " + std::to_string(peerId));
        return EResult::Ok;
    }
    void OnMessageQueued(LogContext*, U32) noexcept override { ++queued; }
    std::vector<std::string> trace;
    int queued = 0;
};

// What every test works with; made in SetUp and gone before the leak check.
struct Harness
{
    Harness()
    {
        log.mLogger.SetGlobalLevel(4);
        window.Init(&port, &log);
    }
    ~Harness() { window.Clear(); }

    Testing::CapturingLogContext log;
    Testing::FakeStreamPort port;
    TransmissionWindow window;
    TransmissionMessagePool pool{"CTransmissionMessage.Test", 16, Vorn::ObjectPool::NO_LIMIT, 0.0f};
    TransmissionTouchedBitsPool touchedPool{"CTransmissionMessage.TouchedBits", 16,
                                            Vorn::ObjectPool::NO_LIMIT, 0.0f};
    Owner owner;
};

class TransmissionHistoryTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        harness = std::make_unique<Harness>();
    }
    void TearDown() override
    {
        ReleaseMessages();
        harness.reset();
        LeakChecked::TearDown();
    }

    // A message the history queues with a new sequence number and id; the history and the test
    // share it.
    NumberedMessage* Queue(CTransmissionHistoryMessage& history, U32 number, U32 key = 0, U32 stamp = 0)
    {
        auto* message = NewObject<NumberedMessage>(number, key, &owner().trace);
        message->stamp = stamp;
        message->AddRef();
        messages.push_back(message);
        history.PushMessage(MessageEntry(message), true, true);
        return message;
    }
    // One packet: a slot, a transmission carrying the last `count` queued messages, then "sent".
    CTransmissionSlot* SendMessages(CTransmissionHistoryMessage& history, U32 count)
    {
        CTransmissionSlot* slot = window().Open(&log(), nextPacket++);
        CTransmissionMessage* transmission = history.AddTransmission(&log(), slot->GetTransmissionId());
        if (!transmission)
            return slot;
        const U32 queued = history.GetQueuedCount();
        for (U32 i = 0; i < count; ++i)
            transmission->AddMessage(history.GetMessageAt(queued - 1 - i));
        history.PopMessageCount(&log(), count);
        slot->SetStatus(&log(), CTransmissionSlot::STATUS_SENT);
        return slot;
    }
    void ReleaseMessages()
    {
        for (NumberedMessage* message : messages)
            message->Release();
        messages.clear();
    }
    bool Logged(const std::string& piece) const
    {
        for (const auto& line : harness->log.mLines)
            if (line.text.find(piece) != std::string::npos)
                return true;
        return false;
    }
    Testing::CapturingLogContext& log() { return harness->log; }
    TransmissionWindow& window() { return harness->window; }
    TransmissionMessagePool& pool() { return harness->pool; }
    Owner& owner() { return harness->owner; }

    std::unique_ptr<Harness> harness;
    std::vector<NumberedMessage*> messages;
    U32 nextPacket = 1;
};

TEST_F(TransmissionHistoryTest, DeliveredPacketCompletesItsMessagesOnceAfterTellingTheOwner)
{
    CTransmissionHistoryMessage history(&log(), 0, &pool());
    history.Init(&owner(), &owner());
    history.SetWindow(&window());
    Queue(history, 1);
    Queue(history, 2);
    CTransmissionSlot* slot = SendMessages(history, 2);
    EXPECT_EQ(history.GetTransmissionCount(), 1u);
    EXPECT_EQ(pool().GetInUseCount(), 1u);
    EXPECT_EQ(slot->GetListeners().Count(), 2u);

    slot->OnPacketResult(&log(), false);
    // The history hears first, then every carried message completes with success, once.
    EXPECT_EQ(owner().trace, (std::vector<std::string>{"changed", "complete 2 1", "complete 1 1"}));
    EXPECT_EQ(history.GetTransmissionCount(), 0u);
    EXPECT_EQ(pool().GetInUseCount(), 0u);
    EXPECT_EQ(slot->GetListeners().Count(), 0u);
    EXPECT_EQ(slot->GetStatus(), U32(CTransmissionSlot::STATUS_DELIVERED));
    EXPECT_TRUE(history.GetFlags() & CTransmissionHistory::FLAG_CHANGED);
    // The end of the transmission is logged with its packet's id, although it has left the slot.
    const std::string terminated =
        "CTransmissionHistoryMessage::OnTransmissionTerminate  toPeerId=0 transmissionId=";
    EXPECT_TRUE(Logged(terminated + std::to_string(slot->GetTransmissionId())));
    EXPECT_FALSE(Logged(terminated + "4294967295"));
    // A second report is stale for the slot's listeners: nobody is told twice.
    slot->OnPacketResult(&log(), false);
    EXPECT_EQ(owner().trace.size(), 3u);
    for (NumberedMessage* message : messages)
        EXPECT_EQ(message->completions, 1);
    history.Shutdown();
    ReleaseMessages();
}

TEST_F(TransmissionHistoryTest, LostPacketRequeuesItsMessagesInWritingOrderWithTheirOldIds)
{
    CTransmissionHistoryMessage history(&log(), 0, &pool());
    history.Init(&owner(), &owner());
    history.SetQueuedListener(&owner());
    history.SetWindow(&window());
    Queue(history, 10, 5);
    Queue(history, 11, 1);
    Queue(history, 12, 5);
    history.SortMessages();
    // Highest key last, and within a key the lowest id last: 11, 12, 10.
    EXPECT_EQ(static_cast<NumberedMessage*>(history.GetMessageAt(2).Get())->number, 10u);
    EXPECT_EQ(static_cast<NumberedMessage*>(history.GetMessageAt(1).Get())->number, 12u);
    CTransmissionSlot* slot = SendMessages(history, 2); // 10, then 12
    EXPECT_EQ(history.GetQueuedCount(), 1u);
    EXPECT_EQ(history.GetQueuedSize(), 10u);
    const U32 queuedBefore = owner().queued;

    slot->OnPacketResult(&log(), true);
    ASSERT_EQ(history.GetQueuedCount(), 3u);
    EXPECT_EQ(owner().queued, int(queuedBefore + 2));
    // 12 went back first, so 10 (written first) is last again and goes next.
    const MessageEntry last = history.GetMessageAt(2);
    const MessageEntry middle = history.GetMessageAt(1);
    EXPECT_EQ(static_cast<NumberedMessage*>(last.Get())->number, 10u);
    EXPECT_EQ(last.id, 0u);
    EXPECT_EQ(last.sequence, 1u);
    EXPECT_EQ(static_cast<NumberedMessage*>(middle.Get())->number, 12u);
    EXPECT_EQ(middle.id, 2u);
    EXPECT_EQ(history.GetIdCounter(), 3u);
    for (NumberedMessage* message : messages)
        EXPECT_EQ(message->completions, 0);
    EXPECT_EQ(pool().GetInUseCount(), 0u);

    // Shutdown completes what is still queued as not sent.
    history.Shutdown();
    for (NumberedMessage* message : messages)
        EXPECT_EQ(message->completion.GetCode(), S32(EResult::MessageNotSent));
    EXPECT_TRUE(
        Logged("CTransmissionHistoryMessage::Shutdown  for PeerId=0 Remaining messages not sent = 3"));
    ReleaseMessages();
}

TEST_F(TransmissionHistoryTest, EverySortGivesTheSendOrderWhateverWasQueuedSince)
{
    // Passes of a sender: new messages of a few keys queued, a sort, some sent from the end, some
    // of those lost and queued again with their ids, and so on. After each sort the queue must be
    // the whole of it ordered by key, and within a key by id from the highest down, as an
    // independent sort of the queued (key, id) pairs gives it.
    CTransmissionHistoryMessage history(&log(), 0, &pool());
    history.Init(&owner(), &owner());
    history.SetWindow(&window());
    std::mt19937 random(29);
    U32 number = 0;
    for (int pass = 0; pass < 400; ++pass)
    {
        // Mostly one key, as a channel queues them; sometimes a burst of mixed keys.
        const bool mixed = pass % 37 == 5;
        for (U32 n = U32(random() % (mixed ? 40 : 12)); n-- > 0;)
            Queue(history, number++, mixed ? U32(random() % 4) : 2);
        std::vector<std::pair<U32, U32>> expected;
        for (U32 i = 0; i < history.GetQueuedCount(); ++i)
        {
            const MessageEntry entry = history.GetMessageAt(i);
            expected.emplace_back(entry.Get()->orderingKey, entry.id);
        }
        std::sort(expected.begin(), expected.end(),
                  [](const std::pair<U32, U32>& a, const std::pair<U32, U32>& b)
                  { return a.first < b.first || (a.first == b.first && a.second > b.second); });
        history.SortMessages();
        ASSERT_EQ(history.GetQueuedCount(), expected.size());
        for (U32 i = 0; i < expected.size(); ++i)
        {
            const MessageEntry entry = history.GetMessageAt(i);
            ASSERT_EQ(entry.Get()->orderingKey, expected[i].first) << "pass " << pass << " at " << i;
            ASSERT_EQ(entry.id, expected[i].second) << "pass " << pass << " at " << i;
        }
        // A packet's worth sent: some delivered, the rest lost and back at the end.
        const U32 sent = std::min(history.GetQueuedCount(), U32(random() % 10));
        if (sent == 0)
            continue;
        CTransmissionSlot* slot = SendMessages(history, sent);
        slot->OnPacketResult(&log(), random() % 3 == 0);
    }
    history.Shutdown();
    ReleaseMessages();
}

TEST_F(TransmissionHistoryTest, ThresholdsRaiseAndClearOncePerCrossing)
{
    struct Case
    {
        U8 set;
        U8 raise;
        U8 clear;
    };
    for (const Case& c : {Case{5, 5, 5}, Case{6, 6, 1}, Case{2, 2, 2}})
    {
        CTransmissionHistoryMessage history(&log(), 0, &pool());
        history.SetTransmissionThreshold(c.set);
        EXPECT_EQ(history.GetRaiseThreshold(), c.raise);
        EXPECT_EQ(history.GetClearThreshold(), c.clear);
    }

    CTransmissionHistoryMessage history(&log(), 0, &pool());
    history.Init(&owner(), &owner());
    history.SetWindow(&window());
    history.SetPeerId(7);
    history.SetTransmissionThreshold(6);
    std::vector<CTransmissionSlot*> slots;
    for (U32 i = 0; i < 8; ++i)
    {
        Queue(history, i);
        slots.push_back(SendMessages(history, 1));
    }
    EXPECT_EQ(owner().trace, (std::vector<std::string>{"raise 7"}));
    // Down to 2 outstanding: not yet cleared; at 1 it clears, once.
    for (U32 i = 0; i < 6; ++i)
        slots[i]->OnPacketResult(&log(), false);
    EXPECT_EQ(std::count(owner().trace.begin(), owner().trace.end(), "clear 7"), 0);
    slots[6]->OnPacketResult(&log(), false);
    slots[7]->OnPacketResult(&log(), false);
    EXPECT_EQ(std::count(owner().trace.begin(), owner().trace.end(), "clear 7"), 1);
    EXPECT_EQ(std::count(owner().trace.begin(), owner().trace.end(), "raise 7"), 1);
    history.Shutdown();
    ReleaseMessages();
}

TEST_F(TransmissionHistoryTest, PoppingALongQueueKeepsRoomForTwoHundredFiftySix)
{
    CTransmissionHistoryMessage history(&log(), 0, &pool());
    for (U32 i = 0; i < 300; ++i)
        Queue(history, i);
    history.PopMessageCount(&log(), 5);
    EXPECT_EQ(history.GetQueuedCount(), 295u);
    // The first entries stay.
    EXPECT_EQ(static_cast<NumberedMessage*>(history.GetMessageAt(0).Get())->number, 0u);
    EXPECT_EQ(history.GetQueuedSize(), 2950u);
    history.PopMessageCount(&log(), 295);
    EXPECT_EQ(history.GetQueuedCount(), 0u);
    EXPECT_EQ(history.GetQueueCapacity(), 256u);
    EXPECT_EQ(history.GetQueuedSize(), 0u);
    size_t resized = 0;
    for (const auto& line : harness->log.mLines)
        resized += line.text == "CTransmissionHistoryMessage::PopMessageCount - Resizing to threshold 256";
    EXPECT_EQ(resized, 1u);
    ReleaseMessages();
}

// A pass that takes its written entries out of the queue (no new references) leaves the same
// queue as one that copies them: the count, the queued bytes (10 a message) and each message's
// references, whether it pops all it took or only some of a longer queue.
TEST_F(TransmissionHistoryTest, EntriesTakenByAPassLeaveTheQueueAsCopiesDo)
{
    CTransmissionHistoryMessage history(&log(), 0, &pool());
    for (U32 i = 0; i < 6; ++i)
        Queue(history, i);
    ASSERT_EQ(history.GetQueuedSize(), 60u);
    // Peeking touches nothing.
    EXPECT_EQ(static_cast<NumberedMessage*>(history.PeekMessageAt(5).Get())->number, 5u);
    EXPECT_EQ(history.GetQueuedSize(), 60u);
    // Two written from the back, one of them taken, one copied (as a record sent once is).
    MessageEntry taken = history.TakeMessageAt(5);
    EXPECT_EQ(static_cast<NumberedMessage*>(taken.Get())->number, 5u);
    EXPECT_FALSE(history.PeekMessageAt(5));
    EXPECT_EQ(history.GetQueuedSize(), 50u);
    MessageEntry copied = history.GetMessageAt(4);
    history.PopMessageCount(&log(), 2);
    EXPECT_EQ(history.GetQueuedCount(), 4u);
    EXPECT_EQ(history.GetQueuedSize(), 40u);
    EXPECT_EQ(static_cast<NumberedMessage*>(history.PeekMessageAt(3).Get())->number, 3u);
    // The rest taken and popped at once: the queue is empty with nothing owed.
    std::vector<MessageEntry> rest;
    for (U32 i = 0; i < 4; ++i)
        rest.push_back(history.TakeMessageAt(3 - i));
    history.PopMessageCount(&log(), 4);
    EXPECT_EQ(history.GetQueuedCount(), 0u);
    EXPECT_EQ(history.GetQueuedSize(), 0u);
    for (U32 i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<NumberedMessage*>(rest[i].Get())->number, 3 - i);
    // The entries moved out hold the queue's references: released with the test's own, every
    // message is freed (the fixture checks) and none twice (the sanitizers do).
    rest.clear();
    taken = MessageEntry();
    copied = MessageEntry();
    ReleaseMessages();
}

TEST_F(TransmissionHistoryTest, RefusedTransmissionsLeaveTheContentQueued)
{
    CTransmissionHistoryMessage history(&log(), 10, &pool());
    history.Init(&owner(), &owner());
    // Without a window nothing is added.
    Queue(history, 1, 0, 20);
    EXPECT_EQ(history.AddTransmission(&log(), 1), nullptr);
    history.SetWindow(&window());

    // A message stamped below the minimum completes with Failed and is not queued.
    auto* old = NewObject<NumberedMessage>(2, 0, nullptr);
    old->stamp = 9;
    history.PushMessage(MessageEntry(old), true, true);
    EXPECT_EQ(history.GetQueuedCount(), 1u);

    // 255 outstanding transmissions: the 256th is refused and the message stays queued.
    for (U32 i = 0; i < 255; ++i)
        ASSERT_NE(history.AddTransmission(&log(), window().Open(&log(), nextPacket++)->GetTransmissionId()),
                  nullptr);
    EXPECT_EQ(history.AddTransmission(&log(), window().Open(&log(), nextPacket++)->GetTransmissionId()),
              nullptr);
    EXPECT_TRUE(Logged("CTransmissionHistoryMessage::AddTransmission NoAvailTransmission  toPeerId=0"));
    EXPECT_EQ(history.GetTransmissionCount(), 255u);
    EXPECT_EQ(history.GetQueuedCount(), 1u);

    // An empty pool refuses too.
    Vorn::TypedPool<CTransmissionMessage> tiny("CTransmissionMessage.Tiny", 1, 1, 0.0f);
    CTransmissionHistoryMessage small(&log(), 0, &tiny);
    small.SetWindow(&window());
    EXPECT_NE(small.AddTransmission(&log(), 1), nullptr);
    EXPECT_EQ(small.AddTransmission(&log(), 2), nullptr);
    small.Shutdown();
    history.Shutdown();
    EXPECT_EQ(pool().GetInUseCount(), 0u);
    ReleaseMessages();
}

TEST_F(TransmissionHistoryTest, ReusedSlotFailsTheOldTransmissionAndSendsItsMessagesAgain)
{
    CTransmissionHistoryMessage history(&log(), 0, &pool());
    history.Init(&owner(), &owner());
    history.SetWindow(&window());
    NumberedMessage* first = Queue(history, 1);
    const U32 firstId = history.GetMessageAt(0).id;
    CTransmissionSlot* slot = SendMessages(history, 1);
    // 64 packets later the same slot carries another packet, without its first packet settled.
    for (U32 i = 0; i < 63; ++i)
        window().Open(&log(), nextPacket++);
    NumberedMessage* second = Queue(history, 2);
    ASSERT_EQ(SendMessages(history, 1), slot);
    slot->OnPacketResult(&log(), false);
    // The first packet's fate is never heard: its message is queued again with its id, not lost.
    EXPECT_EQ(first->completions, 0);
    EXPECT_EQ(second->completions, 1);
    EXPECT_EQ(history.GetTransmissionCount(), 0u);
    ASSERT_EQ(history.GetQueuedCount(), 1u);
    EXPECT_EQ(history.GetMessageAt(0).Get(), first);
    EXPECT_EQ(history.GetMessageAt(0).id, firstId);
    EXPECT_TRUE(Logged("Failed"));
    history.Shutdown();
    EXPECT_EQ(first->completions, 1);
    EXPECT_EQ(first->completion.GetCode(), EResult::MessageNotSent);
    ReleaseMessages();
}

// A listener that counts status passes and can fail them.
class StatusCounter : public TransmissionListener
{
public:
    explicit StatusCounter(CTransmissionSlot& slot, bool fail = false) : slot(slot), fail(fail) {}
    EResult OnTransmissionComplete(LogContext*) noexcept override
    {
        ++completions;
        return EResult::Ok;
    }
    EResult OnTransmissionStatusChanged(LogContext*, U32, U32) noexcept override
    {
        ++changes;
        if (!fail)
            return EResult::Ok;
        slot.RemoveListener(this);
        return EResult::Failed;
    }
    CTransmissionSlot& slot;
    bool fail;
    int completions = 0;
    int changes = 0;
};

TEST_F(TransmissionHistoryTest, SlotStatusesTellEachListenerOncePerChange)
{
    CTransmissionSlot& slot = window().GetSlotAt(1);
    StatusCounter failing(slot, true);
    StatusCounter steady(slot);
    slot.AddListener(&failing);
    slot.AddListener(&steady);
    slot.AddListener(&steady);
    EXPECT_EQ(slot.GetListeners().Count(), 2u);
    slot.MarkPacking();
    slot.SetStatus(&log(), CTransmissionSlot::STATUS_SENT);
    slot.SetStatus(&log(), CTransmissionSlot::STATUS_SENT);
    // The failing listener left during the pass; the one after it was still told.
    EXPECT_EQ(failing.changes, 1);
    EXPECT_EQ(steady.changes, 1);
    slot.SetStatus(&log(), 4);
    EXPECT_EQ(slot.GetStatus(), U32(CTransmissionSlot::STATUS_SENT));
    slot.SetStatus(&log(), CTransmissionSlot::STATUS_LOST);
    EXPECT_EQ(steady.completions, 1);
    EXPECT_EQ(failing.completions, 0);
    EXPECT_TRUE(slot.GetListeners().IsEmpty());
}

// --- Touched bits ---------------------------------------------------------------------------

class TouchedBitsTest : public TransmissionHistoryTest
{
protected:
    // A history of a 10-bit memento.
    CTransmissionHistoryTouchedBits& Make(bool independent)
    {
        history = std::make_unique<CTransmissionHistoryTouchedBits>(
            &log(), independent, &harness->touchedPool, Vorn::String("G1"));
        history->Init(nullptr, nullptr);
        history->SetWindow(&window());
        history->SetTouchedBitSize(10, true);
        return *history;
    }
    // Sends what the history asks for; answers the bits sent.
    std::string Send(CTransmissionSlot** slotOut = nullptr)
    {
        const TouchedMask bits = history->GetTouchedBitsToSend();
        CTransmissionSlot* slot = window().Open(&log(), nextPacket++);
        EXPECT_NE(history->AddTransmission(&log(), slot->GetTransmissionId()), nullptr);
        slot->SetStatus(&log(), CTransmissionSlot::STATUS_SENT);
        if (slotOut)
            *slotOut = slot;
        return bits.ToString().CStr();
    }
    void TearDown() override
    {
        if (history)
            history->Shutdown();
        history.reset();
        TransmissionHistoryTest::TearDown();
    }

    std::unique_ptr<CTransmissionHistoryTouchedBits> history;
};

TEST_F(TouchedBitsTest, FullStatesUntilTheSizeIsConfirmedAndABaselineExists)
{
    CTransmissionHistoryTouchedBits& h = Make(true);
    CTransmissionSlot* first = nullptr;
    EXPECT_EQ(Send(&first), "1111111111");
    EXPECT_EQ(h.GetSizeCarrier()->GetTransmissionId(), first->GetTransmissionId());
    h.Touch(3);
    // No baseline yet: everything again, whatever was touched.
    CTransmissionSlot* second = nullptr;
    EXPECT_EQ(Send(&second), "1111111111");
    // The second gives the baseline, but it did not carry the size.
    second->OnPacketResult(&log(), false);
    EXPECT_TRUE(h.GetFlags() & CTransmissionHistory::FLAG_BASELINE);
    EXPECT_FALSE(h.IsSizeKnown());
    CTransmissionSlot* third = nullptr;
    EXPECT_EQ(Send(&third), "1111111111");
    first->OnPacketResult(&log(), false);
    EXPECT_TRUE(h.IsSizeKnown());
    // Size and baseline known: nothing pending gives an empty set.
    EXPECT_STREQ(h.GetTouchedBitsToSend().ToString().CStr(), "0000000000");
    third->OnPacketResult(&log(), false);
    EXPECT_EQ(h.GetTransmissionCount(), 0u);
    EXPECT_EQ(harness->touchedPool.GetInUseCount(), 0u);

    // A new layout goes back to full states until the new size is confirmed.
    h.SetTouchedBitSize(12, true);
    EXPECT_FALSE(h.IsSizeKnown());
    EXPECT_STREQ(h.GetTouchedBitsToSend().ToString().CStr(), "111111111111");
    h.SetTouchedBitSize(0, false);
    EXPECT_EQ(h.GetSizeToSend(), 12u);
}

TEST_F(TouchedBitsTest, DeltaSendsRepeatWhatIsInFlightAndANewerDeliverySettlesTheOlder)
{
    CTransmissionHistoryTouchedBits& h = Make(false);
    CTransmissionSlot* slot = nullptr;
    Send(&slot);
    slot->OnPacketResult(&log(), false);
    ASSERT_TRUE(h.IsSizeKnown());

    h.Touch(1);
    CTransmissionSlot* a = nullptr;
    EXPECT_EQ(Send(&a), "0100000000");
    h.Touch(2);
    CTransmissionSlot* b = nullptr;
    EXPECT_EQ(Send(&b), "0110000000");
    EXPECT_STREQ(h.GetInFlightBits().ToString().CStr(), "0110000000");
    // Nothing pending: empty, though bits are in flight.
    EXPECT_STREQ(h.GetTouchedBitsToSend().ToString().CStr(), "0000000000");
    h.Touch(5);
    CTransmissionSlot* c = nullptr;
    EXPECT_EQ(Send(&c), "0110010000");
    EXPECT_EQ(h.GetTransmissionCount(), 3u);

    // The newest is delivered while the two older are outstanding: all three are settled as
    // delivered and return to the pool, and nothing is left in flight.
    c->OnPacketResult(&log(), false);
    EXPECT_EQ(h.GetTransmissionCount(), 0u);
    EXPECT_EQ(harness->touchedPool.GetInUseCount(), 0u);
    EXPECT_STREQ(h.GetInFlightBits().ToString().CStr(), "0000000000");
    EXPECT_STREQ(h.GetPendingBits().ToString().CStr(), "0000000000");
    // The older packets' transmissions left their slots; the history hears their late reports.
    EXPECT_EQ(a->GetListeners().Count(), 1u);
    EXPECT_EQ(b->GetListeners().Count(), 1u);
    a->OnPacketResult(&log(), true);
    EXPECT_STREQ(h.GetPendingBits().ToString().CStr(), "0000000000");

    // A lost delta packet marks its bits again and takes them out of flight.
    h.Touch(7);
    CTransmissionSlot* d = nullptr;
    Send(&d);
    d->OnPacketResult(&log(), true);
    EXPECT_STREQ(h.GetPendingBits().ToString().CStr(), "0000000100");
    EXPECT_STREQ(h.GetInFlightBits().ToString().CStr(), "0000000000");
}

TEST_F(TouchedBitsTest, IndependentLossRemarksOnlyWhatNoNewerPacketConfirmed)
{
    CTransmissionHistoryTouchedBits& h = Make(true);
    CTransmissionSlot* slot = nullptr;
    Send(&slot);
    slot->OnPacketResult(&log(), false);
    ASSERT_TRUE(h.IsSizeKnown());

    h.Touch(1);
    h.Touch(2);
    CTransmissionSlot* older = nullptr;
    EXPECT_EQ(Send(&older), "0110000000");
    h.Touch(1);
    h.Touch(2);
    CTransmissionSlot* newer = nullptr;
    EXPECT_EQ(Send(&newer), "0110000000");
    newer->OnPacketResult(&log(), false);
    older->OnPacketResult(&log(), true);
    EXPECT_STREQ(h.GetPendingBits().ToString().CStr(), "0000000000");

    h.Touch(4);
    CTransmissionSlot* lost = nullptr;
    Send(&lost);
    lost->OnPacketResult(&log(), true);
    EXPECT_STREQ(h.GetPendingBits().ToString().CStr(), "0000100000");
    EXPECT_TRUE(Logged("GUID: G1 NACK I: 0000100000"));
}

TEST_F(TouchedBitsTest, BitsOfAPacketWhoseSlotWasReusedAreMarkedAgain)
{
    for (bool independent : {true, false})
    {
        CTransmissionHistoryTouchedBits& h = Make(independent);
        CTransmissionSlot* slot = nullptr;
        Send(&slot);
        slot->OnPacketResult(&log(), false);
        ASSERT_TRUE(h.IsSizeKnown());
        h.Touch(3);
        CTransmissionSlot* old = nullptr;
        EXPECT_EQ(Send(&old), "0001000000");
        for (U32 i = 0; i < 63; ++i)
            window().Open(&log(), nextPacket++);
        h.Touch(6);
        CTransmissionSlot* reused = nullptr;
        Send(&reused);
        ASSERT_EQ(reused, old);
        // The newer packet is delivered; the older one, never heard of, counts as lost and its bit
        // is sent again (a repeat in delta mode, where the newer packet carried it too).
        reused->OnPacketResult(&log(), false);
        EXPECT_EQ(h.GetTransmissionCount(), 0u) << independent;
        EXPECT_STREQ(h.GetPendingBits().ToString().CStr(), "0001000000") << independent;
        history->Shutdown();
    }
}

TEST_F(TouchedBitsTest, OnlyTheSizeCarrierConfirmsTheSize)
{
    CTransmissionHistoryTouchedBits& h = Make(true);
    CTransmissionSlot* before = nullptr;
    Send(&before);
    // A new layout: the transmission sent before it no longer carries the size.
    h.SetTouchedBitSize(10, true);
    before->OnPacketResult(&log(), false);
    EXPECT_FALSE(h.IsSizeKnown());
    EXPECT_TRUE(
        Logged("CTransmissionTouchedBits::CheckForTouchedBitSizeRecentTransmissions GUID: G1 Transmission "
               "with mutation doesn't have the latest mutation, ignore it."));
    CTransmissionSlot* carrier = nullptr;
    Send(&carrier);
    // A lost carrier hands the role to the next transmission added.
    carrier->OnPacketResult(&log(), true);
    EXPECT_EQ(h.GetSizeCarrier(), nullptr);
    CTransmissionSlot* next = nullptr;
    Send(&next);
    EXPECT_NE(h.GetSizeCarrier(), nullptr);
    next->OnPacketResult(&log(), false);
    EXPECT_TRUE(h.IsSizeKnown());
    EXPECT_EQ(h.GetSizeToSend(), 0u);
}
} // namespace
} // namespace nimbral::sonvel
