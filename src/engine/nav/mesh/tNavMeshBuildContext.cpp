/*
 * Packs build messages end to end into a fixed pool and sums the library's timers. The message
 * table points straight into the pool, so emptying the log means zeroing the count and the fill
 * together; resetting one alone would leave entries that get overwritten.
 */
#include "engine/nav/mesh/tNavMeshBuildContext.hpp"

#include "engine/base/debug/Log.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Ekr::Pathfinding
{
tNavMeshBuildContext::tNavMeshBuildContext() : rcContext(true)
{
    doResetTimers();
    for (Time::tStamp& start : mStartTime)
    {
        start = 0;
    }
}

void tNavMeshBuildContext::doResetLog()
{
    mMessageCount = 0;
    mPoolSize = 0;
}

void tNavMeshBuildContext::doLog(const rcLogCategory category, const char* msg, const int len)
{
    if (len <= 0 || mMessageCount >= cMaxMessages)
    {
        return;
    }
    const u32 left = cPoolSize - mPoolSize;
    // Category and terminator take two bytes. With exactly two left an empty text is still stored;
    // with fewer the message is dropped.
    if (left < 2)
    {
        return;
    }
    // The category byte, the text cut to what fits, the terminator.
    const u32 textLength = static_cast<u32>(len) < left - 2 ? static_cast<u32>(len) : left - 2;
    char* entry = mPool + mPoolSize;
    entry[0] = static_cast<char>(category);
    std::memcpy(entry + 1, msg, textLength);
    entry[1 + textLength] = '\0';
    mPoolSize += textLength + 2;
    mMessages[mMessageCount++] = entry;
}

void tNavMeshBuildContext::doResetTimers()
{
    for (s32& accumulated : mAccumulated)
    {
        // -1 marks a timer that has not been stopped since the reset, which differs from one that
        // measured 0.
        accumulated = -1;
    }
}

void tNavMeshBuildContext::doStartTimer(const rcTimerLabel label)
{
    mStartTime[label] = Time::fGetStamp();
}

void tNavMeshBuildContext::doStopTimer(const rcTimerLabel label)
{
    const f32 seconds = Time::fStampDeltaSeconds(mStartTime[label], Time::fGetStamp());
    const s32 micro = static_cast<s32>(seconds * 1e6f);
    // The first stop replaces the -1 by 0 before adding, so repeated runs sum correctly.
    mAccumulated[label] = (mAccumulated[label] < 0 ? 0 : mAccumulated[label]) + micro;
}

int tNavMeshBuildContext::doGetAccumulatedTime(const rcTimerLabel label) const
{
    return mAccumulated[label];
}

std::string tNavMeshBuildContext::fExpandTabs(const char* text)
{
    static constexpr u32 stops[] = {28, 36, 44, 52};
    std::string line;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c != '\t')
        {
            line += *c;
            continue;
        }
        const u32 column = static_cast<u32>(line.size());
        for (const u32 stop : stops)
        {
            if (stop > column)
            {
                // At column 10 the stop is 28 and 17 spaces are added, leaving 27 characters
                // before the next one.
                line.append(stop - 1 - column, ' ');
                break;
            }
        }
    }
    return line;
}

void tNavMeshBuildContext::fDumpLog(const char* format, ...)
{
    char heading[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(heading, sizeof(heading), format, args);
    va_end(args);
    // The finished heading goes in as an argument, so a percent sign in it is not read as a
    // format.
    fLogRaw(LOG_GROUP_PATHFINDING, "%s\n", heading);
    for (u32 i = 0; i < mMessageCount; ++i)
    {
        fLogRaw(LOG_GROUP_PATHFINDING, "%s\n", fExpandTabs(fMessage(i)).c_str());
    }
}
} // namespace Ekr::Pathfinding
