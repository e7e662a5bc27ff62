#pragma once

// The game's flag enumerations by kind number, as the engine reads and writes them: value to
// value string and back. The enumerations join one by one; a kind without its enumeration here
// answers as an unknown value does.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>

namespace Gav
{
inline constexpr Ekr::s32 cEnumKindTeam = 1;
inline constexpr Ekr::s32 cEnumKindMapType = 6;

// The value string of a value ("NONE" for TEAM_NONE); empty past the enumeration's last value.
std::string fGameEnumValueToValueString(Ekr::s32 kind, Ekr::s32 value);
// The value of a value string or of a full enumerator name; -1 when it names none.
Ekr::s32 fGameEnumValueStringToValue(Ekr::s32 kind, std::string_view text);
} // namespace Gav
