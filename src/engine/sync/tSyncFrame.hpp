#pragma once

// A closed frame of the sync event recorder: its hash and, when kept, its event stream (the
// frame body of a sync file) and its stacks stream, each packed as a 4-byte unpacked length
// followed by the zlib stream. Owned by whoever asked the recorder to close the frame.

#include "engine/base/core/Types.hpp"

#include <vector>

namespace Ekr
{
struct tSyncFrame
{
    // Larger unpacked streams are refused when read back.
    static constexpr u32 cMaxStreamBytes = 64u * 1024u * 1024u;

    u32 mHash = 0;
    std::vector<u8> mEvents;
    std::vector<u8> mStacks;

    // Packs a stream after its length; false (the output emptied) when zlib refused.
    static bool fPack(const std::vector<u8>& stream, std::vector<u8>& packed);
    // Unpacks a packed stream; false (the output emptied) for a buffer that is cut short, damaged,
    // of another length than it says, or over the limit.
    static bool fInflateSyncBuffer(const std::vector<u8>& packed, std::vector<u8>& stream);
};
} // namespace Ekr
