#include "engine/ui/tFuiPlayer.hpp"

#include "engine/ui/tFuiTest_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
namespace Flash = Platform::Flash;

struct tRect
{
    f32 mLeft;
    f32 mTop;
    f32 mWidth;
    f32 mHeight;
};

tRect fRectOf(const Math::tRect& rect)
{
    return {rect.mLeft, rect.mTop, rect.mRight - rect.mLeft, rect.mBottom - rect.mTop};
}

bool operator==(const tRect& a, const tRect& b)
{
    return a.mLeft == b.mLeft && a.mTop == b.mTop && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}

std::ostream& operator<<(std::ostream& out, const tRect& rect)
{
    return out << rect.mLeft << "," << rect.mTop << " " << rect.mWidth << "x" << rect.mHeight;
}

// Expected areas by hand: U = H x 1.7777778; W > U gives trunc(U + 0.5) wide, centred; else
// trunc(W / 1.7777778 + 0.5) high, centred.
TEST(FuiPlayerArea, TheAreaIs16By9InsideTheBackBuffer)
{
    struct tCase
    {
        s32 mWidth;
        s32 mHeight;
        tRect mArea;
    };
    const tCase cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},   // exactly 16:9: the second branch, top 0
        {2560, 1080, {320, 0, 1920, 1080}}, // wider: bars left and right
        {1024, 768, {0, 96, 1024, 576}},    // narrower: bars above and below
        {1280, 1024, {0, 152, 1280, 720}},  {0, 0, {0, 0, 0, 0}},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fRectOf(tFuiPlayer::fFitArea(c.mWidth, c.mHeight)), c.mArea)
            << c.mWidth << "x" << c.mHeight;
    }
}

class FuiPlayer : public tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        fWriteMovie("gui/flash/hud.swf", "movie tHudRoot\nnumber value\n");
        mPlayer = tFuiSystem::fInstance().fLoadAndPlayMovie(tFilePathPtr("gui/flash/hud.swf"), 1);
        ASSERT_TRUE(mPlayer);
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        tFuiTest::TearDown();
    }
    // The events the player received since the last call.
    std::vector<std::string> fEvents()
    {
        std::vector<std::string> events;
        for (const std::string& call : fCallsOf(mPlayer))
        {
            if (call.rfind("Event ", 0) == 0)
            {
                events.push_back(call.substr(6));
            }
        }
        Flash::Test::fClearCalls();
        return events;
    }
    tFuiPlayerPtr mPlayer;
};

// The resized rectangle by hand: f = 1 for a landscape rectangle, else 0.5; the shift s = W x f
// when left > w0 x 0.5 - 10. The half of a split one above the other (more than twice as wide
// as high) takes half the area's height, the lower half when top > h0 x 0.5 - 10.
TEST_F(FuiPlayer, AScreenResizeFitsTheAreaAgainAndHalvesAPortraitOne)
{
    struct tCase
    {
        tRect mFrom;
        u32 mWidth;
        u32 mHeight;
        tRect mTo;
        s32 mDisplayWidth;
        s32 mDisplayHeight;
        bool mSplitScreenHalf = false;
    };
    const tCase cases[] = {
        // Landscape, narrower screen: m = trunc(1280 / 1.7777778 + 0.5) = 720, top (1024 - 720) / 2,
        // and the display size W x m.
        {{0, 0, 1920, 1080}, 1280, 1024, {0, 152, 1280, 720}, 1280, 720},
        // Landscape, wider screen: m = 1920, left (2560 - 1920) / 2.
        {{0, 0, 1920, 1080}, 2560, 1080, {320, 0, 1920, 1080}, 1920, 1080},
        // Portrait on the left (0 <= 480 - 10): no shift, half the width.
        {{0, 0, 960, 1080}, 1920, 1080, {0, 0, 960, 1080}, 960, 1080},
        // Portrait on the right (960 > 470): shifted by half the screen.
        {{960, 0, 960, 1080}, 1920, 1080, {960, 0, 960, 1080}, 960, 1080},
        // Portrait on the right of a wider screen: m = 1920, left 320 + 1280.
        {{960, 0, 960, 1080}, 2560, 1080, {1600, 0, 960, 1080}, 960, 1080},
        // The upper and lower halves of a split one above the other (wider than twice their
        // height): half the 16:9 area's height, the lower one (top 360 > 180 - 10) below its
        // middle. At 1280 x 720 they stay.
        {{0, 0, 1280, 360}, 1280, 720, {0, 0, 1280, 360}, 1280, 360, true},
        {{0, 360, 1280, 360}, 1280, 720, {0, 360, 1280, 360}, 1280, 360, true},
        // On a narrower screen the area is 1280 x 720 from 152 down: halves from 152 and 512.
        {{0, 0, 1920, 540}, 1280, 1024, {0, 152, 1280, 360}, 1280, 360, true},
        {{0, 540, 1920, 540}, 1280, 1024, {0, 512, 1280, 360}, 1280, 360, true},
        // On a wider one the area is 1920 x 1080 from 320 across: halves from 0 and 540.
        {{0, 0, 1920, 540}, 2560, 1080, {320, 0, 1920, 540}, 1920, 540, true},
        {{0, 540, 1920, 540}, 2560, 1080, {320, 540, 1920, 540}, 1920, 540, true},
        // A full-screen movie as wide on a very wide screen (840 x 360) stays whole: the 16:9
        // area, m = 640, from (840 - 640) / 2.
        {{0, 0, 840, 360}, 840, 360, {100, 0, 640, 360}, 640, 360},
    };
    for (const tCase& c : cases)
    {
        mPlayer->fSetPosition(c.mFrom.mLeft, c.mFrom.mTop);
        mPlayer->fSetDisplaySize(c.mFrom.mWidth, c.mFrom.mHeight);
        mPlayer->fSetPosition(c.mFrom.mLeft, c.mFrom.mTop);
        mPlayer->fSetSplitScreenHalf(c.mSplitScreenHalf);
        mPlayer->fOnScreenResize(c.mWidth, c.mHeight);
        EXPECT_EQ(fRectOf(mPlayer->fRect()), c.mTo) << c.mFrom << " on " << c.mWidth << "x" << c.mHeight;
        s32 width = 0;
        s32 height = 0;
        ASSERT_TRUE(Flash::Test::fDisplaySize(mPlayer->fHandle(), width, height));
        EXPECT_EQ(width, c.mDisplayWidth) << c.mFrom;
        EXPECT_EQ(height, c.mDisplayHeight) << c.mFrom;
    }
}

