#pragma once

#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/session/SessionClock.hpp"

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

    // The internal set and remove events; NotImplemented for any other.
    EResult OnEvent(Event& event) noexcept override;
    // 0, with a warning, for a session without a clock.
    U32 GetSessionTimeInMs(U32 sessionRefId) noexcept;
    const SessionClock* GetSessionTime(U32 sessionRefId) const noexcept
    {
        return sessionRefId < TABLE_SIZE ? mTable[sessionRefId] : nullptr;
    }

private:
    LogContext* mLog;
    const MillisecondClock& mClock;
    SessionClock* mTable[TABLE_SIZE] = {};
};
} // namespace nimbral::sonvel::session
