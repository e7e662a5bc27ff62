#pragma once

#include "engine/base/core/Types.hpp"

namespace Ekr
{
// A three-letter currency code ("GBP"), or no code (an empty text).
class tCurrencyCode
{
public:
    tCurrencyCode() noexcept = default;
    // Any text that is not exactly three characters long gives no code.
    explicit tCurrencyCode(const char* text) noexcept;

    const char* fCStr() const noexcept { return mCode; }
    bool fIsValid() const noexcept { return mCode[0] != 0; }
    bool operator==(const tCurrencyCode& other) const noexcept;

private:
    char mCode[4] = {};
};
} // namespace Ekr
