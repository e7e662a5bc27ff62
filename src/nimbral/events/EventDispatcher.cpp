/*
 * Routes events to handlers by the thread bits of the target id, with one DispatcherByThread per
 * thread holding a slot table and a queue. Invoke either delivers at once or pushes a record that
 * Dispatch later pops on the owning thread. Both paths meet in Deliver, which resolves the id,
 * calls the handler, posts the result to the reply-to and frees a dispatcher-owned event. An id
 * resolves only while it equals its slot's currentId exactly, so removal and reuse make old ids
 * stale. OnInit must succeed before handlers are added, and other threads must have stopped
 * posting before teardown.
 */
#include "nimbral/events/EventDispatcher.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

#include <bit>
#include <new>
#include <thread>

namespace nimbral
{
namespace
{
using HandlerRefId::VALID_BIT;

// The two object events whose queueing is traced on "trysync".
const NameId& MasterUnicastType() noexcept
{
    // Built on first use; the language makes this initialisation happen once even when two threads
    // arrive together.
    static const NameId id("nimbral::sonvel::object::outEvent::MasterUnicast");
    return id;
}
const NameId& MasterResolvedType() noexcept
{
    static const NameId id("nimbral::sonvel::object::outEvent::MasterResolved");
    return id;
}
bool IsTracedObjectEvent(const Event& event) noexcept
{
    const DynamicType& type = event.GetType();
    // With depth 0 the index below would fall before the first entry.
    if (type.GetDepth() == 0)
        return false;
    const U32 id = type.GetEntry(type.GetDepth() - 1).GetId();
    return id == MasterUnicastType().GetId() || id == MasterResolvedType().GetId();
}

template <class Build>
void WriteLine(LogContext* core, LogChannelIndex channel, S32 level, Build build) noexcept
{
    WriteLogLine(core, LogChannel(channel), level, build);
}

void DeleteOwned(Event* event) noexcept
{
    if (event && !event->IsCallerOwned())
        Event::Destroy(event);
}
} // namespace

// The exponent is capped at 16, so the first segment holds at most 65536 slots, which is MAX_SLOTS
// and all that the 16 slot bits of an id can name.
DispatcherByThread::DispatcherByThread(EventDispatcher* owner, U32 threadIndex, U32 sizeExponent) noexcept
    : mOwner(owner), mThreadIndex(threadIndex), mInitialSize(1u << (sizeExponent > 16 ? 16 : sizeExponent))
{
    // If the allocation fails the capacity stays 0, which is how OnInit notices the failure.
    if (MakeSegment(0, mInitialSize))
        mCapacity.store(mInitialSize, std::memory_order_release);
}

DispatcherByThread::~DispatcherByThread()
{
    // Runs first because it still reads the slots that the loop below frees.
    Teardown(nullptr);
    for (std::atomic<Slot*>& segment : mSegments)
    {
        if (Slot* slots = segment.exchange(nullptr))
            FreeBytes(slots);
    }
    while (void* record = mRecordPool.Take())
        DeleteObject(static_cast<Record*>(record));
}

// Segment 0 holds the initial size and each later segment as many slots as all before it. With an
// initial size of 16, index 40 gives 40 / 16 = 2, bit width 2, so segment 2 with base 32 and
// offset 8. The caller checks the index against the capacity first.
DispatcherByThread::Slot* DispatcherByThread::SlotAt(U32 index) const noexcept
{
    U32 segment = 0;
    U32 base = 0;
    if (index >= mInitialSize)
    {
        segment = std::bit_width(index / mInitialSize);
        base = mInitialSize << (segment - 1);
    }
    Slot* slots = mSegments[segment].load(std::memory_order_acquire);
    return slots ? &slots[index - base] : nullptr;
}

bool DispatcherByThread::MakeSegment(U32 base, U32 count) noexcept
{
    auto* slots = static_cast<Slot*>(AllocateBytes(sizeof(Slot) * count));
    if (!slots)
        return false;
    for (U32 i = 0; i < count; ++i)
    {
        Slot* slot = new (&slots[i]) Slot;
        // Each slot starts with its own index and thread but without the valid bit, at generation
        // 0, so its first registration gets generation 1.
        slot->currentId.store(U32(HandlerRefId::Compose(false, false, mThreadIndex, 0, 0, base + i)),
                              std::memory_order_relaxed);
    }
    const U32 segment = base == 0 ? 0 : std::bit_width(base / mInitialSize);
    // The release store pairs with the acquire load in SlotAt: a thread that sees the pointer also
    // sees the constructed slots.
    mSegments[segment].store(slots, std::memory_order_release);
    return true;
}

// Doubles the table when fewer than 101 slots were free before the latest registration. With
// capacity 128, a previous count of 27 leaves it alone and 28 grows it. One call doubles at most
// once, and a failed allocation just leaves the old capacity in place.
void DispatcherByThread::Grow(U32 previousCount) noexcept
{
    const U32 capacity = mCapacity.load(std::memory_order_acquire);
    if (capacity >= previousCount + 101 || capacity >= MAX_SLOTS)
        return;
    U32 expected = 0;
    if (!mVectorLock.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return; // another registration is growing the table
    // Another thread may have finished growing between the first load and taking the lock; the
    // comparison then prevents a second doubling. The capacity is raised only after the segment is
    // in place, so an index below it has storage.
    const U32 current = mCapacity.load(std::memory_order_acquire);
    if (current == capacity && current * 2 <= MAX_SLOTS && MakeSegment(current, current))
        mCapacity.store(current * 2, std::memory_order_release);
    mVectorLock.store(0, std::memory_order_release);
}

// A spin lock per slot that is not recursive: a thread that takes the same slot twice waits on
// itself. UnlockEntry reads the enable switch again, so the switch must not change while an entry
// is held.
void DispatcherByThread::LockEntry(Slot& slot) noexcept
{
    if (!AreEntryLocksEnabled())
        return;
    U32 expected = 0;
    while (!slot.entryLock.compare_exchange_weak(expected, 1, std::memory_order_acquire))
    {
        // A failed exchange writes the value it found into expected, so it has to be reset or the
        // next try would succeed on a held lock.
        expected = 0;
        std::this_thread::yield();
    }
}

void DispatcherByThread::UnlockEntry(Slot& slot) noexcept
{
    if (AreEntryLocksEnabled())
        slot.entryLock.store(0, std::memory_order_release);
}

// Searches round robin from mNextIndex for a slot without the valid bit and claims it under its
// entry lock. After as many occupied slots as the capacity it gives up with Failed. A failed
// attempt at the index lock does not count as a try.
EResult DispatcherByThread::AddHandler(S32* idOut, std::uintptr_t value, bool doubleRef, U32 tag,
                                       LogContext* core) noexcept
{
    for (U32 tries = 0; tries < mCapacity.load(std::memory_order_acquire);)
    {
        U32 expected = 0;
        if (!mIndexLock.compare_exchange_weak(expected, 1, std::memory_order_acquire))
            continue;
        const U32 size = mCapacity.load(std::memory_order_acquire);
        U32 index = mNextIndex;
        if (index >= size)
            index = 0;
        // May equal the size, in which case the next search wraps to 0, or goes on into a new
        // segment if the table has grown by then.
        mNextIndex = index + 1;
        mIndexLock.store(0, std::memory_order_release);

        Slot* slot = SlotAt(index);
        LockEntry(*slot);
        ++tries;
        const U32 current = slot->currentId.load(std::memory_order_acquire);
        if (current & VALID_BIT)
        {
            UnlockEntry(*slot);
            continue;
        }
        // The new generation is what makes ids from the slot's previous use stale. It has five
        // bits, so 31 is followed by 0, and the same id can return after 32 registrations of one
        // slot.
        const U32 generation = (HandlerRefId::GenerationOf(S32(current)) + 1) & 31u;
        const S32 id = HandlerRefId::Compose(true, doubleRef, mThreadIndex, tag, generation, index);
        if (idOut)
            *idOut = id;
        // The value goes in before the id is released, so a thread that sees the new id also sees
        // its value.
        slot->value.store(value, std::memory_order_relaxed);
        slot->currentId.store(U32(id), std::memory_order_release);
        UnlockEntry(*slot);
        const U32 previous = mCount.fetch_add(1, std::memory_order_acq_rel);
        WriteLine(core, LOG_HANDLER, LOG_INFO,
                  [&](Vorn::String& line)
                  {
                      line << "EventDispatcher::DispatcherByThread::AddHandler "
                           << "(HanderRefId " << id << ")"
                           << "(HandlerRefIdIndex " << index << ")";
                  });
        Grow(previous);
        return EResult::Ok;
    }
    return EResult::Failed;
}

// Answers HandlerAlreadyRemoved when the id is -1, lacks the valid bit or names a slot now free,
// and Failed when the slot is out of range or belongs to a different registration.
EResult DispatcherByThread::RemoveHandler(S32 id, LogContext* core) noexcept
{
    if (!HandlerRefId::IsValid(id) || HandlerRefId::IsFree(id))
        return EResult::HandlerAlreadyRemoved;
    const U32 index = HandlerRefId::SlotOf(id);
    if (index >= GetCapacity())
        return EResult::Failed;
    Slot* slot = SlotAt(index);
    LockEntry(*slot);
    EResult result = EResult::HandlerAlreadyRemoved;
    const U32 current = slot->currentId.load(std::memory_order_acquire);
    if (current & VALID_BIT)
    {
        if (current == U32(id))
        {
            // Only the valid bit is dropped; the generation stays in the slot for AddHandler to
            // count on from.
            slot->currentId.store(U32(id) & ~VALID_BIT, std::memory_order_release);
            slot->value.store(0, std::memory_order_relaxed);
            mCount.fetch_sub(1, std::memory_order_acq_rel);
            result = EResult::Ok;
            WriteLine(core, LOG_HANDLER, LOG_INFO,
                      [&](Vorn::String& line)
                      {
                          line << "EventDispatcher::DispatcherByThread::RemoveHandler "
                               << "(HanderRefId " << id << ")";
                      });
        }
        else
        {
            result = EResult::Failed;
        }
    }
    UnlockEntry(*slot);
    if (result.GetCode() == EResult::HandlerAlreadyRemoved)
    {
        WriteLine(core, LOG_HANDLER, LOG_INFO,
                  [](Vorn::String& line)
                  {
                      line << "EventDispatcher::DispatcherByThread::RemoveHandler - Handler already freed or "
                              "cleared.";
                  });
    }
    return result;
}

// Resolves an id step by step: a plain id yields the handler pointer, a double reference yields
// another id to look up, possibly in the other thread's table. FOLLOW_LIMIT bounds the walk, so a
// ring of references ends in null.
Handler* DispatcherByThread::FindHandler(S32 id) noexcept
{
    DispatcherByThread* dispatcher = this;
    for (U32 step = 0; step < FOLLOW_LIMIT; ++step)
    {
        if (!HandlerRefId::IsValid(id) || HandlerRefId::IsFree(id))
            return nullptr;
        if (HandlerRefId::ThreadOf(id) != dispatcher->mThreadIndex)
        {
            // The id has two thread bits but only threads 0 and 1 have dispatchers, so 2 and 3 end
            // in null here.
            dispatcher = mOwner ? mOwner->GetDispatcher(HandlerRefId::ThreadOf(id)) : nullptr;
            if (!dispatcher)
                return nullptr;
        }
        const U32 index = HandlerRefId::SlotOf(id);
        if (index >= dispatcher->GetCapacity())
            return nullptr;
        Slot* slot = dispatcher->SlotAt(index);
        dispatcher->LockEntry(*slot);
        // Id and value are read under one lock, as RemoveHandler changes them in two stores; read
        // apart, a matching id could come with a value of 0.
        const bool matches = slot->currentId.load(std::memory_order_acquire) == U32(id);
        const std::uintptr_t value = slot->value.load(std::memory_order_relaxed);
        dispatcher->UnlockEntry(*slot);
        if (!matches)
            return nullptr;
        if (!HandlerRefId::IsDoubleRef(id))
            return reinterpret_cast<Handler*>(value);
        id = S32(U32(value));
    }
    return nullptr;
}

void DispatcherByThread::TraceTrySync(LogContext* sender, const Event& event, const char* what,
                                      bool withQueue) noexcept
{
    WriteLine(sender, LOG_TRYSYNC, LOG_INFO,
              [&](Vorn::String& line)
              {
                  line << "EventDispatcher::DispatcherByThread::Invoke"
                       << ":" << (sender ? sender->GetThreadIndex() : 0u) << ":" << what << "(Event "
                       << event.GetType().GetName() << ")"
                       << "(ObjectRefId " << event.GetObjectRefId() << ")";
                  if (withQueue)
                      line << "(Queue size " << GetQueuedCount() << ")";
              });
}

// Posts nothing for OkAsync or for a reply-to of -1. The answer carries no reply-to of its own, so
// delivering it produces no further answer.
void DispatcherByThread::PostResult(LogContext* sender, const EResult& result, S32 replyTo,
                                    U64 cookie) noexcept
{
    if (result.GetCode() == EResult::OkAsync || replyTo == HandlerRefId::NONE || !mOwner)
        return;
    ResultEvent* answer = NewObject<ResultEvent>(result, cookie);
    if (!answer)
        return;
    // Hands the answer over: Invoke then queues this object itself instead of a clone, and frees
    // it on failure or after delivery.
    answer->SetCallerOwned(false);
    answer->SetSender(sender);
    // Mode 1 means that a reply-to on the sender's own thread is called before this function
    // returns.
    mOwner->Invoke(sender, answer, replyTo, 1);
}

EResult DispatcherByThread::Deliver(LogContext* sender, Event* event, S32 target) noexcept
{
    Handler* handler = FindHandler(target);
    EResult result = EResult::HandlerAlreadyRemoved;
    if (handler)
        result =
            handler->WantsSender() ? handler->OnEventWithSender(sender, *event) : handler->OnEvent(*event);
    // The reply-to and cookie live in the event, so the result is posted before the event is
    // deleted. A target that is gone is reported to the reply-to as HandlerAlreadyRemoved.
    PostResult(sender, result, event->GetReplyTo(), event->GetCookie());
    DeleteOwned(event);
    return result;
}

EResult DispatcherByThread::Invoke(LogContext* sender, Event* event, S32 target, S32 mode) noexcept
{
    if (!event)
        return EResult::Failed;
    // A null sender counts as running on this thread, so with mode 1 its event is delivered at
    // once.
    const U32 senderThread = sender ? sender->GetThreadIndex() : mThreadIndex;
    if (mode == 1 && senderThread == mThreadIndex)
    {
        // At-once delivery overtakes the events still queued, which is what this trace records.
        if (GetQueuedCount() > 0 && IsTracedObjectEvent(*event))
            TraceTrySync(sender, *event, "TrySync - Queue ", false);
        return Deliver(sender, event, target);
    }
    if (mode == 1 && IsTracedObjectEvent(*event))
        TraceTrySync(sender, *event, "TRYSYNC - ** SKIP **", true);

    // A caller-owned event may not outlive this call, so the queue takes a clone; a
    // dispatcher-owned one is queued as it is.
    Event* queued = event->IsCallerOwned() ? event->Clone() : event;
    Record* record = queued ? TakeRecord() : nullptr;
    if (!record)
    {
        // Frees only a clone made above. The original is freed next, and only if the dispatcher
        // owns it.
        if (queued != event)
            Event::Destroy(queued);
        DeleteOwned(event);
        return EResult::Failed;
    }
    record->event = queued;
    record->target = target;
    // The push comes before the count, so that Dispatch does not wait for an event that no
    // producer has begun to link.
    Push(record);
    // Only an event that finds the queue empty wakes the thread: a burst costs one wake-up. An
    // event the thread queues for itself waits for its next round without one: the thread is
    // awake, and a handler that queues its own next step each round (a poll) would otherwise cut
    // every wait of the thread short and keep it spinning.
    const bool ownThread = sender && sender->GetThreadIndex() == mThreadIndex;
    if (mQueued.fetch_add(1, std::memory_order_acq_rel) == 0 && !ownThread)
    {
        if (WakeUpTarget* wake = mWakeUp.load(std::memory_order_acquire))
            wake->Wake();
    }
    return EResult::OkAsync;
}

// Runs the handler on the calling thread whatever thread the target belongs to, without touching
// the queue. The result is returned and, unless it is OkAsync, also posted to the record's
// reply-to.
EResult DispatcherByThread::CallHandler(LogContext* sender, const CallRecord& record, void* data,
                                        S32 target) noexcept
{
    Handler* handler = FindHandler(target);
    EResult result = EResult::HandlerAlreadyRemoved;
    if (handler)
    {
        result = handler->WantsSender() ? handler->OnSyncEventWithSender(sender, record, data)
                                        : handler->OnSyncEvent(record, data);
    }
    PostResult(sender, result, record.replyTo, record.cookie);
    return result;
}

// Works off a snapshot of the count: if 3 events are queued and the first handler queues another,
// this call delivers 3 and leaves the fourth, so a handler that keeps posting to itself cannot
// hold the loop.
EResult DispatcherByThread::Dispatch(LogContext* core) noexcept
{
    const S32 count = mQueued.load(std::memory_order_acquire);
    for (S32 i = 0; i < count; ++i)
    {
        Record* record = Pop();
        // A producer that has counted its event may still be linking the one queued before it:
        // that takes a few instructions, so wait for it.
        while (!record)
        {
            std::this_thread::yield();
            record = Pop();
        }
        // Counted down before delivery, so an event another thread posts while the last handler
        // runs finds 0 and wakes this thread.
        mQueued.fetch_sub(1, std::memory_order_acq_rel);
        Event* event = record->event;
        const S32 target = record->target;
        // The record is recycled before the handler runs, so that events the handler posts can
        // reuse it; event and target were copied out for that reason.
        record->event = nullptr;
        if (!mRecordPool.Put(record))
            DeleteObject(record);
        Deliver(core, event, target);
    }
    return EResult::Ok;
}

// Frees the double references in this thread's table that point at the target; the target itself
// stays registered. If B refers to A and C to B, clearing A frees B and then, through the
// recursion, C.
EResult DispatcherByThread::ClearAllHandlerSoftReference(S32 target, LogContext* core) noexcept
{
    const U32 capacity = GetCapacity();
    for (U32 index = 0; index < capacity; ++index)
    {
        Slot* slot = SlotAt(index);
        LockEntry(*slot);
        const U32 current = slot->currentId.load(std::memory_order_acquire);
        S32 freed = HandlerRefId::NONE;
        if ((current & VALID_BIT) && HandlerRefId::IsDoubleRef(S32(current)) &&
            S32(U32(slot->value.load(std::memory_order_relaxed))) == target)
        {
            slot->currentId.store(current & ~VALID_BIT, std::memory_order_release);
            slot->value.store(0, std::memory_order_relaxed);
            mCount.fetch_sub(1, std::memory_order_acq_rel);
            freed = S32(current);
        }
        // Must be released before the recursion below, which scans this same slot again and would
        // spin on its lock.
        UnlockEntry(*slot);
        if (freed != HandlerRefId::NONE)
        {
            WriteLine(core, LOG_EVENTDISPATCHER, LOG_INFO,
                      [&](Vorn::String& line)
                      {
                          line << "EventDispatcher::DispatcherByThread::ClearAllHandlerSoftReference:"
                               << (core ? core->GetThreadIndex() : 0u) << ":(HandlerRefId " << freed << ")";
                      });
            // References to the freed reference go too, depth first.
            ClearAllHandlerSoftReference(freed, core);
        }
    }
    return EResult::Ok;
}

// Takes no entry locks and resets both counts, so no other thread may still post or register.
// Running it again is harmless: the queue is empty and no slot has the valid bit.
void DispatcherByThread::Teardown(LogContext* core) noexcept
{
    while (Record* record = Pop())
    {
        // Needs no ownership test, as Invoke queues only clones and dispatcher-owned events.
        Event::Destroy(record->event);
        DeleteObject(record);
    }
    mQueued.store(0, std::memory_order_release);
    const U32 capacity = GetCapacity();
    for (U32 index = 0; index < capacity; ++index)
    {
        Slot* slot = SlotAt(index);
        const U32 current = slot->currentId.load(std::memory_order_acquire);
        if (!(current & VALID_BIT))
            continue;
        WriteLine(core, LOG_EVENTDISPATCHER, LOG_ERROR,
                  [&](Vorn::String& line)
                  {
                      line << (HandlerRefId::IsDoubleRef(S32(current)) ? "DoubleRef Handler " : "Handler ")
                           << S32(current) << " was not removed";
                  });
        slot->currentId.store(current & ~VALID_BIT, std::memory_order_release);
        slot->value.store(0, std::memory_order_relaxed);
    }
    mCount.store(0, std::memory_order_release);
}

// The exchange fixes the order among producers; until the second store links the record, the chain
// has a gap that Pop has to recognise. The next pointer is cleared first because a recycled record
// still holds its old link.
void DispatcherByThread::Push(Record* record) noexcept
{
    record->next.store(nullptr, std::memory_order_relaxed);
    Record* previous = mTail.exchange(record, std::memory_order_acq_rel);
    previous->next.store(record, std::memory_order_release);
}

// Returns the oldest record, or null when the queue is empty or a producer has not finished
// linking. Only one thread may call it, since mHead is not atomic.
DispatcherByThread::Record* DispatcherByThread::Pop() noexcept
{
    Record* head = mHead;
    Record* next = head->next.load(std::memory_order_acquire);
    // The stub carries no event, so it is stepped over and never returned.
    if (head == &mStub)
    {
        if (!next)
            return nullptr;
        mHead = next;
        head = next;
        next = next->next.load(std::memory_order_acquire);
    }
    if (next)
    {
        mHead = next;
        return head;
    }
    if (head != mTail.load(std::memory_order_acquire))
        return nullptr; // a producer is between its exchange and its link
    // The last record cannot be handed out while mTail points at it, because the next producer
    // would write into its next. With only A queued, the stub goes in behind A, mHead moves to the
    // stub and A is free to return.
    Push(&mStub);
    next = head->next.load(std::memory_order_acquire);
    if (next)
    {
        mHead = next;
        return head;
    }
    // A producer got in ahead of the stub and has not linked its record yet; the head stays in
    // place for the next call.
    return nullptr;
}

// A pooled record comes back with old contents: Invoke overwrites the event and target, and Push
// the link. Null means the allocation failed, which Invoke answers with Failed.
DispatcherByThread::Record* DispatcherByThread::TakeRecord() noexcept
{
    if (void* pooled = mRecordPool.Take())
        return static_cast<Record*>(pooled);
    return NewObject<Record>();
}

EventDispatcher::~EventDispatcher()
{
    FreeDispatchers(nullptr);
}

// Can run again: dispatchers from an earlier initialisation are freed first, along with their
// registrations, queued events and wake-up targets.
EResult EventDispatcher::OnInit(ActorParam* params, ActorResult*) noexcept
{
    if (!params || !IsA<EventDispatcherInitParams>(*params))
        return EResult::Failed;
    const U32 exponent = static_cast<EventDispatcherInitParams*>(params)->sizeExponent;
    FreeDispatchers(nullptr);
    for (U32 thread = 0; thread < 2; ++thread)
    {
        mDispatchers[thread] = NewObject<DispatcherByThread>(this, thread, exponent);
        // On failure the dispatchers made so far stay in the array until FreeDispatchers runs from
        // a new OnInit, OnTeardown or the destructor.
        if (!mDispatchers[thread] || mDispatchers[thread]->GetCapacity() == 0)
            return EResult::Failed;
    }
    return EResult::Ok;
}

EResult EventDispatcher::OnTeardown() noexcept
{
    // Both dispatchers still work here, so the callback can remove handlers that would otherwise
    // be reported as not removed.
    if (mTeardownCallback)
        mTeardownCallback(*this, mTeardownUserData);
    FreeDispatchers(nullptr);
    return EResult::Ok;
}

void EventDispatcher::FreeDispatchers(LogContext* core) noexcept
{
    for (DispatcherByThread*& dispatcher : mDispatchers)
    {
        if (!dispatcher)
            continue;
        // Called ahead of the deletion so that leftover handlers are logged through the given
        // context; the destructor repeats it with null and finds nothing left.
        dispatcher->Teardown(core);
        DeleteObject(dispatcher);
        dispatcher = nullptr;
    }
}

EResult EventDispatcher::Invoke(LogContext* sender, Event* event, S32 target, S32 mode) noexcept
{
    // For -1 the thread bits read 3, so there is no dispatcher; the separate test only picks the
    // more exact error code. No result is posted to the reply-to in either case.
    DispatcherByThread* dispatcher = GetDispatcher(HandlerRefId::ThreadOf(target));
    if (target == HandlerRefId::NONE || !dispatcher)
    {
        // A dispatcher-owned event that goes nowhere is freed here rather than lost.
        DeleteOwned(event);
        return target == HandlerRefId::NONE ? EResult::InvalidHandlerReferenceId : EResult::Failed;
    }
    return dispatcher->Invoke(sender, event, target, mode);
}

EResult EventDispatcher::AddHandler(S32* idOut, Handler* handler, U32 threadIndex, U32 tag,
                                    LogContext* core) noexcept
{
    DispatcherByThread* dispatcher = GetDispatcher(threadIndex);
    if (!dispatcher || !handler)
        return EResult::Failed;
    return dispatcher->AddHandler(idOut, reinterpret_cast<std::uintptr_t>(handler), false, tag, core);
}

EResult EventDispatcher::AddHandlerReference(S32* idOut, S32 existing, U32 tag, LogContext* core) noexcept
{
    DispatcherByThread* dispatcher = GetDispatcher(HandlerRefId::ThreadOf(existing));
    if (!dispatcher || existing == HandlerRefId::NONE)
        return EResult::Failed;
    // The slot's value holds the id itself, widened without a sign, and FindHandler narrows it
    // back. The id is not looked up here, so a reference to a stale id registers but resolves to
    // null.
    return dispatcher->AddHandler(idOut, std::uintptr_t(U32(existing)), true, tag, core);
}

EResult EventDispatcher::RemoveHandler(S32 id, LogContext* core) noexcept
{
    DispatcherByThread* dispatcher = GetDispatcher(HandlerRefId::ThreadOf(id));
    // Answers Failed for -1, where the per-thread method would answer HandlerAlreadyRemoved.
    if (id == HandlerRefId::NONE || !dispatcher)
        return EResult::Failed;
    return dispatcher->RemoveHandler(id, core);
}

Handler* EventDispatcher::FindHandler(S32 id) const noexcept
{
    // The id's own thread is only the start; the per-thread lookup crosses to the other table when
    // a reference leads there.
    DispatcherByThread* dispatcher = GetDispatcher(HandlerRefId::ThreadOf(id));
    return dispatcher ? dispatcher->FindHandler(id) : nullptr;
}

EResult EventDispatcher::SetWakeUp(U32 threadIndex, WakeUpTarget* target) noexcept
{
    DispatcherByThread* dispatcher = GetDispatcher(threadIndex);
    if (!dispatcher)
        return EResult::Failed;
    // The target is not owned and must stay alive while it is set; null turns wake-ups off.
    dispatcher->SetWakeUp(target);
    return EResult::Ok;
}
} // namespace nimbral
