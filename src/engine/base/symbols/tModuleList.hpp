#pragma once

// The modules (program images) loaded in a process, each with the identity of its debug
// information, so that raw return addresses can be named later, on another machine: desync
// reports carry the list in front of their call stacks, and the call-stack symbol resolver keeps
// the modules it loaded symbols for.
//
// Byte form, every number in the writer's byte order (little-endian here): u32 platform id of
// the writer (9), u32 record count, then each record with no padding: u32 name length and the
// name's bytes, u64 base address, u32 size, u32 extra value, the GUID as u32, u16, u16 and eight
// bytes, u32 age, u32 path length and the path's text. A record takes 44 bytes and its two texts.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

#include <string>

namespace Ekr
{
struct tModuleGuid
{
    u32 mData1 = 0;
    u16 mData2 = 0;
    u16 mData3 = 0;
    u8 mData4[8] = {};

    bool operator==(const tModuleGuid&) const = default;
};

struct tModuleInfo
{
    // The bytes a record takes besides its name and path.
    static constexpr u32 cStoredSize = 44;

    // Any bytes; given to the symbol loader as the module's name.
    std::string mModuleName;
    u64 mBaseAddress = 0;
    u32 mModuleSize = 0;
    // Carried with the module; nothing reads it.
    u32 mExtraValue = 0;
    // The identity of the module's debug information: carried, not matched here.
    tModuleGuid mPdbGuid;
    u32 mPdbAge = 0;
    // The debug information's name or path; null when there is none.
    tFilePathPtr mPdbPath;

    bool operator==(const tModuleInfo&) const = default;
};

class tModuleList
{
public:
    void fAppend(const tModuleInfo& module) { mModules.fPushBack(module); }
    void fClear() noexcept { mModules.fDeleteArray(); }

    u32 fCount() const noexcept { return mModules.fCount(); }
    const tModuleInfo& operator[](u32 index) const noexcept { return mModules[index]; }
    const tModuleInfo* begin() const noexcept { return mModules.begin(); }
    const tModuleInfo* end() const noexcept { return mModules.end(); }

    // Appends the byte form to the array.
    void fWriteTo(tGrowableArray<u8>& bytes) const;
    // Replaces the records with those of the byte form at `data`, whose values of 2, 4 and 8
    // bytes are swapped when its platform's byte order differs from ours, and returns the position
    // after the last byte read. Data whose first word is no platform id (0 to 13), whose count the
    // bytes cannot hold, or whose lengths pass the end is refused: the list is left empty and
    // `data` itself is returned.
    const u8* fReadFrom(const u8* data, u32 size);

private:
    tGrowableArray<tModuleInfo> mModules;
};
} // namespace Ekr
