/*
 * Decides which log lines pass and hands those that do to the context's output. A channel uses its
 * own entry if it has one and the global level otherwise; two atomics, the entry count and the
 * highest level, let common checks skip the lock. A statement normally asks MayPass, then
 * IsEnabled or IsEnabledFor, builds its text in a LogLine borrowed from the pool, and ends in
 * Logger::Write. Changes to the levels are made under mLock and finish by recomputing the highest
 * level.
 */
#include "nimbral/log/Logger.hpp"

#include "nimbral/log/LogOutput.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/memory/PoolHolder.hpp"

#include <cstring>

namespace nimbral
{
namespace
{
// Null stands for "no key" and comes back for a null key, a zero length or a failed allocation;
// the callers then store a length of 0 to match.
U8* CopyBytes(const U8* key, U32 length) noexcept
{
    if (!key || !length)
        return nullptr;
    U8* copy = static_cast<U8*>(AllocateBytes(length));
    if (copy)
        std::memcpy(copy, key, length);
    return copy;
}
} // namespace

ChannelLevelEntry::ChannelLevelEntry(const NameId& channel, S32 level, const U8* key, U32 keyLength) noexcept
    : mChannel(channel), mLevel(level)
{
    CopyKey(key, keyLength);
}

ChannelLevelEntry::ChannelLevelEntry(const ChannelLevelEntry& other) noexcept
    : mChannel(other.mChannel), mLevel(other.mLevel)
{
    CopyKey(other.mKey, other.mKeyLength);
}

// The self test matters because the old key is freed before the other's is copied.
ChannelLevelEntry& ChannelLevelEntry::operator=(const ChannelLevelEntry& other) noexcept
{
    if (this != &other)
    {
        FreeBytes(mKey);
        mKey = nullptr;
        mKeyLength = 0;
        mChannel = other.mChannel;
        mLevel = other.mLevel;
        CopyKey(other.mKey, other.mKeyLength);
    }
    return *this;
}

ChannelLevelEntry::~ChannelLevelEntry()
{
    FreeBytes(mKey);
}

// Overwrites mKey without freeing it, so a caller that already holds a key must free it first, as
// the assignment does.
void ChannelLevelEntry::CopyKey(const U8* key, U32 length) noexcept
{
    mKey = CopyBytes(key, length);
    mKeyLength = mKey ? length : 0;
}

Logger::~Logger()
{
    ClearEntries();
}

// An Entry holds a bare pointer and frees nothing itself, so the keys go before the map is
// cleared. SetGlobalLevel calls this with the lock held.
void Logger::ClearEntries() noexcept
{
    for (auto& entry : mEntries)
        FreeBytes(entry.second.key);
    mEntries.Clear();
    mEntryCount.store(0, std::memory_order_release);
}

bool Logger::Passes(U32 channelId, S32 level, const U8* key, U32 keyLength, bool filtered) const noexcept
{
    // With no entries the global level alone decides and no lock is taken.
    if (mEntryCount.load(std::memory_order_acquire) == 0)
        return mGlobalLevel.load(std::memory_order_relaxed) >= level;
    Vorn::ScopedLock guard(&mLock);
    auto found = mEntries.Find(channelId);
    if (found == mEntries.End())
        return mGlobalLevel.load(std::memory_order_relaxed) >= level;
    const Entry& entry = found->second;
    // An entry replaces the global level in both directions: with a global level of 4, an entry of
    // 0 still silences its channel, and one of 3 passes level 3 but refuses 4.
    if (entry.level < level)
        return false;
    // The key counts only when both sides have one. Comparing the lengths first keeps memcmp
    // inside the stored key.
    if (filtered && entry.key && key)
        return entry.keyLength == keyLength && std::memcmp(entry.key, key, keyLength) == 0;
    return true;
}

S32 Logger::GetLevel(const NameId& channel) const noexcept
{
    if (mEntryCount.load(std::memory_order_acquire) != 0)
    {
        Vorn::ScopedLock guard(&mLock);
        auto found = mEntries.Find(channel.GetId());
        if (found != mEntries.End())
            return found->second.level;
    }
    return mGlobalLevel.load(std::memory_order_relaxed);
}

// Asks without a key, so a channel entry that has a filter key passes here on its level alone.
bool Logger::IsEnabled(LogContext* context, const NameId& channel, S32 level) noexcept
{
    if (!context)
        return false;
    Logger* logger = context->GetLogger();
    return logger && context->GetLogOutput() && logger->Passes(channel.GetId(), level, nullptr, 0, false);
}

bool Logger::IsEnabledFor(LogContext* context, const NameId& channel, S32 level, const U8* key,
                          U32 keyLength) noexcept
{
    if (!context)
        return false;
    Logger* logger = context->GetLogger();
    return logger && context->GetLogOutput() && logger->Passes(channel.GetId(), level, key, keyLength, true);
}

// Channel levels set earlier are lost, so set the global level first and the channels after it.
void Logger::SetGlobalLevel(S32 level) noexcept
{
    Vorn::ScopedLock guard(&mLock);
    mGlobalLevel.store(level, std::memory_order_relaxed);
    ClearEntries();
    UpdateHighestLevel();
}

// With a global level of 1 and entries of 3 and 2 the result is 3. MayPass can therefore refuse
// level 4 at once, but a yes for 3 still needs the channel's own check.
void Logger::UpdateHighestLevel() noexcept
{
    S32 highest = mGlobalLevel.load(std::memory_order_relaxed);
    for (const auto& entry : mEntries)
        highest = entry.second.level > highest ? entry.second.level : highest;
    mHighestLevel.store(highest, std::memory_order_relaxed);
}

EResult Logger::SetChannelLevel(U32 channelId, S32 level, const U8* key, U32 keyLength) noexcept
{
    Vorn::ScopedLock guard(&mLock);
    auto found = mEntries.Find(channelId);
    if (found != mEntries.End())
    {
        if (level == mGlobalLevel.load(std::memory_order_relaxed))
        {
            // The key is freed while the iterator is still valid; erasing the entry would lose the
            // only pointer to it.
            FreeBytes(found->second.key);
            mEntries.Erase(found);
            mEntryCount.store(mEntries.Count(), std::memory_order_release);
        }
        else
            found->second.level = level;
        UpdateHighestLevel();
        return EResult::Ok;
    }
    if (level != mGlobalLevel.load(std::memory_order_relaxed))
    {
        Entry* entry = mEntries.FindOrInsert(channelId);
        if (entry)
        {
            entry->level = level;
            entry->key = CopyBytes(key, keyLength);
            entry->keyLength = entry->key ? keyLength : 0;
            mEntryCount.store(mEntries.Count(), std::memory_order_release);
        }
    }
    UpdateHighestLevel();
    return EResult::Ok;
}

// Tests the level again but not the filter key, which the caller must have checked through
// IsEnabledFor or Allows.
EResult Logger::Write(const NameId& channel, S32 level, const Vorn::String& line) noexcept
{
    if (GetLevel(channel) < level || !mContext)
        return EResult::Failed;
    LogOutput* output = mContext->GetLogOutput();
    if (!output)
        return EResult::Failed;
    // The record lives on this stack frame and points at the caller's channel id, so an output may
    // rely on that pointer only until its Write returns.
    LogRecord record{&channel,
                     level,
                     mContext->GetThreadIndex(),
                     mContext->GetClockMilliseconds(),
                     mContext->GetUpdateCount(),
                     line};
    output->Write(record);
    return EResult::Ok;
}

// Borrows through the pool constructor and then sets the context. A line made from a pool alone
// keeps a null context, so its Write returns Failed.
LogLine::LogLine(LogContext* context) noexcept : LogLine(context ? context->GetLinePool() : nullptr)
{
    mContext = context;
}

LogLine::LogLine(PoolHolder* pool) noexcept : mPool(pool), mLine(pool ? pool->BorrowLine() : nullptr) {}

LogLine::~LogLine()
{
    // A line exists only if a pool supplied it, so mPool is not null here.
    if (mLine)
        mPool->ReturnLine(mLine);
}

EResult LogLine::Write(const NameId& channel, S32 level) noexcept
{
    if (!mLine || !mContext || !mContext->GetLogger())
        return EResult::Failed;
    return mContext->GetLogger()->Write(channel, level, *mLine);
}
} // namespace nimbral
