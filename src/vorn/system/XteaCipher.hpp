#pragma once

// The XTEA block cipher (64-bit blocks, 128-bit key, 32 cycles) over byte buffers the caller owns.
// A cipher object holds only its key and is used by one thread at a time; the block functions keep
// no state, so any thread may call them.

#include "vorn/base/Types.hpp"

namespace Vorn
{
// The XTEA block cipher (64-bit blocks, 128-bit key, 32 cycles). A block is two 32-bit words, the
// first word first, each in little-endian byte order.
class XteaCipher
{
public:
    XteaCipher() noexcept = default;
    virtual ~XteaCipher() = default;

    // Copies the source, pads it with zero bytes to a multiple of 8 and enciphers every block;
    // answers the padded length. The destination holds at least that many bytes.
    virtual U32 Encipher(const void* source, void* destination, U32 length) noexcept;
    // Copies the source and deciphers every whole block; answers the length.
    virtual U32 Decipher(const void* source, void* destination, U32 length) noexcept;
    // A text of exactly 16 characters becomes the key, four characters a word, the first in the
    // lowest byte, each taken as a signed value; any other length is refused.
    virtual bool SetKey(const char* text) noexcept;
    // The same from 16 bytes that need not end in a terminator (a zero byte is taken as a
    // character); any other length is refused.
    bool SetKey(const void* bytes, U32 length) noexcept;
    void SetKeyWords(const U32 key[4]) noexcept;

    static void EncipherBlock(U32 block[2], const U32 key[4]) noexcept;
    static void DecipherBlock(U32 block[2], const U32 key[4]) noexcept;

private:
    U32 mKey[4] = {};
};
} // namespace Vorn
