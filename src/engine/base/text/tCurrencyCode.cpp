/*
 * Stores a three-character text together with its terminator, four bytes, so that two codes
 * compare with strcmp, case included.
 */
#include "engine/base/text/tCurrencyCode.hpp"

#include <cstring>

namespace Ekr
{
tCurrencyCode::tCurrencyCode(const char* text) noexcept
{
    if (text != nullptr && std::strlen(text) == 3)
    {
        std::memcpy(mCode, text, 4);
    }
}

bool tCurrencyCode::operator==(const tCurrencyCode& other) const noexcept
{
    return std::strcmp(mCode, other.mCode) == 0;
}
} // namespace Ekr
