#pragma once

// The XTEA packet cipher over the base library's block cipher. It owns its key and is used by the
// one peer manager that made it, on the network thread.

#include "nimbral/cipher/PacketCipher.hpp"

#include "vorn/system/XteaCipher.hpp"

namespace nimbral::sonvel
{
// Packets enciphered with the base library's XTEA: its block and key word order. The key is
// exactly 16 bytes.
class XteaPacketCipher : public PacketCipher
{
public:
    static constexpr U32 KEY_BYTES = 16;

    EResult SetKey(const U8* key, U32 length) noexcept override;

protected:
    void EncipherBlocks(U8* data, U32 bytes) noexcept override { mCipher.Encipher(data, data, bytes); }
    void DecipherBlocks(U8* data, U32 bytes) noexcept override { mCipher.Decipher(data, data, bytes); }

private:
    Vorn::XteaCipher mCipher;
};
} // namespace nimbral::sonvel
