#include "engine/app/tGameAppBase.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/scene/tSceneGraph.hpp"

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

namespace Ekr
{
namespace
{
tDevVarS32 gSleepPerFrame("Debug_Time_SleepPerFrame", 0, 0, 1000);
tDevVarFloat gTimeFactor("Debug_Time_Factor", 1.0f, 0.01f, 10.0f, 2);
tDevVarBool gWarnEnable("Debug_Warn_Enable", true);

std::string_view fTrimLineBreaks(std::string_view text) noexcept
{
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    {
        text.remove_suffix(1);
    }
    return text;
}
} // namespace

tGameAppBase* tGameAppBase::gInstance = nullptr;

tGameAppBase::tGameAppBase()
{
    gInstance = this;
    fAddLogOutput(&fOnLogLine);
}

tGameAppBase::~tGameAppBase()
{
    // No line may reach the warnings once they are gone.
    fRemoveLogOutput(&fOnLogLine);
    if (gInstance == this)
    {
        gInstance = nullptr;
    }
}

void tGameAppBase::fStartup()
{
    // The screen, the script machine, audio and the preloads start here as they come.
}

void tGameAppBase::fTickApp()
{
    f32 time = fFrameDeltaTime();
    if (time > cMaxTickTime)
    {
        time = cMaxTickTime;
    }
    // A single step of a paused game and a captured frame advance by one fixed frame.
    if (fSingleStep() || fCapturing())
    {
        time = cFixedTickTime;
    }
    if (gSleepPerFrame.mValue != 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(gSleepPerFrame.mValue));
    }
    time *= gTimeFactor.mValue;

    fAgeWarnings(time);

    if (mWorldActive != 0)
    {
        if (tSceneGraph* const sceneGraph = fSceneGraph())
        {
            sceneGraph->fTick(fSimulationTime(time));
        }
        fTickWorld(time);
    }
}

void tGameAppBase::fShutdownApp() {}

void tGameAppBase::fSetFixedFrameTime(f32 time)
{
    mAppInfo.mMinFrameTime = time;
    mAppInfo.mMaxFrameTime = time;
}

tGrowableArray<tWarningEntry> tGameAppBase::fWarnings() const
{
    tScopedLock lock(mWarningsLock);
    return mWarnings;
}

void tGameAppBase::fOnLogLine(const char* line) noexcept
{
    tGameAppBase* const app = gInstance;
    if (app == nullptr || !gWarnEnable || std::strstr(line, "WARNING") == nullptr)
    {
        return;
    }
    app->fAddWarning(line);
}

void tGameAppBase::fAddWarning(const char* line)
{
    const std::string_view text = fTrimLineBreaks(line);
    tScopedLock lock(mWarningsLock);
    if (mWarnings.fCount() != 0 && mWarnings.fBack().mText == text)
    {
        mWarnings.fBack().mRepeat += 1;
        mWarnings.fBack().mTimeLeft = 1.0f;
        return;
    }
    tWarningEntry entry;
    entry.mText = text;
    mWarnings.fPushBack(entry);
}

void tGameAppBase::fAgeWarnings(f32 time)
{
    tScopedLock lock(mWarningsLock);
    for (tWarningEntry& entry : mWarnings)
    {
        if (entry.mTimeLeft > 0.0f)
        {
            entry.mTimeLeft -= time;
        }
    }
    if (mWarnings.fCount() > cMaxWarnings)
    {
        mWarnings.fEraseOrdered(0, mWarnings.fCount() - cMaxWarnings);
    }
    while (mWarnings.fCount() > cKeptWarnings && mWarnings.fFront().mTimeLeft < 0.0f)
    {
        mWarnings.fEraseOrdered(0);
    }
}
} // namespace Ekr
