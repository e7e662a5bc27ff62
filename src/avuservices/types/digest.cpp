/*
 * Computes SHA-1 and, on top of it, HMAC-SHA1 and the websocket accept value, and converts Base64
 * both ways. Hashing goes through sha1, which hands whole 64-byte blocks to sha1ProcessBlock and
 * then one or two padded blocks for the remainder. Words are assembled and written byte by byte,
 * so results do not depend on the machine's byte order. No routine here keeps state between calls.
 */
#include "avuservices/types/digest.hpp"

#include "avuservices/types/textRoutines.hpp"

#include <cstring>

namespace avuservices
{
namespace
{

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// bits must lie in 1 to 31, since a shift by 32 is undefined; the callers use 1, 5 and 30.
uint32_t rotateLeft(uint32_t value, int bits) noexcept
{
    return (value << bits) | (value >> (32 - bits));
}

int base64Value(char c) noexcept
{
    const char* found = std::strchr(kBase64Alphabet, c);
    // strchr also finds the terminator, which would give 64, hence the test for '\0'. An unknown
    // character gives 0, the same as 'A', so the caller has to filter first.
    return found && c != '\0' ? static_cast<int>(found - kBase64Alphabet) : 0;
}

} // namespace

void sha1ProcessBlock(uint32_t state[5], const uint8_t block[64]) noexcept
{
    uint32_t w[80];
    // Each byte is widened to unsigned 32 bits before the shift; as a plain int, 0x80 shifted by
    // 24 would reach the sign bit.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
               (uint32_t{block[4 * i + 2]} << 8) | uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 80; ++i)
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f = 0;
        uint32_t k = 0;
        if (i < 20)
        {
            // Picks the bit of c where b is 1 and the bit of d where b is 0.
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        }
        else if (i < 60)
        {
            // Majority vote: a bit is set when at least two of b, c and d have it.
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // Computed before the variables move along because it needs the old a and e. The unsigned
        // sum wraps at 32 bits, as SHA-1 requires.
        const uint32_t next = rotateLeft(a, 5) + f + e + k + w[i];
        // Runs from e back to a so that each variable receives its neighbour's old value.
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = next;
    }
    // Added and not assigned: this chains the block to those before it, so the caller seeds state
    // once and passes blocks in order.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void sha1(const void* bytes, size_t length, uint8_t digest[kSha1DigestSize]) noexcept
{
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* data = static_cast<const uint8_t*>(bytes);
    size_t offset = 0;
    // offset never passes length, so the subtraction cannot wrap. A length of exactly 64 leaves no
    // remainder, and the tail is then pure padding.
    for (; length - offset >= 64; offset += 64)
        sha1ProcessBlock(state, data + offset);
    // Zeroed because the bytes between the 0x80 marker and the bit count must be 0.
    uint8_t tail[128] = {};
    const size_t rest = length - offset;
    // memcpy must not get a null pointer even for 0 bytes, and an empty message may have one.
    if (rest > 0)
        std::memcpy(tail, data + offset, rest);
    tail[rest] = 0x80;
    // The marker and the count take 9 bytes: a remainder of 55 still fits one block, 56 needs two.
    const size_t tailLength = rest + 1 + 8 <= 64 ? 64 : 128;
    // The full 64-bit bit count, so that any length hashes correctly.
    const uint64_t bits = static_cast<uint64_t>(length) * 8u;
    // Writes the count from the last byte backwards, most significant byte first. For "abc" it is
    // 24 bits, so the final byte is 0x18.
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t block = 0; block < tailLength; block += 64)
        sha1ProcessBlock(state, tail + block);
    for (int i = 0; i < 5; ++i)
    {
        digest[4 * i] = static_cast<uint8_t>(state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(state[i]);
    }
}

void sha1OfString(const String& text, uint8_t digest[kSha1DigestSize])
{
    sha1(text.getUtf8(), text.getLength(), digest);
}

void hmacSha1(const void* message, size_t messageLength, const void* key, size_t keyLength,
              uint8_t digest[kSha1DigestSize])
{
    // Shorter keys, and the 20-byte digest of a long one, are filled up with zeros to the block
    // size.
    uint8_t keyBlock[64] = {};
    if (keyLength > 64)
        sha1(key, keyLength, keyBlock);
    else if (keyLength > 0)
        std::memcpy(keyBlock, key, keyLength);

    // One buffer serves both passes. The second puts a digest behind the pad, so there must be
    // room for 20 bytes even when the message is shorter.
    Vector<uint8_t> buffer(64 + (messageLength > kSha1DigestSize ? messageLength : kSha1DigestSize));
    for (int i = 0; i < 64; ++i)
        buffer[i] = keyBlock[i] ^ 0x36;
    if (messageLength > 0)
        std::memcpy(buffer.data() + 64, message, messageLength);
    // Kept apart from buffer, which is rewritten for the outer pass.
    uint8_t inner[kSha1DigestSize];
    sha1(buffer.data(), 64 + messageLength, inner);
    for (int i = 0; i < 64; ++i)
        buffer[i] = keyBlock[i] ^ 0x5C;
    std::memcpy(buffer.data() + 64, inner, kSha1DigestSize);
    // Hashes 84 bytes only; leftovers of a longer message beyond them do not count.
    sha1(buffer.data(), 64 + kSha1DigestSize, digest);
}

String encodeBase64(const void* bytes, size_t length)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    NarrowString text;
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 3 because length - 3 would wrap for inputs under 3 bytes.
    for (; i + 3 <= length; i += 3)
    {
        // 24 bits become four 6-bit indexes: "foo" is 0x666F6F, which gives 25, 38, 61, 47 and so
        // "Zm9v".
        const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        text.push_back(kBase64Alphabet[(group >> 18) & 63]);
        text.push_back(kBase64Alphabet[(group >> 12) & 63]);
        text.push_back(kBase64Alphabet[(group >> 6) & 63]);
        text.push_back(kBase64Alphabet[group & 63]);
    }
    if (length - i == 1)
    {
        // 8 bits need two characters, the second filled with zero bits: "f" gives "Zg==".
        const uint32_t group = uint32_t{data[i]} << 16;
        text.push_back(kBase64Alphabet[(group >> 18) & 63]);
        text.push_back(kBase64Alphabet[(group >> 12) & 63]);
        text.append("==");
    }
    else if (length - i == 2)
    {
        const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        text.push_back(kBase64Alphabet[(group >> 18) & 63]);
        text.push_back(kBase64Alphabet[(group >> 12) & 63]);
        text.push_back(kBase64Alphabet[(group >> 6) & 63]);
        text.push_back('=');
    }
    return String(text.data(), text.size());
}

