#pragma once

// The counted array of the state components' payloads: a one-byte count, then the elements in
// their own field order (an element type has `fArchive` for both directions). An array of more
// than 255 elements cannot be written: the writer leaves it out, count and all, so the queues
// that fill such arrays send at most 255 records at a time and keep the rest (`tNetRecordQueue`).
//
// The reader takes a peer's bytes: a count the bytes left cannot hold (each element takes at
// least `tElement::cMinWireBytes`, 1 when the type does not say) fails the stream before the
// array is sized by it. A failed count reads as 0. Elements already in the array are kept and
// read over; the surplus goes, new ones start default-made.

#include "game/uidata/ProfileArchive.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tBinaryStream.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Gav
{
namespace NetSyncArray
{
constexpr Ekr::u32 cMaxCount = 0xff;

template <typename tElement>
constexpr Ekr::u32 fMinWireBytes() noexcept
{
    if constexpr (requires { tElement::cMinWireBytes; })
    {
        return tElement::cMinWireBytes;
    }
    else
    {
        return 1;
    }
}
} // namespace NetSyncArray

// False, writing nothing, for more than 255 elements.
template <typename tElement>
bool fWriteCountedArray(tArchiveWriter& archive, std::vector<tElement>& array)
{
    if (array.size() > NetSyncArray::cMaxCount)
    {
        return false;
    }
    Ekr::u8 count = static_cast<Ekr::u8>(array.size());
    archive.fU8(count);
    for (tElement& element : array)
    {
        element.fArchive(archive);
    }
    return archive.fOk();
}

// False when the stream failed (the array then holds what was read before the failure).
template <typename tElement>
bool fReadCountedArray(tArchiveReader& archive, std::vector<tElement>& array)
{
    if (!archive.fOk())
    {
        return false;
    }
    Ekr::u8 count = 0;
    archive.fU8(count);
    Ekr::tBinaryStream& stream = archive.fStream();
    if (archive.fOk() && Ekr::u32{count} * NetSyncArray::fMinWireBytes<tElement>() > stream.fBytesLeft())
    {
        stream.fSetFailed();
        count = 0;
    }
    array.resize(count);
    for (tElement& element : array)
    {
        if (!archive.fOk())
        {
            break;
        }
        element.fArchive(archive);
    }
    return archive.fOk();
}

// Records waiting for the next send, oldest first. A send takes at most 255 of them; the rest
// wait for the send after.
template <typename tElement>
class tNetRecordQueue
{
public:
    void fPush(const tElement& element) { mRecords.push_back(element); }
    bool fEmpty() const noexcept { return mRecords.empty(); }
    Ekr::u32 fCount() const noexcept { return static_cast<Ekr::u32>(mRecords.size()); }
    std::vector<tElement>& fRecords() noexcept { return mRecords; }
    const std::vector<tElement>& fRecords() const noexcept { return mRecords; }
    tElement* fLast() noexcept { return mRecords.empty() ? nullptr : &mRecords.back(); }
    void fClear() noexcept { mRecords.clear(); }

    // Writes the oldest records (up to 255) as a counted array and forgets them; false,
    // writing nothing, when none waits.
    bool fSend(tArchiveWriter& archive)
    {
        if (mRecords.empty())
        {
            return false;
        }
        const std::size_t sent = std::min<std::size_t>(mRecords.size(), NetSyncArray::cMaxCount);
        std::vector<tElement> batch(mRecords.begin(), mRecords.begin() + static_cast<std::ptrdiff_t>(sent));
        fWriteCountedArray(archive, batch);
        mRecords.erase(mRecords.begin(), mRecords.begin() + static_cast<std::ptrdiff_t>(sent));
        return true;
    }

private:
    std::vector<tElement> mRecords;
};
} // namespace Gav
