#include "avuservices/types/textRoutines.hpp"

#include <cctype>
#include <cstring>

namespace avuservices
{

bool isUrlUnreserved(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isBase64Char(char c) noexcept
{
    return isAlphanumeric(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

bool isAlphanumeric(unsigned char c) noexcept
{
    // ASCII only, whatever the process locale says about bytes above 127.
    return c < 0x80 && std::isalnum(c) != 0;
}

int32_t nextRandom(uint32_t& state) noexcept
{
    state = state * 1664525u + 1013904223u;
    return static_cast<int32_t>(state & 0x0FFFFFFFu);
}

bool isLevelReachable(int32_t from, int32_t to) noexcept
{
    if (from <= to)
        return true;
    return (from == 2 && to == 1) || (from == 3 && to == 1) || (from == 3 && to == 2);
}

NarrowString& trimLeft(NarrowString& text)
{
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    text.erase(0, first);
    return text;
}

bool splitText(const NarrowString& text, List<NarrowString>& out, const NarrowString& delimiters,
               bool skipEmpty)
{
    size_t position = 0;
    for (;;)
    {
        const size_t found = text.find_first_of(delimiters, position);
        const size_t end = found == NarrowString::npos ? text.size() : found;
        if (!(skipEmpty && end == position))
            out.emplace_back(text, position, end - position);
        if (found == NarrowString::npos)
            return true;
        position = found + 1;
    }
}

String formatUnsignedLong(unsigned long value)
{
    return String::formatText("%lu", value);
}

String formatUnsignedLongLong(unsigned long long value)
{
    return String::formatText("%llu", value);
}

String formatHexByte(uint32_t value)
{
    return String::formatText("%02x", value & 0xFFu);
}

uint32_t MemoryReader::read(void* destination, uint32_t count) noexcept
{
    const uint32_t left = position < size ? size - position : 0;
    const uint32_t taken = count < left ? count : left;
    if (taken != 0)
    {
        std::memcpy(destination, data + position, taken);
        position += taken;
    }
    return taken;
}

} // namespace avuservices
