/*
 * Builds, describes, saves and loads a tree of memory records whose texts are held once in a
 * shared table. Records keep indices into that table, so they can be read only together with the
 * dump that issued them. Saving writes the tree to a memory stream and then the whole buffer to a
 * file; loading reads the archive header, the heaps and the texts in the same order. Errors travel
 * in the stream's failed state, which the loops test so that they stop early. The write and read
 * functions mirror each other field by field and must change together.
 */
#include "engine/base/memory/tMemoryDump.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/base/text/StringUtil.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
// A save reserves this much up front: the dumps of a running game are megabytes long.
constexpr u32 cSaveReserve = 10 * 1024 * 1024;

std::string fMegabytesF2(u64 bytes)
{
    return StringUtil::fFloatToString(fBytesToMB(bytes), 2);
}

// The shifts fix the byte order whatever the machine's own is: 0x01020304 is stored as 04 03 02
// 01.
void fDumpWriteU32(tBinaryStream& stream, u32 value)
{
    const u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                         static_cast<u8>(value >> 24)};
    stream.fWrite(bytes, 4);
}

void fDumpWriteU64(tBinaryStream& stream, u64 value)
{
    fDumpWriteU32(stream, static_cast<u32>(value));
    fDumpWriteU32(stream, static_cast<u32>(value >> 32));
}

void fDumpWriteF32(tBinaryStream& stream, f32 value)
{
    // Copying the bits keeps the exact value, and memcpy avoids reading a float through a pointer
    // to another type.
    u32 bits = 0;
    std::memcpy(&bits, &value, 4);
    fDumpWriteU32(stream, bits);
}

// 0 once the stream has failed.
u32 fDumpReadU32(tBinaryStream& stream)
{
    u8 bytes[4] = {};
    stream.fRead(bytes, 4);
    // Each byte is widened to u32 before its shift; a plain u8 would become a signed int, and 0x80
    // shifted by 24 does not fit in one.
    return u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
}

u64 fDumpReadU64(tBinaryStream& stream)
{
    // The low half is read in a statement of its own because the operands of | may be evaluated in
    // either order, which could swap the halves.
    const u64 low = fDumpReadU32(stream);
    return low | u64(fDumpReadU32(stream)) << 32;
}

f32 fDumpReadF32(tBinaryStream& stream)
{
    const u32 bits = fDumpReadU32(stream);
    f32 value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

// An array's count, refused (the stream failed) when the bytes left cannot hold that many
// elements of the least stored size: outside bytes never make us allocate what they do not
// carry.
bool fDumpReadCount(tBinaryStream& stream, u32 storedSize, u32& count)
{
    count = fDumpReadU32(stream);
    if (stream.fFailed())
    {
        return false;
    }
    // Dividing the bytes left, not multiplying the count, keeps a huge count from overflowing.
    // With 100 bytes left and records of 36, a count of 2 passes and 3 fails.
    if (count > stream.fBytesLeft() / storedSize)
    {
        stream.fSetFailed();
        return false;
    }
    return true;
}

void fWriteAllocs(tBinaryStream& stream, const tGrowableArray<tAllocDump>& allocs)
{
    fDumpWriteU32(stream, allocs.fCount());
    for (const tAllocDump& alloc : allocs)
    {
        if (stream.fFailed())
        {
            return;
        }
        fDumpWriteU32(stream, alloc.mFile);
        fDumpWriteU32(stream, alloc.mType);
        fDumpWriteU32(stream, alloc.mContext);
        fDumpWriteU32(stream, alloc.mLine);
        fDumpWriteU64(stream, alloc.mAddress);
        fDumpWriteU64(stream, alloc.mSize);
        fDumpWriteU32(stream, alloc.mUserString);
    }
}

// Returns nothing: a refused count or a short record shows only in the stream's failed state,
// which the caller has to test.
void fReadAllocs(tBinaryStream& stream, tGrowableArray<tAllocDump>& allocs)
{
    u32 count = 0;
    if (!fDumpReadCount(stream, tAllocDump::cStoredSize, count))
    {
        return;
    }
    allocs.fSetCount(count);
    for (tAllocDump& alloc : allocs)
    {
        alloc.mFile = fDumpReadU32(stream);
        alloc.mType = fDumpReadU32(stream);
        alloc.mContext = fDumpReadU32(stream);
        alloc.mLine = fDumpReadU32(stream);
        alloc.mAddress = fDumpReadU64(stream);
        alloc.mSize = fDumpReadU64(stream);
        alloc.mUserString = fDumpReadU32(stream);
        if (stream.fFailed())
        {
            return;
        }
    }
}
} // namespace

// Adds the stamp's texts to the dump and keeps their indices, so the stamp need not outlive the
// record. A null text is stored as the empty one, which the label and details treat as absent.
tAllocDump::tAllocDump(const tAllocStamp& stamp, u64 address, tMemoryDump& dump)
    : mFile(dump.fAddString(stamp.mFile)), mType(dump.fAddString(stamp.mType)),
      mContext(dump.fAddString(stamp.mContext)), mLine(stamp.mLine), mAddress(address), mSize(stamp.mSize),
      mUserString(dump.fAddString(stamp.mUserString != nullptr ? stamp.mUserString->c_str() : ""))
{
}

