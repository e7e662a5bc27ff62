/*
 * Drives a display that has a row height but no font, so nothing is drawn, and checks its folder,
 * selection, layout and texts. The fixture puts four rows into one folder, opens the display and
 * spends the tick that ignores input; the tests then set keys or pad buttons on a fake input, tick
 * once per frame and read the state back. Pause flips are counted through hooks that write two
 * globals. The last test makes its own display, to start from a closed one.
 */
#include "engine/user/tDevMenuDisplay.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tFakeDevMenuInput_test.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// Globals, because the pause hooks are plain function pointers, to which a lambda with captures
// does not convert.
bool gPaused = false;
u32 gPauseFlips = 0;

// Rows of the folder "DmNav": 0 ".\Alpha\...", 1 ".\beta\...", 2 Count, 3 Flag.
class DevMenuDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gPaused = false;
        gPauseFlips = 0;
        tDevMenuDisplay::fSetPauseHooks([] { return gPaused; },
                                        [](bool paused)
                                        {
                                            gPaused = paused;
                                            ++gPauseFlips;
                                        });
        mDisplay.fReset(nullptr, cLineHeight);
        ASSERT_TRUE(mDisplay.fSelectFolder("DmNav"));
        ASSERT_TRUE(mDisplay.fOpen(Math::tVec2f(64.0f, 36.0f), 648.0f));
        // The frame that opens the display acts on no input.
        fTick();
    }
    // The hooks are static and would stay set for the tests that follow.
    void TearDown() override { tDevMenuDisplay::fSetPauseHooks(nullptr, nullptr); }

    void fTick() { mDisplay.fTick(mInput, 0.1f); }
    void fPress(u32 key)
    {
        mInput.fPressKey(key);
        fTick();
        mInput.fReleaseAll();
    }
    // A button is both down and held in the frame of its press, so both masks are set. Clearing
    // them afterwards makes the next press a new one.
    void fPressPad(u32 mask)
    {
        mInput.fReleaseAll();
        mInput.mPadDown = mask;
        mInput.mPadHeld = mask;
        fTick();
        mInput.fReleaseAll();
    }
    std::string fPath() const { return tDevMenu::fPathText(*mDisplay.fFolder()); }

    static constexpr f32 cLineHeight = 16.0f;
    // Flag is declared before Count yet comes after it in the folder: the rows do not follow the
    // order of construction.
    tDevVarBool mFlag{"DmNav_Flag", false};
    tDevVarU32 mCount{"DmNav_Count", 5, 0, 100, 0};
    tDevVarBool mAlpha{"DmNav_Alpha_One", false};
    tDevVarBool mBeta{"DmNav_beta_Two", false};
    tDevVarBool mBetaMore{"DmNav_beta_Three", false};
    tFakeDevMenuInput mInput;
    // Declared last, so that it is destroyed before the variables its folder lists.
    tDevMenuDisplay mDisplay;
};

TEST_F(DevMenuDisplay, UpAndDownWrapAndRepeatWhileHeld)
{
    struct tCase
    {
        const char* mName;
        s32 mFrom;
        u32 mKey;
        u32 mPad;
        // Frames the key or button stays held (1: one press).
        u32 mFrames;
        s32 mTo;
    };
    // Over twelve frames the selection moves on frames 1, 11 and 12, from row 0 to 3; within ten
    // frames only the first one moves it.
    const std::vector<tCase> cases = {
        {"down", 1, cKeyDown, 0, 1, 2},
        {"down at the last row wraps to 0", 3, cKeyDown, 0, 1, 0},
        {"up at row 0 wraps to the last", 0, cKeyUp, 0, 1, 3},
        {"a held key waits ten frames", 0, cKeyDown, 0, 10, 1},
        {"then moves every frame", 0, cKeyDown, 0, 12, 3},
        {"pad down", 0, 0, cPadDpadDown, 1, 1},
        {"pad up wraps", 0, 0, cPadDpadUp, 1, 3},
    };
    for (const tCase& c : cases)
    {
        // Starts each case from Count's row 2; reaching row 1 from there takes three presses,
        // through 3 and 0.
        ASSERT_TRUE(mDisplay.fSelectVariable("DmNav_Count"));
        fTick();
        // Down from row 2 to the start row, a whole round at most.
        for (u32 press = 0; press < 4 && mDisplay.fSelection() != c.mFrom; ++press)
        {
            fPress(cKeyDown);
        }
        ASSERT_EQ(mDisplay.fSelection(), c.mFrom) << c.mName;
        mInput.fReleaseAll();
        for (u32 frame = 0; frame < c.mFrames; ++frame)
        {
            if (c.mKey != 0)
            {
                mInput.fHoldKey(c.mKey);
            }
            else
            {
                // The down mask is set for the first frame only, so later frames see a held
                // button. A key needs no such split, as each fHoldKey call adds a frame to its
                // hold.
                mInput.mPadDown = frame == 0 ? c.mPad : 0;
                mInput.mPadHeld = c.mPad;
            }
            fTick();
        }
        mInput.fReleaseAll();
        EXPECT_EQ(mDisplay.fSelection(), c.mTo) << c.mName;
        EXPECT_EQ(fPath(), "$:\\DmNav") << c.mName;
    }
}

