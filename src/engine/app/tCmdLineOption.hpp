#pragma once

// One option of a command line: the name written after "/", "-" or "+", in any case, followed
// by whitespace or the end of the text, and its value, the next word or a quoted text.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
class tCmdLineOption
{
public:
    tCmdLineOption(std::string_view name, std::string_view commandLine);

    // The value as an unsigned 64-bit decimal number: false, leaving `value` alone, unless the
    // option was found and its value is nothing but decimal digits whose number fits.
    bool fValueAsU64(u64& value) const noexcept;

    bool mFound = false;
    std::string mValue;
};
} // namespace Ekr
