#pragma once

// The Blowfish packet cipher. It owns its key schedule and is used by the one peer manager that
// made it, on the network thread.

#include "nimbral/cipher/PacketCipher.hpp"

namespace nimbral::sonvel
{
// Packets enciphered with Blowfish (16 rounds). A block's two 32-bit halves are read and written in
// little-endian byte order, the first four bytes being the left half: every peer must agree on it,
// and it makes the output differ from the published test vectors, which read the halves
// big-endian. Keys are 1 to 72 bytes, taken four bytes to a word, first byte most significant,
// repeated from the start as often as the 18 words of the P-array need.
class BlowfishPacketCipher : public PacketCipher
{
public:
    static constexpr U32 ROUNDS = 16;
    static constexpr U32 MAX_KEY_BYTES = 4 * (ROUNDS + 2);

    // Failed for an empty or longer key.
    EResult SetKey(const U8* key, U32 length) noexcept override;

    // One block's halves, as the key schedule and the block loops use them.
    void EncipherHalves(U32& left, U32& right) const noexcept;
    void DecipherHalves(U32& left, U32& right) const noexcept;

protected:
    void EncipherBlocks(U8* data, U32 bytes) noexcept override;
    void DecipherBlocks(U8* data, U32 bytes) noexcept override;

private:
    U32 F(U32 x) const noexcept
    {
        return ((mS[0][x >> 24] + mS[1][(x >> 16) & 255]) ^ mS[2][(x >> 8) & 255]) + mS[3][x & 255];
    }

    U32 mS[4][256] = {};
    U32 mP[ROUNDS + 2] = {};
};
} // namespace nimbral::sonvel