TEST_F(DevMenuDisplay, EnterOpensAFolderBackReturnsAndEachKeepsItsRow)
{
    fPress(cKeyDown);
    ASSERT_EQ(mDisplay.fSelection(), 1);
    fPress(cKeyReturn);
    EXPECT_EQ(fPath(), "$:\\DmNav\\beta");
    EXPECT_EQ(mDisplay.fSelection(), 0) << "a folder not seen before starts at its first row";
    EXPECT_EQ(gPauseFlips, 1u) << "Return on a sub-folder row also flips the pause";
    EXPECT_TRUE(gPaused);

    fPress(cKeyDown);
    fPress(cKeyEscape);
    EXPECT_EQ(fPath(), "$:\\DmNav");
    EXPECT_EQ(mDisplay.fSelection(), 1) << "the row selected when it was left";
    // A opens the folder as Return does but leaves the pause alone, so the count is still 1
    // further down.
    fPressPad(cPadA);
    EXPECT_EQ(fPath(), "$:\\DmNav\\beta");
    EXPECT_EQ(mDisplay.fSelection(), 1) << "re-entered at the row it was left at";
    fPressPad(cPadB);
    EXPECT_EQ(fPath(), "$:\\DmNav");
    fPressPad(cPadB);
    fPressPad(cPadB);
    EXPECT_EQ(fPath(), "$:\\") << "back stops at the root";

    // Return with Esc held, or START with BACK held, leaves the pause alone.
    mInput.fReleaseAll();
    // Two calls make Esc a key that is already held, while Return, with one call, is newly
    // pressed.
    mInput.fHoldKey(cKeyEscape);
    mInput.fHoldKey(cKeyEscape);
    mInput.fHoldKey(cKeyReturn);
    fTick();
    mInput.fReleaseAll();
    mInput.mPadDown = cPadStart;
    mInput.mPadHeld = cPadStart | cPadBack;
    fTick();
    EXPECT_EQ(gPauseFlips, 1u);
    fPressPad(cPadStart);
    EXPECT_EQ(gPauseFlips, 2u);
    EXPECT_FALSE(gPaused);
}

TEST_F(DevMenuDisplay, TheSelectedVariableTakesTheRowInput)
{
    ASSERT_TRUE(mDisplay.fSelectVariable("DmNav_Flag"));
    EXPECT_EQ(mDisplay.fSelection(), 3) << "after the two sub-folders and Count's row";
    fPress(cKeyRight);
    EXPECT_TRUE(static_cast<bool>(mFlag));
    EXPECT_EQ(mCount.mValue, 5u);
    // Up moves from Flag's row 3 to Count's row 2, so the next right raises Count from 5 to 6.
    fPress(cKeyUp);
    fPress(cKeyRight);
    EXPECT_EQ(mCount.mValue, 6u);
    EXPECT_TRUE(static_cast<bool>(mFlag));
    // A sub-folder row passes nothing on.
    fPress(cKeyUp);
    fPress(cKeyLeft);
    EXPECT_EQ(mCount.mValue, 6u);
    EXPECT_FALSE(static_cast<bool>(mBeta));
}

