/*
 * Checks `tDevVarU64` through its three ways in: direct writes of numbers and texts, a frame of
 * menu input, and a value saved in an option file before the variable exists. The expected figures
 * hinge on the 32-bit float in the middle, which holds integers exactly up to 2^24 and rounds many
 * larger ones.
 */
#include "engine/base/devvars/tDevVarU64.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tFakeDevMenuInput_test.hpp"
#include "engine/base/devvars/tOptionFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
std::string fText(const tDevVarU64& variable)
{
    std::string text;
    variable.fValueText(text, 0);
    return text;
}

void fNumber(tDevVarU64& variable, f32 number)
{
    // A number setter is handed four floats whatever the variable's size; this kind reads the
    // first.
    const f32 values[4] = {number, tDevVarBase::cMissingValue, tDevVarBase::cMissingValue,
                           tDevVarBase::cMissingValue};
    variable.fSetFromNumbers(values);
}

TEST(DevVarU64, WritesRoundThroughAFloatAndClampMaximumFirst)
{
    tDevVarU64 id("DevVarU64Test_AppId", 22112);
    EXPECT_EQ(fText(id), "22112");
    fNumber(id, 22112.4f);
    EXPECT_EQ(id.mValue, 22112u);
    id.fSetItemFromText(0, "22113");
    EXPECT_EQ(id.mValue, 22113u);
    id.fSetItemFromText(0, "2.5e3");
    EXPECT_EQ(id.mValue, 2500u) << "2500.0 rounded to no decimals";
    id.fSetItemFromText(0, "-7");
    EXPECT_EQ(id.mValue, 0u) << "below the minimum";
    // 16777217 is no float: a text of it arrives as 2^24.
    id.fSetItemFromText(0, "16777217");
    EXPECT_EQ(id.mValue, 16777216u);
    // Assigned directly, the largest value skips the float, so its text shows all twenty digits.
    id.mValue = ~u64(0);
    EXPECT_EQ(fText(id), "18446744073709551615");
    fNumber(id, 1e30f);
    EXPECT_EQ(id.mValue, ~u64(0)) << "past the range: the maximum";

    id.mMin = 10;
    id.mMax = 20;
    fNumber(id, 30.0f);
    EXPECT_EQ(id.mValue, 20u);
    fNumber(id, 5.0f);
    EXPECT_EQ(id.mValue, 10u);
    id.mMin = 30;
    fNumber(id, 25.0f);
    EXPECT_EQ(id.mValue, 30u) << "the minimum wins over a smaller maximum";
    // Precision 1: 12.25 is written "12.2" (or "12.3") and read back as 12.
    id.mMin = 0;
    id.mMax = 100;
    id.mPrecision = 1;
    fNumber(id, 12.25f);
    EXPECT_EQ(id.mValue, 12u);
}

TEST(DevVarU64, TheMenuRewritesTheValueThroughItsFloatForm)
{
    tDevVarU64 id("DevVarU64Test_Menu", 16777217);
    tFakeDevMenuInput nothing;
    // With no key held the step is 0, yet the value is still converted: 16777217 lies halfway
    // between two floats and goes to the even one, 16777216.
    id.fHandleInput(tDevMenu::fInstance(), 0, nothing, 1.0f, 0.125f);
    EXPECT_EQ(id.mValue, 16777216u) << "selected, no key held";

    id.mValue = 0;
    tFakeDevMenuInput left;
    left.fPressKey(cKeyLeft);
    // From 0 the step gives -1.0, which the minimum lifts to 0 before the unsigned conversion.
    id.fHandleInput(tDevMenu::fInstance(), 0, left, 2.0f, 0.125f);
    EXPECT_EQ(id.mValue, 0u);
    tFakeDevMenuInput right;
    right.fPressKey(cKeyRight);
    id.fHandleInput(tDevMenu::fInstance(), 0, right, 3.0f, 0.125f);
    EXPECT_EQ(id.mValue, 1u);
}

TEST(DevVarU64, ASavedNumberAppliesASavedTextDoesNot)
{
    // The table registers itself with the menu when built, and has to stay alive while the
    // variables below look up their saved values.
    tOptionFilePtr file(new tOptionFile);
    const std::string text = "DevVarU64Test_SavedText = \"777\"\nDevVarU64Test_SavedNumber = 777\n";
    // Neither variable exists yet, so loading just stores both entries; the constructors below
    // pick them up.
    ASSERT_TRUE(file->fLoadText(text.data(), static_cast<u32>(text.size())));
    tDevVarU64 fromText("DevVarU64Test_SavedText", 22112);
    tDevVarU64 fromNumber("DevVarU64Test_SavedNumber", 22112);
    EXPECT_EQ(fromText.mValue, 22112u);
    EXPECT_EQ(fromNumber.mValue, 777u);
}
} // namespace
} // namespace Ekr
