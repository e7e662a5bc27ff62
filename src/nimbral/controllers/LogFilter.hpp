#pragma once

// The logger the global controller hands to every controller: per-channel levels over a default,
// writing to one output, which stays its configurer's and must outlive the filter's use. Used on
// the game's thread.

#include "nimbral/log/Logger.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
class LogOutput;

// The logger the global controller hands to every controller: per-channel levels with optional
// filter keys over a default level, writing straight to one output.
class LogFilter
{
public:
    LogFilter() noexcept = default;
    virtual ~LogFilter() = default;
    LogFilter(const LogFilter&) = delete;
    LogFilter& operator=(const LogFilter&) = delete;

    virtual S32 GetDefaultLevel() const noexcept { return mLevels.GetGlobalLevel(); }
    virtual S32 GetLevel(const NameId& channel) const noexcept { return mLevels.GetLevel(channel); }
    // A level equal to the default drops the channel's entry; an existing entry keeps its filter.
    virtual EResult SetLevel(const NameId& channel, S32 level, const U8* filter, U32 length) noexcept;
    // False without an output; a filter counts only when both the caller and the entry give one.
    virtual bool IsEnabled(const NameId& channel, S32 level, const U8* filter, U32 length) const noexcept;
    // Failed when the channel's level is below the line's or there is no output.
    virtual EResult Write(const NameId& channel, S32 level, const Vorn::String& text) noexcept;

    // Replaces the output, the default level and every channel entry.
    EResult Configure(LogOutput* output, S32 defaultLevel,
                      const Vorn::List<ChannelLevelEntry>& channelLevels) noexcept;
    void ClearOutput() noexcept { mOutput = nullptr; }
    LogOutput* GetOutput() const noexcept { return mOutput; }

private:
    Logger mLevels;
    LogOutput* mOutput = nullptr;
};
} // namespace nimbral
