/*
 * Checks how the kinds of dev variable take numbers, texts and menu input, and what names, rows
 * and texts they show in return. Variables register by name with the one `tDevMenu` instance,
 * which some tests search to reach them. Time and frame length are plain arguments and input comes
 * from `tFakeDevMenuInput`, so key repeat is tested without a clock. The fatal-error test changes
 * global settings and puts them back at its end. A last test covers `tDynamicArray` through the
 * reference counts of the strings it holds.
 */
#include "engine/base/devvars/tDevVar.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/debug/FatalError.hpp"
#include "engine/base/devvars/tFakeDevMenuInput_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
std::string fValue(const tDevVarBase& variable, u32 item = 0)
{
    std::string text;
    variable.fValueText(text, item);
    return text;
}

std::string fItem(const tDevVarBase& variable, u32 item = 0)
{
    std::string text;
    variable.fItemName(text, item);
    return text;
}

// Arguments left out become `cMissingValue`, so a test can give fewer than the four numbers that
// `fSetFromNumbers` is handed.
void fNumbers(tDevVarBase& variable, f32 a, f32 b = tDevVarBase::cMissingValue,
              f32 c = tDevVarBase::cMissingValue, f32 d = tDevVarBase::cMissingValue)
{
    const f32 values[4] = {a, b, c, d};
    variable.fSetFromNumbers(values);
}
} // namespace

// The name is split at its last underscore: what precedes it is the folder path, what follows is
// the leaf. Without an underscore the path is empty and the whole name is the leaf.
TEST(DevVar, NamesMakeMenuPaths)
{
    const tDevVarBool root("DevVarTestRootLeaf", false);
    EXPECT_EQ(root.fFolderPath(), "");
    EXPECT_EQ(root.fLeafName(), "DevVarTestRootLeaf");
    EXPECT_EQ(tDevMenu::fInstance().fFindVariable("DevVarTestRootLeaf"), &root);

    const tDevVarBool deep("DevVarTestA_B_C", true);
    EXPECT_EQ(deep.fFolderPath(), "DevVarTestA_B");
    EXPECT_EQ(deep.fLeafName(), "C");
    const tDevMenuFolderPtr b = tDevMenu::fInstance().fFindFolder("DevVarTestA_B", false);
    // Stops the test here if the folder is absent, since the next lines dereference it.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->mName, "B");
    EXPECT_EQ(b->mParent->mName, "DevVarTestA");
    EXPECT_EQ(tDevMenu::fInstance().fFindVariable("devvartesta_b_c"), &deep) << "names ignore case";
}

TEST(DevVar, NumbersAreRoundedAndClamped)
{
    tDevVarFloat speed("DevVarTest_Speed", 1.0f, 0.0f, 5.0f, 3);
    // Three decimals turn 1.23456 into 1.235; the text shows the same three decimals.
    fNumbers(speed, 1.23456f);
    EXPECT_FLOAT_EQ(speed.mValue, 1.235f);
    EXPECT_EQ(fValue(speed), "1.235");
    fNumbers(speed, 7.0f);
    EXPECT_EQ(speed.mValue, 5.0f);
    // Text that holds no number counts as 0, so the 5.0 from the line before is replaced instead
    // of kept.
    speed.fSetItemFromText(0, "not a number");
    EXPECT_EQ(speed.mValue, 0.0f);
    // `fSetFromText` is the path of a quoted option-file value, `fSetItemFromText` that of one
    // edited row; a number variable listens to the second.
    speed.fSetFromText("3");
    EXPECT_EQ(speed.mValue, 0.0f) << "text of a number kind is ignored";

    tDevVarU32 count("DevVarTest_Count", 5, 2, 100, 0);
    // With no decimals the number is rounded to the nearest integer, not cut: 41.6 gives 42.
    count.fSetItemFromText(0, "41.6");
    EXPECT_EQ(count.mValue, 42u);
    count.fSetItemFromText(0, "-5");
    EXPECT_EQ(count.mValue, 2u) << "a negative number is below the minimum";
    fNumbers(count, 1e9f);
    EXPECT_EQ(count.mValue, 100u);
    EXPECT_EQ(fValue(count), "100");

    tDevVarS32 offset("DevVarTest_Offset", 0, -10, 10);
    fNumbers(offset, -3.4f);
    EXPECT_EQ(offset.mValue, -3);

    // The `Ref` kinds write into a variable owned elsewhere, which therefore has to outlive them.
    u32 outside = 7;
    tDevVarU32Ref bound("DevVarTest_Bound", &outside, 0, 0xFFFFFFFF, 0);
    // 2^32 is one past the largest u32, and that limit has no exact float. The result must be the
    // limit itself, not a wrapped 0.
    fNumbers(bound, 4294967296.0f);
    EXPECT_EQ(outside, 0xFFFFFFFFu);
    f32 outsideFloat = 1.0f;
    tDevVarFloatRef boundFloat("DevVarTest_BoundFloat", &outsideFloat, -1.0f, 1.0f, 1);
    // One decimal takes -0.26 to -0.3, inside the limits of -1 and 1.
    boundFloat.fSetItemFromText(0, "-0.26");
    EXPECT_FLOAT_EQ(outsideFloat, -0.3f);
    fNumbers(boundFloat, tDevVarBase::cMissingValue);
    EXPECT_FLOAT_EQ(outsideFloat, -0.3f) << "a value not given changes nothing";
}

