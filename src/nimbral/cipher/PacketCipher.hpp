#pragma once

// The packet cipher interface the peer manager enciphers and deciphers with, and the factory that
// makes a cipher from the start-up parameters' id and key. The caller owns the cipher made and
// frees it with DestroyPacketCipher; a cipher is used by one thread (the network thread's peer
// manager).

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/NameId.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
// Enciphers the packets a peer manager sends and deciphers those it receives, 8-byte block after
// 8-byte block. Sizes count bits; the payload is the bytes that hold them. With whole blocks only,
// the bytes after the last whole block pass unchanged (a payload under 64 bits is not enciphered at
// all); otherwise a last partial block is transformed whole, so both buffers hold whole blocks.
// The destination may be the source (in place, at most IN_PLACE_LIMIT_BYTES of blocks). Nothing
// is transformed before a key was accepted.
class PacketCipher
{
public:
    static constexpr U32 BLOCK_BYTES = 8;
    static constexpr U32 IN_PLACE_LIMIT_BYTES = 3000;

    PacketCipher() noexcept = default;
    virtual ~PacketCipher() = default;
    PacketCipher(const PacketCipher&) = delete;
    PacketCipher& operator=(const PacketCipher&) = delete;

    // Failed when the cipher refuses the key; the previous key (or none) stays.
    virtual EResult SetKey(const U8* key, U32 length) noexcept = 0;
    // Failed, touching nothing, without a key or for an in-place request above the limit.
    EResult Encrypt(U8* destination, const U8* source, U32 bits, bool wholeBlocksOnly) noexcept;
    EResult Decrypt(U8* destination, const U8* source, U32 bits, bool wholeBlocksOnly) noexcept;

    // A packet's enciphered region, in place: its whole bytes from startByte up to the byte that
    // holds bit endBit (that byte's bits stay clear). The whole blocks are enciphered first, then,
    // when bytes are left over, the region's last 8 bytes once more, so that every whole byte of the
    // region is enciphered and the packet keeps its length. A region under 8 bytes stays clear.
    EResult EncryptRegion(U8* data, U32 startByte, U32 endBit) noexcept;
    EResult DecryptRegion(U8* data, U32 startByte, U32 endBit) noexcept;

protected:
    // The block cipher itself, on whole blocks in place.
    virtual void EncipherBlocks(U8* data, U32 bytes) noexcept = 0;
    virtual void DecipherBlocks(U8* data, U32 bytes) noexcept = 0;

    bool mKeyed = false;

private:
    EResult Transform(U8* destination, const U8* source, U32 bits, bool wholeBlocksOnly,
                      bool encipher) noexcept;
};

// The cipher ids of the start-up parameters: the name ids of "none", "xtea" and "blowfish" (0 also
// means none).
const NameId& PacketCipherNone() noexcept;
const NameId& PacketCipherXtea() noexcept;
const NameId& PacketCipherBlowfish() noexcept;

// Makes the cipher the id names, keyed with the first keyLength bytes of the key. "none" gives Ok
// and no cipher. An unknown id, or a key the cipher refuses, gives Failed and no cipher: packets
// never travel in the clear, or under a key nobody set, when a cipher was asked for. The caller
// frees the cipher with DestroyPacketCipher.
EResult CreatePacketCipher(LogContext* log, U32 cipherId, const U8* key, U32 keyLength,
                           PacketCipher*& cipher) noexcept;
void DestroyPacketCipher(PacketCipher* cipher) noexcept;
} // namespace nimbral::sonvel
