#include "nimbral/session/SessionTimeManager_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/session/SessionTimeCommon.hpp"
#include "nimbral/session/SessionTimeEvents.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"

namespace nimbral::sonvel::session
{
namespace clock_events = session_time::internal::inEvent;

namespace
{
constexpr const char* MAIN_MANAGER = "SessionTimeManager_Main";
} // namespace

SessionTimeManager_Main::~SessionTimeManager_Main()
{
    RemoveAllSessionTimes();
}

void SessionTimeManager_Main::RemoveAllSessionTimes() noexcept
{
    for (SessionClock*& clock : mTable)
    {
        DeleteObject(clock);
        clock = nullptr;
    }
}

EResult SessionTimeManager_Main::OnEvent(Event& event) noexcept
{
    if (mOwner && !mOwner->IsStarted())
        return EResult::Ok;
    if (IsA<clock_events::RemoveSessionTime>(event))
    {
        time_common::LogInvoke(mLog, MAIN_MANAGER, "netEvent.IsA<session_time::inEvent::RemoveTimer> ",
                               &event, false);
        const U32 id = static_cast<const clock_events::RemoveSessionTime&>(event).sessionRefId;
        WriteLogLine(mLog, LogChannel(LOG_TIMER), LOG_INFO,
                     [&](Vorn::String& line)
                     { line << "[SRefId " << id << "] - SessionTimeManager_Main::OnRemoveSessionTime "; });
        EResult result;
        if (time_common::BeginRemoval(mLog, id, id < TABLE_SIZE && mTable[id], TABLE_SIZE, result))
        {
            DeleteObject(mTable[id]);
            mTable[id] = nullptr;
        }
        return result;
    }
    if (IsA<clock_events::SetSessionTimeInMs>(event))
    {
        time_common::LogInvoke(mLog, MAIN_MANAGER, "netEvent.IsA<session_time::inEvent::SetSessionTimeInMs> ",
                               &event, false);
        const auto& set = static_cast<const clock_events::SetSessionTimeInMs&>(event);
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
    if (IsA<time::inEvent::SetSessionTimeInMs>(event))
    {
        time_common::LogInvoke(mLog, MAIN_MANAGER, "netEvent.IsA<session_time::inEvent::SetSessionTimeInMs> ",
                               &event, false);
        if (mDirectNetwork)
            return mDirectNetwork->OnEvent(event);
        if (!mCore || mNetworkHandler == -1)
            return EResult::Failed;
        Event* copy = event.Clone();
        if (!copy)
            return EResult::Failed;
        copy->SetCallerOwned(false);
        copy->SetSender(mCore);
        return mCore->Invoke(copy, mNetworkHandler);
    }
    time_common::LogInvoke(mLog, MAIN_MANAGER, "Not Implemented ", &event, false);
    return EResult::NotImplemented;
}

EResult SessionTimeManager_Main::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    auto* function = static_cast<Event*>(data);
    if (!function)
        return EResult::Failed;
    if (IsA<time::inFunc::GetSystemTimeInMsFunction>(*function))
    {
        time_common::LogInvoke(mLog, MAIN_MANAGER,
                               "function.IsA<time::inFunc::GetSystemTimeInMs> && "
                               "functionReturn.IsA<time::inFunc::GetSystemTimeInMsReturn> ",
                               function, true);
        WriteLogLine(mLog, LogChannel(LOG_TIMER), LOG_INFO,
                     [&](Vorn::String& line) { line << " SessionTimeManager_Main::OnGetSystemTimeInMs "; });
        static_cast<time::inFunc::GetSystemTimeInMsFunction*>(function)->value =
            mClock.GetElapsedMilliseconds();
        return EResult::Ok;
    }
    if (IsA<time::inFunc::GetSessionTimeInMsFunction>(*function))
    {
        time_common::LogInvoke(mLog, MAIN_MANAGER,
                               "function.IsA<time::inFunc::GetSessionTimeInMs> && "
                               "functionReturn.IsA<time::inFunc::GetSessionTimeInMsReturn> ",
                               function, true);
        auto& get = static_cast<time::inFunc::GetSessionTimeInMsFunction&>(*function);
        WriteLogLine(mLog, LogChannel(LOG_TIMER), LOG_INFO,
                     [&](Vorn::String& line) {
                         line << "[SRefId " << get.sessionRefId
                              << "] - SessionTimeManager_Main::OnGetSessionTimeInMs ";
                     });
        get.value = GetSessionTimeInMs(get.sessionRefId);
        return EResult::Ok;
    }
    time_common::LogInvoke(mLog, MAIN_MANAGER, "Not Implemented ", function, true);
    return EResult::NotImplemented;
}

U32 SessionTimeManager_Main::GetSessionTimeInMs(U32 sessionRefId) noexcept
{
    SessionClock* clock = sessionRefId < TABLE_SIZE ? mTable[sessionRefId] : nullptr;
    if (!clock)
    {
        time_common::LogTimerNotAvailable(mLog, sessionRefId);
        return 0;
    }
    return clock->GetTimeInMs(mClock.GetElapsedMilliseconds());
}
} // namespace nimbral::sonvel::session