// Calls `fAdjustStep` directly to read the step itself, unclamped and without changing the value.
// A press steps once, a held key waits ten frames, then repeats with a factor that grows with the
// time spent repeating.
TEST(DevVar, HeldKeysAccelerate)
{
    tDevVarFloat value("DevVarTest_Accelerate", 0.0f, 0.0f, 1e9f, 0);
    tFakeDevMenuInput input;
    const f32 frame = 0.125f;
    std::vector<f32> steps;
    f32 time = 0.0f;
    // The expected figures fit the cube of the whole half-seconds of repeating, plus one: 0.5 s
    // gives 1 + 1 = 2 and 1.0 s gives 8 + 1 = 9. The cap of 32^3 + 1 would then take 16 s, so 200
    // frames of 0.125 s, 25 s in all, reach it.
    for (u32 i = 0; i < 200; ++i)
    {
        input.fHoldKey(cKeyRight);
        time += frame;
        steps.push_back(value.fAdjustStep(1.0f, input, time, frame));
    }
    EXPECT_EQ(steps[0], 1.0f) << "the first press";
    EXPECT_EQ(steps[1], 0.0f) << "a key held for a few frames does not repeat yet";
    EXPECT_EQ(steps[10], 1.0f) << "repeating from the eleventh frame";
    EXPECT_EQ(steps[12], 1.0f);
    EXPECT_EQ(steps[13], 2.0f) << "0.5 s of repeating";
    EXPECT_EQ(steps[17], 9.0f) << "1.0 s";
    EXPECT_EQ(steps.back(), 32769.0f) << "the factor stops at 32^3 + 1";

    // A pause of more than 0.2 s between calls starts over.
    time += 0.5f;
    // The key still counts as held and repeating, so a step of 1 and not 32769 shows that the
    // pause reset the factor.
    EXPECT_EQ(value.fAdjustStep(1.0f, input, time, frame), 1.0f);

    input.fReleaseAll();
    // Set by hand to 11, the first count at which a held key repeats, without the key having gone
    // down in this frame. The step is then the plain 0.5, negative for left.
    input.mKeyFrames[cKeyLeft] = 11;
    EXPECT_EQ(value.fAdjustStep(0.5f, input, time + frame, frame), -0.5f);
    input.mKeyFrames[cKeyRight] = 11;
    EXPECT_EQ(value.fAdjustStep(0.5f, input, time + 2 * frame, frame), 0.0f) << "both directions cancel out";

    // Menu input moves by 10^-precision per step, clamped.
    tDevVarFloat fine("DevVarTest_Fine", 0.5f, 0.0f, 1.0f, 2);
    tFakeDevMenuInput press;
    press.fPressKey(cKeyRight);
    // Two decimals make a step of 0.01, so one press moves 0.5 to 0.51.
    fine.fHandleInput(tDevMenu::fInstance(), 0, press, 1.0f, frame);
    EXPECT_FLOAT_EQ(fine.mValue, 0.51f);
    press.fPressKey(cKeyLeft);
    // Left from 0 must stop at the minimum and not wrap round to a huge unsigned number.
    tDevVarU32 small("DevVarTest_Small", 0, 0, 10, 0);
    small.fHandleInput(tDevMenu::fInstance(), 0, press, 1.0f, frame);
    EXPECT_EQ(small.mValue, 0u);
}