Vector<uint8_t> decodeBase64(const String& text)
{
    Vector<uint8_t> bytes;
    bytes.reserve(text.getLength());
    const char* narrow = text.getAnsi();
    int group[4];
    int count = 0;
    // Turns a group of n characters into n - 1 bytes. A lone character carries just 6 bits and
    // yields nothing.
    auto flush = [&](int characters)
    {
        const uint8_t b0 = static_cast<uint8_t>((group[0] << 2) | ((group[1] >> 4) & 3));
        const uint8_t b1 = static_cast<uint8_t>((group[1] << 4) | ((group[2] >> 2) & 0xF));
        // The cast drops the upper bits of group[2], leaving its low two above the six of
        // group[3].
        const uint8_t b2 = static_cast<uint8_t>((group[2] << 6) + group[3]);
        const uint8_t decoded[3] = {b0, b1, b2};
        for (int i = 0; i < characters - 1; ++i)
            bytes.push_back(decoded[i]);
    };
    for (const char* cursor = narrow; *cursor != '\0' && *cursor != '=' && isBase64Char(*cursor); ++cursor)
    {
        group[count++] = base64Value(*cursor);
        if (count == 4)
        {
            flush(4);
            count = 0;
        }
    }
    if (count > 0)
    {
        // flush reads all four slots, so the unused ones must not hold values from an earlier
        // group. "YW" gives 24 and 22, hence the single byte 0x61.
        for (int i = count; i < 4; ++i)
            group[i] = 0;
        flush(count);
    }
    return bytes;
}

String base64ToHex(const String& text)
{
    const Vector<uint8_t> bytes = decodeBase64(text);
    NarrowString hex;
    hex.reserve(bytes.size() * 2);
    const char digits[] = "0123456789abcdef";
    for (const uint8_t byte : bytes)
    {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xF]);
    }
    return String(hex.data(), hex.size());
}

String computeWebSocketAccept(const String& key)
{
    String joined = key;
    const String guid("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
    // The protocol's fixed GUID goes behind the key, which stays in its Base64 form and is not
    // decoded first.
    joined.append(guid, guid.getLength());
    uint8_t digest[kSha1DigestSize];
    sha1OfString(joined, digest);
    return encodeBase64(digest, kSha1DigestSize);
}

} // namespace avuservices
