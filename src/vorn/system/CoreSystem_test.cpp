#include "vorn/system/CoreSystem.hpp"

#include "vorn/system/Random.hpp"
#include "vorn/system/Time.hpp"
#include "vorn/system/XteaCipher.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vorn
{
namespace
{
using CoreSystemTest = Testing::LeakChecked;

TEST_F(CoreSystemTest, WarnOnceAndOptionalCallbacks)
{
    const U32 mask = GetOutputMask();
    U8 flag = 0;
    SetOutputMask(0);
    EXPECT_FALSE(WarnOnce(OUTPUT_WARNING, flag));
    EXPECT_EQ(flag, 0);
    SetOutputMask(OUTPUT_MASK_DEFAULT);
    EXPECT_TRUE(WarnOnce(OUTPUT_WARNING, flag));
    EXPECT_FALSE(WarnOnce(OUTPUT_WARNING, flag));
    SetOutputMask(mask);

    S32 (*empty)(void*, int) = nullptr;
    EXPECT_EQ(CallOptional(empty, nullptr, 3), 0);
    S32 (*twice)(void*, int) = [](void*, int value) -> S32 { return value * 2; };
    EXPECT_EQ(CallOptional(twice, nullptr, 3), 6);
}

U64 sFakeTicks = 0;
U64 FakeTicks()
{
    return sFakeTicks;
}

TEST_F(CoreSystemTest, TicksConvertWithTheTruncatedTicksPerMillisecond)
{
    const struct
    {
        U64 frequency, ticks, microseconds;
    } cases[] = {{10000000, 10000, 1000},
                 {3579545, 3579545, 1000152},
                 {1000000000, 86400000000000000ull, 86400000000000ull}};
    for (const auto& c : cases)
    {
        SetTimeSource(&FakeTicks, c.frequency);
        sFakeTicks = c.ticks;
        EXPECT_EQ(GetTimeMicroseconds(), c.microseconds) << c.frequency;
    }
    SetTimeSource(nullptr, 0);
    EXPECT_EQ(GetTickFrequency(), 1000000000u);
    const U64 before = GetTicks();
    EXPECT_GE(GetTicks(), before);

    LocalDateTime now;
    GetLocalDateTime(now);
    EXPECT_EQ(now.reserved, -1);
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_EQ(&GetSystemInfo(), &GetSystemInfo());
    EXPECT_GE(GetSystemInfo().processorCount, 1u);
    EXPECT_EQ(GetAllocationGranularity(), GetSystemInfo().allocationGranularity);
}

TEST_F(CoreSystemTest, SubtractiveGeneratorFollowsThePublishedSeeding)
{
    Random positive(5), negative(-5);
    EXPECT_EQ(positive.GetSeed(), -5);
    EXPECT_EQ(std::memcmp(positive.GetTable(), negative.GetTable(), 56 * sizeof(S32)), 0);
    // First draws of the published generator for seed -5, from an independent implementation.
    const U32 expected[] = {355441340, 283560628, 560689623};
    for (U32 value : expected)
    {
        EXPECT_EQ(positive.Next(), value);
        EXPECT_EQ(negative.Next(), value);
    }
    Random clock(0);
    EXPECT_LE(clock.GetSeed(), 0);
    EXPECT_LT(positive.NextUnit(), 1.0);
    EXPECT_LT(positive.NextBelow(10), 10u);

    Xorshift zero;
    EXPECT_EQ(zero.Next(), 0u);
    EXPECT_EQ(zero.state, 0u);
    Xorshift one{1, 0};
    // 1 ^ 1<<13 = 0x2001; >>17 changes nothing; ^ <<5 gives 0x42021; plus the old state 1.
    EXPECT_EQ(one.Next(), 0x42022u);
    const F32 unit = one.NextFloat();
    EXPECT_TRUE(unit >= 0.0f && unit < 1.0f);
}

TEST_F(CoreSystemTest, XteaMatchesThePublishedVectorsAndRoundTrips)
{
    XteaCipher cipher;
    // Published vectors, each word stored little-endian.
    const U32 zeroKey[4] = {0, 0, 0, 0};
    cipher.SetKeyWords(zeroKey);
    U8 block[8] = {};
    EXPECT_EQ(cipher.Encipher(block, block, 8), 8u);
    const U8 zeroExpected[8] = {0xd8, 0xd4, 0xe9, 0xde, 0xd9, 0x1e, 0x13, 0xf7};
    EXPECT_EQ(std::memcmp(block, zeroExpected, 8), 0);
    const U32 key[4] = {0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f};
    cipher.SetKeyWords(key);
    const U8 plain[8] = {0x44, 0x43, 0x42, 0x41, 0x48, 0x47, 0x46, 0x45};
    const U8 expected[8] = {0xd0, 0xf3, 0x7d, 0x49, 0xb5, 0x2c, 0x61, 0x72};
    U8 out[8];
    cipher.Encipher(plain, out, 8);
    EXPECT_EQ(std::memcmp(out, expected, 8), 0);

    EXPECT_FALSE(cipher.SetKey("fifteen-chars!!"));
    cipher.Encipher(plain, out, 8);
    EXPECT_EQ(std::memcmp(out, expected, 8), 0) << "a refused key leaves the old one";
    EXPECT_TRUE(cipher.SetKey("0123456789abcdef"));
    for (U32 length = 0; length <= 33; ++length)
    {
        std::vector<U8> source(length), coded(40, 0xEE), back(40);
        for (U32 i = 0; i < length; ++i)
            source[i] = U8(i * 37 + 1);
        const U32 padded = cipher.Encipher(source.data(), coded.data(), length);
        EXPECT_EQ(padded, (length + 7) / 8 * 8);
        EXPECT_EQ(cipher.Decipher(coded.data(), back.data(), padded), padded);
        EXPECT_TRUE(std::equal(source.begin(), source.end(), back.begin())) << length;
        for (U32 i = length; i < padded; ++i)
            EXPECT_EQ(back[i], 0) << "padding";
    }
}

TEST_F(CoreSystemTest, KeyCharactersAreTakenAsSignedValues)
{
    XteaCipher signedKey, wordKey;
    ASSERT_TRUE(signedKey.SetKey("\x80"
                                 "bcd0123456789ab"));
    // 0x80 as a signed character sets every bit above its byte; the later characters are ORed in.
    const U32 words[4] = {0xFFFFFF80u, 0x33323130u, 0x37363534u, 0x62613938u};
    wordKey.SetKeyWords(words);
    U8 a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    signedKey.Encipher(a, a, 8);
    wordKey.Encipher(b, b, 8);
    EXPECT_EQ(std::memcmp(a, b, 8), 0);
}
} // namespace
} // namespace Vorn
