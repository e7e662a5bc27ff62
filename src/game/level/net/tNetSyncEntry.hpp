#pragma once

// One component's part of a state transfer: its sync id, the bytes it wrote and the entries of
// its children, nested as the component tree is. Copies are deep.
//
// Wire form, depth first, little-endian: id (u16), payload length (u16), payload, child count
// (u8), the children. A payload of more than 65535 bytes or more than 255 children cannot be
// sent: the writer leaves that block out, count and all (`fFitsWire` tells beforehand). The
// reader takes hostile bytes: a payload length or child count the bytes left cannot hold fails
// the read before anything is sized by it, as does a tree nested deeper than any the game
// builds; a failed read reports false and its partly filled entry is not to be used.

#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"

#include <vector>

namespace Ekr
{
class tBinaryStream;
}

namespace Gav
{
struct tNetSyncEntry
{
    static constexpr Ekr::u16 cNoId = 0xffff;
    static constexpr Ekr::u32 cMaxPayload = 0xffff;
    static constexpr Ekr::u32 cMaxChildren = 0xff;
    static constexpr Ekr::u32 cMaxDepth = 32;
    // The bytes of an entry with no payload and no children.
    static constexpr Ekr::u32 cLeafBytes = 5;

    tNetSyncEntry() noexcept : mTimeStamp(Ekr::Time::fGetStamp()) {}

    bool fIsSilent() const noexcept { return mData.empty() && mChildren.empty(); }
    void fWrite(Ekr::tBinaryStream& stream) const;
    // False, the stream failed, when the bytes do not hold a whole tree.
    bool fRead(Ekr::tBinaryStream& stream);
    // Whether every payload and child list of the tree is within what the wire form carries.
    bool fFitsWire() const;

    Ekr::u16 mId = cNoId;
    std::vector<Ekr::u8> mData;
    std::vector<tNetSyncEntry> mChildren;
    Ekr::Time::tStamp mTimeStamp;
    Ekr::u32 mWords[2] = {0, 1};
};
} // namespace Gav
