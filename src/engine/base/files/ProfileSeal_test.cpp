#include "engine/base/files/ProfileSeal.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Ekr
{
namespace
{
tGrowableArray<u8> fArray(const std::vector<u8>& bytes)
{
    tGrowableArray<u8> array;
    for (const u8 byte : bytes)
    {
        array.fPushBack(byte);
    }
    return array;
}

std::vector<u8> fVector(const tGrowableArray<u8>& array)
{
    return std::vector<u8>(array.fBegin(), array.fBegin() + array.fCount());
}

u8 fKey(u32 i)
{
    return static_cast<u8>(cProfileSealKey[i]);
}

std::vector<u8> fSealed(const std::vector<u8>& bytes)
{
    tGrowableArray<u8> sealed;
    fSealProfile(fArray(bytes), sealed);
    return fVector(sealed);
}

std::vector<u8> fUnsealed(const std::vector<u8>& sealed)
{
    tGrowableArray<u8> unsealed;
    fUnsealProfile(fArray(sealed), unsealed);
    return fVector(unsealed);
}
} // namespace

TEST(ProfileSeal, TheKeyIsEightPrintableCharacters)
{
    ASSERT_EQ(cProfileSealKey.size(), 8u);
    for (const char c : cProfileSealKey)
    {
        EXPECT_TRUE(c > 0x20 && c < 0x7F);
    }
}

// Short inputs fit in the first chunk, which is masked by the key alone: the check byte sits at
// index n / 4 of the sealed bytes.
TEST(ProfileSeal, TheCheckByteSitsAQuarterOfTheWayIn)
{
    EXPECT_EQ(fSealed({}), std::vector<u8>{fKey(0)});

    const std::vector<u8> five = {0x11, 0x22, 0x44, 0x88, 0x0F};
    const u8 fiveCheck = 0x11 ^ 0x22 ^ 0x44 ^ 0x88 ^ 0x0F;
    const std::vector<u8> built5 = {0x11, fiveCheck, 0x22, 0x44, 0x88, 0x0F};
    std::vector<u8> expected5;
    for (u32 i = 0; i < built5.size(); ++i)
    {
        expected5.push_back(static_cast<u8>(built5[i] ^ fKey(i)));
    }
    EXPECT_EQ(fSealed(five), expected5);

    const std::vector<u8> three = {0xA0, 0x0B, 0x33};
    const std::vector<u8> expected3 = {static_cast<u8>((0xA0 ^ 0x0B ^ 0x33) ^ fKey(0)),
                                       static_cast<u8>(0xA0 ^ fKey(1)), static_cast<u8>(0x0B ^ fKey(2)),
                                       static_cast<u8>(0x33 ^ fKey(3))};
    EXPECT_EQ(fSealed(three), expected3);

    // Unsealing gives them back; the empty seal gives back nothing.
    EXPECT_EQ(fUnsealed(expected5), five);
    EXPECT_EQ(fUnsealed(expected3), three);
    EXPECT_TRUE(fUnsealed({fKey(0)}).empty());
    EXPECT_TRUE(fUnsealed({}).empty());
}

// 17 bytes seal to 18: chunks of 8, 8 and 2; the last is masked by the key and sealed byte 14.
TEST(ProfileSeal, TheLastShortChunkChainsOnTheChunkBefore)
{
    std::vector<u8> input;
    for (u32 i = 0; i < 17; ++i)
    {
        input.push_back(static_cast<u8>(i * 13 + 1));
    }
    u8 check = 0;
    for (const u8 byte : input)
    {
        check ^= byte;
    }
    std::vector<u8> built(input.begin(), input.begin() + 4);
    built.push_back(check);
    built.insert(built.end(), input.begin() + 4, input.end());
    ASSERT_EQ(built.size(), 18u);

    std::vector<u8> expected(18);
    for (u32 i = 0; i < 16; ++i)
    {
        expected[i] = static_cast<u8>(built[i] ^ fKey(i % 8));
    }
    expected[16] = static_cast<u8>(built[16] ^ fKey(0) ^ expected[14]);
    expected[17] = static_cast<u8>(built[17] ^ fKey(1) ^ expected[14]);
    const std::vector<u8> sealed = fSealed(input);
    EXPECT_EQ(sealed, expected);
    EXPECT_EQ(fUnsealed(sealed), input);

    // Byte 0 changed: the check fails and nothing comes back.
    std::vector<u8> damaged = sealed;
    damaged[0] ^= 0x01;
    EXPECT_TRUE(fUnsealed(damaged).empty());
}

// Over zero input the transform writes its masks: chunks from the third on take the chain byte
// one chunk length back.
TEST(ProfileSeal, ScrambleMasksAndKeyIndex)
{
    struct tCase
    {
        u32 count;
        // Index of the chain byte of each position, -1 for the key alone.
        std::vector<s32> chainOf;
    };
    std::vector<s32> ten(10, -1);
    ten[8] = ten[9] = 6;
    std::vector<s32> twentyFour(24, -1);
    for (u32 i = 16; i < 24; ++i)
    {
        twentyFour[i] = 8;
    }
    std::vector<s32> sixteen(16, -1);
    const std::vector<tCase> cases = {{3, {-1, -1, -1}}, {10, ten}, {16, sixteen}, {24, twentyFour}};
    for (const tCase& c : cases)
    {
        std::vector<u8> chain(c.count);
        for (u32 i = 0; i < c.count; ++i)
        {
            chain[i] = static_cast<u8>(0x40 + i * 3);
        }
        const std::vector<u8> zeros(c.count, 0);
        std::vector<u8> output(c.count, 0xEE);
        for (const s32 start : {1, -1})
        {
            s32 keyIndex = start;
            fScramble(zeros.data(), c.count, output.data(), chain.data(), keyIndex);
            EXPECT_EQ(keyIndex, 0);
        }
        for (u32 i = 0; i < c.count; ++i)
        {
            const u8 mask =
                c.chainOf[i] < 0 ? fKey(i % 8) : static_cast<u8>(fKey(i % 8) ^ chain[c.chainOf[i]]);
            EXPECT_EQ(output[i], mask) << "count " << c.count << " position " << i;
        }
    }
}

TEST(ProfileSeal, UnsealGivesBackEverySealedInput)
{
    std::mt19937 random(0x5EA1u);
    for (u32 round = 0; round < 200; ++round)
    {
        const u32 length = round < 40 ? round : random() % 301;
        std::vector<u8> input(length);
        for (u8& byte : input)
        {
            byte = static_cast<u8>(random());
        }
        const std::vector<u8> sealed = fSealed(input);
        ASSERT_EQ(sealed.size(), length + 1);
        EXPECT_EQ(fUnsealed(sealed), input) << "length " << length;
    }
}
} // namespace Ekr