TEST_F(FuiPlayer, MouseInputIsHeldInsideTheRectangle)
{
    mPlayer->fSetPosition(100.0f, 50.0f);
    mPlayer->fSetDisplaySize(640.0f, 360.0f);
    fEvents();
    mPlayer->fOnMouseMove(20.0f, 500.0f);
    mPlayer->fOnMouseMove(740.5f, 49.0f);
    mPlayer->fOnMouseMove(300.9f, 60.2f);
    mPlayer->fOnMouseWheel(360);
    mPlayer->fOnMouseWheel(-240);
    mPlayer->fOnMouseWheel(60);
    // Type, key, x, y, wheel.
    EXPECT_EQ(fEvents(), (std::vector<std::string>{"7 0 0 360 0", "7 0 640 0 0", "7 0 200 10 0",
                                                   "8 0 0 0 120", "8 0 0 0 -120", "8 0 0 0 60"}));

    mPlayer->fOnMouseButton(0, true);
    mPlayer->fOnMouseButton(0, false);
    mPlayer->fOnMouseButton(1, true);
    mPlayer->fOnMouseButton(1, false);
    mPlayer->fOnMouseButton(2, true);
    mPlayer->fOnMouseButton(2, false);
    mPlayer->fOnMouseButton(3, true);
    EXPECT_EQ(fEvents(), (std::vector<std::string>{"1 0 0 0 0", "2 0 0 0 0", "5 0 0 0 0", "6 0 0 0 0",
                                                   "3 0 0 0 0", "4 0 0 0 0"}))
        << "left, middle, right; a fourth button sends nothing";
}

TEST_F(FuiPlayer, KeysAndGamepadButtonsArriveAsTheMoviesKeyCodes)
{
    struct tCase
    {
        bool mGamepad;
        u32 mInput;
        u32 mCode;
    };
    const tCase cases[] = {
        {false, 27, 32},                                                               // Escape like Space
        {false, 32, 32},      {false, 13, 13},     {false, 65, 37},                    // A as Left
        {false, 87, 38},      {false, 98, 65},     {false, 101, 221},  {false, 66, 0}, // not mapped
        {true, 0x0020, 32},                                                            // Back like Space
        {true, 0x0010, 13},   {true, 0x1000, 65},  {true, 0x8000, 89}, {true, 0x400000, 39},
        {true, 0x80000, 192}, {true, 0x0080, 221}, {true, 0x40000, 0}, // not mapped
    };
    for (const tCase& c : cases)
    {
        fEvents();
        if (c.mGamepad)
        {
            mPlayer->fOnGamepadButton(c.mInput, true);
            mPlayer->fOnGamepadButton(c.mInput, false);
        }
        else
        {
            mPlayer->fOnKeyboardKey(c.mInput, true);
            mPlayer->fOnKeyboardKey(c.mInput, false);
        }
        const std::vector<std::string> expected =
            c.mCode == 0 ? std::vector<std::string>()
                         : std::vector<std::string>{"10 " + std::to_string(c.mCode) + " 0 0 0",
                                                    "9 " + std::to_string(c.mCode) + " 0 0 0"};
        EXPECT_EQ(fEvents(), expected) << (c.mGamepad ? "button " : "key ") << c.mInput;
    }
    mPlayer->fOnKeyEvent(77, Flash::cEventKeyDown);
    EXPECT_EQ(fEvents(), (std::vector<std::string>{"10 77 0 0 0"}));
}

TEST_F(FuiPlayer, APlayerWithoutAHandleSendsNothing)
{
    tFuiPlayerPtr empty(new tFuiPlayer(Flash::tPlayer::cNone, tResourcePtr()));
    Flash::Test::fClearCalls();
    empty->fOnMouseMove(1.0f, 1.0f);
    empty->fOnKeyboardKey(13, true);
    empty->fOnMouseWheel(120);
    empty->fOnMouseButton(0, true);
    EXPECT_TRUE(Flash::Test::fCalls().empty());
    tFuiValuePath path;
    EXPECT_FALSE(empty->fMakeValuePath("value", path));
}
} // namespace
} // namespace Ekr
