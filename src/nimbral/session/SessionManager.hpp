#pragma once

// The session manager's sessions by reference id and the release of their shared peer records to
// the death row. It owns its sessions; network thread only.

#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Event.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager_Common.hpp"

#include <atomic>

namespace nimbral::sonvel
{
class StreamPacker_Network;
}

namespace nimbral::sonvel::session
{
// The session manager's sessions, keyed and walked by reference id, and the release of the
// sessions' shared peer records: a peer that no session holds goes to the death row for
// deathRowMs, and is dropped at the peer manager only when it expires there.
class SessionManager : public SessionManager_Common
{
public:
    static constexpr U32 SESSION_REF_COUNT = 128;
    static constexpr U32 DEFAULT_DEATH_ROW_MS = 5000;

    ~SessionManager() override;

    // A new session under the reference id (-1: the next free one of the pool); null when the id is
    // out of range or taken, or when no record can be made.
    Session* CreateSession(S32 sessionRefId, const SessionDescriptor& descriptor) noexcept;
    // Shuts the session down, destroys it and frees its reference id.
    EResult DestroySession(S32 sessionRefId) noexcept;

    // Null, with a log line, when absent.
    Session* FindSession(S32 sessionRefId) const noexcept;
    // The first session in reference id order whose session id has these bytes.
    Session* FindSession(const ByteVectorMember& sessionId) const noexcept;
    const Vorn::Map<S32, Session*>& GetSessions() const noexcept { return mSessions; }
    S32 GetCurrentSessionRefId() const noexcept { return mCurrentSession; }
    void SetCurrentSessionRefId(S32 sessionRefId) noexcept { mCurrentSession = sessionRefId; }

    // Lets a session's hold on the peer go (InvalidConnectionId: found by peer and key); the last
    // hold puts it on the death row. An unknown peer is dropped at the peer manager at once.
    EResult DropPeer(U16 connectionId, const PeerDescriptor& peer, const SecureKey& key) noexcept;
    // Restarts the death row time of the peer when it is there; Ok in every case.
    EResult ExtendPeerDeathrow(const PeerDescriptor& peer, const SecureKey& key) noexcept;

    // Told once when a session's internal leave happens (the managers that follow sessions hear it
    // here).
    virtual void NotifyInternalLeave(Session& session, const char* reasonText,
                                     const NameId& reasonId) noexcept;

    // Takes an internal event for the network thread's session handling (the event is the
    // manager's from then on; without a receiver it is destroyed).
    virtual void PostNetworkEvent(Event* event) noexcept;

    // Hands a notification to the handler's dispatcher, which owns it from then on: mode 1 may
    // deliver at once when the handler lives on this thread, mode 0 always queues. -1 answers
    // InvalidHandlerReferenceId; without a dispatcher the event is destroyed and Failed answered.
    virtual EResult Post(S32 handlerId, Event* event, S32 mode) noexcept;
    // The same through the main thread's dispatcher (delivered at once only on the main thread).
    virtual EResult PostToMain(S32 handlerId, Event* event) noexcept;
    // Posts the out-event to every handler registered for its class (a copy to each but the last);
    // with none it is destroyed.
    virtual void NotifyObservers(Event* event) noexcept;
    // The generic result of a session operation: traced, and posted to the requester unless -1.
    void NotifyResult(S32 sessionRefId, const EResult& result, S32 requester, U64 cookie) noexcept;
    // Sets the session's clock; nothing without a clock manager.
    virtual void SetSessionTime(U32 sessionRefId, U32 sessionMs) noexcept;
    // A joined session's clock, which follows its host's; whether it has caught up (true without
    // a clock manager).
    virtual void FollowSessionTime(U32) noexcept {}
    virtual bool IsSessionTimeSynchronized(U32) noexcept { return true; }

