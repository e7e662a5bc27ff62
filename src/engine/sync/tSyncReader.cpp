/*
 * Steps through sync events with a cursor, a block index and an event index, over the blocks of
 * the frame parsed last. An open call fills the state, and fNext moves the cursor, pulling further
 * frames from an open file as blocks run out. The end of the walk or a damaged frame leads to
 * fReset, which also drops the title and tag. mFileLeft shrinks with each successful read and
 * bounds the lengths a file claims before memory is taken for them.
 */
#include "engine/sync/tSyncReader.hpp"

#include "engine/base/files/tPlatformInfo.hpp"
#include "engine/sync/tSync.hpp"
#include "engine/sync/tSyncFrame.hpp"

#include <cstring>

namespace Ekr
{
void tSyncReader::fReset()
{
    mFile.fClose();
    mFileLeft = 0;
    mFrame.clear();
    mTitle.clear();
    mTag = -1;
    mPlatform = cNoPlatform;
    mBlock = 0;
    mEvent = 0;
    mCurrent = tSyncEvent();
    mCurrentStack = tSyncCallStack();
    mBlocks.fSetCount(0);
}

// Needs mPlatform set, since the value is swapped for that platform; mFileLeft drops only after a
// full read.
bool tSyncReader::fReadFileU32(u32& value)
{
    if (mFileLeft < 4 || mFile.fRead(&value, 4) != 4)
    {
        return false;
    }
    mFileLeft -= 4;
    fEndianSwapForPlatform(&value, 4, mPlatform, 1);
    return true;
}

bool tSyncReader::fOpenFile(const tFilePathPtr& path)
{
    fReset();
    if (!mFile.fOpen(path))
    {
        return false;
    }
    const s32 size = mFile.fSize();
    // An empty file, or a size that is not positive, leaves 0 here and fails the header check
    // below.
    mFileLeft = size > 0 ? static_cast<u64>(size) : 0;
    u32 platform = 0;
    u32 titleLength = 0;
    u32 tag = 0;
    // The platform id is read as it lies; it decides how everything after it is read.
    if (mFileLeft < 4 || mFile.fRead(&platform, 4) != 4)
    {
        fReset();
        return false;
    }
    mFileLeft -= 4;
    mPlatform = platform;
    // Tested before the title is resized: a length of 100 with nothing behind it is refused
    // without allocating.
    if (!fReadFileU32(titleLength) || titleLength > mFileLeft)
    {
        fReset();
        return false;
    }
    mTitle.resize(titleLength);
    if (mFile.fRead(mTitle.data(), titleLength) != titleLength)
    {
        fReset();
        return false;
    }
    mFileLeft -= titleLength;
    if (!fReadFileU32(tag))
    {
        fReset();
        return false;
    }
    mTag = static_cast<s32>(tag);
    return true;
}

bool tSyncReader::fOpenMemory(const u8* events, u32 eventsLength, const u8* stacks, u32 stacksLength)
{
    fReset();
    mPlatform = cPlatformPcDx11;
    const tSync& recorder = tSync::fInstance();
    mTitle = recorder.fTitle();
    mTag = recorder.fTag();
    // Null events go in with length 0, too short for a block count, so they are refused like a cut
    // body.
    if (!fParseFrame(events, events != nullptr ? eventsLength : 0))
    {
        fReset();
        return false;
    }
    // Trouble in the stacks is not reported, since the events can be read without them.
    if (stacks != nullptr && stacksLength != 0)
    {
        fParseStacks(stacks, stacksLength);
    }
    return true;
}

// Replaces the blocks and puts the cursor before the first event; a failure leaves no blocks. The
// count is bounded before any block is made: a 24-byte body has 20 bytes left behind its count, so
// it may claim one block but not two.
bool tSyncReader::fParseFrame(const u8* body, u64 length)
{
    tSyncByteReader reader(body, length, mPlatform);
    u32 count = 0;
    // A thread block takes five counts at least.
    if (!reader.fReadU32(count) || count > reader.fLeft() / 20)
    {
        mBlocks.fSetCount(0);
        return false;
    }
    mBlocks.fSetCount(count);
    for (tSyncThreadBufferPtr& block : mBlocks)
    {
        // A block left from the frame before is parsed into again; only an empty place gets a new
        // one.
        if (!block)
        {
            block = new tSyncThreadBuffer;
        }
        if (!block->fParse(reader))
        {
            mBlocks.fSetCount(0);
            return false;
        }
    }
    mBlock = 0;
    mEvent = 0;
    return true;
}

void tSyncReader::fParseStacks(const u8* stacks, u64 length)
{
    if (mBlocks.fCount() == 0)
    {
        return;
    }
    tSyncByteReader reader(stacks, length, mPlatform);
    for (const tSyncThreadBufferPtr& block : mBlocks)
    {
        // After a block whose count is not its own, the rest of the stream is not the next
        // blocks' either.
        if (!block->fParseStacks(reader))
        {
            return;
        }
    }
}

bool tSyncReader::fHasMore() const noexcept
{
    // An open file counts as more even when only empty records, or nothing, follow. A caller
    // therefore has to check the result of fNext as well.
    if (mFile.fIsOpen())
    {
        return true;
    }
    const u32 blocks = mBlocks.fCount();
    return mBlock < blocks && (mEvent < mBlocks[mBlock]->fEvents().fCount() || mBlock + 1 < blocks);
}

bool tSyncReader::fReadNextFrame()
{
    for (;;)
    {
        u32 length = 0;
        if (!fReadFileU32(length))
        {
            return false;
        }
        if (length == 0)
        {
            // One call may pass over several empty records, whereas fReadFrame hands each of them
            // out as an empty body.
            continue;
        }
        if (length > mFileLeft || length > tSyncFrame::cMaxStreamBytes)
        {
            return false;
        }
        mFrame.resize(length);
        if (mFile.fRead(mFrame.data(), length) != length)
        {
            return false;
        }
        mFileLeft -= length;
        return fParseFrame(mFrame.data(), length);
    }
}

// Moves the file on without touching the cursor or the parsed blocks, so a later fNext does not
// see the frames taken here.
bool tSyncReader::fReadFrame(std::vector<u8>& body)
{
    body.clear();
    u32 length = 0;
    if (!mFile.fIsOpen() || !fReadFileU32(length) || length > mFileLeft ||
        length > tSyncFrame::cMaxStreamBytes)
    {
        fReset();
        return false;
    }
    body.resize(length);
    if (length != 0 && mFile.fRead(body.data(), length) != length)
    {
        body.clear();
        fReset();
        return false;
    }
    mFileLeft -= length;
    return true;
}

bool tSyncReader::fNext()
{
    // Each pass returns, moves to the next block or takes in a new frame, so blocks without events
    // are simply passed over.
    for (;;)
    {
        if (mBlock < mBlocks.fCount() && mEvent < mBlocks[mBlock]->fEvents().fCount())
        {
            const tSyncThreadBuffer& block = *mBlocks[mBlock];
            mCurrent = block.fEvents()[mEvent];
            const tSyncCallStack* const stack = block.fCallStack(mEvent);
            // Zeros replace the stack when none was kept, so the previous event's stack does not
            // linger.
            mCurrentStack = stack != nullptr ? *stack : tSyncCallStack();
            // From here mEvent is one past the current event: the first event of a block leaves it
            // at 1. mBlock moves on only in a later call, because the current event's texts and
            // large values are looked up in the block it names.
            ++mEvent;
            return true;
        }
        if (mBlock + 1 < mBlocks.fCount())
        {
            ++mBlock;
            mEvent = 0;
            continue;
        }
        // Past the last block: the file's next frame, or the end.
        if (!mFile.fIsOpen() || !fReadNextFrame())
        {
            fReset();
            return false;
        }
    }
}

// Null in an empty reader. Once a frame in memory is open this is its first block, though mCurrent
// holds defaults until fNext has run.
const tSyncThreadBuffer* tSyncReader::fCurrentBlock() const noexcept
{
    return mBlock < mBlocks.fCount() ? mBlocks[mBlock].fGetRawPtr() : nullptr;
}

bool tSyncReader::fSameEvent(const tSyncReader& other) const
{
    const tSyncThreadBuffer* const mine = fCurrentBlock();
    const tSyncThreadBuffer* const theirs = other.fCurrentBlock();
    if (mine == nullptr || theirs == nullptr || mBlock != other.mBlock || mEvent != other.mEvent)
    {
        return false;
    }
    const tSyncEvent& a = mCurrent;
    const tSyncEvent& b = other.mCurrent;
    // mValue is compared even where it is a place in a value block, so equal values packed at
    // different offsets, say 8 and 16, count as different events.
    if (a.mType != b.mType || a.mLine != b.mLine || a.mContext != b.mContext || a.mFile != b.mFile ||
        a.mFunction != b.mFunction || a.mValue != b.mValue)
    {
        return false;
    }
    // Equal indices are not enough, as each block has its own texts: index 0 may be a.cpp in one
    // and b.cpp in the other.
    if (tSyncThreadBuffer::fText(mine->fContexts(), a.mContext) !=
            tSyncThreadBuffer::fText(theirs->fContexts(), b.mContext) ||
        tSyncThreadBuffer::fText(mine->fFiles(), a.mFile) !=
            tSyncThreadBuffer::fText(theirs->fFiles(), b.mFile) ||
        tSyncThreadBuffer::fText(mine->fFunctions(), a.mFunction) !=
            tSyncThreadBuffer::fText(theirs->fFunctions(), b.mFunction))
    {
        return false;
    }
    const u32 size = a.mType == cSyncS32 ? 4 : fSyncTypeSize(a.mType);
    const u8* const mineValue = mine->fValueBytes(a);
    const u8* const theirValue = theirs->fValueBytes(b);
    // A value word that names no held bytes gives null. Two such events are equal; one against a
    // real value is not.
    if (mineValue == nullptr || theirValue == nullptr)
    {
        return mineValue == theirValue;
    }
    // Bytes are compared, not numbers: 0.0f and -0.0f differ, while two NaNs with the same bits
    // match.
    return std::memcmp(mineValue, theirValue, size) == 0;
}

// Gives an empty text once the walk has ended, because fReset leaves no block.
std::string tSyncReader::fEventText() const
{
    const tSyncThreadBuffer* const block = fCurrentBlock();
    return block != nullptr ? block->fEventText(mCurrent, mPlatform) : std::string();
}
} // namespace Ekr
