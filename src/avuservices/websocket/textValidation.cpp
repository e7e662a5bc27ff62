/*
 * Walks the bytes once from front to back, a whole character per step, and stops at the first one
 * that is malformed; nothing is decoded or stored.
 */
#include "avuservices/websocket/textValidation.hpp"

namespace avuservices
{

bool isValidUtf8(const uint8_t* bytes, size_t length) noexcept
{
    size_t i = 0;
    while (i < length)
    {
        const uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        // The allowed range of the second byte narrows where overlong forms, surrogates or values
        // above U+10FFFF would start.
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        // C0 and C1 could only begin overlong two-byte forms, so they fall through to the final
        // refusal, as do stray continuation bytes (80..BF) and F5..FF.
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        else
            return false;
        // Must come before the reads below. With E2 82 at the very end, one byte is left where two
        // are needed, so the text is refused.
        if (length - i - 1 < extra)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace avuservices