TEST(DevVar, BoolsEnumsTextsAndPaths)
{
    tDevVarBool flag("DevVarTest_Flag", false);
    // Case matters in a bool's text: "TRUE" leaves the flag false, "true" sets it.
    flag.fSetItemFromText(0, "TRUE");
    EXPECT_FALSE(flag);
    flag.fSetItemFromText(0, "true");
    EXPECT_TRUE(flag);
    EXPECT_EQ(fValue(flag), "true");
    fNumbers(flag, 0.0f);
    EXPECT_FALSE(flag);
    tFakeDevMenuInput input;
    // The left key flips the flag to true, although on a number it steps down.
    input.fPressKey(cKeyLeft);
    flag.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.1f);
    EXPECT_TRUE(flag);
    // The second frame of the same key: the fake counts it as held but no longer as having gone
    // down.
    input.fHoldKey(cKeyLeft);
    flag.fHandleInput(tDevMenu::fInstance(), 0, input, 0.1f, 0.1f);
    EXPECT_TRUE(flag) << "held keys do not toggle again";

    const char* const names[] = {"None", "Log", "Warning", "Assert"};
    // The table joins its own name and the entry's with an underscore, while the variable below
    // shows the short name.
    const tEnumNames table("Report", names, 4);
    EXPECT_STREQ(table.mFullNames[2].fCStr(), "Report_Warning");
    tDevVarEnum report("DevVarTest_Report", 3, table);
    EXPECT_EQ(fValue(report), "Assert");
    input.fPressKey(cKeyRight);
    report.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.1f);
    EXPECT_EQ(report.mValue, 0u) << "from the last value to the first";
    input.fReleaseAll();
    // The fake's pad fields are masks set directly, after `fReleaseAll` has cleared the keys. The
    // left shoulder steps back from the first value to the last, 0 to 3.
    input.mPadDown = cPadLeftShoulder;
    report.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.1f);
    EXPECT_EQ(report.mValue, 3u);
    report.fSetFromText("Log");
    EXPECT_EQ(report.mValue, 1u);
    // Names are matched by case, so "log" finds nothing and stores 0xFFFFFFFF, a value without a
    // name and so with an empty text.
    report.fSetItemFromText(0, "log");
    EXPECT_EQ(report.mValue, 0xFFFFFFFFu);
    EXPECT_EQ(fValue(report), "");
    // No key is pressed here: merely being handled by the menu brings the unknown value back to 0.
    input.fReleaseAll();
    report.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.1f);
    EXPECT_EQ(report.mValue, 0u) << "an unknown value becomes the first once handled";

    tDevVarStringPtr text("DevVarTest_Text", tStringPtr("start"));
    text.fSetFromText("other");
    EXPECT_EQ(fValue(text), "other");
    // A path shows its separators as backslashes whichever way they were written.
    tDevVarFilePath path("DevVarTest_Path", tFilePathPtr("a/b"));
    EXPECT_EQ(fValue(path), "a\\b");
    // The surrounding quotes are dropped, and the result equals the same path in lower case with
    // backslashes.
    path.fSetItemFromText(0, "\"C:/Data/X.txt\"");
    EXPECT_EQ(path.mValue, tFilePathPtr("c:\\data\\x.txt"));
}

TEST(DevVar, TheFatalErrorSwitchesSetItsSettings)
{
    // The settings are global to the program, so a copy is kept and written back on the last line
    // of the test.
    const tAssertSettings saved = fAssertSettings();
    struct tCase
    {
        const char* mName;
        // A pointer to member lets one loop check every setting through the same steps.
        u32 tAssertSettings::*mField;
    };
    const tCase cases[] = {
        {"Debug_Assert_ShowDialog", &tAssertSettings::mShowDialog},
        {"Debug_Assert_AllowContinue", &tAssertSettings::mAllowContinue},
        {"Debug_Assert_SetBreakpoint", &tAssertSettings::mSetBreakpoint},
        {"Debug_Assert_CrashHard", &tAssertSettings::mCrashHard},
        {"Debug_Assert_LogCallstack", &tAssertSettings::mLogCallstack},
    };
    for (const tCase& c : cases)
    {
        tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(c.mName);
        ASSERT_NE(variable, nullptr) << c.mName;
        // Writing the variable must change the setting itself. Writing 0 to the setting afterwards
        // and reading the variable's text checks the other direction, which would fail if the
        // variable held its own copy.
        variable->fSetItemFromText(0, "7");
        EXPECT_EQ(fAssertSettings().*c.mField, 7u) << c.mName;
        fAssertSettings().*c.mField = 0;
        EXPECT_EQ(fValue(*variable), "0") << c.mName;
    }

    tDevVarBase* callStack = tDevMenu::fInstance().fFindVariable("Debug_Assert_Dialog_ShowCppCallStack");
    ASSERT_NE(callStack, nullptr);
    // This switch is reached through functions, not a field: setting it in code must show in the
    // variable, and a text or number given to the variable must show in `fAssertShowCppCallStack`.
    fSetAssertShowCppCallStack(true);
    EXPECT_EQ(fValue(*callStack), "true");
    callStack->fSetItemFromText(0, "false");
    EXPECT_FALSE(fAssertShowCppCallStack());
    // The cast relies on this variable being a `tDevVarBool`; it reads the value by the bool
    // conversion that code would use.
    EXPECT_FALSE(*static_cast<tDevVarBool*>(callStack));
    fNumbers(*callStack, 1.0f);
    EXPECT_TRUE(fAssertShowCppCallStack());
    fAssertSettings() = saved;
}

