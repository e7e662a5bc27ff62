#pragma once

// The game's shared vocabulary: numbered enumerations whose values also have two fixed string
// forms, the value string ("NONE") and the full name ("TEAM_NONE"). Values are stored and passed
// as numbers; the strings are used wherever text meets the vocabulary (data tables, level files,
// key bindings, debug text, scripts).
//
// Every enumeration X of GameFlagList.hpp has the enumerators X_<value string> and six
// conversions, X followed by the operation:
//   X##EnumToString(u32 value)              the full name, empty when value is not below the count
//   X##EnumToValueString(u32 value)         the value string, likewise
//   X##StringToEnum(const tStringPtr&)      the value of a full name, else -1
//   X##StringToRequiredEnum(...)            the same; it reports nothing either
//   X##ValueStringToEnum(const tStringPtr&) the value of a value string, else -1
//   X##ValueStringToRequiredEnum(...)       the same
// Matching is on the interned handle: exact and case-sensitive. The tables are built once at
// start-up, never change and are read from any thread without a lock.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/flags/GameFlagList.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
#define GAV_GAME_FLAG_ENUMERATOR(name, value) name##_##value,
#define GAV_GAME_FLAG_DECLARE(name, id, values)                                                              \
    enum name : Ekr::s32                                                                                     \
    {                                                                                                        \
        values                                                                                               \
    };                                                                                                       \
    const Ekr::tStringPtr& name##EnumToString(Ekr::u32 value) noexcept;                                      \
    const Ekr::tStringPtr& name##EnumToValueString(Ekr::u32 value) noexcept;                                 \
    Ekr::s32 name##StringToEnum(const Ekr::tStringPtr& text) noexcept;                                       \
    Ekr::s32 name##StringToRequiredEnum(const Ekr::tStringPtr& text) noexcept;                               \
    Ekr::s32 name##ValueStringToEnum(const Ekr::tStringPtr& text) noexcept;                                  \
    Ekr::s32 name##ValueStringToRequiredEnum(const Ekr::tStringPtr& text) noexcept;
GAV_GAME_FLAG_ENUMS(GAV_GAME_FLAG_DECLARE, GAV_GAME_FLAG_ENUMERATOR)
#undef GAV_GAME_FLAG_DECLARE

// The value tables convert by walking their entries in order; a terminator with the value 0 and
// two null strings ends each, so the null handle converts to 0.
#define GAV_GAME_VALUE_TABLE_DECLARE(name, values)                                                           \
    enum name : Ekr::s32                                                                                     \
    {                                                                                                        \
        values                                                                                               \
    };                                                                                                       \
    const Ekr::tStringPtr& name##EnumToString(Ekr::u32 value) noexcept;                                      \
    const Ekr::tStringPtr& name##EnumToValueString(Ekr::u32 value) noexcept;                                 \
    Ekr::s32 name##StringToEnum(const Ekr::tStringPtr& text) noexcept;                                       \
    Ekr::s32 name##ValueStringToEnum(const Ekr::tStringPtr& text) noexcept;
GAV_GAME_VALUE_TABLES(GAV_GAME_VALUE_TABLE_DECLARE, GAV_GAME_FLAG_ENUMERATOR)
#undef GAV_GAME_VALUE_TABLE_DECLARE
#undef GAV_GAME_FLAG_ENUMERATOR
} // namespace Gav

namespace Gav::GameFlags
{
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::u32;

// Ids run from 1 to this; an id that names no enumeration converts like a value or string that
// is no entry: to the empty string and to -1.
constexpr u32 cMaxId = 104;
// The number of flag enumerations.
#define GAV_GAME_FLAG_COUNT(name, id, values) +1
#define GAV_GAME_FLAG_SKIP(name, value)
constexpr u32 cEnumCount = 0 GAV_GAME_FLAG_ENUMS(GAV_GAME_FLAG_COUNT, GAV_GAME_FLAG_SKIP);
#undef GAV_GAME_FLAG_SKIP
#undef GAV_GAME_FLAG_COUNT

// The conversions by enumeration id, which data files and entities name enumerations by.
const tStringPtr& fEnumToStringById(u32 id, u32 value) noexcept;
const tStringPtr& fEnumToValueStringById(u32 id, u32 value) noexcept;
s32 fStringToEnumById(u32 id, const tStringPtr& text) noexcept;
s32 fStringToRequiredEnumById(u32 id, const tStringPtr& text) noexcept;
s32 fValueStringToEnumById(u32 id, const tStringPtr& text) noexcept;
s32 fValueStringToRequiredEnumById(u32 id, const tStringPtr& text) noexcept;

// The name of the enumeration with the id ("TEAM"), null for an id that names none, and its
// number of values (0 for such an id).
const char* fEnumName(u32 id) noexcept;
u32 fValueCount(u32 id) noexcept;

// Installs the by-id conversions of value strings in the engine's game-enumeration hooks, which
// data tables read their game-enumeration columns through. The application does it once, before
// any table is loaded.
void fInstallEngineHooks();

// Creates (or fetches) the script namespace table "GameFlags" and adds the six conversions of
// every flag enumeration under their C++ names. To-string functions take a number, truncated
// toward zero, and give "" for anything out of range or not a number; to-value functions turn
// their argument into text as the language's own conversion does and give the value or -1.
void fExportScriptInterface(Ekr::tScriptVm& vm);
} // namespace Gav::GameFlags