    // The receivers every new session reports to: the observer (the stream packer's main half),
    // the LAN manager, the chatter manager and the player manager (-1: none).
    struct Observers
    {
        S32 observer = -1;
        S32 lanManager = -1;
        S32 chatterManager = -1;
        S32 playerManager = -1;
    };
    void SetObservers(const Observers& observers) noexcept { mObservers = observers; }
    const Observers& GetObservers() const noexcept { return mObservers; }
    // The main half's handler, which keeps the sessions' summaries (-1: none).
    void SetMainHandlerId(S32 handlerId) noexcept { mMainHandlerId = handlerId; }
    S32 GetMainHandlerId() const noexcept { return mMainHandlerId; }
    // The game's thread reads it too (the engine's home-session query).
    S32 GetHomeSessionRefId() const noexcept { return mHomeSessionRefId.load(std::memory_order_acquire); }
    void SetHomeSessionRefId(S32 sessionRefId) noexcept
    {
        mHomeSessionRefId.store(sessionRefId, std::memory_order_release);
    }
    // The local peer as the peer manager last reported it.
    const PeerDescriptor& GetLocalPeer() const noexcept { return mLocalPeer; }

    U32 Now() const noexcept { return mClock.GetElapsedMilliseconds(); }
    // Sessions created from now on get pools of this size.
    void Configure(U32 deathRowMs, U32 poolSize) noexcept
    {
        mDeathRowMs = deathRowMs;
        mPoolSize = poolSize;
    }
    // How long a destination host keeps an accepted ticket for its group.
    void SetTicketTimeout(U32 milliseconds) noexcept { mTicketTimeoutMs = milliseconds; }
    U32 GetTicketTimeout() const noexcept { return mTicketTimeoutMs; }
    // How long a join may take before it fails.
    void SetJoinTimeout(U32 milliseconds) noexcept { mJoinTimeoutMs = milliseconds; }
    U32 GetJoinTimeout() const noexcept { return mJoinTimeoutMs; }
    // A migration's deadline after its last step, and the time between two rejoin requests.
    void SetMigrationTimeouts(U32 migrationMs, U32 rejoinMs) noexcept
    {
        mHostMigrationTimeoutMs = migrationMs;
        mRejoinTimeoutMs = rejoinMs;
    }
    U32 GetHostMigrationTimeout() const noexcept { return mHostMigrationTimeoutMs; }
    // The stream packer whose sessions' migration mode follows their host migrations; none by
    // default.
    void SetStreamPacker(StreamPacker_Network* packer) noexcept { mStreamPacker = packer; }
    StreamPacker_Network* GetStreamPacker() const noexcept { return mStreamPacker; }
    U32 GetRejoinTimeout() const noexcept { return mRejoinTimeoutMs; }
    // The session's clock in milliseconds (the engine clock where there is none); join times are
    // stamped with it.
    virtual U32 GetSessionTimeMs(U32 sessionRefId) noexcept;
    U32 GetDeathRowDuration() const noexcept { return mDeathRowMs; }
    U32 GetPoolSize() const noexcept { return mPoolSize; }
    SessionPeerLink& GetLink() const noexcept { return mLink; }
    IdPool& GetSessionRefIds() noexcept { return mSessionRefIds; }

protected:
    // Made only as the network half. The clock gives the engine time; poolSize the size of each
    // session's peer and ticket pools.
    SessionManager(LogContext* log, const MillisecondClock& clock, SessionPeerLink& link,
                   U32 deathRowMs = DEFAULT_DEATH_ROW_MS, U32 poolSize = 32) noexcept;

    const MillisecondClock& mClock;
    SessionPeerLink& mLink;
    U32 mDeathRowMs;
    U32 mPoolSize;
    U32 mJoinTimeoutMs = 15000;
    U32 mTicketTimeoutMs = 7000;
    U32 mHostMigrationTimeoutMs = 20000;
    StreamPacker_Network* mStreamPacker = nullptr;
    U32 mRejoinTimeoutMs = 2000;
    Vorn::Map<S32, Session*> mSessions;
    IdPool mSessionRefIds{SESSION_REF_COUNT};
    S32 mCurrentSession = -1;
    std::atomic<S32> mHomeSessionRefId{-1};
    S32 mMainHandlerId = -1;
    Observers mObservers;
    CopyableContainer<PeerDescriptor> mLocalPeer;
};
} // namespace nimbral::sonvel::session
