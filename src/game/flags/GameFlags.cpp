#include "game/flags/GameFlags.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/resource/tables/DataTableCellTypes.hpp"
#include "engine/script/tScriptVm.hpp"

#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace Gav::GameFlags
{
namespace
{
using Ekr::tNeverDestroyed;

// The texts of every enumeration, fixed at compile time: value strings and full names.
#define GAV_VALUE_STRING(name, value) #value,
#define GAV_FULL_NAME(name, value) #name "_" #value,
#define GAV_TEXTS(name, id, values) constexpr const char* const cValues_##name[] = {values};
GAV_GAME_FLAG_ENUMS(GAV_TEXTS, GAV_VALUE_STRING)
#undef GAV_TEXTS
#define GAV_TEXTS(name, id, values) constexpr const char* const cFullNames_##name[] = {values};
GAV_GAME_FLAG_ENUMS(GAV_TEXTS, GAV_FULL_NAME)
#undef GAV_TEXTS
#define GAV_TEXTS(name, values) constexpr const char* const cValues_##name[] = {values};
GAV_GAME_VALUE_TABLES(GAV_TEXTS, GAV_VALUE_STRING)
#undef GAV_TEXTS
#define GAV_TEXTS(name, values) constexpr const char* const cFullNames_##name[] = {values};
GAV_GAME_VALUE_TABLES(GAV_TEXTS, GAV_FULL_NAME)
#undef GAV_TEXTS

struct tEnumTexts
{
    const char* mName;
    u32 mId;
    const char* const* mValueStrings;
    const char* const* mFullNames;
    u32 mCount;
};

#define GAV_ENTRY(name, id, values)                                                                          \
    {#name, id, cValues_##name, cFullNames_##name, static_cast<u32>(std::size(cValues_##name))},
constexpr tEnumTexts cEnumTexts[] = {GAV_GAME_FLAG_ENUMS(GAV_ENTRY, GAV_VALUE_STRING)};
#undef GAV_ENTRY
static_assert(std::size(cEnumTexts) == cEnumCount);

#define GAV_INDEX(name, id, values) cIndex_##name,
enum eEnumIndex : u32
{
    GAV_GAME_FLAG_ENUMS(GAV_INDEX, GAV_VALUE_STRING)
};
#undef GAV_INDEX

#define GAV_ENTRY(name, values)                                                                              \
    {#name, 0, cValues_##name, cFullNames_##name, static_cast<u32>(std::size(cValues_##name))},
constexpr tEnumTexts cValueTableTexts[] = {GAV_GAME_VALUE_TABLES(GAV_ENTRY, GAV_VALUE_STRING)};
#undef GAV_ENTRY
#define GAV_INDEX(name, values) cTableIndex_##name,
enum eTableIndex : u32
{
    GAV_GAME_VALUE_TABLES(GAV_INDEX, GAV_VALUE_STRING)
};
#undef GAV_INDEX
#undef GAV_FULL_NAME
#undef GAV_VALUE_STRING

constexpr bool fIdsAreValid()
{
    for (u32 i = 0; i < std::size(cEnumTexts); ++i)
    {
        if (cEnumTexts[i].mId == 0 || cEnumTexts[i].mId > cMaxId)
        {
            return false;
        }
        for (u32 j = 0; j < i; ++j)
        {
            if (cEnumTexts[j].mId == cEnumTexts[i].mId)
            {
                return false;
            }
        }
    }
    return true;
}
static_assert(fIdsAreValid(), "every id lies in 1 to cMaxId and names one enumeration");

const tStringPtr& fNullString() noexcept
{
    static tNeverDestroyed<tStringPtr> sNull;
    return sNull.fGet();
}

// One entry of a string array: the value and its string.
struct tGameFlagEntry
{
    s32 mValue;
    tStringPtr mString;
};

// Interned handle id to value. Equal texts share one handle, so no text is compared.
using tGameFlagStringMap = std::unordered_map<u32, s32>;

// The run-time tables of one flag enumeration.
class tGameFlagEnum
{
public:
    explicit tGameFlagEnum(const tEnumTexts& texts) : mTexts(texts)
    {
        mFullNames.reserve(texts.mCount);
        mValueStrings.reserve(texts.mCount);
        for (u32 i = 0; i < texts.mCount; ++i)
        {
            mFullNames.push_back({static_cast<s32>(i), tStringPtr(texts.mFullNames[i])});
            mByFullName.emplace(mFullNames.back().mString.fId(), static_cast<s32>(i));
            mValueStrings.push_back({static_cast<s32>(i), tStringPtr(texts.mValueStrings[i])});
            mByValueString.emplace(mValueStrings.back().mString.fId(), static_cast<s32>(i));
        }
    }

    const tEnumTexts& fTexts() const noexcept { return mTexts; }

    const tStringPtr& fEnumToString(u32 value) const noexcept
    {
        return value < mFullNames.size() ? mFullNames[value].mString : fNullString();
    }
    const tStringPtr& fEnumToValueString(u32 value) const noexcept
    {
        return value < mValueStrings.size() ? mValueStrings[value].mString : fNullString();
    }
    s32 fStringToEnum(const tStringPtr& text) const noexcept { return fFind(mByFullName, text); }
    s32 fValueStringToEnum(const tStringPtr& text) const noexcept { return fFind(mByValueString, text); }

private:
    static s32 fFind(const tGameFlagStringMap& map, const tStringPtr& text) noexcept
    {
        if (text.fNull())
        {
            return -1;
        }
        const auto found = map.find(text.fId());
        return found != map.end() ? found->second : -1;
    }

    const tEnumTexts& mTexts;
    std::vector<tGameFlagEntry> mFullNames;
    std::vector<tGameFlagEntry> mValueStrings;
    tGameFlagStringMap mByFullName;
    tGameFlagStringMap mByValueString;
};

// A value table: N entries and a terminator holding 0 and two null strings.
class tGameValueTable
{
public:
    explicit tGameValueTable(const tEnumTexts& texts)
    {
        for (u32 i = 0; i < texts.mCount; ++i)
        {
            mValues.push_back(static_cast<s32>(i));
            mFullNames.emplace_back(texts.mFullNames[i]);
            mValueStrings.emplace_back(texts.mValueStrings[i]);
        }
        mValues.push_back(0);
        mFullNames.emplace_back();
        mValueStrings.emplace_back();
    }

    const tStringPtr& fEnumToString(u32 value) const noexcept { return fString(mFullNames, value); }
    const tStringPtr& fEnumToValueString(u32 value) const noexcept { return fString(mValueStrings, value); }
    s32 fStringToEnum(const tStringPtr& text) const noexcept { return fValue(mFullNames, text); }
    s32 fValueStringToEnum(const tStringPtr& text) const noexcept { return fValue(mValueStrings, text); }

private:
    const tStringPtr& fString(const std::vector<tStringPtr>& strings, u32 value) const noexcept
    {
        for (std::size_t i = 0; i < mValues.size(); ++i)
        {
            if (static_cast<u32>(mValues[i]) == value)
            {
                return strings[i];
            }
        }
        return fNullString();
    }
    s32 fValue(const std::vector<tStringPtr>& strings, const tStringPtr& text) const noexcept
    {
        for (std::size_t i = 0; i < strings.size(); ++i)
        {
            if (strings[i] == text)
            {
                return mValues[i];
            }
        }
        return -1;
    }

    std::vector<s32> mValues;
    std::vector<tStringPtr> mFullNames;
    std::vector<tStringPtr> mValueStrings;
};

// Every table, built on first use (the start-up registration below makes that before the entry
// point) and never destroyed, so that conversions from exit handlers still work.
struct tTables
{
    std::vector<tGameFlagEnum> mEnums;
    std::array<const tGameFlagEnum*, cMaxId + 1> mById{};
    std::vector<tGameValueTable> mValueTables;

    tTables()
    {
        mEnums.reserve(std::size(cEnumTexts));
        for (const tEnumTexts& texts : cEnumTexts)
        {
            mEnums.emplace_back(texts);
            mById[texts.mId] = &mEnums.back();
        }
        for (const tEnumTexts& texts : cValueTableTexts)
        {
            mValueTables.emplace_back(texts);
        }
    }
};

const tTables& fTables()
{
    static tNeverDestroyed<tTables> sTables;
    return sTables.fGet();
}

[[maybe_unused]] const bool cTablesBuiltAtStartUp = (fTables(), true);

const tGameFlagEnum& fEnum(u32 index) noexcept
{
    return fTables().mEnums[index];
}

const tGameValueTable& fValueTable(u32 index) noexcept
{
    return fTables().mValueTables[index];
}

const tGameFlagEnum* fById(u32 id) noexcept
{
    return id <= cMaxId ? fTables().mById[id] : nullptr;
}

// ---- Script ----

// The conversion a script function performs; the bound integer is index * cOpCount + operation.
enum eScriptOp : s32
{
    cOpEnumToString,
    cOpEnumToValueString,
    cOpStringToEnum,
    cOpStringToRequiredEnum,
    cOpValueStringToEnum,
    cOpValueStringToRequiredEnum,
    cOpCount
};
constexpr const char* cOpNames[cOpCount] = {"EnumToString",      "EnumToValueString",
                                            "StringToEnum",      "StringToRequiredEnum",
                                            "ValueStringToEnum", "ValueStringToRequiredEnum"};

SQInteger fScriptConvert(HSQUIRRELVM vm)
{
    // Stack: 1 "this", the arguments, then the bound integer on top.
    const SQInteger top = sq_gettop(vm);
    SQInteger bound = 0;
    sq_getinteger(vm, top, &bound);
    const bool hasArgument = top >= 3;
    const tGameFlagEnum& flags = fEnum(static_cast<u32>(bound / cOpCount));
    const s32 op = static_cast<s32>(bound % cOpCount);
    if (op == cOpEnumToString || op == cOpEnumToValueString)
    {
        // A number, truncated toward zero; anything else names no value.
        u32 value = flags.fTexts().mCount;
        const SQObjectType type = hasArgument ? sq_gettype(vm, 2) : OT_NULL;
        if (type == OT_INTEGER)
        {
            SQInteger number = 0;
            sq_getinteger(vm, 2, &number);
            value = number >= 0 ? static_cast<u32>(number) : value;
        }
        else if (type == OT_FLOAT)
        {
            SQFloat number = 0;
            sq_getfloat(vm, 2, &number);
            const double whole = std::trunc(static_cast<double>(number));
            value = whole >= 0.0 && whole < static_cast<double>(value) ? static_cast<u32>(whole) : value;
        }
        const tStringPtr& text =
            op == cOpEnumToString ? flags.fEnumToString(value) : flags.fEnumToValueString(value);
        sq_pushstring(vm, text.fCStr(), static_cast<SQInteger>(text.fLength()));
        return 1;
    }
    s32 result = -1;
    if (hasArgument)
    {
        sq_tostring(vm, 2);
        const SQChar* chars = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(vm, -1, &chars)) && chars != nullptr)
        {
            const tStringPtr text(chars);
            result = op == cOpStringToEnum || op == cOpStringToRequiredEnum ? flags.fStringToEnum(text)
                                                                            : flags.fValueStringToEnum(text);
        }
    }
    sq_pushinteger(vm, result);
    return 1;
}
} // namespace

const tStringPtr& fEnumToStringById(u32 id, u32 value) noexcept
{
    const tGameFlagEnum* flags = fById(id);
    return flags != nullptr ? flags->fEnumToString(value) : fNullString();
}

const tStringPtr& fEnumToValueStringById(u32 id, u32 value) noexcept
{
    const tGameFlagEnum* flags = fById(id);
    return flags != nullptr ? flags->fEnumToValueString(value) : fNullString();
}

s32 fStringToEnumById(u32 id, const tStringPtr& text) noexcept
{
    const tGameFlagEnum* flags = fById(id);
    return flags != nullptr ? flags->fStringToEnum(text) : -1;
}

s32 fStringToRequiredEnumById(u32 id, const tStringPtr& text) noexcept
{
    return fStringToEnumById(id, text);
}

s32 fValueStringToEnumById(u32 id, const tStringPtr& text) noexcept
{
    const tGameFlagEnum* flags = fById(id);
    return flags != nullptr ? flags->fValueStringToEnum(text) : -1;
}

s32 fValueStringToRequiredEnumById(u32 id, const tStringPtr& text) noexcept
{
    return fValueStringToEnumById(id, text);
}

const char* fEnumName(u32 id) noexcept
{
    const tGameFlagEnum* flags = fById(id);
    return flags != nullptr ? flags->fTexts().mName : nullptr;
}

u32 fValueCount(u32 id) noexcept
{
    const tGameFlagEnum* flags = fById(id);
    return flags != nullptr ? flags->fTexts().mCount : 0;
}

void fInstallEngineHooks()
{
    Ekr::fSetGameEnumConverters(&fValueStringToEnumById,
                                [](u32 id, s32 value) -> tStringPtr
                                { return fEnumToValueStringById(id, static_cast<u32>(value)); });
}

void fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptTable& table = vm.fNamespace("GameFlags");
    std::string name;
    for (u32 index = 0; index < std::size(cEnumTexts); ++index)
    {
        for (s32 op = 0; op < cOpCount; ++op)
        {
            name = cEnumTexts[index].mName;
            name += cOpNames[op];
            table.fSquirrelFunc(name.c_str(), &fScriptConvert, static_cast<s32>(index) * cOpCount + op);
        }
    }
}
} // namespace Gav::GameFlags

