/*
 * Passes a log line to the configured output when its channel's level allows it. Configure
 * supplies the output and levels that IsEnabled and Write consult; until then both refuse.
 */
#include "nimbral/controllers/LogFilter.hpp"

#include "nimbral/log/LogOutput.hpp"

namespace nimbral
{
EResult LogFilter::SetLevel(const NameId& channel, S32 level, const U8* filter, U32 length) noexcept
{
    return mLevels.SetChannelLevel(channel.GetId(), level, filter, length);
}

bool LogFilter::IsEnabled(const NameId& channel, S32 level, const U8* filter, U32 length) const noexcept
{
    return mOutput && mLevels.Allows(channel, level, filter, length);
}

EResult LogFilter::Write(const NameId& channel, S32 level, const Vorn::String& text) noexcept
{
    // A line at the channel's own level passes: with level 2, lines of 2 and below are written and
    // 3 is refused. Filter keys play no part here.
    if (!mOutput || GetLevel(channel) < level)
        return EResult::Failed;
    mOutput->Write(LogRecord{&channel, level, 0, 0, 0, text});
    return EResult::Ok;
}

EResult LogFilter::Configure(LogOutput* output, S32 defaultLevel,
                             const Vorn::List<ChannelLevelEntry>& channelLevels) noexcept
{
    mOutput = output;
    mLevels.SetGlobalLevel(defaultLevel);
    for (const ChannelLevelEntry& entry : channelLevels)
    {
        // Stops at the first refused entry; the output, the default and earlier entries stay
        // applied.
        const EResult result =
            SetLevel(entry.GetChannel(), entry.GetLevel(), entry.GetKey(), entry.GetKeyLength());
        if (result.GetCode() < EResult::Ok)
            return result;
    }
    return EResult::Ok;
}
} // namespace nimbral
