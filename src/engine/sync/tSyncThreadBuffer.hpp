#pragma once

// One thread's sync events of the frame being recorded, and the thread block of a sync file or
// kept frame as the reader parses it back. A buffer refers to each text by its index in the
// table of its kind (contexts, files, functions), each text listed once in order of first use;
// values larger than 4 bytes go into value blocks, which stay with the buffer from frame to
// frame as spares. Only its own thread touches a buffer while it logs.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/sync/tSyncEvent.hpp"
#include "engine/sync/tSyncStrPtr.hpp"

#include <string>
#include <vector>

namespace Ekr
{
// Reads numbers and bytes front to back from a byte range that may be cut short or lie; every
// read checks what is left first. Numbers are converted from the writing platform's byte order.
class tSyncByteReader
{
public:
    tSyncByteReader(const u8* data, u64 size, u32 platform) noexcept
        : mData(data), mSize(size), mPlatform(platform)
    {
    }

    bool fReadU32(u32& value) noexcept;
    // The next `count` bytes, or null (nothing taken) when fewer are left.
    const u8* fTake(u64 count) noexcept;
    u64 fLeft() const noexcept { return mSize - mAt; }
    u32 fPlatform() const noexcept { return mPlatform; }

private:
    const u8* mData;
    u64 mSize;
    u64 mAt = 0;
    u32 mPlatform;
};

// Appends a 32-bit number in the byte order of this platform's files.
void fAppendSyncU32(std::vector<u8>& out, u32 value);

class tSyncThreadBuffer : public tRefCounter
{
public:
    using tValueBlockPtr = tRefCounterPtr<tSyncValueBlock>;
    // The bytes of one call stack in a frame's stacks stream.
    static constexpr u32 cStackBytes = tCallStack::cMaxFrames * 8;

    // Logs one event with its value (`fSyncTypeSize(type)` bytes), the texts of the place that
    // logged it (each may be null) and the call stack captured there.
    void fAddEvent(u32 type, const void* value, const char* context, const char* file, const char* function,
                   u32 line, const tCallStack& stack);

    // Appends the thread block of the frame body; nothing for a buffer without events.
    void fSerialize(std::vector<u8>& out) const;
    // Appends the event count and every event's call stack (the frame's stacks stream).
    void fSerializeStacks(std::vector<u8>& out) const;
    // Releases the texts, empties the events and keeps every value block as a spare.
    void fReset();

    // Reads one thread block in place of the buffer's contents; false when the bytes do not
    // hold one (a count beyond what is left, a value block over 4096 bytes).
    bool fParse(tSyncByteReader& reader);
    // Reads the block's part of a stacks stream; false, leaving the stacks empty, when its
    // count is not the event count (the rest of the stream is then not this block's).
    bool fParseStacks(tSyncByteReader& reader);

    // The call stack of an event; null when the buffer has none (read back without stacks).
    const tSyncCallStack* fCallStack(u32 event) const noexcept
    {
        return event < mStacks.fCount() ? &mStacks[event] : nullptr;
    }

    // The bytes of an event's value; null when its value word names no stored bytes.
    const u8* fValueBytes(const tSyncEvent& event) const noexcept;
    // "Sync Event - File: ... Line: ... Function: ... Type: ... Context: ... Value: ...", the
    // value read in the byte order of the platform given.
    std::string fEventText(const tSyncEvent& event, u32 platform) const;

    const tGrowableArray<tSyncEvent>& fEvents() const noexcept { return mEvents; }
    const tGrowableArray<tSyncStrPtr>& fContexts() const noexcept { return mContexts; }
    const tGrowableArray<tSyncStrPtr>& fFiles() const noexcept { return mFiles; }
    const tGrowableArray<tSyncStrPtr>& fFunctions() const noexcept { return mFunctions; }
    const tGrowableArray<tValueBlockPtr>& fValueBlocks() const noexcept { return mValueBlocks; }
    const tGrowableArray<tValueBlockPtr>& fSpareBlocks() const noexcept { return mSpareBlocks; }
    // The text of an index into a table; the null handle for -1 or an index out of range.
    static const tSyncStrPtr& fText(const tGrowableArray<tSyncStrPtr>& table, s32 index) noexcept;

private:
    static s32 fIndexOf(tGrowableArray<tSyncStrPtr>& table, const char* text);
    // Room for a value of `size` bytes; false when the block index would not fit the word.
    bool fStoreValue(const void* value, u32 size, u32& word);

    tGrowableArray<tSyncStrPtr> mContexts;
    tGrowableArray<tSyncStrPtr> mFiles;
    tGrowableArray<tSyncStrPtr> mFunctions;
    tGrowableArray<tValueBlockPtr> mValueBlocks;
    tGrowableArray<tSyncEvent> mEvents;
    // One per event while recording; none, or one per event, when read back.
    tGrowableArray<tSyncCallStack> mStacks;
    tGrowableArray<tValueBlockPtr> mSpareBlocks;
};
using tSyncThreadBufferPtr = tRefCounterPtr<tSyncThreadBuffer>;
} // namespace Ekr
