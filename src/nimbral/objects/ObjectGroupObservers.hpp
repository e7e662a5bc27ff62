#pragma once

// The object-group observers of one session and where their notifications go. The observers are
// added by the main half and activated by the network half; every access takes the observers' lock,
// and the table owns its observer handlers.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/NameId.hpp"
#include "nimbral/core/OptionalLock.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class Event;
class LogContext;
} // namespace nimbral

namespace nimbral::sonvel
{
class MigrationSettings;
class ObjectDescriptor;
struct ReplicationMode;

// Where the observer notifications go: the session's dispatcher.
class ObjectEventPoster
{
public:
    virtual ~ObjectEventPoster() = default;
    virtual EResult PostEvent(Event& event, S32 target) noexcept = 0;
    // A synchronous call of the target's function entry (a memento to write): the target has
    // answered when this returns. Posters that only record take it as an event.
    virtual EResult CallFunction(Event& function, S32 target) noexcept { return PostEvent(function, target); }
};

// The object-group observers of one session: one observer handler per group type and instance,
// added inactive by the main half and activated by the network half's scan. Objects of the
// default group have none. Every access takes the observers' lock.
class ObjectGroupObservers
{
public:
    explicit ObjectGroupObservers(bool locking = true) noexcept : mLock(locking) {}

    // Failed for observer handler -1 or a key observed already. Otherwise the registration runs
    // under the lock and answers the entry's handler reference id (the main half registers the
    // forwarding handler and posts the scan there, so the scan cannot find the entry unfinished).
    template <class Register>
    EResult Add(LogContext* engine, const NameId& type, U64 instance, S32 observerHandler,
                Register registration) noexcept;
    // The handler reference id removed, or ObjectObserverAlreadyRemoved.
    EResult Remove(LogContext* engine, const NameId& type, U64 instance, S32& handlerRefId) noexcept;
    // Failed unless the key is observed by that handler.
    EResult Activate(LogContext* engine, S32 handlerRefId, const NameId& type, U64 instance) noexcept;
    // The active observer of the group; Failed (handler -1) for the default group, a group
    // without an observer or with an inactive one.
    EResult Resolve(LogContext* engine, S32& handlerRefId, const NameId& type, U64 instance) noexcept;
    // Posts Discovered or Gone to the observer; Ok without one.
    static EResult Invoke(LogContext* engine, ObjectEventPoster& poster, S32 sessionRefId, S32 handlerRefId,
                          S32 objectRefId, bool discovery, S32 masterPeerId,
                          const ObjectDescriptor& descriptor, const ReplicationMode& mode,
                          const MigrationSettings& settings) noexcept;

    U32 GetCount() noexcept;
    // Empties the table, handing each observer's handler reference id to release.
    template <class Release>
    void Clear(Release release) noexcept
    {
        OptionalLockScope held(mLock);
        for (auto& entry : mObservers)
            release(entry.second.handlerRefId);
        mObservers.Clear();
    }

private:
    // Ordered by type id, then instance (high word first), all unsigned.
    struct Key
    {
        U32 type;
        U64 instance;
        bool operator<(const Key& other) const noexcept
        {
            return type != other.type ? type < other.type : instance < other.instance;
        }
        bool operator==(const Key& other) const noexcept
        {
            return type == other.type && instance == other.instance;
        }
    };
    struct Entry
    {
        S32 handlerRefId = -1;
        U8 active = 0;
    };

    // Takes the lock and keeps it when the key may be added.
    bool BeginAdd(LogContext* engine, const NameId& type, U64 instance, S32 observerHandler) noexcept;
    // Enters the key and releases the lock.
    void EndAdd(const NameId& type, U64 instance, S32 handlerRefId) noexcept;

    OptionalLock mLock;
    Vorn::Map<Key, Entry> mObservers;
};

template <class Register>
EResult ObjectGroupObservers::Add(LogContext* engine, const NameId& type, U64 instance, S32 observerHandler,
                                  Register registration) noexcept
{
    if (!BeginAdd(engine, type, instance, observerHandler))
        return EResult::Failed;
    EndAdd(type, instance, registration());
    return EResult::Ok;
}
} // namespace nimbral::sonvel
