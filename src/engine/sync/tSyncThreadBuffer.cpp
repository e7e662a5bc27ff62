/*
 * Packs the events a thread logs into text tables, value blocks and small fixed records, writes
 * them out as one run of bytes, and reads such a run back into the same form. fAddEvent swaps each
 * text for a table index and each value over 4 bytes for a word naming a block and an offset, so a
 * record means nothing without the tables beside it. fSerialize and fParse must keep the same
 * order: contexts, files, functions, value blocks, events. Call stacks travel in a stream of their
 * own, which fParseStacks checks against the event count that fParse has set.
 */
#include "engine/sync/tSyncThreadBuffer.hpp"

#include "engine/base/files/tPlatformInfo.hpp"

#include <cstring>
#include <locale>
#include <sstream>

namespace Ekr
{
namespace
{
// Value words name a block in their upper 16 bits.
constexpr u32 cMaxValueBlocks = 0x10000;

void fAppendBytes(std::vector<u8>& out, const void* bytes, u64 count)
{
    const u8* const first = static_cast<const u8*>(bytes);
    out.insert(out.end(), first, first + count);
}

// Each text is its length and then its bytes with no closing zero, so "ctx" takes 4 + 3 = 7 bytes.
void fSerializeTexts(std::vector<u8>& out, const tGrowableArray<tSyncStrPtr>& table)
{
    fAppendSyncU32(out, table.fCount());
    for (const tSyncStrPtr& text : table)
    {
        fAppendSyncU32(out, text.fLength());
        fAppendBytes(out, text.fCStr(), text.fLength());
    }
}

// Keeps the order of the bytes, since events refer to texts by position. The count is checked
// before the table grows: with 40 bytes left, a count of 11 is refused. A false return can leave
// the table partly filled.
bool fParseTexts(tSyncByteReader& reader, tGrowableArray<tSyncStrPtr>& table)
{
    u32 count = 0;
    // Each text takes its 4-byte length at least.
    if (!reader.fReadU32(count) || count > reader.fLeft() / 4)
    {
        return false;
    }
    table.fSetCount(count);
    for (tSyncStrPtr& text : table)
    {
        u32 length = 0;
        const u8* bytes = nullptr;
        // A length of zero still gets a pointer from fTake, so an empty text passes and becomes
        // the null handle.
        if (!reader.fReadU32(length) || (bytes = reader.fTake(length)) == nullptr)
        {
            return false;
        }
        text = tSyncStrPtr(std::string_view(reinterpret_cast<const char*>(bytes), length));
    }
    return true;
}

// Numbers as a text stream writes them by default, whatever the process's locale.
class tSyncValueText
{
public:
    // The precision stays at the stream's default of six digits, so 123456789.0f comes out as
    // 1.23457e+08.
    tSyncValueText() { mOut.imbue(std::locale::classic()); }

