#pragma once

// The build context of a navigation build: it keeps up to 1000 messages (a category byte and
// the text, in an 8000-byte pool) and the library's build timers, and writes the messages to
// the log when a build ends.

#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"

#include <recastnavigation/Recast.h>

#include <string>

namespace Ekr::Pathfinding
{
class tNavMeshBuildContext final : public rcContext
{
public:
    static constexpr u32 cMaxMessages = 1000;
    static constexpr u32 cPoolSize = 8000;

    tNavMeshBuildContext();

    bool fLogEnabled() const noexcept { return m_logEnabled; }
    bool fTimersEnabled() const noexcept { return m_timerEnabled; }
    u32 fMessageCount() const noexcept { return mMessageCount; }
    // A stored message's text and its category (1 progress, 2 warning, 3 error).
    const char* fMessage(u32 index) const noexcept { return mMessages[index] + 1; }
    u8 fCategory(u32 index) const noexcept { return static_cast<u8>(mMessages[index][0]); }
    // The heading, then every message on a line of its own with its tabs expanded, to the log.
    void fDumpLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A message line as the dump writes it: each tab becomes spaces up to the first of the
    // stops 28, 36, 44 and 52 past the column (nothing past 52).
    static std::string fExpandTabs(const char* text);

protected:
    void doResetLog() override;
    void doLog(const rcLogCategory category, const char* msg, const int len) override;
    void doResetTimers() override;
    void doStartTimer(const rcTimerLabel label) override;
    void doStopTimer(const rcTimerLabel label) override;
    int doGetAccumulatedTime(const rcTimerLabel label) const override;

private:
    Time::tStamp mStartTime[RC_MAX_TIMERS];
    s32 mAccumulated[RC_MAX_TIMERS];
    const char* mMessages[cMaxMessages];
    u32 mMessageCount = 0;
    char mPool[cPoolSize];
    u32 mPoolSize = 0;
};
} // namespace Ekr::Pathfinding