// A callback gets the current text in `args.mText`, and whatever it leaves there becomes the new
// text. The direction tells what ran it: 2 for the left key, 1 for the right shoulder, 0 for a
// text.
TEST(DevVar, CallbacksRunAndRelabel)
{
    struct tCalls
    {
        std::vector<std::string> mTexts;
        std::vector<u8> mDirections;
    } calls;
    // The variable is given the address of `calls` as context, so `calls` is declared first and
    // outlives it.
    tDevVarCallback command("DevVarTest_Command", "Go",
                            {&calls, [](void* context, tDevVarCallbackArgs& args)
                             {
                                 auto& record = *static_cast<tCalls*>(context);
                                 record.mTexts.push_back(args.mText);
                                 record.mDirections.push_back(args.mDirection);
                                 args.mText = "Done " + std::to_string(record.mTexts.size());
                             }});
    EXPECT_EQ(fValue(command), "Go");
    tFakeDevMenuInput input;
    // Nothing is pressed, so being handled by the menu must not run the callback.
    command.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.1f);
    EXPECT_TRUE(calls.mTexts.empty());
    input.fPressKey(cKeyLeft);
    command.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.1f);
    input.fReleaseAll();
    input.mPadDown = cPadRightShoulder;
    command.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.1f);
    command.fSetFromText("from a file");
    // The second run receives "Done 1", the label the first one wrote. The third receives the
    // given text in place of "Done 2", and leaves "Done 3".
    EXPECT_EQ(calls.mTexts, (std::vector<std::string>{"Go", "Done 1", "from a file"}));
    EXPECT_EQ(calls.mDirections, (std::vector<u8>{2, 1, 0}));
    EXPECT_EQ(fValue(command), "Done 3");
}

