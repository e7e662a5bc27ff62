// Every engine dev variable exists once after start-up, with the kind, default, limits,
// decimals, menu lines and label of its row.

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
namespace
{
// One expected variable, all as text. What mDefault and mLimits mean depends on mKind: for a
// number they are parsed, for an enum the limits name or count its choices, and for a command the
// default is the label. fCheckRow makes that choice.
struct tDevVarRow
{
    const char* mName;
    const char* mKind;
    const char* mDefault;
    const char* mLimits;
    // Expected alpha flag of a colour. A negative value means the row states none, and the check
    // is skipped.
    s32 mAlpha;
};

constexpr tDevVarRow cRows[] = {
#include "EngineDevVarRows.inc"
};

// Splits on whitespace, so a scalar gives one number and a vector one per component: "0 0.5 1"
// gives three. A word that is no number counts as 0 and raises no failure here.
std::vector<double> fNumbers(std::string_view text)
{
    std::vector<double> numbers;
    std::istringstream in{std::string(text)};
    std::string word;
    while (in >> word)
    {
        numbers.push_back(std::strtod(word.c_str(), nullptr));
    }
    return numbers;
}

// "minimum .. maximum, N dp", component-wise for vectors.
struct tLimits
{
    std::vector<double> mMin;
    std::vector<double> mMax;
    u32 mDecimals = 0;
};

tLimits fLimits(std::string_view text)
{
    tLimits limits;
    const size_t dots = text.find(" .. ");
    // The last ", " is taken because the decimals close the text. In "0 .. 10, 2 dp", dots is 1
    // and comma is 7, so the minimum is "0", the maximum is the two characters from 5, "10", and
    // the decimals are read from "2 dp".
    const size_t comma = text.rfind(", ");
    if (dots == std::string_view::npos || comma == std::string_view::npos)
    {
        // A non-fatal failure, so the function can still return a value. The empty vectors then
        // stop the callers at their size checks, before they index a limit.
        ADD_FAILURE() << "limits \"" << text << "\"";
        return limits;
    }
    limits.mMin = fNumbers(text.substr(0, dots));
    limits.mMax = fNumbers(text.substr(dots + 4, comma - dots - 4));
    // strtoul needs a terminated string, hence the copy, and stops at the first character that is
    // no digit, which drops " dp".
    limits.mDecimals =
        static_cast<u32>(std::strtoul(std::string(text.substr(comma + 2)).c_str(), nullptr, 10));
    return limits;
}

std::string fUnquoted(std::string_view text)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one. Text
    // without quotes at both ends comes back unchanged.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    {
        text = text.substr(1, text.size() - 2);
    }
    return std::string(text);
}

std::string fValueText(const tDevVarBase& variable)
{
    std::string text;
    variable.fValueText(text, 0);
    return text;
}

// tKind is the class the variable must have and tExpected the type its value is held in. A failed
// ASSERT leaves only this function, so the caller goes on with its next row.
template <typename tKind, typename tExpected>
void fCheckNumber(const tDevVarBase& variable, const tDevVarRow& row)
{
    const auto* number = dynamic_cast<const tKind*>(&variable);
    ASSERT_NE(number, nullptr) << "kind " << row.mKind;
    const tLimits limits = fLimits(row.mLimits);
    ASSERT_EQ(limits.mMin.size(), 1u);
    // The parsed double is narrowed to the variable's own type before the exact comparison. For an
    // f32 of 0.1 the double 0.1 would differ from the stored value, while its nearest f32 is
    // equal.
    EXPECT_EQ(number->fValue(), static_cast<tExpected>(std::strtod(row.mDefault, nullptr)));
    EXPECT_EQ(number->mMin, static_cast<tExpected>(limits.mMin[0]));
    EXPECT_EQ(number->mMax, static_cast<tExpected>(limits.mMax[0]));
    EXPECT_EQ(number->mPrecision, limits.mDecimals);
}

void fCheckVector(const tDevVarBase& variable, const tDevVarRow& row)
{
    const auto* vector = dynamic_cast<const tDevVarVector*>(&variable);
    ASSERT_NE(vector, nullptr) << "kind " << row.mKind;
    const std::vector<double> value = fNumbers(row.mDefault);
    const tLimits limits = fLimits(row.mLimits);
    // Both sizes must match before the loop, which uses the default's component count to index the
    // variable and the limits.
    ASSERT_EQ(vector->mComponents, value.size());
    ASSERT_EQ(limits.mMin.size(), value.size());
    for (u32 i = 0; i < value.size(); ++i)
    {
        EXPECT_EQ(vector->mTarget[i], static_cast<f32>(value[i])) << "component " << i;
        EXPECT_EQ(vector->mMin[i], static_cast<f32>(limits.mMin[i])) << "component " << i;
        EXPECT_EQ(vector->mMax[i], static_cast<f32>(limits.mMax[i])) << "component " << i;
    }
    EXPECT_EQ(vector->mPrecision, limits.mDecimals);
}

