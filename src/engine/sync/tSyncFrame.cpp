/*
 * Packs a stream with zlib behind its plain length and unpacks it again, the stored length sizing
 * the output before inflation starts.
 */
#include "engine/sync/tSyncFrame.hpp"

#include "engine/base/files/tZlibInflater.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
bool tSyncFrame::fPack(const std::vector<u8>& stream, std::vector<u8>& packed)
{
    const u32 length = static_cast<u32>(stream.size());
    // Room for data that does not compress, whatever its size.
    const u32 room = std::max(length + 68, fZlibCompressBound(length));
    // The first 4 bytes are for the length; the part zlib leaves unused is cut off below.
    packed.assign(4 + std::size_t(room), 0);
    std::memcpy(packed.data(), &length, 4);
    const u32 packedLength = fZlibCompress(stream.data(), length, packed.data() + 4, room);
    if (packedLength == 0)
    {
        packed.clear();
        return false;
    }
    packed.resize(4 + std::size_t(packedLength));
    return true;
}

bool tSyncFrame::fInflateSyncBuffer(const std::vector<u8>& packed, std::vector<u8>& stream)
{
    stream.clear();
    u32 length = 0;
    if (packed.size() < 4 || packed.size() > 4 + u64(0xFFFFFFFFu))
    {
        return false;
    }
    std::memcpy(&length, packed.data(), 4);
    // Tested before the resize, so a damaged length cannot claim more than 64 MB.
    if (length > cMaxStreamBytes)
    {
        return false;
    }
    stream.resize(length);
    tZlibInflater inflater;
    const s32 produced =
        inflater.fInflate(packed.data() + 4, static_cast<u32>(packed.size() - 4), stream.data(), length);
    // The stream must inflate without error, to exactly the stored length, and reach its own end;
    // a stream with more to give fails too.
    if (produced < 0 || static_cast<u32>(produced) != length || !inflater.fFinished())
    {
        stream.clear();
        return false;
    }
    return true;
}
} // namespace Ekr
