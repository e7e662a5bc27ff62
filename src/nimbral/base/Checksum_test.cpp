#include "nimbral/base/Crc.hpp"
#include "nimbral/base/HmacMd5.hpp"
#include "nimbral/base/Md5.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>

namespace nimbral
{
namespace
{
using ChecksumTest = Vorn::Testing::LeakChecked;

std::string HexOf(const U8* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

TEST_F(ChecksumTest, Md5MatchesTheRfc1321Suite)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : cases)
    {
        // Fed in uneven chunks so that the block buffer's carry-over is exercised.
        Md5Context context;
        for (size_t at = 0; at < input.size(); at += 7)
            context.Update(input.data() + at, U32(std::min<size_t>(7, input.size() - at)));
        context.Final();
        char* hex = context.GetHexDigest();
        EXPECT_STREQ(hex, expected) << input;
        FreeMd5Text(hex);

        U8 digest[16];
        EXPECT_TRUE(ComputeMd5(input.data(), U32(input.size()), digest));
        EXPECT_EQ(HexOf(digest, 16), expected);
    }
}

TEST_F(ChecksumTest, Md5IgnoresUpdatesAfterFinalAndHasNoTextBefore)
{
    Md5Context context;
    context.Update("abc", 3);
    char* early = context.GetHexDigest();
    EXPECT_STREQ(early, "");
    FreeMd5Text(early);
    context.Final();
    context.Update("more", 4);
    context.Final();
    EXPECT_EQ(HexOf(context.Digest(), 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(ChecksumTest, HmacMd5MatchesRfc2202)
{
    struct Case
    {
        std::string key;
        std::string data;
        const char* mac;
    };
    const Case cases[] = {
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
         "\x19",
         std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
        {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const Case& c : cases)
    {
        HmacMd5 hmac(1, 80);
        ASSERT_TRUE(hmac.SetKey(KeyBuffer(reinterpret_cast<const U8*>(c.key.data()), U32(c.key.size()))));
        U8 mac[16];
        EXPECT_TRUE(hmac.Compute(c.data.data(), U32(c.data.size()), mac));
        EXPECT_EQ(HexOf(mac, 16), c.mac) << c.data;
    }
}

TEST_F(ChecksumTest, HmacMd5RefusesKeysOutsideItsBoundsAndKeepsTheOldKey)
{
    HmacMd5 hmac(4, 16);
    const U8 jefe[] = {'J', 'e', 'f', 'e'};
    ASSERT_TRUE(hmac.SetKey(KeyBuffer(jefe, 4)));
    EXPECT_FALSE(hmac.SetKey(KeyBuffer(jefe, 3)));
    const U8 tooLong[17] = {};
    EXPECT_FALSE(hmac.SetKey(KeyBuffer(tooLong, 17)));
    EXPECT_TRUE(hmac.GetKey() == KeyBuffer(jefe, 4));
    U8 mac[16];
    const char data[] = "what do ya want for nothing?";
    hmac.Compute(data, sizeof(data) - 1, mac);
    EXPECT_EQ(HexOf(mac, 16), "750c783e6ab0b503eaa86e310a5db738");
}

TEST_F(ChecksumTest, CrcValues)
{
    // Reference values from zlib's crc32 and a bitwise CRC-64 written apart from the code.
    EXPECT_EQ(ComputeNameCrc("dynamictype"), 0xBFA4F608u);
    EXPECT_EQ(ComputeNameCrcNoCase("DynamicType"), 0xBFA4F608u);
    EXPECT_EQ(ComputeCrc("dynamictype", 11), 0xBFA4F608u);
    EXPECT_EQ(UpdateCrc(0, "dynamictype", 11), 0xBFA4F608u);
    EXPECT_EQ(UpdateCrc(UpdateCrc(0, "dynamic", 7), "type", 4), 0xBFA4F608u);
    EXPECT_EQ(ComputeCrc64("123456789", 9), 0x46A5A9388A5BEFFEull);
    EXPECT_EQ(ComputeCrc64OfText("123456789"), 0x46A5A9388A5BEFFEull);
    EXPECT_EQ(UpdateCrc64(ComputeCrc64("1234", 4), "56789", 5), 0x46A5A9388A5BEFFEull);
    EXPECT_EQ(ComputeCrc64("", 0), 0u);
}
} // namespace
} // namespace nimbral