void tAllocDump::fGetLabel(std::string& out, const tMemoryDump& dump) const
{
    const std::string& type = dump.fString(mType);
    out = type.empty() ? dump.fString(mFile) : type;
}

void tAllocDump::fGetDetails(std::string& out, const tMemoryDump& dump) const
{
    out = "Alloc:\n";
    out += " File: " + dump.fString(mFile) + "\n";
    out += " Line: " + StringUtil::fIntToString(mLine) + "\n";
    if (const std::string& type = dump.fString(mType); !type.empty())
    {
        out += " Type: " + type + "\n";
    }
    if (const std::string& context = dump.fString(mContext); !context.empty())
    {
        out += " Context: " + context + "\n";
    }
    out += " Size: " + fMegabytesF2(mSize) + " MB\n";
    if (const std::string& user = dump.fString(mUserString); !user.empty())
    {
        out += " UserString: " + user + "\n";
    }
}

void tPageDump::fGetLabel(std::string& out, const tMemoryDump&) const
{
    out = "%Used: " + StringUtil::fFloatToString(mUsed, 2);
}

void tPageDump::fGetDetails(std::string& out, const tMemoryDump&) const
{
    out = "Page:\n";
    out += " Size:  " + fMegabytesF2(mSize) + " MB\n";
    out += " %Used: " + StringUtil::fFloatToString(mUsed, 2) + "\n";
    out += " %Frag: " + StringUtil::fFloatToString(mFragmentation, 2) + "\n";
}

tHeapDump::tHeapDump(const char* name, u32 kind, u32 size, f32 used, tMemoryDump& dump)
    : mName(dump.fAddString(name)), mKind(kind), mSize(size), mUsed(used)
{
}

// The kind of a loaded heap is taken from the file unchecked, so any value can arrive here and the
// default case must answer.
const char* tHeapDump::fKindName(u32 kind) noexcept
{
    switch (kind)
    {
        case cKindChunky:
            return "Chunky Heap";
        case cKindPool:
            return "Pool Heap";
        default:
            return "Unknown Pool Type";
    }
}

void tHeapDump::fGetLabel(std::string& out, const tMemoryDump& dump) const
{
    out = fKindName(mKind);
    out += ": " + dump.fString(mName);
}

void tHeapDump::fGetDetails(std::string& out, const tMemoryDump& dump) const
{
    out = fKindName(mKind);
    out += ":\n";
    out += " Name:  " + dump.fString(mName) + "\n";
    out += " Size:  " + fMegabytesF2(mSize) + " MB\n";
    out += " Pages: " + StringUtil::fIntToString(mPages.fCount()) + "\n";
    out += " %Used: " + StringUtil::fFloatToString(mUsed, 2) + "\n";
}

u32 tMemoryDump::fAddString(const char* text)
{
    return fAddString(std::string_view(text != nullptr ? text : ""));
}

// Equal texts share one index: adding "a", "b" and "a" again gives 0, 1 and 0.
u32 tMemoryDump::fAddString(std::string_view text)
{
    std::string key(text);
    if (const auto found = mStringIndex.find(key); found != mStringIndex.end())
    {
        return found->second;
    }
    // The count before the push is the position the new text will take.
    const u32 index = mStrings.fCount();
    // The table gets its copy first, since the next line moves the key away.
    mStrings.fPushBack(key);
    mStringIndex.emplace(std::move(key), index);
    return index;
}

const std::string& tMemoryDump::fString(u32 index) const noexcept
{
    // Static, so that the reference returned for an unknown index stays valid after the call.
    static const std::string cNone;
    return index < mStrings.fCount() ? mStrings[index] : cNone;
}

// Reports no result of its own: the caller tests the stream afterwards, as fSave does.
void tMemoryDump::fWrite(tBinaryStream& stream) const
{
    // These fields are set before the header is written from the stream.
    stream.mMode = 0;
    stream.mPlatform = cCurrentPlatform;
    stream.mVersion = cVersion;
    fWriteArchiveHeader(stream);
    fDumpWriteU32(stream, mHeaps.fCount());
    for (const tHeapDump& heap : mHeaps)
    {
        if (stream.fFailed())
        {
            return;
        }
        fDumpWriteU32(stream, heap.mName);
        fDumpWriteU32(stream, heap.mKind);
        fDumpWriteU32(stream, heap.mSize);
        fDumpWriteF32(stream, heap.mUsed);
        fDumpWriteU32(stream, heap.mPages.fCount());
        for (const tPageDump& page : heap.mPages)
        {
            fDumpWriteU32(stream, page.mSize);
            fDumpWriteF32(stream, page.mUsed);
            fDumpWriteF32(stream, page.mFragmentation);
            fWriteAllocs(stream, page.mAllocs);
            // The address sits between the two lists, so the second list cannot be written
            // together with the first.
            fDumpWriteU64(stream, page.mAddress);
            fWriteAllocs(stream, page.mAllocs2);
        }
    }
    fDumpWriteU32(stream, mStrings.fCount());
    for (const std::string& text : mStrings)
    {
        if (stream.fFailed())
        {
            return;
        }
        fDumpWriteU32(stream, static_cast<u32>(text.size()));
        // The length goes before the bytes, so a text may itself contain a zero byte.
        stream.fWrite(text.data(), static_cast<u32>(text.size()));
    }
}

