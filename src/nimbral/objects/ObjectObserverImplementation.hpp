#pragma once

// The register of a session's objects and of the work pending for them, with the interface the
// object manager and agents tell. Each list has its own lock and the peer records share one, so the
// two halves may reach it; the register points at objects it does not own.

#include "nimbral/base/EResult.hpp"
#include "nimbral/core/OptionalLock.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
class NetObject;

// What the object manager and the objects' agents tell of the session's objects; every operation
// does nothing by default.
class ObjectObserverInterface
{
public:
    virtual ~ObjectObserverInterface() = default;
    virtual void OnAdd(LogContext*, NetObject&) noexcept {}
    virtual void OnRemove(LogContext*, NetObject&) noexcept {}
    // A changed object, for the change list of the dispatcher its handler is on.
    virtual void Touch(LogContext*, NetObject&) noexcept {}
    virtual void EnqueueForUpdate(LogContext*, NetObject&) noexcept {}
    virtual void OnRequestSerialize(LogContext*, NetObject&, U32, bool) noexcept {}
    virtual void OnClearSerialize(LogContext*, NetObject&, U32) noexcept {}
};

// The register of the session's objects and of the work pending for them: the observed set (by
// address), the two change lists, the masters added, the update list, the simulation-camera
// objects and, per session peer, the objects to serialise to it (list A without, list B with the
// full flag). Each list has its own lock, the peer records share one; a step takes one at a time.
class ObjectObserverImplementation : public ObjectObserverInterface
{
public:
    ObjectObserverImplementation(U32 maxPeers, bool locking) noexcept;

    void OnAdd(LogContext* engine, NetObject& object) noexcept override;
    void OnRemove(LogContext* engine, NetObject& object) noexcept override;
    void Touch(LogContext* engine, NetObject& object) noexcept override;
    void EnqueueForUpdate(LogContext* engine, NetObject& object) noexcept override;
    void OnRequestSerialize(LogContext* engine, NetObject& object, U32 peer, bool full) noexcept override;
    void OnClearSerialize(LogContext* engine, NetObject& object, U32 peer) noexcept override;
    void OnPeerDiscovered(LogContext* engine, U32 peer) noexcept;
    void OnPeerGone(LogContext* engine, U32 peer) noexcept;
    // The observed set keeps an object once per add; a deleted first entry is replaced.
    void InternalAdd(LogContext* engine, NetObject& object) noexcept;
    void InternalRemove(LogContext* engine, NetObject& object) noexcept;

    using List = Vorn::Vector<NetObject*>;
    // Copies for readers and tests, each taken under its lock.
    List GetObserved() noexcept { return Copy(mObserved, mObservedLock); }
    List GetChangeList(U32 index) noexcept { return Copy(mChanges[index & 1], mChangeLocks[index & 1]); }
    List GetAddedMasters() noexcept { return Copy(mAddedMasters, mAddedLock); }
    // A published master (or a replica) leaves the added-master queue.
    void DropAddedMaster(const NetObject& object) noexcept
    {
        OptionalLockScope held(mAddedLock);
        RemoveOrdered(mAddedMasters, object);
    }
    List GetCameraObjects() noexcept { return Copy(mCameras, mCameraLock); }
    // Hands the simulation-camera objects to the pass, holding their list's lock.
    template <class Pass>
    void WithCameraObjects(Pass pass) noexcept
    {
        OptionalLockScope held(mCameraLock);
        pass(static_cast<const List&>(mCameras));
    }
    // Takes the whole update list at once, leaving it empty.
    List TakeUpdateList() noexcept;
    List GetSerializeList(U32 peer, bool full) noexcept;
    // The same lists taken whole, leaving them empty.
    List TakeChangeList(U32 index) noexcept;
    List TakeSerializeList(U32 peer, bool full) noexcept;
    bool IsPeerActive(U32 peer) noexcept;

private:
    struct PeerRecord
    {
        bool active = false;
        List listA;
        List listB;
    };
    static List Copy(const List& list, OptionalLock& lock) noexcept;
    // Appends when absent, growing by 32 entries.
    static void AddOnce(List& list, NetObject& object) noexcept;
    // The last entry takes the removed one's place.
    static void RemoveSwap(List& list, const NetObject& object) noexcept;
    // The first occurrence, keeping the order of the rest; false when absent.
    static bool RemoveOrdered(List& list, const NetObject& object) noexcept;

    OptionalLock mObservedLock;
    List mObserved;
    OptionalLock mChangeLocks[2];
    List mChanges[2];
    OptionalLock mAddedLock;
    List mAddedMasters;
    OptionalLock mUpdateLock;
    List mUpdates;
    OptionalLock mCameraLock;
    List mCameras;
    OptionalLock mPeerLock;
    Vorn::Vector<PeerRecord> mPeers;
};
} // namespace nimbral::sonvel