    // The bytes must be in this machine's order and cover the whole value, as no length is passed
    // to check against.
    void fWrite(u32 type, const u8* bytes)
    {
        switch (type)
        {
            case cSyncS32:
                mOut << fRead<s32>(bytes);
                break;
            case cSyncU32:
                mOut << fRead<u32>(bytes);
                break;
            case cSyncS64:
                mOut << fRead<s64>(bytes);
                break;
            case cSyncU64:
                mOut << fRead<u64>(bytes);
                break;
            case cSyncF32:
                mOut << fRead<f32>(bytes);
                break;
            case cSyncVec4u:
                fGroup<u32>(bytes, 4);
                break;
            case cSyncVec3u:
                fGroup<u32>(bytes, 3);
                break;
            case cSyncVec2u:
                fGroup<u32>(bytes, 2);
                break;
            case cSyncVec2f:
                fGroup<f32>(bytes, 2);
                break;
            case cSyncVec3f:
                fGroup<f32>(bytes, 3);
                break;
            case cSyncVec4f:
            case cSyncQuatf:
                fGroup<f32>(bytes, 4);
                break;
            // Three rows of four floats, 48 bytes in all, so the fourth number of each row is
            // printed too.
            case cSyncMat3f:
                fGroupOfGroups(bytes, 3, 4);
                break;
            case cSyncMat4f:
                fGroupOfGroups(bytes, 4, 4);
                break;
            case cSyncAabbf:
                fGroupOfGroups(bytes, 2, 3);
                break;
            // A type without a case of its own reads no bytes and prints as its name.
            default:
                mOut << fSyncTypeName(type);
                break;
        }
    }
    std::string fText() const { return mOut.str(); }

private:
    template <typename T>
    static T fRead(const u8* bytes) noexcept
    {
        // Copied out because a byte pointer need not be aligned for T.
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    template <typename T>
    void fGroup(const u8* bytes, u32 count)
    {
        mOut << '(';
        for (u32 i = 0; i < count; ++i)
        {
            mOut << (i == 0 ? "" : ", ") << fRead<T>(bytes + i * sizeof(T));
        }
        mOut << ')';
    }
    // Group i starts i * count floats in: the second corner of a box, with count 3, begins at byte
    // 12.
    void fGroupOfGroups(const u8* bytes, u32 groups, u32 count)
    {
        mOut << '(';
        for (u32 i = 0; i < groups; ++i)
        {
            mOut << (i == 0 ? "" : ", ");
            fGroup<f32>(bytes + i * count * sizeof(f32), count);
        }
        mOut << ')';
    }

    std::ostringstream mOut;
};
} // namespace

// When fewer than 4 bytes are left, both the value and the read position stay as they were.
bool tSyncByteReader::fReadU32(u32& value) noexcept
{
    const u8* const bytes = fTake(4);
    if (bytes == nullptr)
    {
        return false;
    }
    std::memcpy(&value, bytes, 4);
    fEndianSwapForPlatform(&value, 4, mPlatform, 1);
    return true;
}

const u8* tSyncByteReader::fTake(u64 count) noexcept
{
    // Comparing with what is left, instead of adding count to mAt, keeps a huge count from
    // wrapping round and passing.
    if (count > fLeft())
    {
        return nullptr;
    }
    const u8* const bytes = mData + mAt;
    mAt += count;
    return bytes;
}

// The value is a copy, so swapping it in place does not touch the caller's number.
void fAppendSyncU32(std::vector<u8>& out, u32 value)
{
    fEndianSwapForPlatform(&value, 4, cPlatformPcDx11, 1);
    fAppendBytes(out, &value, 4);
}

// The value is stored first because that is the step that can refuse: returning there leaves no
// text, stack or event behind.
void tSyncThreadBuffer::fAddEvent(u32 type, const void* value, const char* context, const char* file,
                                  const char* function, u32 line, const tCallStack& stack)
{
    tSyncEvent event;
    event.mType = type;
    event.mLine = line;
    const u32 size = fSyncTypeSize(type);
    if (size > 4)
    {
        if (!fStoreValue(value, size, event.mValue))
        {
            return;
        }
    }
    else if (size != 0)
    {
        // Up to 4 bytes fit in the word itself, so an s32 of -5 becomes 0xFFFFFFFB and takes no
        // block.
        std::memcpy(&event.mValue, value, size);
    }
    event.mContext = fIndexOf(mContexts, context);
    event.mFile = fIndexOf(mFiles, file);
    event.mFunction = fIndexOf(mFunctions, function);
    // One stack is added for each event, so stack i belongs to event i; fCallStack relies on that.
    tSyncCallStack& frames = *mStacks.fEmplaceBack();
    for (u32 i = 0; i < stack.mCount && i < tCallStack::cMaxFrames; ++i)
    {
        frames.mFrames[i] = stack.mFrames[i];
    }
    mEvents.fPushBack(event);
}

// Finds the text by its handle or appends it. Indices already given out stay valid until fReset,
// because entries are only added at the end.
s32 tSyncThreadBuffer::fIndexOf(tGrowableArray<tSyncStrPtr>& table, const char* text)
{
    // Null is kept apart from an empty text: null gives -1, while "" gets a table entry like other
    // texts.
    if (text == nullptr)
    {
        return -1;
    }
    const tSyncStrPtr handle(text);
    if (const tSyncStrPtr* found = table.fFind(handle))
    {
        return static_cast<s32>(found - table.fBegin());
    }
    table.fPushBack(handle);
    return static_cast<s32>(table.fCount() - 1);
}

// Searches from the newest block back to the oldest, then takes a spare, then makes a new block.
// The word is set only on success.
bool tSyncThreadBuffer::fStoreValue(const void* value, u32 size, u32& word)
{
    // Here index is one past the block looked at, so 0 means that no block has room.
    u32 index = mValueBlocks.fCount();
    while (index > 0 && mValueBlocks[index - 1]->fFree() < size)
    {
        --index;
    }
    if (index == 0)
    {
        // Indices 0 to 0xFFFF fit the upper half of the word; one block more would spill out of
        // it.
        if (mValueBlocks.fCount() >= cMaxValueBlocks)
        {
            return false;
        }
        tValueBlockPtr block;
        if (mSpareBlocks.fCount() != 0)
        {
            block = mSpareBlocks.fBack();
            mSpareBlocks.fSetCount(mSpareBlocks.fCount() - 1);
            // fReset leaves the old fill count on a spare; without this the new value would land
            // behind stale bytes.
            block->mUsed = 0;
        }
        else
        {
            block = new tSyncValueBlock;
        }
        mValueBlocks.fPushBack(block);
        index = mValueBlocks.fCount();
    }
    tSyncValueBlock& block = *mValueBlocks[index - 1];
    // Block 1 with 64 bytes used gives 0x10040. The fill count must be read before it grows, as it
    // is the value's offset.
    word = ((index - 1) << 16) | block.mUsed;
    std::memcpy(block.mData.get() + block.mUsed, value, size);
    block.mUsed += size;
    return true;
}

void tSyncThreadBuffer::fSerialize(std::vector<u8>& out) const
{
    if (mEvents.fCount() == 0)
    {
        return;
    }
    fSerializeTexts(out, mContexts);
    fSerializeTexts(out, mFiles);
    fSerializeTexts(out, mFunctions);
    fAppendSyncU32(out, mValueBlocks.fCount());
    for (const tValueBlockPtr& block : mValueBlocks)
    {
        fAppendSyncU32(out, block->mUsed);
        fAppendBytes(out, block->mData.get(), block->mUsed);
    }
    fAppendSyncU32(out, mEvents.fCount());
    for (const tSyncEvent& event : mEvents)
    {
        fAppendSyncU32(out, event.mType);
        fAppendSyncU32(out, event.mLine);
        // An index of -1 goes out as 0xFFFFFFFF, and the cast in fParse turns it back into -1.
        fAppendSyncU32(out, static_cast<u32>(event.mContext));
        fAppendSyncU32(out, static_cast<u32>(event.mFile));
        fAppendSyncU32(out, static_cast<u32>(event.mFunction));
        fAppendSyncU32(out, event.mValue);
    }
}

// Every stack takes cStackBytes, with 8 bytes for each address whatever the pointer size, so the
// reader can step through without lengths.
void tSyncThreadBuffer::fSerializeStacks(std::vector<u8>& out) const
{
    fAppendSyncU32(out, mEvents.fCount());
    for (u32 i = 0; i < mEvents.fCount(); ++i)
    {
        for (u32 frame = 0; frame < tCallStack::cMaxFrames; ++frame)
        {
            // A buffer parsed without stacks has events but no entries here; zeros keep the
            // stream's length right.
            const u64 address = i < mStacks.fCount() ? mStacks[i].mFrames[frame] : 0;
            fAppendBytes(out, &address, sizeof(address));
        }
    }
}

// Blocks join the spares oldest first and fStoreValue takes from the end, so the newest block is
// used again first.
void tSyncThreadBuffer::fReset()
{
    mContexts.fSetCount(0);
    mFiles.fSetCount(0);
    mFunctions.fSetCount(0);
    mEvents.fSetCount(0);
    mStacks.fSetCount(0);
    for (const tValueBlockPtr& block : mValueBlocks)
    {
        mSpareBlocks.fPushBack(block);
    }
    mValueBlocks.fSetCount(0);
}

// A false return can leave the tables and blocks read so far in the buffer; the next call clears
// them.
bool tSyncThreadBuffer::fParse(tSyncByteReader& reader)
{
    fReset();
    // Blocks from an earlier parse were made for just the bytes they held, and fReset has moved
    // them to the spares, so they are let go here.
    mSpareBlocks.fSetCount(0);
    if (!fParseTexts(reader, mContexts) || !fParseTexts(reader, mFiles) || !fParseTexts(reader, mFunctions))
    {
        return false;
    }
    u32 blocks = 0;
    if (!reader.fReadU32(blocks) || blocks > reader.fLeft() / 4)
    {
        return false;
    }
    for (u32 i = 0; i < blocks; ++i)
    {
        u32 used = 0;
        const u8* bytes = nullptr;
        // A block is written only once a value went into it, and values are 8 bytes or more.
        if (!reader.fReadU32(used) || used < 8 || used > tSyncValueBlock::cCapacity ||
            (bytes = reader.fTake(used)) == nullptr)
        {
            return false;
        }
        tValueBlockPtr block(new tSyncValueBlock(used));
        std::memcpy(block->mData.get(), bytes, used);
        block->mUsed = used;
        mValueBlocks.fPushBack(block);
    }
    u32 events = 0;
    // Besides limiting the table's size, this makes sure each fTake in the loop below has its
    // bytes, so the loop copies without checking for null.
    if (!reader.fReadU32(events) || events > reader.fLeft() / tSyncEvent::cHeaderBytes)
    {
        return false;
    }
    mEvents.fSetCount(events);
    for (tSyncEvent& event : mEvents)
    {
        // The headers are taken as the file holds them.
        u32 header[6];
        std::memcpy(header, reader.fTake(tSyncEvent::cHeaderBytes), sizeof(header));
        event.mType = header[0];
        event.mLine = header[1];
        event.mContext = static_cast<s32>(header[2]);
        event.mFile = static_cast<s32>(header[3]);
        event.mFunction = static_cast<s32>(header[4]);
        event.mValue = header[5];
    }
    return true;
}

// Call it after fParse: the event count decides whether the stream fits. A block without events is
// refused as well.
bool tSyncThreadBuffer::fParseStacks(tSyncByteReader& reader)
{
    u32 count = 0;
    // The count is widened first, so a large one cannot overflow 32 bits in the product and slip
    // under the limit.
    if (!reader.fReadU32(count) || count != mEvents.fCount() || count == 0 ||
        u64(count) * cStackBytes > reader.fLeft())
    {
        return false;
    }
    mStacks.fSetCount(count);
    for (tSyncCallStack& stack : mStacks)
    {
        const u8* const bytes = reader.fTake(cStackBytes);
        for (u32 i = 0; i < tCallStack::cMaxFrames; ++i)
        {
            u64 address = 0;
            std::memcpy(&address, bytes + i * sizeof(address), sizeof(address));
            stack.mFrames[i] = static_cast<std::uintptr_t>(address);
        }
    }
    return true;
}

// For small types the pointer goes into the event itself, so it lasts no longer than the event
// passed in.
const u8* tSyncThreadBuffer::fValueBytes(const tSyncEvent& event) const noexcept
{
    const u32 size = fSyncTypeSize(event.mType);
    if (size <= 4)
    {
        return reinterpret_cast<const u8*>(&event.mValue);
    }
    const u32 index = event.mValue >> 16;
    const u32 offset = event.mValue & 0xFFFF;
    // For an 8-byte value, the word 0x10040 needs a block 1 with at least 72 bytes used.
    if (index >= mValueBlocks.fCount() || u64(offset) + size > mValueBlocks[index]->mUsed)
    {
        return nullptr;
    }
    return mValueBlocks[index]->mData.get() + offset;
}

const tSyncStrPtr& tSyncThreadBuffer::fText(const tGrowableArray<tSyncStrPtr>& table, s32 index) noexcept
{
    // Returned by reference, so it has to outlive the call.
    static const tSyncStrPtr cNone;
    return index >= 0 && static_cast<u32>(index) < table.fCount() ? table[static_cast<u32>(index)] : cNone;
}

// A value word that names no stored bytes leaves the text empty after "Value: ", while a type of
// size 0 shows its name there.
std::string tSyncThreadBuffer::fEventText(const tSyncEvent& event, u32 platform) const
{
    std::string text = "Sync Event - File: ";
    text += fText(mFiles, event.mFile).fView();
    text += " Line: ";
    text += std::to_string(event.mLine);
    text += " Function: ";
    text += fText(mFunctions, event.mFunction).fView();
    text += " Type: ";
    text += fSyncTypeName(event.mType);
    text += " Context: ";
    text += fText(mContexts, event.mContext).fView();
    text += " Value: ";
    const u32 size = fSyncTypeSize(event.mType);
    if (const u8* const stored = fValueBytes(event); stored != nullptr && size != 0)
    {
        // Room for the largest value, four rows of four floats. The swap works in place, so it
        // needs a copy to leave the stored bytes unchanged.
        u8 value[64];
        std::memcpy(value, stored, size);
        const u32 element = fSyncTypeElementSize(event.mType);
        // Swaps number by number, not the value as a whole: a tVec3f is 12 / 4 = 3 elements. Size
        // is not 0 in this branch.
        fEndianSwapForPlatform(value, element, platform, size / element);
        tSyncValueText out;
        out.fWrite(event.mType, value);
        text += out.fText();
    }
    else if (size == 0)
    {
        text += fSyncTypeName(event.mType);
    }
    return text;
}
} // namespace Ekr
