#pragma once

// The game's enumerations as the engine sees them: the engine reads and writes enumeration
// values by an enumeration's kind number, and the game installs the two conversions that know
// its enumerations. Without them a value has the empty value string and a value string the
// value -1.

#include "engine/base/core/Types.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace Ekr
{
class tEnumValueStringHooks
{
public:
    using tToValueString = std::function<std::string(s32 kind, s32 value)>;
    using tToValue = std::function<s32(s32 kind, std::string_view valueString)>;

    // Replaces both conversions; empty function objects take them away.
    static void fInstall(tToValueString toValueString, tToValue toValue);
    static std::string fValueString(s32 kind, s32 value);
    static s32 fValue(s32 kind, std::string_view valueString);
};
} // namespace Ekr
