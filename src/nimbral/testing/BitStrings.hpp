#pragma once

// Bit strings of streams and values as '0' and '1' text, most significant bit first, for tests
// that spell out what goes on the wire.
#include "nimbral/stream/BitStream.hpp"

#include <string>

namespace nimbral::Testing
{
// The stream's bits from the position given up to its write position.
inline std::string BitsOf(const BitStream& stream, U32 from = 0)
{
    std::string text;
    for (U32 bit = from; bit < stream.GetWritePosition(); ++bit)
        text += (stream.GetData()[bit / 8] >> (7 - bit % 8)) & 1 ? '1' : '0';
    return text;
}

// The low bits of the value in the width given.
inline std::string WordOf(U32 value, U32 width = 32)
{
    std::string text;
    for (U32 bit = width; bit-- > 0;)
        text += (value >> bit) & 1 ? '1' : '0';
    return text;
}
} // namespace nimbral::Testing
