#pragma once

// Stands between the agents of one object and the object manager's observer of it, collapsing
// repeated requests into one call, and the object's port to it. The object owns both; the request
// latches are atomic because the agents on the network thread set them while the object's pass
// clears them.

#include "nimbral/base/EResult.hpp"
#include "nimbral/data/TouchedMask.hpp"

#include <atomic>

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
class NetObject;
class ObjectEventPoster;
class ObjectObserverInterface;

// Stands between the agents of one object and the object manager's observer of it: any number of
// synchronize or update requests become one call until the object's pass clears its latch, and at
// most one serialize request per peer reaches the manager until the object has served the peer.
// Threshold crossings of the object's histories go to its handler as object events.
class AgentObserverImplementation
{
public:
    static constexpr U32 MAX_PEERS = TouchedMask::CAPACITY;

    AgentObserverImplementation(NetObject& owner, ObjectEventPoster* poster = nullptr) noexcept;

    void RequestSynchronize(LogContext* engine) noexcept;
    void OnUpdateRequested(LogContext* engine) noexcept;
    void OnSynchronizeRequested(LogContext* engine) noexcept { RequestSynchronize(engine); }
    void RequestUpdate(LogContext* engine) noexcept;
    // False when the peer's request is outstanding already (logged "Bit Set"), for a peer index of
    // 128 or more, or without a target; else the target's answer.
    bool RequestSerialize(LogContext* engine, U32 peer, bool force = false) noexcept;
    bool ClearSerializeRequest(LogContext* engine, U32 peer) noexcept;
    bool IsSerializeRequested(U32 peer) const noexcept { return mSerializeRequests.Test(peer); }

    EResult OnMessageTransmissionThresholdRaise(LogContext* engine, U32 peer) noexcept;
    EResult OnMessageTransmissionThresholdClear(LogContext* engine, U32 peer) noexcept;
    EResult OnMementoTransmissionThresholdRaise(LogContext* engine, U32 peer, U32 entryId) noexcept;
    EResult OnMementoTransmissionThresholdClear(LogContext* engine, U32 peer, U32 entryId) noexcept;

    // The object's passes clear their latch first, so that a request made during the pass counts.
    void ClearSynchronizeLatch() noexcept { mSynchronizeRequested.exchange(0); }
    void ClearUpdateLatch() noexcept { mUpdateRequested.exchange(0); }

    void Attach(LogContext* engine, ObjectObserverInterface* callback) noexcept;
    void Detach(LogContext* engine) noexcept;
    ObjectObserverInterface* GetCallback() const noexcept { return mCallback; }
    bool IsDetached() const noexcept { return mDetached != 0; }

private:
    template <class Event>
    EResult Post(LogContext* engine, const char* name, U32 peer, U32 entryId) noexcept;
    static bool Latch(std::atomic<U32>& latch) noexcept;

    NetObject& mOwner;
    ObjectObserverInterface* mCallback = nullptr;
    ObjectEventPoster* mPoster;
    TouchedMask mSerializeRequests{1, false};
    std::atomic<U32> mSynchronizeRequested{0};
    std::atomic<U32> mUpdateRequested{0};
    U8 mDetached = 0;
};

// The object's side of its observer: the agents always call the port, which forwards to the
// current observer and does nothing while the object has none.
class AgentObserverPort
{
public:
    void Set(AgentObserverImplementation* observer) noexcept { mObserver = observer; }
    AgentObserverImplementation* Get() const noexcept { return mObserver; }

    void RequestSynchronize(LogContext* engine) noexcept
    {
        if (mObserver)
            mObserver->RequestSynchronize(engine);
    }
    void OnUpdateRequested(LogContext* engine) noexcept
    {
        if (mObserver)
            mObserver->OnUpdateRequested(engine);
    }
    void OnSynchronizeRequested(LogContext* engine) noexcept
    {
        if (mObserver)
            mObserver->OnSynchronizeRequested(engine);
    }
    void RequestUpdate(LogContext* engine) noexcept
    {
        if (mObserver)
            mObserver->RequestUpdate(engine);
    }
    bool RequestSerialize(LogContext* engine, U32 peer) noexcept
    {
        return mObserver && mObserver->RequestSerialize(engine, peer, false);
    }
    EResult OnMessageTransmissionThresholdRaise(LogContext* engine, U32 peer) noexcept
    {
        return mObserver ? mObserver->OnMessageTransmissionThresholdRaise(engine, peer)
                         : EResult(EResult::Ok);
    }
    EResult OnMessageTransmissionThresholdClear(LogContext* engine, U32 peer) noexcept
    {
        return mObserver ? mObserver->OnMessageTransmissionThresholdClear(engine, peer)
                         : EResult(EResult::Ok);
    }
    EResult OnMementoTransmissionThresholdRaise(LogContext* engine, U32 peer, U32 entryId) noexcept
    {
        return mObserver ? mObserver->OnMementoTransmissionThresholdRaise(engine, peer, entryId)
                         : EResult(EResult::Ok);
    }
    EResult OnMementoTransmissionThresholdClear(LogContext* engine, U32 peer, U32 entryId) noexcept
    {
        return mObserver ? mObserver->OnMementoTransmissionThresholdClear(engine, peer, entryId)
                         : EResult(EResult::Ok);
    }

private:
    AgentObserverImplementation* mObserver = nullptr;
};
} // namespace nimbral::sonvel
