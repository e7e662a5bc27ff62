/*
 * Subscribes to the engine's statistics and the voice engine's counters at start-up, sorts the
 * arriving events to the file writer, and closes the file and stops the counters at shut-down.
 * Init has to come first, since registering with the core yields the reference id that start-up
 * sends as destination and reply address. Updates pass the engine's time to the writer, which
 * decides when counter rows are due.
 */
#include "nimbral/controllers/DefaultStatsController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/LatencyEvent.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/stats/CounterEvents.hpp"

namespace nimbral
{
DefaultStatsController::DefaultStatsController(Vorn::FileManager* files,
                                               const MillisecondClock* counterClock) noexcept
    : ActorHandler(__FILE__, __LINE__), mWriter(files, counterClock)
{
}

// Stores the settings and opens nothing by itself. A null name is kept as an empty one.
void DefaultStatsController::EnableFileOutput(const char* name, bool overwrite) noexcept
{
    mFileOutput = true;
    mOverwrite = overwrite;
    mFileName.Assign(name ? name : "");
}

bool DefaultStatsController::SetFileName(const char* name) noexcept
{
    mFileName.Assign(name ? name : "");
    // The writer must know the overwrite choice before it gets the name, because setting the name
    // opens the file.
    mWriter.SetOverwrite(mOverwrite);
    return mWriter.SetFileName(mFileName.CStr());
}

void DefaultStatsController::CloseFile() noexcept
{
    mWriter.CloseFile();
    // With the flag cleared, a later start-up opens no file unless EnableFileOutput is called
    // again.
    mFileOutput = false;
}

void DefaultStatsController::SetStatsInterval(U32 interval) noexcept
{
    sonvel::stats::inEvent::PostSetInterval(interval, GetRefId(), 0);
}

void DefaultStatsController::EnableDetailedStats(bool enable) noexcept
{
    // A static request has no controller to answer to, so -1 stands in place of the reply id.
    sonvel::stats::inEvent::PostEnableDetailedStats(enable, -1, 0);
}

void DefaultStatsController::SetStatsFilter(U32 filter) noexcept
{
    sonvel::stats::inEvent::PostSetFilter(filter, -1, 0);
}

EResult DefaultStatsController::OnInit(void*) noexcept
{
    // A failed registration is not reported: the controller then simply receives nothing.
    if (GetCore())
        GetCore()->AddHandler(this, __FILE__, __LINE__);
    // Lets OnUpdate pass the time on to the writer until teardown clears it.
    mRegistered = true;
    return EResult::Ok;
}

EResult DefaultStatsController::OnTeardown() noexcept
{
    mRegistered = false;
    if (GetCore() && GetRefId() != -1)
        GetCore()->RemoveHandler(this);
    return EResult::Ok;
}

EResult DefaultStatsController::OnStartup(IProductParamStartup*) noexcept
{
    sonvel::stats::inEvent::PostSetStatsHandler(GetRefId(), GetRefId(), 0);
    // The arguments are the period, the destination of the reports, the reply address and a cookie
    // with the counters' tag.
    sonvel::voicechat::inEvent::PostEnableCounters(1, GetRefId(), GetRefId(), MakeCookie(COUNTERS_TAG, 0));
    U32 now = 0;
    // The counter rows are timed from this moment; without a readable clock no starting point is
    // set.
    if (sonvel::time::inFunc::GetSystemTimeInMs(now).GetCode() >= 0)
        mWriter.StartSnapshots(now);
    if (mFileOutput)
        SetFileName(mFileName.CStr());
    return EResult::Ok;
}

EResult DefaultStatsController::OnShutdown() noexcept
{
    CloseFile();
    // Period 0 and destination -1 end the reports, while the reply still comes here.
    sonvel::voicechat::inEvent::PostEnableCounters(0, -1, GetRefId(), MakeCookie(COUNTERS_TAG, 0));
    return EResult::Ok;
}

EResult DefaultStatsController::OnUpdate() noexcept
{
    if (mRegistered)
        WriteCounterLines();
    return EResult::Ok;
}

void DefaultStatsController::WriteCounterLines() noexcept
{
    U32 now = 0;
    // Skips this update when the clock cannot be read, so the writer is not handed a false time of
    // 0.
    if (sonvel::time::inFunc::GetSystemTimeInMs(now).GetCode() < 0)
        return;
    mWriter.UpdateCounters(now);
}

EResult DefaultStatsController::OnEvent(Event& event) noexcept
{
    namespace statsOut = sonvel::stats::outEvent;
    if (IsA<sonvel::QOS::outEvent::LatencyEvent>(event))
    {
        mWriter.WriteLatency(static_cast<const sonvel::QOS::outEvent::LatencyEvent&>(event).sample);
        return EResult::Ok;
    }
    if (IsA<CounterListEvent>(event))
        return mWriter.OnCounterList(static_cast<const CounterListEvent&>(event).GetDescriptors());
    if (IsA<CounterDataEvent>(event))
        return mWriter.OnCounterData(static_cast<const CounterDataEvent&>(event).GetSamples());
    // Replies to the requests posted above end here; their result is not looked at.
    if (IsA<ResultEvent>(event))
        return EResult::Ok;
    const bool detailed = IsA<statsOut::DetailedStatistic>(event);
    if (detailed || IsA<statsOut::IntervalStatistic>(event))
    {
        // Taking the record moves its ownership out of the event, which will no longer free it. It
        // must therefore reach the writer even when no file is open; the listeners get it from
        // there as well.
        FrameStats* record = static_cast<statsOut::RecordEvent&>(event).TakeRecord();
        // The time is read only for rows; it stays 0 when it cannot be read.
        U32 now = 0;
        if (record && mWriter.IsOpen())
            sonvel::time::inFunc::GetSystemTimeInMs(now);
        if (detailed)
            mWriter.TakeDetailedStatistic(record, now);
        else
            mWriter.TakeIntervalStatistic(record, now);
        return EResult::Ok;
    }
    return EResult::NotImplemented;
}
} // namespace nimbral
