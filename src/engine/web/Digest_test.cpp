/*
 * Checks both hashes against known answers, and the file digest against the in-memory one. The
 * chosen lengths exercise the block and tail handling.
 */
#include "engine/web/Digest.hpp"

#include "engine/web/UrlUtil.hpp"
#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
// fToHex appends upper-case digits, so the text starts empty and the expected digests are in upper
// case.
std::string fHexOf(const tMd5Digest& digest)
{
    std::string text;
    fToHex(digest.mBytes, 16, text);
    return text;
}

TEST(Digest, Md5MatchesRfc1321)
{
    const struct
    {
        std::string mText;
        const char* mDigest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // The 62-character text leaves no room for the length in its first block, so padding spills
    // into a second; the 80-character one passes a full block straight through and buffers 16
    // bytes.
    for (const auto& test : cases)
    {
        EXPECT_EQ(fHexOf(fMd5(test.mText.data(), static_cast<u32>(test.mText.size()))), test.mDigest)
            << test.mText;
    }
}

TEST(Digest, Md5OfAFileReadInPieces)
{
    tTempFolder folder;
    std::string content;
    // 10000 bytes are more than two 4096-byte pieces, so the digest state must carry over between
    // reads.
    for (u32 i = 0; i < 10000; ++i)
    {
        content.push_back(static_cast<char>(i * 31 + 7));
    }
    folder.fWriteRaw("data/blob.bin", content);
    tMd5Digest digest;
    fMd5File(tFilePathPtr("data\\blob.bin"), digest);
    EXPECT_EQ(digest, fMd5(content.data(), static_cast<u32>(content.size())));

    tMd5Digest untouched;
    // A non-zero mark, since a default digest is all zeros and a reset would otherwise go
    // unnoticed.
    untouched.mBytes[0] = 0x5A;
    fMd5File(tFilePathPtr("data\\missing.bin"), untouched);
    EXPECT_EQ(untouched.mBytes[0], 0x5A);
}

TEST(Digest, SipHashReferenceVectors)
{
    // The reference key 00 01 .. 0F and messages 00 01 .. (length - 1).
    const u64 k0 = 0x0706050403020100ull;
    const u64 k1 = 0x0F0E0D0C0B0A0908ull;
    u8 message[64];
    for (u32 i = 0; i < 64; ++i)
    {
        message[i] = static_cast<u8>(i);
    }
    const struct
    {
        u32 mLength;
        u64 mHash;
    } cases[] = {
        {0, 0x726FDB47DD0E0E31ull},  {1, 0x74F839C593DC67FDull},  {8, 0x93F5F5799A932462ull},
        {15, 0xA129CA6149BE45E5ull}, {63, 0x958A324CEB064572ull},
    };
    // Lengths 0 and 8 leave no tail bytes, 1 leaves one, and 15 and 63 leave the maximum of seven.
    for (const auto& test : cases)
    {
        EXPECT_EQ(fSipHash(message, test.mLength, k0, k1), test.mHash) << test.mLength;
    }
}
} // namespace
} // namespace Ekr
