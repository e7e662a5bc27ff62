/*
 * Compares the hash, HMAC and Base64 routines with published vectors, and the first two also with
 * OpenSSL for each message length from 0 to 299. The helpers return digests as lower-case
 * hexadecimal, so a mismatch shows up as readable text. Expected values are fixed strings or come
 * from OpenSSL, apart from the long-key check, which compares the HMAC with itself under two
 * equivalent keys.
 */
#include "avuservices/types/digest.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <random>
#include <string>

namespace avuservices
{
namespace
{

// The bytes are unsigned, so both halves stay within 0 to 15 as indexes.
std::string hex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i)
    {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

std::string sha1Hex(const std::string& message)
{
    uint8_t digest[kSha1DigestSize];
    sha1(message.data(), message.size(), digest);
    return hex(digest, kSha1DigestSize);
}

std::string hmacHex(const std::string& message, const std::string& key)
{
    uint8_t digest[kSha1DigestSize];
    hmacSha1(message.data(), message.size(), key.data(), key.size(), digest);
    return hex(digest, kSha1DigestSize);
}

TEST(Sha1, PublishedTestVectors)
{
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // No data at all: the digest comes from a single block of padding.
    EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // 56 characters leave no room for marker and bit count in the first block, so a second one is
    // needed.
    EXPECT_EQ(sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // Exactly 15625 full blocks, followed by one that holds only padding.
    EXPECT_EQ(sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, HmacPublishedTestVectors)
{
    // Holds the bytes 1 to 25 in order.
    std::string key4;
    for (int i = 1; i <= 25; ++i)
        key4.push_back(static_cast<char>(i));
    struct Case
    {
        std::string key;
        std::string message;
        const char* digest;
    };
    // Five keys are shorter than the 64-byte block and get padded; the two of 80 bytes are hashed
    // first. Digests are compared in full, also for the truncation message.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hmacHex(c.message, c.key), c.digest) << c.message;

    // A key longer than a block is replaced by its digest; a 64-byte key is used as it is.
    const std::string longKey(65, 'k');
    // 65 bytes is the shortest key that gets hashed. The digest is passed with an explicit length
    // because it may contain zero bytes.
    uint8_t keyDigest[kSha1DigestSize];
    sha1(longKey.data(), longKey.size(), keyDigest);
    EXPECT_EQ(hmacHex("m", longKey),
              hmacHex("m", std::string(reinterpret_cast<char*>(keyDigest), kSha1DigestSize)));
}

// Every length around the block and padding boundaries against an independent implementation.
TEST(Sha1, AgreesWithOpenSsl)
{
    // The fixed seed gives the same messages on each run, so a failing length can be repeated.
    std::mt19937 random(7);
    for (size_t length = 0; length < 300; ++length)
    {
        std::string message(length, '\0');
        for (char& byte : message)
            byte = static_cast<char>(random());
        // Key lengths run from 0 to 89 and start over, which covers the empty key as well as 64
        // and 65 bytes on either side of the block limit.
        const std::string key = message.substr(0, length % 90);

        uint8_t expected[EVP_MAX_MD_SIZE];
        unsigned int expectedLength = 0;
        EVP_Digest(message.data(), message.size(), expected, &expectedLength, EVP_sha1(), nullptr);
        // Has to be compared before HMAC reuses the same output buffer.
        EXPECT_EQ(sha1Hex(message), hex(expected, expectedLength)) << length;
        HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const uint8_t*>(message.data()), message.size(), expected, &expectedLength);
        EXPECT_EQ(hmacHex(message, key), hex(expected, expectedLength)) << length;
    }
}

TEST(Base64, EncodesDecodesAndStopsAtPaddingOrForeignCharacters)
{
    // The lengths cover the three possible remainders, so two, one and no padding characters all
    // occur.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : cases)
    {
        EXPECT_EQ(encodeBase64(plain, std::strlen(plain)), encoded);
        const Vector<uint8_t> decoded = decodeBase64(encoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
    }
    EXPECT_EQ(base64ToHex("YWJj"), "616263");
    EXPECT_EQ(base64ToHex("YWI="), "6162");
    // Padding may be absent: two characters still carry one whole byte.
    EXPECT_EQ(base64ToHex("YW"), "61");
    // The blank ends the input, so "Jj" is not read and the result matches the line above.
    EXPECT_EQ(base64ToHex("YW Jj"), "61");
    // One character holds 6 bits, too few for a byte.
    EXPECT_EQ(base64ToHex("Y"), "");
}

TEST(WebSocketAccept, SampleOfTheProtocol)
{
    // The 20 digest bytes encode to 28 characters; two bytes are left after six full groups, hence
    // the single "=".
    EXPECT_EQ(computeWebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

} // namespace
} // namespace avuservices
