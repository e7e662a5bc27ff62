/*
 * Filters what an object's agents ask for before it reaches the attached observer callback, and
 * turns threshold crossings into events for the object's handler. Synchronize and update requests
 * each pass through an atomic latch, serialize requests through one bit per peer; a repeat is
 * dropped until the matching clear call. Threshold events bypass the callback and go through the
 * poster instead, so they work without an attached observer.
 */
#include "nimbral/objects/AgentObserverImplementation.hpp"

#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

namespace nimbral::sonvel
{
AgentObserverImplementation::AgentObserverImplementation(NetObject& owner, ObjectEventPoster* poster) noexcept
    : mOwner(owner), mPoster(poster)
{
    // No peer asked yet: the set grows to cover the peers that ask.
    mSerializeRequests.SetSizeOnly(0);
}

// Moves the latch from 0 to 1 in one atomic step, so of several threads racing here exactly one
// gets true. The strong form is needed because a spurious failure would lose a request.
bool AgentObserverImplementation::Latch(std::atomic<U32>& latch) noexcept
{
    U32 expected = 0;
    return latch.compare_exchange_strong(expected, 1);
}

void AgentObserverImplementation::RequestSynchronize(LogContext* engine) noexcept
{
    // The latch is taken before the callback is looked at, so a request made with no callback
    // still sets it. Three requests in a row give one Touch; the next Touch needs
    // ClearSynchronizeLatch first.
    if (Latch(mSynchronizeRequested) && mCallback)
        mCallback->Touch(engine, mOwner);
}

void AgentObserverImplementation::OnUpdateRequested(LogContext* engine) noexcept
{
    ObjectLog(
        engine,
        [&](Vorn::String& line)
        { line << "AgentObserverImplementation::OnUpdateRequested " << mOwner.GetGuid().ToString(); },
        LOG_TRACE);
    RequestUpdate(engine);
}

void AgentObserverImplementation::RequestUpdate(LogContext* engine) noexcept
{
    if (Latch(mUpdateRequested) && mCallback)
        mCallback->EnqueueForUpdate(engine, mOwner);
}

bool AgentObserverImplementation::RequestSerialize(LogContext* engine, U32 peer, bool force) noexcept
{
    const Vorn::String guid = mOwner.GetGuid().ToString();
    ObjectLog(
        engine,
        [&](Vorn::String& line)
        { line << "AgentObserverImplementation::RequestSerialize " << guid << " to " << peer; },
        LOG_TRACE);
    // Must precede the bit test, which is only meant for peers below MAX_PEERS.
    if (peer >= MAX_PEERS)
        return false;
    // A forced request is held back here too: force is only passed on to the callback and doesn't
    // override an outstanding bit.
    if (mSerializeRequests.Test(peer))
    {
        ObjectLog(
            engine,
            [&](Vorn::String& line)
            { line << "AgentObserverImplementation::RequestSerialize Bit Set" << guid << " to " << peer; },
            LOG_TRACE);
        return false;
    }
    // Set before the callback runs, so a request for the same peer made from inside
    // OnRequestSerialize is seen as a repeat.
    mSerializeRequests.Set(peer, true);
    if (!mCallback)
        return false;
    mCallback->OnRequestSerialize(engine, mOwner, peer, force);
    return true;
}

bool AgentObserverImplementation::ClearSerializeRequest(LogContext* engine, U32 peer) noexcept
{
    // Only an outstanding request is reported as cleared, so OnClearSerialize isn't called twice
    // for one request.
    if (!mSerializeRequests.Test(peer))
        return false;
    mSerializeRequests.Set(peer, false);
    if (!mCallback)
        return false;
    mCallback->OnClearSerialize(engine, mOwner, peer);
    return true;
}

template <class Event>
EResult AgentObserverImplementation::Post(LogContext* engine, const char* name, U32 peer,
                                          U32 entryId) noexcept
{
    ObjectLog(engine, [&](Vorn::String& line)
              { line << "[[E_OUT]] " << name << ": (GUID " << mOwner.GetGuid().ToString() << ") "; });
    // A handler reference of -1 means no handler: the crossing is logged but not posted, and the
    // result is still Ok.
    if (!mPoster || mOwner.handlerRefId == -1)
        return EResult::Ok;
    Event event;
    // Chosen at compile time by whether the event type has an entryId member. Events without one
    // ignore the argument, which is why the message threshold callers pass 0.
    if constexpr (requires { event.entryId; })
        event.Init(engine, mOwner.objectRefId, S32(peer), NameId::FromId(entryId));
    else
        event.Init(engine, mOwner.objectRefId, S32(peer));
    return mPoster->PostEvent(event, mOwner.handlerRefId);
}

EResult AgentObserverImplementation::OnMessageTransmissionThresholdRaise(LogContext* engine,
                                                                         U32 peer) noexcept
{
    return Post<object::outEvent::MessageTransmissionThresholdRaise>(
        engine, "object::outEvent::MessageTransmissionThresholdRaise", peer, 0);
}

EResult AgentObserverImplementation::OnMessageTransmissionThresholdClear(LogContext* engine,
                                                                         U32 peer) noexcept
{
    return Post<object::outEvent::MessageTransmissionThresholdClear>(
        engine, "object::outEvent::MessageTransmissionThresholdClear", peer, 0);
}

EResult AgentObserverImplementation::OnMementoTransmissionThresholdRaise(LogContext* engine, U32 peer,
                                                                         U32 entryId) noexcept
{
    return Post<object::outEvent::MementoTransmissionThresholdRaise>(
        engine, "object::outEvent::MementoTransmissionThresholdRaise", peer, entryId);
}

EResult AgentObserverImplementation::OnMementoTransmissionThresholdClear(LogContext* engine, U32 peer,
                                                                         U32 entryId) noexcept
{
    return Post<object::outEvent::MementoTransmissionThresholdClear>(
        engine, "object::outEvent::MementoTransmissionThresholdClear", peer, entryId);
}

void AgentObserverImplementation::Attach(LogContext* engine, ObjectObserverInterface* callback) noexcept
{
    mDetached = 0;
    // Stored before OnAdd, so requests the callback makes during OnAdd already reach it. Latches
    // and serialize bits are left as they were.
    mCallback = callback;
    if (mCallback)
        mCallback->OnAdd(engine, mOwner);
}

void AgentObserverImplementation::Detach(LogContext* engine) noexcept
{
    // The callback hears OnRemove while it is still attached; the pointer is dropped only
    // afterwards.
    if (mCallback)
        mCallback->OnRemove(engine, mOwner);
    mCallback = nullptr;
    mDetached = 1;
}
} // namespace nimbral::sonvel