TEST_F(DevMenuDisplay, LayoutAndTextsOfTheFolder)
{
    ASSERT_TRUE(mDisplay.fSelectVariable("DmNav_Count"));
    fTick();
    const tDevMenuDisplay::tLayout& layout = mDisplay.fLayout();
    // T = 36 + 10 + 16 + 10; L = 648 - T; V = floor(L / 16).
    EXPECT_FLOAT_EQ(layout.mListTop, 72.0f);
    EXPECT_FLOAT_EQ(layout.mListHeight, 576.0f);
    EXPECT_EQ(layout.mVisibleRows, 36);
    EXPECT_EQ(layout.mPathText, Math::tVec2f(74.0f, 46.0f));
    EXPECT_EQ(layout.mFolderList, Math::tVec2f(74.0f, 72.0f));
    // The two sub-folder lines push names, values and the bar down by two rows of 16.
    EXPECT_EQ(layout.mItemNames, Math::tVec2f(74.0f, 72.0f + 2 * 16.0f));
    EXPECT_EQ(layout.mItemValues, Math::tVec2f(54.0f, 72.0f + 2 * 16.0f));
    EXPECT_EQ(layout.mHighlightBar, Math::tVec2f(64.0f, 72.0f + 2 * 16.0f));
    EXPECT_EQ(layout.mSeparator, Math::tVec2f(64.0f, 36.0f + 16.0f + 15.0f));
    EXPECT_EQ(layout.mSwatch, Math::tVec2f(64.0f + 300.0f + 5.0f, 36.0f + 16.0f + 15.0f));
    const tDevMenuDisplay::tTexts& texts = mDisplay.fTexts();
    EXPECT_EQ(texts.mPath, "$:\\DmNav");
    EXPECT_EQ(texts.mFolders, ".\\Alpha\\...\n.\\beta\\...\n");
    EXPECT_EQ(texts.mNames, "Count\nFlag\n");
    EXPECT_EQ(texts.mValues, "5\nfalse\n");
}

TEST_F(DevMenuDisplay, ALongFolderScrollsToKeepTheSelectionShown)
{
    // Held by pointer so that each variable stays at one address while the vector grows; the
    // folder lists its variables by address.
    std::vector<std::unique_ptr<tDevVarBool>> rows;
    for (u32 i = 0; i < 50; ++i)
    {
        // Two digits make the order by name the same as the order by number, which puts V45 on row
        // 45.
        const std::string name = "DmScroll_V" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        rows.push_back(std::make_unique<tDevVarBool>(name.c_str(), false));
    }
    ASSERT_TRUE(mDisplay.fSelectVariable("DmScroll_V45"));
    fTick();
    // The first row is the selection less the 36 visible rows; the bar sits 36 rows down.
    EXPECT_EQ(mDisplay.fFirstRow(), 9);
    EXPECT_FLOAT_EQ(mDisplay.fLayout().mHighlightBar.y, 72.0f + 36 * 16.0f);
    EXPECT_FLOAT_EQ(mDisplay.fLayout().mItemNames.y, 72.0f);
    std::string expected;
    // Rows 9 to 45 are 37 lines: the 36 visible rows and the one the bar sits on.
    for (u32 i = 9; i <= 45; ++i)
    {
        expected += "V" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
    }
    EXPECT_EQ(mDisplay.fTexts().mNames, expected);
}

TEST_F(DevMenuDisplay, AFolderThatEmptiesSendsTheDisplayToTheRoot)
{
    auto only = std::make_unique<tDevVarBool>("DmGone_Only", false);
    ASSERT_TRUE(mDisplay.fSelectFolder("DmGone"));
    fTick();
    EXPECT_EQ(fPath(), "$:\\DmGone");
    // Destroying the folder's one variable takes the folder out of the tree while the display
    // still points to it; the next tick's check goes back to the root.
    only.reset();
    fTick();
    EXPECT_EQ(fPath(), "$:\\");
}

TEST(DevMenuDisplayOpen, NotWithoutALineHeightAndNoInputWhileClosed)
{
    tDevVarBool flag("DmClosed_Flag", false);
    tDevMenuDisplay display;
    display.fReset(nullptr);
    EXPECT_FALSE(display.fOpen(Math::tVec2f(0.0f, 0.0f), 720.0f));
    EXPECT_FALSE(display.fIsOpen());
    display.fReset(nullptr, 16.0f);
    ASSERT_TRUE(display.fSelectVariable("DmClosed_Flag"));
    tFakeDevMenuInput input;
    input.fPressKey(cKeyRight);
    display.fTick(input, 0.1f);
    EXPECT_FALSE(static_cast<bool>(flag)) << "a closed display takes no input";
    ASSERT_TRUE(display.fOpen(Math::tVec2f(0.0f, 0.0f), 720.0f));
    // The fake still has the press from before the open, so the key does reach this tick and is
    // dropped only because the display has just opened.
    display.fTick(input, 0.1f);
    EXPECT_FALSE(static_cast<bool>(flag)) << "nor does the frame that opens it";
    input.fPressKey(cKeyRight);
    display.fTick(input, 0.1f);
    EXPECT_TRUE(static_cast<bool>(flag));
    display.fClose();
    EXPECT_FALSE(display.fIsOpen());
    EXPECT_EQ(display.fSelection(), 0) << "the selection stays while closed";
}
} // namespace
} // namespace Ekr
