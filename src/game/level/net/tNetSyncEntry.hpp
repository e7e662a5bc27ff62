#pragma once

// One component's part of a state transfer: its sync id, the bytes it wrote and the entries of
// its children, nested as the component tree is. Copies are deep.
//
// Wire form, depth first, little-endian: id (u16), payload length (u16), payload, child count
// (u8), the children. A payload of more than 65535 bytes or more than 255 children cannot be
// sent: the writer leaves that block out, count and all. Reading stops at the first field the
// message does not hold: a payload cut short keeps its declared length with the missing bytes
// zero, and nothing after it is read (no entry is made for children that are not there). A tree
// nested deeper than any the game builds is refused at that depth.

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

    tNetSyncEntry() noexcept : mTimeStamp(Ekr::Time::fGetStamp()) {}

    bool fIsSilent() const noexcept { return mData.empty() && mChildren.empty(); }
    void fWrite(Ekr::tBinaryStream& stream) const;
    void fRead(Ekr::tBinaryStream& stream);

    Ekr::u16 mId = cNoId;
    std::vector<Ekr::u8> mData;
    std::vector<tNetSyncEntry> mChildren;
    Ekr::Time::tStamp mTimeStamp;
    Ekr::u32 mWords[2] = {0, 1};
};
} // namespace Gav
