#pragma once

// The network thread's session clocks, one per session with the requester that keeps it in step
// with the host. It owns its clocks and requesters. Network thread only.

#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/session/SessionClock.hpp"
#include "nimbral/session/SessionTimeRequester.hpp"
#include "nimbral/transport/PeerManagerListener.hpp"

namespace nimbral
{
class CoreImpl;
} // namespace nimbral

namespace nimbral::sonvel
{
class EngineHalf;
class PeerManager_Network;
namespace stats
{
class StatsManager;
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel::session_time::internal::inEvent
{
class SetSessionTimeInMs;
}

namespace nimbral::sonvel::session
{
class SessionManager;

// The network thread's session clocks, one per session reference id, each with the requester that
// keeps it in step with the session's host over time packets (peer packet type 7):
//   session reference id   packed 4 bytes (8 to 33 bits): the receiver's id of the session
//   request flag           1 bit
//   first value            packed: the request's send time, or the host's session time
//   second value           packed, answers only: the request's send time sent back
//
// Its event entry takes, once the owner has started, the internal remove and the public set; its
// function entry answers the time functions.
class SessionTimeManager_Network : public PeerPacketHandler, public Handler
{
public:
    static constexpr U32 TABLE_SIZE = 128;

    SessionTimeManager_Network(LogContext* log, const MillisecondClock& clock) noexcept;
    ~SessionTimeManager_Network() override;

    // Registers for time packets and keeps the managers; Shutdown undoes it.
    EResult Startup(PeerManager_Network& peers, SessionManager& sessions) noexcept;
    void Shutdown() noexcept;
    // Runs the requesters that are due.
    void Update() noexcept;

    // The session's clock entry, made when missing; a group session's clock has no requester.
    SessionClock* AddSessionTime(U32 sessionRefId, bool group = false) noexcept;
    SessionClock* GetSessionTime(U32 sessionRefId) const noexcept;
    SessionTimeRequester* GetRequester(U32 sessionRefId) const noexcept;
    // 0, with a warning, for a session without a clock.
    U32 GetSessionTimeInMs(U32 sessionRefId) noexcept;
    EResult SetSessionTimeInMs(U32 sessionRefId, U32 sessionMs) noexcept;
    // Failed for an id of 128 or more; Ok for an absent one.
    EResult RemoveSessionTime(U32 sessionRefId) noexcept;
    EResult PauseTimeRequests(U32 sessionRefId, bool paused) noexcept;

    EResult OnPacket(BasePacket* packet) noexcept override;

    // The engine half whose start gates the events (null: always taken).
    void SetOwner(const EngineHalf* owner) noexcept { mOwner = owner; }
    EResult OnEvent(Event& event) noexcept override;
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;
    // Tells the main half, then sets its own clock at the event's system time.
    EResult OnSetSessionTimeInMs(const session_time::internal::inEvent::SetSessionTimeInMs& event) noexcept;
    // Removes its own entry only.
    EResult OnRemoveSessionTime(U32 sessionRefId) noexcept;

    // The request and the answer as they go on the wire.
    static bool WriteRequest(BitStream& stream, U32 hostSessionRefId, U32 sendTimeMs) noexcept;
    static bool WriteAnswer(BitStream& stream, U32 requesterSessionRefId, U32 sessionTimeMs,
                            U32 sendTimeMs) noexcept;

    U32 Now() const noexcept { return mClock.GetElapsedMilliseconds(); }
    LogContext* GetLogContext() const noexcept { return mLog; }
    PeerManager_Network* GetPeerManager() const noexcept { return mPeers; }
    SessionManager* GetSessionManager() const noexcept { return mSessions; }
    // Where every change of a clock is posted for the main thread's copies: the handler through the
    // core, or, without a core, the handler object itself (called at once).
    void SetMainHalf(CoreImpl* core, S32 handlerId, Handler* direct = nullptr) noexcept
    {
        mCore = core;
        mMainHandler = handlerId;
        mDirectMain = direct;
    }
    // Where time packets are reported (null: nowhere).
    void SetStatistics(stats::StatsManager* statistics) noexcept { mStats = statistics; }
    stats::StatsManager* GetStatistics() const noexcept { return mStats; }

private:
    struct Entry
    {
        SessionClock clock;
        SessionTimeRequester* requester = nullptr;
        bool group = false;
    };
    void Destroy(Entry*& entry) noexcept;
    void PostToMain(Event& event) noexcept;

    LogContext* mLog;
    const MillisecondClock& mClock;
    PeerManager_Network* mPeers = nullptr;
    SessionManager* mSessions = nullptr;
    stats::StatsManager* mStats = nullptr;
    const EngineHalf* mOwner = nullptr;
    CoreImpl* mCore = nullptr;
    S32 mMainHandler = -1;
    Handler* mDirectMain = nullptr;
    Entry* mTable[TABLE_SIZE] = {};
};
} // namespace nimbral::sonvel::session
