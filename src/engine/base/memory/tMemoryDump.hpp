#pragma once

// A memory dump: a tree of records (the dump, its heaps, their pages and the allocations in a
// page) with one shared table of texts, which records name by index. The memory providers fill
// one for the development command that saves ".Dmpml" files; a saved dump loads back, and each
// record describes itself by a label and details.
//
// Binary form (numbers little-endian, floats IEEE single precision): the archive header
// (platform 9, version 0); u32 heap count and each heap: u32 name, u32 kind, u32 size, f32 used,
// u32 page count and each page: u32 size, f32 used, f32 fragmentation, u32 count and the
// allocations, u64 address, u32 count and the second allocations; an allocation is u32 file,
// u32 type, u32 context, u32 line, u64 address, u64 size, u32 user string (36 bytes). After
// the heaps: u32 text count, then each text as u32 length and its bytes, no terminator.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/memory/tBaseDump.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

namespace Ekr
{
class tAllocStamp;
class tBinaryStream;
class tFilePathPtr;

// One block, with the texts of its allocation stamp.
class tAllocDump : public tBaseDump
{
public:
    // The least bytes a record takes in a file.
    static constexpr u32 cStoredSize = 36;

    tAllocDump() = default;
    tAllocDump(const tAllocStamp& stamp, u64 address, tMemoryDump& dump);

    // The type's name, or the file's when there is no type.
    void fGetLabel(std::string& out, const tMemoryDump& dump) const override;
    void fGetDetails(std::string& out, const tMemoryDump& dump) const override;

    u32 mFile = 0;
    u32 mType = 0;
    u32 mContext = 0;
    u32 mLine = 0;
    u64 mAddress = 0;
    u64 mSize = 0;
    u32 mUserString = 0;
};

// One region of a heap.
class tPageDump : public tBaseDump
{
public:
    static constexpr u32 cStoredSize = 28;

    tPageDump() = default;
    tPageDump(u32 size, f32 used, f32 fragmentation, u64 address) noexcept
        : mAddress(address), mSize(size), mUsed(used), mFragmentation(fragmentation)
    {
    }

    void fGetLabel(std::string& out, const tMemoryDump& dump) const override;
    void fGetDetails(std::string& out, const tMemoryDump& dump) const override;

    u64 mAddress = 0;
    u32 mSize = 0;
    // From 0 to 1.
    f32 mUsed = 0.0f;
    f32 mFragmentation = 0.0f;
    // The live blocks of the region.
    tGrowableArray<tAllocDump> mAllocs;
    // A second list of the same form; nothing fills it yet.
    tGrowableArray<tAllocDump> mAllocs2;
};

class tHeapDump : public tBaseDump
{
public:
    static constexpr u32 cStoredSize = 20;
    static constexpr u32 cKindPool = 0;
    static constexpr u32 cKindChunky = 1;

    tHeapDump() = default;
    tHeapDump(const char* name, u32 kind, u32 size, f32 used, tMemoryDump& dump);

    // "Chunky Heap", "Pool Heap" or "Unknown Pool Type".
    static const char* fKindName(u32 kind) noexcept;

    void fGetLabel(std::string& out, const tMemoryDump& dump) const override;
    void fGetDetails(std::string& out, const tMemoryDump& dump) const override;

    u32 mName = 0;
    u32 mKind = 0;
    u32 mSize = 0;
    // From 0 to 1.
    f32 mUsed = 0.0f;
    tGrowableArray<tPageDump> mPages;
};

class tMemoryDump : public tBaseDump
{
public:
    static constexpr u8 cVersion = 0;
    static constexpr u32 cTextStoredSize = 4;

    tMemoryDump() = default;
    tMemoryDump(const tMemoryDump&) = delete;
    tMemoryDump& operator=(const tMemoryDump&) = delete;

    // The index of the text, added at the end of the table the first time (null reads as "").
    u32 fAddString(const char* text);
    u32 fAddString(std::string_view text);
    // The text of an index; "" for one the table does not hold, as a damaged file may name.
    const std::string& fString(u32 index) const noexcept;

    // The archive header, the heaps and the texts; writing stops at the first failure.
    void fWrite(tBinaryStream& stream) const;
    // The heaps and texts after the archive header. Reading stops at the first short read and
    // keeps what was read; a count that the bytes left cannot hold fails before anything is made
    // for it. The text index is rebuilt from the table read.
    bool fRead(tBinaryStream& stream);
    bool fLoadFromBytes(const void* data, u32 size);
    bool fLoadFromBytes(const tGrowableArray<u8>& bytes)
    {
        return fLoadFromBytes(bytes.fBegin(), bytes.fCount());
    }
    // False, with a log line, when the file cannot be opened or written.
    bool fSave(const tFilePathPtr& path) const;
    // False for a missing or empty file, or one that does not read whole.
    bool fLoad(const tFilePathPtr& path);

    tGrowableArray<std::string> mStrings;
    tGrowableArray<tHeapDump> mHeaps;
    // Texts to their index, while texts are added.
    std::unordered_map<std::string, u32> mStringIndex;

private:
    void fRebuildStringIndex();
};
} // namespace Ekr
