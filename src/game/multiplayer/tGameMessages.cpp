/*
 * Reads a block's type and packs a command stream's pending records into the bytes its message
 * carries.
 */
#include "game/multiplayer/tGameMessages.hpp"

#include "game/level/net/tNetSyncEntry.hpp"

#include <cstring>

namespace Gav
{
Ekr::u32 fReadMessageType(const void* data, Ekr::u32 size) noexcept
{
    if (data == nullptr || size < 4)
    {
        return cMsgNone;
    }
    Ekr::u8 bytes[4];
    std::memcpy(bytes, data, 4);
    // Built bytewise, so host byte order and alignment do not matter: 10, 0, 0, 0 reads as
    // cMsgCommandStream.
    return Ekr::u32(bytes[0]) | Ekr::u32(bytes[1]) << 8 | Ekr::u32(bytes[2]) << 16 | Ekr::u32(bytes[3]) << 24;
}

tCommandStreamMessage::tCommandStreamMessage(tCommandSource& stream, Ekr::s32 listFlag)
    : mStreamId(stream.fStreamId()), mListFlag(listFlag)
{
    tNetSyncEntry tree;
    const Ekr::u32 count = stream.fWritePending(tree, cAllRecords);
    fSetCommands(tree, count);
}

void tCommandStreamMessage::fSetCommands(const tNetSyncEntry& tree, Ekr::u32 commandCount)
{
    mCommandCount = commandCount;
    // Cleared before the early return, so a reused record keeps no bytes of an earlier packet.
    mCommands.clear();
    if (commandCount == 0)
    {
        return;
    }
    Ekr::tBinaryStream stream;
    tree.fWrite(stream);
    const Ekr::tGrowableArray<Ekr::u8>& written = stream.fBuffer();
    // Copied, because the stream's buffer ends with this call.
    mCommands.assign(written.fBegin(), written.fBegin() + written.fCount());
}
} // namespace Gav
