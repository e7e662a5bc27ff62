#include "platform/kernel/CodePage.hpp"

#include <cstdint>

namespace Platform
{
namespace
{
constexpr char32_t cReplacement = 0xFFFD;

// Collects the output, or only counts it when there is no target.
template <typename tUnit>
struct tSink
{
    tUnit* mTarget;
    std::size_t mCapacity;
    std::size_t mCount = 0;

    void fPut(tUnit unit) noexcept
    {
        if (mTarget != nullptr && mCount < mCapacity)
        {
            mTarget[mCount] = unit;
        }
        ++mCount;
    }
};

void fPutUtf16(tSink<char16_t>& sink, char32_t code) noexcept
{
    if (code >= 0x10000)
    {
        code -= 0x10000;
        sink.fPut(static_cast<char16_t>(0xD800 + (code >> 10)));
        sink.fPut(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
    else
    {
        sink.fPut(static_cast<char16_t>(code));
    }
}

void fPutUtf8(tSink<char>& sink, char32_t code) noexcept
{
    if (code < 0x80)
    {
        sink.fPut(static_cast<char>(code));
    }
    else if (code < 0x800)
    {
        sink.fPut(static_cast<char>(0xC0 | (code >> 6)));
        sink.fPut(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        sink.fPut(static_cast<char>(0xE0 | (code >> 12)));
        sink.fPut(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        sink.fPut(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        sink.fPut(static_cast<char>(0xF0 | (code >> 18)));
        sink.fPut(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        sink.fPut(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        sink.fPut(static_cast<char>(0x80 | (code & 0x3F)));
    }
}
} // namespace

char32_t fDecodeUtf8(const char* text, std::size_t length, std::size_t& used) noexcept
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const std::uint8_t lead = bytes[0];
    used = 1;
    if (lead < 0x80)
    {
        return lead;
    }
    // The continuation count and the range allowed for the first continuation byte, which
    // rules out overlong forms, surrogates and values above U+10FFFF.
    int needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        needed = 1;
        code = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        needed = 2;
        code = lead & 0x0F;
        lower = lead == 0xE0 ? 0xA0 : 0x80;
        upper = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        needed = 3;
        code = lead & 0x07;
        lower = lead == 0xF0 ? 0x90 : 0x80;
        upper = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        return cReplacement;
    }
    for (int k = 0; k < needed; ++k)
    {
        if (used >= length || bytes[used] < lower || bytes[used] > upper)
        {
            return cReplacement;
        }
        code = (code << 6) | (bytes[used++] & 0x3F);
        lower = 0x80;
        upper = 0xBF;
    }
    return code;
}

std::size_t fUtf8ToUtf16(const char* text, std::size_t length, char16_t* target,
                         std::size_t capacity) noexcept
{
    tSink<char16_t> sink{target, capacity};
    std::size_t i = 0;
    while (i < length)
    {
        std::size_t used = 0;
        fPutUtf16(sink, fDecodeUtf8(text + i, length - i, used));
        i += used;
    }
    return sink.mCount;
}

std::size_t fUtf16ToUtf8(const char16_t* text, std::size_t length, char* target,
                         std::size_t capacity) noexcept
{
    tSink<char> sink{target, capacity};
    std::size_t i = 0;
    while (i < length)
    {
        char32_t code = text[i++];
        if (code >= 0xD800 && code <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i++] - 0xDC00);
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
        {
            code = cReplacement;
        }
        fPutUtf8(sink, code);
    }
    return sink.mCount;
}
} // namespace Platform
