#pragma once

// Byte blocks as Base64 text (the standard alphabet and padding) and back; the navigation tile
// sets are kept this way inside text files.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

#include <string>

namespace Ekr
{
// Appends the encoding to `out`. Unless `noBreaks` is set, "\r\n" follows the first group of
// four characters and then every nineteenth group after it (one break per 57 bytes).
void fBase64Encode(const u8* bytes, u32 length, std::string& out, bool noBreaks);

// Replaces the contents of `out` with the decoded bytes. Unless `noFilter` is set, characters
// outside the alphabet and "=" (line breaks, blanks) are dropped first; with it they decode as
// the value 63. A last group of two or three characters without padding gives one or two bytes
// (a single one gives none).
void fBase64Decode(const char* text, u32 length, tGrowableArray<u8>& out, bool noFilter);
} // namespace Ekr
