#pragma once

// Small stateless helpers around the engine HTTP system: percent-encoding of query values,
// hexadecimal text of bytes, the host, port and scheme of an absolute URL, and a reader of
// "name: value" header lines.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string>

namespace Ekr
{
struct tUrlHost
{
    tStringPtr mHost;
    u32 mPort = 0;
    // 1 for "https://".
    u32 mSecure = 0;
};

// A run of characters inside a parsed text.
template <typename tChar>
struct tTextSpan
{
    const tChar* mText = nullptr;
    u32 mLength = 0;
};

// Replaces `out` with the text percent-encoded: "$&+,/:;=?@ \"<>#%{}|\\^~[].-" and the back
// quote, and control characters (the zero byte included), become "%" and two upper-case hex
// digits; every other byte, those of 128 and above included, is copied. A length of -1 means
// up to the terminator.
void fUrlEncode(const char* text, s32 length, std::string& out);
void fUrlEncode(const char* text, std::string& out);
void fUrlEncode(const std::string& text, std::string& out);

// Appends two upper-case hex digits per byte, high nibble first.
void fToHex(const void* bytes, u32 length, std::string& out);
// Decodes pairs of hex digits (either case). `out` is replaced only when the whole text
// decodes: an odd length or a character that is not a hex digit leaves it as it was.
void fFromHex(const char* text, u32 length, tGrowableArray<u8>& out);

// Host, port and scheme of "http://host[:port][/...]", "https://..." (port 80 or 443 unless
// given) or a bare "host[:port]" (port 0 unless given); a host in brackets is an IPv6
// address. False, with `out` untouched, for another scheme or a malformed host or port.
bool fParseUrl(const tStringPtr& url, tUrlHost& out);

// Reads the next "name: value" line at `*cursor` and moves the cursor past it. Blank lines
// are skipped; at the end of the text the cursor becomes null. False for a line without a
// colon or with an empty name (the caller calls again) and at the end. The name loses its
// trailing blanks, the value its leading blanks and trailing white space.
bool fNextHeaderLine(const char** cursor, tTextSpan<char>& name, tTextSpan<char>& value);
bool fNextHeaderLine(const char16_t** cursor, tTextSpan<char16_t>& name, tTextSpan<char16_t>& value);
} // namespace Ekr
