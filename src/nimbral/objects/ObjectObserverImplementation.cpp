#include "nimbral/objects/ObjectObserverImplementation.hpp"

#include "nimbral/events/Event.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"

#include <algorithm>

namespace nimbral::sonvel
{
namespace
{
void ObserverLine(LogContext* engine, const char* what, NetObject& object, S32 level) noexcept
{
    ObjectLog(
        engine,
        [&](Vorn::String& line)
        { line << "ObjectObserverImplementation::" << what << " - " << object.Describe(); },
        level);
}
} // namespace

ObjectObserverImplementation::ObjectObserverImplementation(U32 maxPeers, bool locking) noexcept
    : mObservedLock(locking), mChangeLocks{OptionalLock(locking), OptionalLock(locking)}, mAddedLock(locking),
      mUpdateLock(locking), mCameraLock(locking), mPeerLock(locking)
{
    mPeers.Resize(maxPeers);
}

ObjectObserverImplementation::List ObjectObserverImplementation::Copy(const List& list,
                                                                      OptionalLock& lock) noexcept
{
    OptionalLockScope held(lock);
    List copy;
    copy.Assign(list);
    return copy;
}

void ObjectObserverImplementation::AddOnce(List& list, NetObject& object) noexcept
{
    for (NetObject* held : list)
        if (held == &object)
            return;
    if (list.Count() == list.Capacity())
        list.Reserve(list.Capacity() + 32, true);
    list.PushBack(&object);
}

void ObjectObserverImplementation::RemoveSwap(List& list, const NetObject& object) noexcept
{
    for (U32 i = 0; i < list.Count(); ++i)
        if (list[i] == &object)
        {
            list[i] = list[list.Count() - 1];
            list.PopBack();
            return;
        }
}

bool ObjectObserverImplementation::RemoveOrdered(List& list, const NetObject& object) noexcept
{
    for (U32 i = 0; i < list.Count(); ++i)
        if (list[i] == &object)
        {
            list.EraseAt(i);
            return true;
        }
    return false;
}

void ObjectObserverImplementation::InternalAdd(LogContext* engine, NetObject& object) noexcept
{
    ObserverLine(engine, "InternalAdd", object, LOG_INFO);
    // The observed set may be changed from both threads.
    OptionalLockScope held(mObservedLock);
    NetObject* key = &object;
    auto first = std::lower_bound(mObserved.begin(), mObserved.end(), key);
    if (first != mObserved.end() && *first == key && (*first)->GetState() == NetObject::DELETED)
        first = mObserved.Erase(first);
    mObserved.Insert(first, key);
}

void ObjectObserverImplementation::InternalRemove(LogContext* engine, NetObject& object) noexcept
{
    ObserverLine(engine, "InternalRemove", object, LOG_INFO);
    OptionalLockScope held(mObservedLock);
    NetObject* key = &object;
    auto first = std::lower_bound(mObserved.begin(), mObserved.end(), key);
    if (first != mObserved.end() && *first == key)
        mObserved.Erase(first);
}

void ObjectObserverImplementation::OnAdd(LogContext* engine, NetObject& object) noexcept
{
    ObserverLine(engine, "OnAdd", object, LOG_TRACE);
    InternalAdd(engine, object);
    if (object.GetRole() != NetObject::ROLE_MASTER)
        return;
    {
        OptionalLockScope held(mAddedLock);
        mAddedMasters.PushBack(&object);
    }
    if (object.replicationMode.mode != ReplicationMode::SimulationCameraMode())
        return;
    {
        OptionalLockScope held(mCameraLock);
        mCameras.PushBack(&object);
    }
    // Every active peer is asked for the whole object at once.
    Vorn::Vector<U32> active;
    {
        OptionalLockScope held(mPeerLock);
        for (U32 peer = 0; peer < mPeers.Count(); ++peer)
            if (mPeers[peer].active)
                active.PushBack(peer);
    }
    for (U32 peer : active)
        OnRequestSerialize(engine, object, peer, true);
}

void ObjectObserverImplementation::OnRemove(LogContext* engine, NetObject& object) noexcept
{
    ObserverLine(engine, "OnRemove", object, LOG_TRACE);
    for (U32 i = 0; i < 2; ++i)
    {
        OptionalLockScope held(mChangeLocks[i]);
        RemoveSwap(mChanges[i], object);
    }
    {
        OptionalLockScope held(mAddedLock);
        RemoveOrdered(mAddedMasters, object);
    }
    {
        OptionalLockScope held(mUpdateLock);
        RemoveSwap(mUpdates, object);
    }
    {
        OptionalLockScope held(mCameraLock);
        RemoveSwap(mCameras, object);
    }
    {
        OptionalLockScope held(mPeerLock);
        for (PeerRecord& record : mPeers)
            if (record.active)
            {
                while (RemoveOrdered(record.listB, object))
                {
                }
                while (RemoveOrdered(record.listA, object))
                {
                }
            }
    }
    InternalRemove(engine, object);
}

void ObjectObserverImplementation::Touch(LogContext*, NetObject& object) noexcept
{
    if (object.GetState() == NetObject::DELETED)
        return;
    const S32 handler = object.handlerRefId;
    for (U32 i = 0; i < 2; ++i)
    {
        // An object without a handler is in both lists; one with a handler in its dispatcher's
        // list, unless the id's bit 29 is set.
        const bool wanted =
            handler == -1 || ((U32(handler) & (1u << 29)) == 0 && HandlerRefId::ThreadOf(handler) == i);
        if (!wanted)
            continue;
        OptionalLockScope held(mChangeLocks[i]);
        AddOnce(mChanges[i], object);
    }
}

void ObjectObserverImplementation::EnqueueForUpdate(LogContext*, NetObject& object) noexcept
{
    OptionalLockScope held(mUpdateLock);
    AddOnce(mUpdates, object);
}

ObjectObserverImplementation::List ObjectObserverImplementation::TakeUpdateList() noexcept
{
    OptionalLockScope held(mUpdateLock);
    List taken;
    taken.Assign(mUpdates);
    mUpdates.Clear();
    return taken;
}

void ObjectObserverImplementation::OnRequestSerialize(LogContext* engine, NetObject& object, U32 peer,
                                                      bool full) noexcept
{
    OptionalLockScope held(mPeerLock);
    ObjectLog(
        engine,
        [&](Vorn::String& line)
        {
            line << "ObjectObserverImplementation::OnRequestSerialize - " << object.Describe() << "to peer "
                 << peer << " " << U64(reinterpret_cast<std::uintptr_t>(&object)) << " " << (full ? 1 : 0);
        },
        LOG_TRACE);
    if (peer >= mPeers.Count() || !mPeers[peer].active)
        return;
    (full ? mPeers[peer].listB : mPeers[peer].listA).PushBack(&object);
}

void ObjectObserverImplementation::OnClearSerialize(LogContext* engine, NetObject& object, U32 peer) noexcept
{
    OptionalLockScope held(mPeerLock);
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectObserverImplementation::OnClearSerialize - " << object.Describe()
                       << "to peer " << peer << " " << U64(reinterpret_cast<std::uintptr_t>(&object)) << " 0";
              });
    if (peer >= mPeers.Count() || !mPeers[peer].active)
        return;
    if (!RemoveOrdered(mPeers[peer].listB, object))
        RemoveOrdered(mPeers[peer].listA, object);
}