TEST(DevVar, VectorsAndColours)
{
    const f32 value[4] = {1, 2, 3, 4};
    const f32 minimum[4] = {0, 0, 0, 0};
    const f32 maximum[4] = {10, 10, 10, 10};
    // The last argument asks for five rows, one more than there are components. Rows 0 to 3 are
    // named by letter, and row 4 by its number in four digits.
    tDevVarVector4 vector("DevVarTest_Vector", value, minimum, maximum, 1, tDevVarVector::cComponentNames, 5);
    EXPECT_EQ(vector.fRowCount(), 5u);
    EXPECT_EQ(fItem(vector, 1), "Vector: Y");
    EXPECT_EQ(fItem(vector, 4), "Vector: 0004");
    EXPECT_EQ(vector.fFindItem("Vector: Z"), 2);
    EXPECT_EQ(fValue(vector, 3), "4.0");
    // 5.56 becomes 5.6 at one decimal and 20 is held to 10; the other two components arrive as
    // missing.
    fNumbers(vector, 5.56f, 20.0f);
    EXPECT_FLOAT_EQ(vector.mValue[0], 5.6f);
    EXPECT_EQ(vector.mValue[1], 10.0f);
    EXPECT_EQ(vector.mValue[2], 3.0f) << "components not given keep their value";
    vector.fSetItemFromText(3, "0.26");
    EXPECT_FLOAT_EQ(vector.mValue[3], 0.3f);
    // The fourth component doubles as the alpha of the row's colour, so setting it to 0.3 shows
    // there too.
    EXPECT_FLOAT_EQ(vector.fRowColour().mAlpha, 0.3f);

    // Bound to three floats, so the fourth of the numbers given must not be written. With no
    // fourth component the row's alpha is 0.
    f32 bound[3] = {0, 0, 0};
    tDevVarVec3Ref position("DevVarTest_Position", bound, minimum, maximum, 2);
    fNumbers(position, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(bound[2], 3.0f);
    EXPECT_EQ(position.fRowColour().mAlpha, 0.0f);

    const f32 unit[4] = {1, 1, 1, 1};
    const f32 grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    tDevVarColour colour("DevVarTest_Colour", grey, minimum, unit, true);
    // A colour takes a single row whose text is a fixed word, yet it still has separate components
    // to set.
    EXPECT_EQ(colour.fRowCount(), 1u);
    EXPECT_EQ(fValue(colour), "Color");
    EXPECT_EQ(fItem(colour), "Colour");
    fNumbers(colour, 0.25f, 2.0f);
    EXPECT_EQ(colour.mColour[0], 0.25f);
    EXPECT_EQ(colour.mColour[1], 1.0f);
    EXPECT_EQ(colour.mColour[2], 0.5f);
    tFakeDevMenuInput input;
    // The left stick's x axis moves red and the held right shoulder raises alpha. Over half a
    // second both move by 0.1: red from 0.25 to 0.15, alpha from 0.5 to 0.6.
    input.mSticks[cStickLeftX] = -1.0f;
    input.mPadHeld = cPadRightShoulder;
    colour.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(colour.mValue[0], 0.15f);
    EXPECT_FLOAT_EQ(colour.mValue[3], 0.6f);
    EXPECT_FLOAT_EQ(colour.fRowColour().mRed, 0.15f);
}

// The game's colours show red, green and blue; alpha is kept, within the one limit, unshown.
TEST(DevVar, GameColoursKeepAlphaUnshownAndTheirColourInStep)
{
    const f32 tint[4] = {0.2f, 0.4f, 0.6f, 3.0f};
    // One pair of limits, 0 and 2, serves all components, so the alpha of 3.0 is already cut to
    // 2.0 by the constructor.
    tDevVarColour colour("DevVarTest_GameColour", tint, 0.0f, 2.0f, 1);
    EXPECT_EQ(colour.mComponents, 3u);
    EXPECT_EQ(colour.mFlag, 1);
    EXPECT_EQ(colour.fRowCount(), 1u);
    EXPECT_EQ(fValue(colour), "Color");
    EXPECT_EQ(colour.mValue[3], 2.0f) << "alpha within the limit";
    EXPECT_EQ(colour.fRowColour().mAlpha, 1.0f) << "not shown";
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(colour.mColour[i], tint[i]) << i;
    }
    // Numbers: every component within 0 to 2, rounded to four decimals; alpha too.
    fNumbers(colour, 1.23456f, 5.0f, -1.0f, -4.0f);
    EXPECT_FLOAT_EQ(colour.mValue[0], 1.2346f);
    EXPECT_EQ(colour.mValue[1], 2.0f);
    EXPECT_EQ(colour.mValue[2], 0.0f);
    EXPECT_EQ(colour.mValue[3], 0.0f);
    // Blue is set by text and green by the stick, so the loop below checks that `mColour` follows
    // `mValue` on both paths.
    colour.fSetItemFromText(2, "0.5");
    tFakeDevMenuInput input;
    input.mSticks[cStickLeftY] = -1.0f;
    // A full second with the stick at -1 takes green from 2.0 to 1.5.
    colour.fHandleInput(tDevMenu::fInstance(), 0, input, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(colour.mValue[1], 1.5f);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(colour.mColour[i], colour.mValue[i]) << i;
    }
}

