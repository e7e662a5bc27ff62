#include "nimbral/base/TextUtil.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral
{
namespace
{
const char kLowerDigits[] = "0123456789abcdef";
const char kUpperDigits[] = "0123456789ABCDEF";
} // namespace

Vorn::String& operator<<(Vorn::String& s, Hex value) noexcept
{
    char text[9];
    int n = 0;
    char reversed[8];
    Vorn::U32 v = value.value;
    do
    {
        reversed[n++] = kLowerDigits[v & 15];
        v >>= 4;
    } while (v);
    for (int i = 0; i < n; ++i)
        text[i] = reversed[n - 1 - i];
    s.Append(text, Vorn::U32(n));
    return s;
}

char* ConcatTexts(const char* a, const char* b, const char* c, const char* d, const char* e,
                  const char* f) noexcept
{
    const char* texts[] = {a, b, c, d, e, f};
    size_t total = 0;
    for (const char* t : texts)
        total += t ? std::strlen(t) : 0;
    char* block = static_cast<char*>(AllocateBytes(total + 1));
    if (!block)
        return nullptr;
    char* out = block;
    for (const char* t : texts)
    {
        if (!t)
            continue;
        const size_t n = std::strlen(t);
        std::memcpy(out, t, n);
        out += n;
    }
    *out = 0;
    return block;
}

Vorn::String FormatHexBytes(const ByteVector& bytes) noexcept
{
    char text[512];
    const Vorn::U32 count = bytes.Count() < 255 ? bytes.Count() : 255;
    for (Vorn::U32 i = 0; i < count; ++i)
    {
        text[2 * i] = kUpperDigits[bytes[i] >> 4];
        text[2 * i + 1] = kUpperDigits[bytes[i] & 15];
    }
    return Vorn::String(text, 2 * count);
}
} // namespace nimbral