bool tMemoryDump::fRead(tBinaryStream& stream)
{
    u32 heapCount = 0;
    // The stored sizes are those of records with empty lists: a heap is five 4-byte fields, 20
    // bytes, and a page is 28, made of five 4-byte fields and an 8-byte address.
    if (fDumpReadCount(stream, tHeapDump::cStoredSize, heapCount))
    {
        mHeaps.fSetCount(heapCount);
        for (tHeapDump& heap : mHeaps)
        {
            heap.mName = fDumpReadU32(stream);
            heap.mKind = fDumpReadU32(stream);
            heap.mSize = fDumpReadU32(stream);
            heap.mUsed = fDumpReadF32(stream);
            u32 pageCount = 0;
            if (!fDumpReadCount(stream, tPageDump::cStoredSize, pageCount))
            {
                break;
            }
            heap.mPages.fSetCount(pageCount);
            for (tPageDump& page : heap.mPages)
            {
                page.mSize = fDumpReadU32(stream);
                page.mUsed = fDumpReadF32(stream);
                page.mFragmentation = fDumpReadF32(stream);
                fReadAllocs(stream, page.mAllocs);
                page.mAddress = fDumpReadU64(stream);
                fReadAllocs(stream, page.mAllocs2);
                if (stream.fFailed())
                {
                    break;
                }
            }
            // The breaks above leave only the page loop or follow a refused count, so the failure
            // is tested again before the next heap.
            if (stream.fFailed())
            {
                break;
            }
        }
    }
    u32 textCount = 0;
    // When the heaps fail, the text table is left as it was. The least size of a text is its
    // length field alone, as an empty text has no bytes.
    if (!stream.fFailed() && fDumpReadCount(stream, cTextStoredSize, textCount))
    {
        mStrings.fSetCount(textCount);
        for (std::string& text : mStrings)
        {
            const u32 length = fDumpReadU32(stream);
            // The length comes from the file, so it is checked before that many bytes are copied
            // from the cursor.
            if (stream.fFailed() || !stream.fCanRead(length))
            {
                break;
            }
            text.assign(reinterpret_cast<const char*>(stream.fCursor()), length);
            // Copying from the cursor does not move it; without the skip the next length would be
            // read from this text's bytes.
            stream.fSkip(length);
        }
    }
    // An index left from texts added before would name texts that the table no longer holds.
    fRebuildStringIndex();
    return !stream.fFailed();
}

void tMemoryDump::fRebuildStringIndex()
{
    mStringIndex.clear();
    for (u32 i = 0; i < mStrings.fCount(); ++i)
    {
        // Of equal texts in a loaded table the first keeps the entry, as emplace does not
        // overwrite: "a", "b", "a" maps "a" to 0.
        mStringIndex.emplace(mStrings[i], i);
    }
}

bool tMemoryDump::fLoadFromBytes(const void* data, u32 size)
{
    tBinaryStream stream(data, size);
    // The header must be consumed first, as fRead starts at the heap count; a refused header
    // leaves the dump untouched.
    return fReadArchiveHeader(stream) && fRead(stream);
}

bool tMemoryDump::fSave(const tFilePathPtr& path) const
{
    // Tested before the large buffer is reserved and the dump written, since a directory can never
    // be replaced by the file.
    if (FileSystem::fDirectoryExists(path))
    {
        fLogRaw(LOG_GROUP_MEMORY, "tMemoryDump::fSave: cannot open '%s'\n", path.fCStr());
        return false;
    }
    tBinaryStream stream;
    stream.fReserve(cSaveReserve);
    fWrite(stream);
    // A reference into the stream, which therefore has to live until the file is written.
    const tGrowableArray<u8>& bytes = stream.fBuffer();
    // Replaced whole: a dump that stops half-way (a full disk) keeps the one it would replace,
    // and another game dumping to the same user folder at once never mixes its bytes in.
    if (stream.fFailed() || !FileSystem::fWriteWholeFile(bytes.fBegin(), bytes.fCount(), path))
    {
        fLogRaw(LOG_GROUP_MEMORY, "tMemoryDump::fSave: cannot write '%s'\n", path.fCStr());
        return false;
    }
    return true;
}

bool tMemoryDump::fLoad(const tFilePathPtr& path)
{
    tByteArray bytes;
    // The file is read whole before parsing starts, so one that cannot be read leaves the dump
    // unchanged, while a damaged one may leave it partly replaced.
    return FileSystem::fReadFile(bytes, path) && fLoadFromBytes(bytes);
}
} // namespace Ekr