TEST(DevVar, FourFloatsRoundClampAndStepEachComponent)
{
    const f32 value[4] = {0.5f, 0.0f, 50.0f, 1.0f};
    const f32 minimum[4] = {-1.0f, 0.0f, 0.0f, 5.0f};
    const f32 maximum[4] = {1.0f, 100.0f, 100.0f, 2.0f}; // w: minimum above maximum
    tDevVarVector4 vector("DevVarTest_FourFloats", value, minimum, maximum, 3);
    EXPECT_EQ(fValue(vector, 0), "0.500");
    EXPECT_EQ(fItem(vector, 3), "FourFloats: W");

    // The numbers meet one case each: rounding to 0.123, the maximum, the minimum, and limits that
    // cross, where the maximum of 2 is applied before the minimum of 5.
    fNumbers(vector, 0.12345f, 1000.0f, -5.0f, 1.5f);
    EXPECT_EQ(vector.mValue[0], 0.123f);
    EXPECT_EQ(vector.mValue[1], 100.0f);
    EXPECT_EQ(vector.mValue[2], 0.0f);
    EXPECT_EQ(vector.mValue[3], 5.0f) << "a minimum above the maximum wins";

    vector.fSetItemFromText(4, "7");
    vector.fSetFromText("1 2 3 4");
    EXPECT_EQ(vector.mValue[0], 0.123f) << "neither row 4 nor the whole value is set from text";
    EXPECT_EQ(vector.mValue[1], 100.0f);
    // Three decimals turn 42.4242 into 42.424, which is where the held left key starts from below.
    vector.fSetItemFromText(2, "42.4242");
    EXPECT_EQ(vector.mValue[2], 42.424f);

    // Held keys step a component by whole thousandths, never past its limits.
    tFakeDevMenuInput input;
    f32 time = 0.0f;
    for (u32 row = 0; row < 4; ++row)
    {
        // At 0.125 s a frame, 120 frames hold the key for 15 s, long enough for the growing factor
        // to carry row 0 up to 1 and row 2 down to 0. Rows 1 and 3 start on a limit and have to
        // stay there.
        for (u32 i = 0; i < 120; ++i)
        {
            const f32 before = vector.mValue[row];
            input.fHoldKey(row == 2 ? cKeyLeft : cKeyRight);
            time += 0.125f;
            vector.fHandleInput(tDevMenu::fInstance(), row, input, time, 0.125f);
            const f32 after = vector.mValue[row];
            // Row 3 has a minimum above its maximum, so 5.0 is the one value it may hold.
            EXPECT_GE(after, row == 3 ? 5.0f : minimum[row]) << row;
            EXPECT_LE(after, row == 3 ? 5.0f : maximum[row]) << row;
            // The difference is taken in double to add no rounding of its own; the tolerance
            // covers that of the two stored floats.
            const f64 thousandths = (static_cast<f64>(after) - before) * 1000.0;
            // A step that lands on a limit may have been cut short, so it is not held to whole
            // thousandths.
            if (after != minimum[row] && after != maximum[row])
            {
                EXPECT_NEAR(thousandths, std::round(thousandths), 0.05) << row << " " << i;
            }
        }
        input.fReleaseAll();
        // A pause beyond the 0.2 s that ends a repeat, so the next row starts again with small
        // steps.
        time += 1.0f;
    }
    EXPECT_EQ(vector.mValue[0], 1.0f) << "stepped up to the maximum";
    EXPECT_EQ(vector.mValue[2], 0.0f) << "stepped down to the minimum";
    EXPECT_EQ(vector.mValue[3], 5.0f);
}

// The reference count of `a` shows how many elements hold it: a lost or doubled copy, or one not
// released, changes the count.
TEST(DynamicArray, InsertResizeAssign)
{
    tDynamicArray<tStringPtr> names;
    names.fPushBack(tStringPtr("b"));
    const tStringPtr a("a");
    names.fInsert(0, &a, 1);
    // The source lies inside the array being inserted into, so the result has to be right even
    // though the insertion moves elements.
    names.fInsert(1, &names[0], 1);
    ASSERT_EQ(names.fCount(), 3u);
    EXPECT_STREQ(names[0].fCStr(), "a");
    EXPECT_STREQ(names[1].fCStr(), "a");
    EXPECT_STREQ(names[2].fCStr(), "b");
    EXPECT_EQ(a.fRefCount(), 3);
    // Shrinking destroys the second "a" and the "b", which lowers the count from 3 to 2; growing
    // again adds a null string.
    names.fResize(1);
    EXPECT_EQ(a.fRefCount(), 2);
    names.fResize(2);
    EXPECT_TRUE(names[1].fNull());
    tDynamicArray<tStringPtr> copy(names);
    EXPECT_EQ(a.fRefCount(), 3);
    // Assigns an array from its own second element, a null string: it has to be read before the
    // old contents are released.
    copy.fAssign(&copy[1], 1);
    EXPECT_TRUE(copy[0].fNull());
    names.fDeleteArray();
    EXPECT_EQ(names.fCount(), 0u);
    // With both arrays rid of it, the local `a` holds the last reference.
    EXPECT_EQ(a.fRefCount(), 1);
}
} // namespace Ekr
