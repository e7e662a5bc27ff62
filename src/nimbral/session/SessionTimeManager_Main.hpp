#pragma once

// The main thread's copies of the session clocks, changed only by what the network side posts. It
// owns its copies; main thread only.

#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/session/SessionClock.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
class EngineHalf;
}

namespace nimbral::sonvel::session
{
// The main thread's copies of the session clocks, changed only by what the network side posts.
class SessionTimeManager_Main : public Handler
{
public:
    static constexpr U32 TABLE_SIZE = 128;

    SessionTimeManager_Main(LogContext* log, const MillisecondClock& clock) noexcept
        : mLog(log), mClock(clock)
    {
    }
    ~SessionTimeManager_Main() override;

    // The engine half whose start gates the events (null: always taken).
    void SetOwner(const EngineHalf* owner) noexcept { mOwner = owner; }
    // Where public sets go: the network half's handler through the core, or, without a core, the
    // handler object itself (called at once).
    void SetNetworkHalf(CoreImpl* core, S32 handlerId, Handler* direct = nullptr) noexcept
    {
        mCore = core;
        mNetworkHandler = handlerId;
        mDirectNetwork = direct;
    }

    // Until the owner has started every event is taken as Ok without effect. Then: the internal
    // set and remove events change the copies, a public set goes to the network half, anything
    // else is NotImplemented.
    EResult OnEvent(Event& event) noexcept override;
    // The time functions (the data is the function event); NotImplemented for any other.
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;
    // 0, with a warning, for a session without a clock.
    U32 GetSessionTimeInMs(U32 sessionRefId) noexcept;
    const SessionClock* GetSessionTime(U32 sessionRefId) const noexcept
    {
        return sessionRefId < TABLE_SIZE ? mTable[sessionRefId] : nullptr;
    }
    // Empties the table.
    void RemoveAllSessionTimes() noexcept;

private:
    LogContext* mLog;
    const MillisecondClock& mClock;
    const EngineHalf* mOwner = nullptr;
    CoreImpl* mCore = nullptr;
    S32 mNetworkHandler = -1;
    Handler* mDirectNetwork = nullptr;
    SessionClock* mTable[TABLE_SIZE] = {};
};
} // namespace nimbral::sonvel::session
