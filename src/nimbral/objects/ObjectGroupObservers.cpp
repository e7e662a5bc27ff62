/*
 * Keeps a locked table that maps a group type and instance to one observer handler id, and turns
 * the discovery or loss of an object into an event for such a handler. An entry is entered
 * inactive by BeginAdd and EndAdd, with the caller's registration run between them, and Activate
 * then makes it visible to Resolve until Remove takes it out. Invoke is separate from the table:
 * it is static, takes no lock and works on the handler id it is given, where -1 means that there
 * is no observer.
 */
#include "nimbral/objects/ObjectGroupObservers.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/protocol/Identifiers.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"

namespace nimbral::sonvel
{
// On true the function returns with mLock still held, so EndAdd must follow to release it. On
// false the lock is free and the table unchanged, and Add returns without running the
// registration.
bool ObjectGroupObservers::BeginAdd(LogContext* engine, const NameId& type, U64 instance,
                                    S32 observerHandler) noexcept
{
    ObjectLog(engine,
              [](Vorn::String& line) { line << "[[E_IN ]] objectObserver::inEvent::AddGroupObserver: "; });
    // Tested before the lock is taken, so this exit has nothing to release.
    if (observerHandler == -1)
    {
        LogFailure(engine);
        return false;
    }
    mLock.Lock();
    if (mObservers.Contains(Key{type.GetId(), instance}))
    {
        // Unlocked by hand because a scope guard would also release the lock on the successful
        // path, where it has to stay held until EndAdd.
        mLock.Unlock();
        LogFailure(engine);
        return false;
    }
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Main::AddObjectGroupObserver (ObjectGroupType " << NameText(type)
                       << ")(ObjectGroupInstanceId " << instance << ")";
              });
    return true;
}

// Call only after BeginAdd answered true for the same key: that check, still covered by the lock,
// is what guarantees the key is absent here. The 0 enters the observer as inactive.
void ObjectGroupObservers::EndAdd(const NameId& type, U64 instance, S32 handlerRefId) noexcept
{
    mObservers.Insert(Key{type.GetId(), instance}, Entry{handlerRefId, 0});
    mLock.Unlock();
}

EResult ObjectGroupObservers::Remove(LogContext* engine, const NameId& type, U64 instance,
                                     S32& handlerRefId) noexcept
{
    ObjectLog(engine,
              [](Vorn::String& line) { line << "[[E_IN ]] objectObserver::inEvent::RemoveGroupObserver: "; });
    // Set first, so a caller that gets the already-removed result reads -1 and not a stale id.
    handlerRefId = -1;
    OptionalLockScope held(mLock);
    auto found = mObservers.Find(Key{type.GetId(), instance});
    if (found == mObservers.End())
        return LogFailure(engine, EResult::ObjectObserverAlreadyRemoved);
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Main::RemoveObjectGroupObserver (objectGroupType " << NameText(type)
                       << ")(objectGroupInstance " << instance << ")";
              });
    // Read before Erase, which ends the entry that found refers to.
    handlerRefId = found->second.handlerRefId;
    mObservers.Erase(found);
    return EResult::Ok;
}

EResult ObjectGroupObservers::Activate(LogContext* engine, S32 handlerRefId, const NameId& type,
                                       U64 instance) noexcept
{
    OptionalLockScope held(mLock);
    auto found = mObservers.Find(Key{type.GetId(), instance});
    // The id must match as well as the key. If a group is removed with handler 100 and added again
    // with 101, a late activation for 100 fails and leaves the new entry inactive.
    if (found == mObservers.End() || found->second.handlerRefId != handlerRefId)
        return LogFailure(engine);
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Common::ActivateObjectGroupObserver (objectGroupType - "
                       << NameText(type) << ")(objectGroupInstance - " << instance << ")";
              });
    found->second.active = 1;
    return EResult::Ok;
}

EResult ObjectGroupObservers::Resolve(LogContext* engine, S32& handlerRefId, const NameId& type,
                                      U64 instance) noexcept
{
    handlerRefId = -1;
    // Decided by type alone, whatever the instance, and before the lock. Add does not refuse the
    // default group, so this test is what keeps such an entry from being resolved.
    if (type == ObjectDescriptor::DefaultGroup())
        return EResult::Failed;
    OptionalLockScope held(mLock);
    auto found = mObservers.Find(Key{type.GetId(), instance});
    if (found == mObservers.End() || !found->second.active)
        return LogFailure(engine);
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::ResolveObjectGroupHanderCallerId(objectGroupType - "
                       << NameText(type) << ")(objectGroupInstance - " << instance << ")";
              });
    handlerRefId = found->second.handlerRefId;
    return EResult::Ok;
}

EResult ObjectGroupObservers::Invoke(LogContext* engine, ObjectEventPoster& poster, S32 sessionRefId,
                                     S32 handlerRefId, S32 objectRefId, bool discovery, S32 masterPeerId,
                                     const ObjectDescriptor& descriptor, const ReplicationMode& mode,
                                     const MigrationSettings& settings) noexcept
{
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Common::InvokeObjectGroupObserver (ObjectRefId " << objectRefId
                       << ")(Discovery " << (discovery ? "True" : "False") << ")(MasterPeerId "
                       << masterPeerId << ")";
              });
    // Resolve leaves -1 when it fails, so its output can be passed here directly; the call is
    // logged, but nothing is posted.
    if (handlerRefId == -1)
        return EResult::Ok;
    const ObjectGUID guid(descriptor.GetGuid().GetData(), descriptor.GetGuid().GetCount());
    ObjectLog(engine,
              [&](Vorn::String& line)
              {
                  line << "[[E_OUT]] "
                       << (discovery ? "objectObserver::outEvent::Discovered"
                                     : "objectObserver::outEvent::Gone")
                       << ": (GUID " << guid.ToString() << ") ";
              });
    if (discovery)
    {
        objectObserver::outEvent::Discovered event;
        // The event lives on this stack frame, so a poster that keeps it past PostEvent needs its
        // own copy. Discovered carries the master peer, mode and settings but not objectRefId,
        // which goes out only with Gone.
        event.word = 1;
        event.sessionRefId = sessionRefId;
        event.masterPeerId = masterPeerId;
        event.replicationMode = mode;
        event.migrationSettings = settings;
        event.descriptor.AssignFrom(descriptor);
        event.object.SetCopyOf(&descriptor);
        poster.PostEvent(event, handlerRefId);
    }
    else
    {
        objectObserver::outEvent::Gone event;
        event.word = 1;
        event.sessionRefId = sessionRefId;
        event.objectRefId = objectRefId;
        event.descriptor.AssignFrom(descriptor);
        event.object.SetCopyOf(&descriptor);
        poster.PostEvent(event, handlerRefId);
    }
    return EResult::Ok;
}

U32 ObjectGroupObservers::GetCount() noexcept
{
    // Inactive entries count too.
    OptionalLockScope held(mLock);
    return mObservers.Count();
}
} // namespace nimbral::sonvel
