#pragma once

// The records of the sync event recorder: the value types an event may carry, one logged event,
// and the blocks that hold the values too large for the event itself.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/debug/tCallStack.hpp"

#include <cstdint>
#include <memory>

namespace Ekr
{
// The type codes stored in events and sync files.
enum eSyncType : u32
{
    cSyncS32 = 0,
    cSyncU32 = 1,
    cSyncS64 = 2,
    cSyncU64 = 3,
    cSyncF32 = 4,
    cSyncVec4u = 5,
    cSyncVec3u = 6,
    cSyncVec2u = 7,
    cSyncVec2f = 8,
    cSyncVec3f = 9,
    cSyncVec4f = 10,
    cSyncMat3f = 11,
    cSyncMat4f = 12,
    cSyncQuatf = 13,
    cSyncAabbf = 14,
    cSyncTypeCount = 15,
};

// "s32" .. "Math::tAabbf"; "Unrecognized type" for any other code.
const char* fSyncTypeName(u32 type) noexcept;
// The value's size in bytes; 0 for an unknown code.
u32 fSyncTypeSize(u32 type) noexcept;
// The size of the elements a value is byte-swapped in: 8 for the 64-bit integers, else 4.
u32 fSyncTypeElementSize(u32 type) noexcept;

struct tSyncEvent
{
    // The bytes of the header in a sync file: six 32-bit fields.
    static constexpr u32 cHeaderBytes = 24;

    u32 mType = cSyncS32;
    u32 mLine = 0;
    // Indices into the thread block's context, file and function texts; -1 for none.
    s32 mContext = -1;
    s32 mFile = -1;
    s32 mFunction = -1;
    // The value itself for a type of at most 4 bytes, else (value block << 16) | offset.
    u32 mValue = 0;
};

// The call stack where an event was logged: return addresses, most recent first; a 0 ends a
// shorter stack. Kept beside the events, since a sync file carries none.
struct tSyncCallStack
{
    std::uintptr_t mFrames[tCallStack::cMaxFrames] = {};
};

// Values larger than 4 bytes, packed one after the other; a value never straddles two blocks.
// Blocks that record hold 4096 bytes; a block read back holds what was written into it.
class tSyncValueBlock : public tRefCounter
{
public:
    static constexpr u32 cCapacity = 4096;

    explicit tSyncValueBlock(u32 capacity = cCapacity) : mCapacity(capacity), mData(new u8[capacity]) {}

    u32 fFree() const noexcept { return mCapacity - mUsed; }

    u32 mUsed = 0;
    const u32 mCapacity;
    std::unique_ptr<u8[]> mData;
};
} // namespace Ekr
