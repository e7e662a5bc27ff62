#include "nimbral/session/SessionTimeManager_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/session/SessionTimeEvents.hpp"

namespace nimbral::sonvel::session
{
namespace internal = session_time::internal::inEvent;

SessionTimeManager_Main::~SessionTimeManager_Main()
{
    for (SessionClock*& clock : mTable)
    {
        DeleteObject(clock);
        clock = nullptr;
    }
}

EResult SessionTimeManager_Main::OnEvent(Event& event) noexcept
{
    if (IsA<internal::SetSessionTimeInMs>(event))
    {
        const auto& set = static_cast<const internal::SetSessionTimeInMs&>(event);
        if (set.sessionRefId >= TABLE_SIZE)
            return EResult::Failed;
        WriteLogLine(mLog, LogChannel(LOG_TIMER), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "[SRefId " << set.sessionRefId
                              << "] - SessionTimeManager_Main::OnSetSessionTimeInMs (SessionTimeInMs "
                              << set.sessionTimeMs << ")(SystemTimeInMs " << set.systemTimeMs << ")";
                     });
        SessionClock*& clock = mTable[set.sessionRefId];
        if (!clock)
            clock = NewObject<SessionClock>(set.sessionRefId);
        if (!clock)
            return EResult::Failed;
        clock->SetTime(set.systemTimeMs, set.sessionTimeMs);
        return EResult::Ok;
    }
    if (IsA<internal::RemoveSessionTime>(event))
    {
        const U32 id = static_cast<const internal::RemoveSessionTime&>(event).sessionRefId;
        if (id >= TABLE_SIZE)
            return EResult::Failed;
        DeleteObject(mTable[id]);
        mTable[id] = nullptr;
        return EResult::Ok;
    }
    return EResult::NotImplemented;
}

U32 SessionTimeManager_Main::GetSessionTimeInMs(U32 sessionRefId) noexcept
{
    SessionClock* clock = sessionRefId < TABLE_SIZE ? mTable[sessionRefId] : nullptr;
    if (!clock)
    {
        WriteLogLine(mLog, LogChannel(LOG_TIMER), LOG_WARNING,
                     [&](Vorn::String& line)
                     {
                         line << "[SRefId " << sessionRefId
                              << "] - SessionTimeManager_Common::GetSessionTimeInMs - Timer not available.";
                     });
        return 0;
    }
    return clock->GetTimeInMs(mClock.GetElapsedMilliseconds());
}
} // namespace nimbral::sonvel::session
