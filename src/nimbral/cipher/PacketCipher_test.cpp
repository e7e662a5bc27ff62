// OpenSSL's Blowfish is the independent reference; its low-level calls are deprecated, not gone.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "nimbral/cipher/BlowfishPacketCipher.hpp"
#include "nimbral/cipher/XteaPacketCipher.hpp"

#include "vorn/system/XteaCipher.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
using PacketCipherTest = Vorn::Testing::LeakChecked;

const U8 kXteaKey[16] = {'p', 'a', 'c', 'k', 'e', 't', 's', ' ', 0, 'k', 'e', 'y', 0xF0, 0x81, 'x', 'y'};
const U8 kBlowfishKey[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Both ciphers, keyed.
std::vector<std::unique_ptr<PacketCipher>> KeyedCiphers()
{
    std::vector<std::unique_ptr<PacketCipher>> ciphers;
    ciphers.push_back(std::make_unique<XteaPacketCipher>());
    ciphers.push_back(std::make_unique<BlowfishPacketCipher>());
    EXPECT_TRUE(ciphers[0]->SetKey(kXteaKey, 16).HasSucceeded());
    EXPECT_TRUE(ciphers[1]->SetKey(kBlowfishKey, sizeof(kBlowfishKey)).HasSucceeded());
    return ciphers;
}

// OpenSSL's block with the two halves read as this system reads them: little-endian.
void ReferenceBlowfish(const BF_KEY& key, U8 block[8], bool encipher)
{
    BF_LONG halves[2];
    for (int h = 0; h < 2; ++h)
        halves[h] = static_cast<BF_LONG>(U32(block[4 * h]) | (U32(block[4 * h + 1]) << 8) |
                                         (U32(block[4 * h + 2]) << 16) | (U32(block[4 * h + 3]) << 24));
    if (encipher)
        BF_encrypt(halves, &key);
    else
        BF_decrypt(halves, &key);
    for (int h = 0; h < 2; ++h)
        for (int b = 0; b < 4; ++b)
            block[4 * h + b] = U8(halves[h] >> (8 * b));
}

TEST_F(PacketCipherTest, TheFactoryMakesACipherOnlyUnderAnAcceptedKey)
{
    struct Case
    {
        U32 id;
        const U8* key;
        U32 length;
        EResult::Code result;
        bool made;
    } cases[] = {
        {0, nullptr, 0, EResult::Ok, false},
        {PacketCipherNone().GetId(), kXteaKey, 16, EResult::Ok, false},
        {PacketCipherXtea().GetId(), kXteaKey, 16, EResult::Ok, true},
        {PacketCipherXtea().GetId(), kXteaKey, 15, EResult::Failed, false},
        {PacketCipherXtea().GetId(), kXteaKey, 0, EResult::Failed, false},
        {PacketCipherBlowfish().GetId(), kBlowfishKey, 3, EResult::Ok, true},
        {PacketCipherBlowfish().GetId(), kBlowfishKey, 0, EResult::Failed, false},
        {PacketCipherBlowfish().GetId(), kXteaKey, 73, EResult::Failed, false},
        {NameId("rot13").GetId(), kXteaKey, 16, EResult::Failed, false},
    };
    for (const Case& c : cases)
    {
        PacketCipher* cipher = reinterpret_cast<PacketCipher*>(1);
        EXPECT_EQ(CreatePacketCipher(nullptr, c.id, c.key, c.length, cipher).GetCode(), c.result) << c.id;
        EXPECT_EQ(cipher != nullptr, c.made) << c.id;
        DestroyPacketCipher(cipher);
    }
    // Without a key nothing is transformed.
    XteaPacketCipher unkeyed;
    U8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(unkeyed.Encrypt(data, data, 64, true).GetCode(), EResult::Failed);
    EXPECT_EQ(data[0], 1);
}

TEST_F(PacketCipherTest, BlowfishAgreesWithOpenSslOverLittleEndianHalves)
{
    std::mt19937 random(96);
    for (U32 length : {1u, 3u, 8u, 16u, 56u, 72u})
    {
        std::vector<U8> key(length);
        for (U8& byte : key)
            byte = U8(random());
        BlowfishPacketCipher ours;
        ASSERT_TRUE(ours.SetKey(key.data(), length).HasSucceeded());
        BF_KEY reference;
        BF_set_key(&reference, int(length), key.data());
        for (int block = 0; block < 20; ++block)
        {
            U8 plain[8];
            for (U8& byte : plain)
                byte = U8(random());
            U8 expected[8];
            std::memcpy(expected, plain, 8);
            ReferenceBlowfish(reference, expected, true);
            U8 enciphered[8];
            ASSERT_TRUE(ours.Encrypt(enciphered, plain, 64, true).HasSucceeded());
            ASSERT_EQ(std::memcmp(enciphered, expected, 8), 0) << "key length " << length;
            ReferenceBlowfish(reference, expected, false);
            ASSERT_TRUE(ours.Decrypt(enciphered, enciphered, 64, true).HasSucceeded());
            ASSERT_EQ(std::memcmp(enciphered, plain, 8), 0);
            ASSERT_EQ(std::memcmp(expected, plain, 8), 0);
        }
    }
    // A three-byte key runs 1, 2, 3, 1 into the first word and 2, 3, 1, 2 into the second: it
    // schedules exactly as the key repeated to the P-array's 72 bytes.
    const U8 shortKey[3] = {1, 2, 3};
    U8 longKey[72];
    for (U32 i = 0; i < 72; ++i)
        longKey[i] = U8(1 + i % 3);
    BlowfishPacketCipher threeBytes;
    BlowfishPacketCipher repeated;
    ASSERT_TRUE(threeBytes.SetKey(shortKey, 3).HasSucceeded());
    ASSERT_TRUE(repeated.SetKey(longKey, 72).HasSucceeded());
    U8 a[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    U8 b[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    threeBytes.Encrypt(a, a, 64, true);
    repeated.Encrypt(b, b, 64, true);
    EXPECT_EQ(std::memcmp(a, b, 8), 0);
}

TEST_F(PacketCipherTest, XteaBlocksAreTheBaseLibrarysCipher)
{
    XteaPacketCipher ours;
    ASSERT_TRUE(ours.SetKey(kXteaKey, 16).HasSucceeded());
    Vorn::XteaCipher reference;
    ASSERT_TRUE(reference.SetKey(kXteaKey, 16));
    U8 plain[24];
    for (U32 i = 0; i < 24; ++i)
        plain[i] = U8(i * 37);
    U8 expected[24];
    reference.Encipher(plain, expected, 24);
    U8 enciphered[24];
    ASSERT_TRUE(ours.Encrypt(enciphered, plain, 192, true).HasSucceeded());
    EXPECT_EQ(std::memcmp(enciphered, expected, 24), 0);
}

// Sizes and placement, each cipher: what is transformed, what is copied and what is not touched.
TEST_F(PacketCipherTest, BitsBecomeWholeBlocksOrPassThrough)
{
    for (const auto& cipher : KeyedCiphers())
    {
        U8 source[24];
        for (U32 i = 0; i < 24; ++i)
            source[i] = U8(0x40 + i);
        U8 first[8];
        U8 second[8];
        ASSERT_TRUE(cipher->Encrypt(first, source, 64, true).HasSucceeded());
        ASSERT_TRUE(cipher->Encrypt(second, source + 8, 64, true).HasSucceeded());

        U8 out[24];
        const auto reset = [&] { std::memset(out, 0xEE, sizeof(out)); };
        reset();
        ASSERT_TRUE(cipher->Encrypt(out, source, 0, false).HasSucceeded());
        EXPECT_EQ(out[0], 0xEE); // size 0: nothing
        reset();
        cipher->Encrypt(out, source, 40, true); // under a block: copied as it is
        EXPECT_EQ(std::memcmp(out, source, 5), 0);
        EXPECT_EQ(out[5], 0xEE);
        reset();
        cipher->Encrypt(out, source, 100, true); // one block; bits 64 to 99 copied
        EXPECT_EQ(std::memcmp(out, first, 8), 0);
        EXPECT_EQ(std::memcmp(out + 8, source + 8, 5), 0);
        EXPECT_EQ(out[13], 0xEE);
        reset();
        cipher->Encrypt(out, source, 100, false); // two blocks, the second from the source as it is
        EXPECT_EQ(std::memcmp(out, first, 8), 0);
        EXPECT_EQ(std::memcmp(out + 8, second, 8), 0);
        EXPECT_EQ(out[16], 0xEE);

        std::memcpy(out, source, 24); // in place: the bytes after the last whole block stay
        ASSERT_TRUE(cipher->Encrypt(out, out, 100, true).HasSucceeded());
        EXPECT_EQ(std::memcmp(out, first, 8), 0);
        EXPECT_EQ(std::memcmp(out + 8, source + 8, 16), 0);

        // In place, the work limit holds: 3000 bytes of blocks, not one more.
        std::vector<U8> big(3008, 0x5A);
        EXPECT_EQ(cipher->Encrypt(big.data(), big.data(), 8 * 3008, true).GetCode(), EResult::Failed);
        EXPECT_EQ(big[0], 0x5A);
        EXPECT_TRUE(cipher->Encrypt(big.data(), big.data(), 8 * 3000, true).HasSucceeded());
    }
}

TEST_F(PacketCipherTest, DecipheringRestoresWhatWasEnciphered)
{
    std::mt19937 random(1996);
    for (const auto& cipher : KeyedCiphers())
        for (int round = 0; round < 300; ++round)
        {
            const U32 bits = random() % 2400;
            const bool whole = random() % 2 == 0;
            const bool inPlace = random() % 2 == 0;
            const U32 bytes = (bits + 63) / 64 * 8;
            std::vector<U8> plain(bytes + 8);
            for (U8& byte : plain)
                byte = U8(random());
            std::vector<U8> work(plain.size(), 0);
            std::vector<U8> back(plain.size(), 0);
            if (inPlace)
            {
                work = plain;
                ASSERT_TRUE(cipher->Encrypt(work.data(), work.data(), bits, whole).HasSucceeded());
                back = work;
                ASSERT_TRUE(cipher->Decrypt(back.data(), back.data(), bits, whole).HasSucceeded());
            }
            else
            {
                ASSERT_TRUE(cipher->Encrypt(work.data(), plain.data(), bits, whole).HasSucceeded());
                ASSERT_TRUE(cipher->Decrypt(back.data(), work.data(), bits, whole).HasSucceeded());
            }
            // Whole blocks only: the payload's bytes; else every byte of the last block too.
            const U32 restored = whole ? (bits + 7) / 8 : bytes;
            ASSERT_EQ(std::memcmp(back.data(), plain.data(), restored), 0) << bits << " " << whole;
        }
}

TEST_F(PacketCipherTest, APacketRegionEnciphersEveryWholeByteAndKeepsItsLength)
{
    // A region from byte 8 to bit 203: bytes 8 to 24 enciphered, byte 25 (bits 200 to 202) clear.
    Vorn::XteaCipher reference;
    ASSERT_TRUE(reference.SetKey(kXteaKey, 16));
    XteaPacketCipher cipher;
    ASSERT_TRUE(cipher.SetKey(kXteaKey, 16).HasSucceeded());
    U8 packet[26];
    for (U32 i = 0; i < 26; ++i)
        packet[i] = U8(0xA0 ^ (i * 11));
    // Independently: the two whole blocks, then the region's last eight bytes again.
    U8 expected[26];
    std::memcpy(expected, packet, 26);
    reference.Encipher(expected + 8, expected + 8, 16);
    reference.Encipher(expected + 17, expected + 17, 8);

    U8 wire[26];
    std::memcpy(wire, packet, 26);
    ASSERT_TRUE(cipher.EncryptRegion(wire, 8, 203).HasSucceeded());
    EXPECT_EQ(std::memcmp(wire, expected, 26), 0);
    EXPECT_EQ(std::memcmp(wire, packet, 8), 0);
    EXPECT_EQ(wire[25], packet[25]);
    ASSERT_TRUE(cipher.DecryptRegion(wire, 8, 203).HasSucceeded());
    EXPECT_EQ(std::memcmp(wire, packet, 26), 0);

    // A region shorter than a block stays clear.
    ASSERT_TRUE(cipher.EncryptRegion(wire, 8, 8 * 15 + 3).HasSucceeded());
    EXPECT_EQ(std::memcmp(wire, packet, 26), 0);
}
} // namespace
} // namespace nimbral::sonvel