void ObjectObserverImplementation::OnPeerDiscovered(LogContext* engine, U32 peer) noexcept
{
    OptionalLockScope held(mPeerLock);
    ObjectLog(
        engine,
        [&](Vorn::String& line) { line << "ObjectObserverImplementation::OnPeerDiscovered - " << peer; },
        LOG_TRACE);
    if (peer >= mPeers.Count() || mPeers[peer].active)
        return;
    mPeers[peer].active = true;
    mPeers[peer].listB.Clear();
}

void ObjectObserverImplementation::OnPeerGone(LogContext* engine, U32 peer) noexcept
{
    OptionalLockScope held(mPeerLock);
    ObjectLog(
        engine, [&](Vorn::String& line) { line << "ObjectObserverImplementation::OnPeerGone - " << peer; },
        LOG_TRACE);
    if (peer >= mPeers.Count())
        return;
    mPeers[peer].active = false;
    mPeers[peer].listA.Clear();
    mPeers[peer].listB.Clear();
}

ObjectObserverImplementation::List ObjectObserverImplementation::GetSerializeList(U32 peer,
                                                                                  bool full) noexcept
{
    OptionalLockScope held(mPeerLock);
    List copy;
    if (peer < mPeers.Count())
        copy.Assign(full ? mPeers[peer].listB : mPeers[peer].listA);
    return copy;
}

ObjectObserverImplementation::List ObjectObserverImplementation::TakeChangeList(U32 index) noexcept
{
    OptionalLockScope held(mChangeLocks[index & 1]);
    List taken;
    taken.Swap(mChanges[index & 1]);
    return taken;
}

ObjectObserverImplementation::List ObjectObserverImplementation::TakeSerializeList(U32 peer, bool full) noexcept
{
    OptionalLockScope held(mPeerLock);
    List taken;
    if (peer < mPeers.Count())
        taken.Swap(full ? mPeers[peer].listB : mPeers[peer].listA);
    return taken;
}

bool ObjectObserverImplementation::IsPeerActive(U32 peer) noexcept
{
    OptionalLockScope held(mPeerLock);
    return peer < mPeers.Count() && mPeers[peer].active;
}
} // namespace nimbral::sonvel
