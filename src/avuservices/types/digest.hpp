#pragma once

// The library's own SHA-1, HMAC-SHA1 and Base64, and the websocket accept value built on them.

#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

constexpr size_t kSha1DigestSize = 20;

// One 64-byte block (sixteen big-endian words) into the five state words.
void sha1ProcessBlock(uint32_t state[5], const uint8_t block[64]) noexcept;
void sha1(const void* bytes, size_t length, uint8_t digest[kSha1DigestSize]) noexcept;
void sha1OfString(const String& text, uint8_t digest[kSha1DigestSize]);
// RFC 2104 over SHA-1; a key longer than 64 bytes is replaced by its digest.
void hmacSha1(const void* message, size_t messageLength, const void* key, size_t keyLength,
              uint8_t digest[kSha1DigestSize]);

// RFC 4648 with "=" padding; no line breaks.
String encodeBase64(const void* bytes, size_t length);
// Reads up to the first "=" or the first character outside the alphabet.
Vector<uint8_t> decodeBase64(const String& text);
// The decoded bytes as lower-case hexadecimal pairs.
String base64ToHex(const String& text);

// The "Sec-WebSocket-Accept" value a server must answer for a "Sec-WebSocket-Key".
String computeWebSocketAccept(const String& key);

} // namespace avuservices
