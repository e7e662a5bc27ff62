#pragma once

// Log levels, the logger's per-channel thresholds, the context a log statement runs in (which the
// core halves implement) and the borrowed line a statement builds. Any thread may log: the levels
// are atomic and the channel map is read under a short lock; the logger owns its map, and a line is
// the statement's for its scope only.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/NameId.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/threads/CriticalSection.hpp"

#include <atomic>

namespace nimbral
{
class LogOutput;
class Logger;
class PoolHolder;

// Log levels: 1 error, 2 warning, 3 and 4 successively finer traces; a threshold of 0 lets nothing
// through, 4 is the highest that can be set.
constexpr S32 LOG_ERROR = 1;
constexpr S32 LOG_WARNING = 2;
constexpr S32 LOG_INFO = 3;
constexpr S32 LOG_TRACE = 4;

// What a log statement needs of the module half it runs in: the logger, the output lines go to,
// the pool lines are built in, and what every record carries. The core halves implement it.
class LogContext
{
public:
    virtual ~LogContext() = default;
    virtual Logger* GetLogger() noexcept = 0;
    virtual LogOutput* GetLogOutput() noexcept = 0;
    virtual PoolHolder* GetLinePool() noexcept = 0;
    // 0 main thread, 1 network thread.
    virtual U32 GetThreadIndex() noexcept = 0;
    virtual U32 GetUpdateCount() noexcept = 0;
    virtual U32 GetClockMilliseconds() noexcept = 0;
};

// What an output receives for one line.
struct LogRecord
{
    const NameId* channel;
    S32 level;
    U32 threadIndex;
    U32 clockMilliseconds;
    U32 updateCount;
    Vorn::String text; // shares the line's buffer
};

// A channel's level as the core's settings hand it over, with an optional filter key.
class ChannelLevelEntry
{
public:
    ChannelLevelEntry(const NameId& channel, S32 level, const U8* key = nullptr, U32 keyLength = 0) noexcept;
    ChannelLevelEntry(const ChannelLevelEntry& other) noexcept;
    ChannelLevelEntry& operator=(const ChannelLevelEntry& other) noexcept;
    ~ChannelLevelEntry();

    const NameId& GetChannel() const noexcept { return mChannel; }
    S32 GetLevel() const noexcept { return mLevel; }
    const U8* GetKey() const noexcept { return mKey; }
    U32 GetKeyLength() const noexcept { return mKeyLength; }

private:
    void CopyKey(const U8* key, U32 length) noexcept;

    NameId mChannel;
    S32 mLevel;
    U8* mKey = nullptr;
    U32 mKeyLength = 0;
};

// A threshold per channel over one global level. The map may change on one thread while log
// statements on others read it: readers take a short lock only while the map has entries.
class Logger
{
public:
    explicit Logger(LogContext* context = nullptr) noexcept : mContext(context) {}
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // False without a context, logger or output, or when the channel's threshold is below the level.
    static bool IsEnabled(LogContext* context, const NameId& channel, S32 level) noexcept;
    // The same for lines about one subject: a channel entry with a filter key passes only lines with
    // the same key bytes.
    static bool IsEnabledFor(LogContext* context, const NameId& channel, S32 level, const U8* key,
                             U32 keyLength) noexcept;

    // Hands the line to the context's output: Failed when filtered or without an output.
    EResult Write(const NameId& channel, S32 level, const Vorn::String& line) noexcept;

    S32 GetLevel(const NameId& channel) const noexcept;
    // The level and key test of IsEnabledFor on this logger alone (no context or output asked).
    bool Allows(const NameId& channel, S32 level, const U8* key, U32 keyLength) const noexcept
    {
        return Passes(channel.GetId(), level, key, keyLength, true);
    }
    S32 GetGlobalLevel() const noexcept { return mGlobalLevel.load(std::memory_order_relaxed); }
    // False when no channel lets a line of the level through: the test a statement makes before
    // any other, since most statements are of levels no channel is set to.
    bool MayPass(S32 level) const noexcept { return mHighestLevel.load(std::memory_order_relaxed) >= level; }
    // Sets the global level and drops every channel's own entry.
    void SetGlobalLevel(S32 level) noexcept;
    // A level equal to the global one removes the channel's entry; any other sets it.
    EResult SetChannelLevel(U32 channelId, S32 level, const U8* key = nullptr, U32 keyLength = 0) noexcept;

    LogContext* GetContext() const noexcept { return mContext; }
    void SetContext(LogContext* context) noexcept { mContext = context; }

private:
    struct Entry
    {
        S32 level = 0;
        U8* key = nullptr;
        U32 keyLength = 0;
    };
    void ClearEntries() noexcept;
    // Under the lock: the highest of the global and the channels' levels.
    void UpdateHighestLevel() noexcept;
    bool Passes(U32 channelId, S32 level, const U8* key, U32 keyLength, bool filtered) const noexcept;

    LogContext* mContext;
    std::atomic<S32> mGlobalLevel{1};
    std::atomic<S32> mHighestLevel{1};
    std::atomic<U32> mEntryCount{0};
    mutable Vorn::CriticalSection mLock;
    Vorn::Map<U32, Entry> mEntries;
};

// A line string borrowed from the context's pool for one log statement (null without a pool) and
// returned at the end of the scope.
class LogLine
{
public:
    explicit LogLine(LogContext* context) noexcept;
    explicit LogLine(PoolHolder* pool) noexcept;
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    explicit operator bool() const noexcept { return mLine != nullptr; }
    Vorn::String& operator*() const noexcept { return *mLine; }
    Vorn::String* Get() const noexcept { return mLine; }
    // Writes the line through the context's logger.
    EResult Write(const NameId& channel, S32 level) noexcept;

private:
    LogContext* mContext = nullptr;
    PoolHolder* mPool;
    Vorn::String* mLine;
};

// The pattern of every log statement: when the context lets the channel pass at the level, builds
// the line in a borrowed string and writes it.
template <class Build>
void WriteLogLine(LogContext* context, const NameId& channel, S32 level, Build build) noexcept
{
    if (!context)
        return;
    const Logger* logger = context->GetLogger();
    if (!logger || !logger->MayPass(level) || !Logger::IsEnabled(context, channel, level))
        return;
    LogLine line(context);
    if (!line)
        return;
    build(*line);
    line.Write(channel, level);
}

// The same for a line about one subject (a peer or connection id), which a channel's filter key
// may select: the key is the id's four bytes in memory order.
template <class Build>
void WriteLogLineFor(LogContext* context, const NameId& channel, S32 level, U32 id, Build build) noexcept
{
    if (!context)
        return;
    const Logger* logger = context->GetLogger();
    if (!logger || !logger->MayPass(level) ||
        !Logger::IsEnabledFor(context, channel, level, reinterpret_cast<const U8*>(&id), 4))
        return;
    LogLine line(context);
    if (!line)
        return;
    build(*line);
    line.Write(channel, level);
}
} // namespace nimbral
