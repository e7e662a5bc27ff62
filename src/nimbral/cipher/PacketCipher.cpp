#include "nimbral/cipher/PacketCipher.hpp"

#include "nimbral/cipher/BlowfishPacketCipher.hpp"
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/cipher/XteaPacketCipher.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral::sonvel
{
EResult PacketCipher::Encrypt(U8* destination, const U8* source, U32 bits, bool wholeBlocksOnly) noexcept
{
    return Transform(destination, source, bits, wholeBlocksOnly, true);
}

EResult PacketCipher::Decrypt(U8* destination, const U8* source, U32 bits, bool wholeBlocksOnly) noexcept
{
    return Transform(destination, source, bits, wholeBlocksOnly, false);
}

EResult PacketCipher::Transform(U8* destination, const U8* source, U32 bits, bool wholeBlocksOnly,
                                bool encipher) noexcept
{
    if (!mKeyed || !destination || !source)
        return EResult::Failed;
    const U32 blocks = bits / 64 + (!wholeBlocksOnly && bits % 64 != 0 ? 1 : 0);
    const U32 blockBytes = blocks * BLOCK_BYTES;
    const U32 dataBytes = (bits + 7) / 8;
    if (destination == source && blockBytes > IN_PLACE_LIMIT_BYTES)
        return EResult::Failed;
    if (destination != source)
    {
        // A partial last block is taken from the source as it stands, up to the block's end.
        const U32 copied = blockBytes > dataBytes ? blockBytes : dataBytes;
        std::memmove(destination, source, copied);
    }
    if (blocks != 0)
    {
        if (encipher)
            EncipherBlocks(destination, blockBytes);
        else
            DecipherBlocks(destination, blockBytes);
    }
    return EResult::Ok;
}

EResult PacketCipher::EncryptRegion(U8* data, U32 startByte, U32 endBit) noexcept
{
    if (endBit / 8 <= startByte)
        return mKeyed ? EResult(EResult::Ok) : EResult(EResult::Failed);
    U8* region = data + startByte;
    const U32 bytes = endBit / 8 - startByte;
    const U32 whole = bytes - bytes % BLOCK_BYTES;
    EResult result = Encrypt(region, region, 8 * whole, true);
    if (result.HasSucceeded() && whole != bytes && bytes >= BLOCK_BYTES)
        result = Encrypt(region + bytes - BLOCK_BYTES, region + bytes - BLOCK_BYTES, 8 * BLOCK_BYTES, true);
    return result;
}

EResult PacketCipher::DecryptRegion(U8* data, U32 startByte, U32 endBit) noexcept
{
    if (endBit / 8 <= startByte)
        return mKeyed ? EResult(EResult::Ok) : EResult(EResult::Failed);
    U8* region = data + startByte;
    const U32 bytes = endBit / 8 - startByte;
    const U32 whole = bytes - bytes % BLOCK_BYTES;
    EResult result = EResult::Ok;
    if (whole != bytes && bytes >= BLOCK_BYTES)
        result = Decrypt(region + bytes - BLOCK_BYTES, region + bytes - BLOCK_BYTES, 8 * BLOCK_BYTES, true);
    if (result.HasSucceeded())
        result = Decrypt(region, region, 8 * whole, true);
    return result;
}

const NameId& PacketCipherNone() noexcept
{
    static const NameId id("none");
    return id;
}

const NameId& PacketCipherXtea() noexcept
{
    static const NameId id("xtea");
    return id;
}

const NameId& PacketCipherBlowfish() noexcept
{
    static const NameId id("blowfish");
    return id;
}

EResult CreatePacketCipher(LogContext* log, U32 cipherId, const U8* key, U32 keyLength,
                           PacketCipher*& cipher) noexcept
{
    cipher = nullptr;
    const auto line = [&](auto build) { WriteLogLine(log, LogChannel(LOG_PEERMANAGER), LOG_INFO, build); };
    if (cipherId == 0 || cipherId == PacketCipherNone().GetId())
    {
        line([](Vorn::String& text) { text << "Cipher - Create a NULL cipher."; });
        return EResult::Ok;
    }
    PacketCipher* made = nullptr;
    if (cipherId == PacketCipherXtea().GetId())
    {
        line([](Vorn::String& text) { text << "Cipher - Create a XTea cipher."; });
        made = NewObject<XteaPacketCipher>();
    }
    else if (cipherId == PacketCipherBlowfish().GetId())
    {
        line([](Vorn::String& text) { text << "Cipher - Create a blowfish cipher."; });
        made = NewObject<BlowfishPacketCipher>();
    }
    else
    {
        line([&](Vorn::String& text) { text << "Cipher - Invalid cipher id (" << cipherId << "."; });
        return EResult::Failed;
    }
    if (!made)
        return EResult::Failed;
    if (made->SetKey(key, keyLength).HasFailed())
    {
        WriteLogLine(log, LogChannel(LOG_PEERMANAGER), LOG_ERROR,
                     [](Vorn::String& text) { text << "Cipher - The key was refused."; });
        DestroyPacketCipher(made);
        return EResult::Failed;
    }
    cipher = made;
    return EResult::Ok;
}

void DestroyPacketCipher(PacketCipher* cipher) noexcept
{
    DeleteObject(cipher);
}
} // namespace nimbral::sonvel