// ---- The conversions by name ----

namespace Gav
{

#define GAV_DEFINE(name, id, values)                                                                         \
    const Ekr::tStringPtr& name##EnumToString(Ekr::u32 value) noexcept                                       \
    {                                                                                                        \
        return GameFlags::fEnum(GameFlags::cIndex_##name).fEnumToString(value);                              \
    }                                                                                                        \
    const Ekr::tStringPtr& name##EnumToValueString(Ekr::u32 value) noexcept                                  \
    {                                                                                                        \
        return GameFlags::fEnum(GameFlags::cIndex_##name).fEnumToValueString(value);                         \
    }                                                                                                        \
    Ekr::s32 name##StringToEnum(const Ekr::tStringPtr& text) noexcept                                        \
    {                                                                                                        \
        return GameFlags::fEnum(GameFlags::cIndex_##name).fStringToEnum(text);                               \
    }                                                                                                        \
    Ekr::s32 name##StringToRequiredEnum(const Ekr::tStringPtr& text) noexcept                                \
    {                                                                                                        \
        return GameFlags::fEnum(GameFlags::cIndex_##name).fStringToEnum(text);                               \
    }                                                                                                        \
    Ekr::s32 name##ValueStringToEnum(const Ekr::tStringPtr& text) noexcept                                   \
    {                                                                                                        \
        return GameFlags::fEnum(GameFlags::cIndex_##name).fValueStringToEnum(text);                          \
    }                                                                                                        \
    Ekr::s32 name##ValueStringToRequiredEnum(const Ekr::tStringPtr& text) noexcept                           \
    {                                                                                                        \
        return GameFlags::fEnum(GameFlags::cIndex_##name).fValueStringToEnum(text);                          \
    }
#define GAV_SKIP(name, value)
GAV_GAME_FLAG_ENUMS(GAV_DEFINE, GAV_SKIP)
#undef GAV_DEFINE

#define GAV_DEFINE(name, values)                                                                             \
    const Ekr::tStringPtr& name##EnumToString(Ekr::u32 value) noexcept                                       \
    {                                                                                                        \
        return GameFlags::fValueTable(GameFlags::cTableIndex_##name).fEnumToString(value);                   \
    }                                                                                                        \
    const Ekr::tStringPtr& name##EnumToValueString(Ekr::u32 value) noexcept                                  \
    {                                                                                                        \
        return GameFlags::fValueTable(GameFlags::cTableIndex_##name).fEnumToValueString(value);              \
    }                                                                                                        \
    Ekr::s32 name##StringToEnum(const Ekr::tStringPtr& text) noexcept                                        \
    {                                                                                                        \
        return GameFlags::fValueTable(GameFlags::cTableIndex_##name).fStringToEnum(text);                    \
    }                                                                                                        \
    Ekr::s32 name##ValueStringToEnum(const Ekr::tStringPtr& text) noexcept                                   \
    {                                                                                                        \
        return GameFlags::fValueTable(GameFlags::cTableIndex_##name).fValueStringToEnum(text);               \
    }
GAV_GAME_VALUE_TABLES(GAV_DEFINE, GAV_SKIP)
#undef GAV_DEFINE
#undef GAV_SKIP
} // namespace Gav