// The kind text selects the class to cast to, so a variable registered with another class fails
// here even if its value is right. A kind with no branch is a failure too, which catches a
// misspelt row.
void fCheckRow(const tDevVarBase& variable, const tDevVarRow& row)
{
    const std::string_view kind = row.mKind;
    if (kind == "bool")
    {
        const auto* flag = dynamic_cast<const tDevVarBool*>(&variable);
        ASSERT_NE(flag, nullptr) << "kind bool";
        // Any default other than "true" is taken as false.
        EXPECT_EQ(static_cast<bool>(*flag), std::string_view(row.mDefault) == "true");
    }
    else if (kind == "u32")
    {
        fCheckNumber<tDevVarU32, u32>(variable, row);
    }
    else if (kind == "u32 bound")
    {
        fCheckNumber<tDevVarU32Ref, u32>(variable, row);
    }
    else if (kind == "s32")
    {
        fCheckNumber<tDevVarS32, s32>(variable, row);
    }
    else if (kind == "f32")
    {
        fCheckNumber<tDevVarFloat, f32>(variable, row);
    }
    else if (kind == "f32 bound")
    {
        fCheckNumber<tDevVarFloatRef, f32>(variable, row);
    }
    else if (kind == "vec2")
    {
        // fCheckVector casts only to the common vector class, so the exact class is tested apart.
        EXPECT_NE(dynamic_cast<const tDevVarVec2*>(&variable), nullptr) << "kind vec2";
        fCheckVector(variable, row);
        EXPECT_EQ(variable.fRowCount(), 2u);
    }
    else if (kind == "vec3 bound")
    {
        EXPECT_NE(dynamic_cast<const tDevVarVec3Ref*>(&variable), nullptr) << "kind vec3 bound";
        fCheckVector(variable, row);
        EXPECT_EQ(variable.fRowCount(), 3u);
    }
    else if (kind == "color")
    {
        const auto* colour = dynamic_cast<const tDevVarColourBase*>(&variable);
        ASSERT_NE(colour, nullptr) << "kind color";
        fCheckVector(variable, row);
        EXPECT_EQ(variable.fRowCount(), 1u) << "a colour takes one menu line";
        if (row.mAlpha >= 0)
        {
            EXPECT_EQ(colour->mAlphaEditable, static_cast<u32>(row.mAlpha)) << "alpha flag";
        }
    }
    else if (kind == "enum")
    {
        const auto* choice = dynamic_cast<const tDevVarEnum*>(&variable);
        ASSERT_NE(choice, nullptr) << "kind enum";
        EXPECT_EQ(fValueText(variable), fUnquoted(row.mDefault));
        const std::string_view limits = row.mLimits;
        // Enum limits come in two forms: the quoted names themselves, or a phrase with their
        // number. The text must not be empty, as its first character decides.
        if (limits.front() == '"')
        {
            std::vector<std::string> names;
            // Takes one quoted name per pass. With "Off", "On" (quotes included) the first pass
            // finds quotes at 0 and 4 and goes on from 5; the second finds 7 and 10, and 11 is the
            // end.
            for (size_t at = 0; at < limits.size();)
            {
                const size_t open = limits.find('"', at);
                const size_t close = limits.find('"', open + 1);
                // With no quote left, open is npos and open + 1 wraps to 0, so close may find an
                // earlier quote. The test of open is what ends the loop then.
                if (open == std::string_view::npos || close == std::string_view::npos)
                {
                    break;
                }
                names.emplace_back(limits.substr(open + 1, close - open - 1));
                at = close + 1;
            }
            // A differing count must stop here, since the loop indexes mNames by the row's names.
            ASSERT_EQ(choice->mValues.mCount, names.size());
            for (u32 i = 0; i < names.size(); ++i)
            {
                EXPECT_EQ(choice->mValues.mNames[i].fView(), names[i]);
            }
        }
        else
        {
            // "the N view names below"
            const size_t digits = limits.find_first_of("0123456789");
            ASSERT_NE(digits, std::string_view::npos);
            // Reading through data() works because the view spans a whole terminated string;
            // strtoul stops after the digits.
            EXPECT_EQ(choice->mValues.mCount, std::strtoul(limits.data() + digits, nullptr, 10));
        }
    }
    else if (kind == "path")
    {
        EXPECT_NE(dynamic_cast<const tDevVarFilePath*>(&variable), nullptr) << "kind path";
        EXPECT_EQ(fValueText(variable), fUnquoted(row.mDefault));
    }
    else if (kind == "command")
    {
        const auto* command = dynamic_cast<const tDevVarCallback*>(&variable);
        ASSERT_NE(command, nullptr) << "kind command";
        // A command has no value to compare, so its row carries the label in the default column.
        EXPECT_EQ(command->mLabel, fUnquoted(row.mDefault));
    }
    else
    {
        ADD_FAILURE() << "unknown kind " << kind;
    }
}

bool fSameLeaf(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

TEST(EngineDevVars, EveryRowIsRegisteredOnceAsListed)
{
    tDevMenu& menu = tDevMenu::fInstance();
    // Held until the test ends, so the lookups and the walks over each folder's variables all
    // happen under the menu's lock.
    tScopedLock lock(menu.fLock());
    for (const tDevVarRow& row : cRows)
    {
        SCOPED_TRACE(row.mName);
        tDevMenuFolderPtr folder;
        u32 index = 0;
        if (!menu.fFindVariableAt(row.mName, folder, index))
        {
            ADD_FAILURE() << "not registered";
            // Goes on to the next row, so one run reports all missing variables.
            continue;
        }
        const tDevVarBase& variable = *folder->mVariables[index];
        EXPECT_EQ(variable.fName().fView(), row.mName) << "registered under another spelling";
        // The variable found is itself in the folder, so a count of 1 means no second one. Case is
        // ignored: "Fov" and "FOV" in one folder would count as 2.
        u32 sameName = 0;
        for (const tDevVarBase* other : folder->mVariables)
        {
            sameName += fSameLeaf(other->fLeafName(), variable.fLeafName()) ? 1 : 0;
        }
        EXPECT_EQ(sameName, 1u) << "registered more than once";
        fCheckRow(variable, row);
    }
}
} // namespace
} // namespace Ekr
