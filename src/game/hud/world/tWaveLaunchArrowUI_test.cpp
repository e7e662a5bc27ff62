// The wave-launch arrow: its life and fades, its bounce over a point on screen, its place on the
// inset border for a point behind the camera, and its turn the short way round.

#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/world/tWaveLaunchArrowUI.hpp"

#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace Gav::Gui::Testing
{
namespace
{
using tCalls = std::vector<std::string>;
using Ekr::Math::tVec3f;
using WaveLaunchArrow = tHudTestScripts;

constexpr Ekr::f32 cDegrees = 3.14159265f / 180.0f;

// "Set((x y),angle,alpha)" split into its numbers.
struct tSet
{
    Ekr::f32 mX = 0.0f, mY = 0.0f, mAngle = 0.0f, mAlpha = 0.0f;
};
tSet fParseSet(const std::string& call)
{
    tSet set;
    EXPECT_EQ(std::sscanf(call.c_str(), "Set((%f %f),%f,%f)", &set.mX, &set.mY, &set.mAngle, &set.mAlpha), 4)
        << call;
    return set;
}

// Duration 8 with the default half-second fade-in and one-second fade-out: 8.5 s in all.
TEST_F(WaveLaunchArrow, LivesItsDurationAndFadeInAndFadesBothWays)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    Ekr::tRefCounterPtr<Ekr::tEntity> marker(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<tWaveLaunchArrowUI> arrow(new tWaveLaunchArrowUI(user.fGetRawPtr(), 8.0f));
    marker->fAttachChild(arrow.fGetRawPtr());
    arrow->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(fTakeCalls(), (tCalls{"Show(1)"}));
    EXPECT_FLOAT_EQ(arrow->fRemaining(), 8.5f);

    // Ticks of a quarter second: the alpha after each, by the rule's three parts.
    std::vector<Ekr::f32> alphas;
    for (int tick = 0; tick < 34; ++tick)
    {
        arrow->fTick(0.25f);
        for (const std::string& call : fTakeCalls())
        {
            alphas.push_back(fParseSet(call).mAlpha);
        }
    }
    ASSERT_EQ(alphas.size(), 33u) << "the last tick deletes the arrow instead of placing it";
    EXPECT_NEAR(alphas[0], 0.5f, 1e-3f);
    EXPECT_NEAR(alphas[1], 1.0f, 1e-3f);
    EXPECT_NEAR(alphas[29], 1.0f, 1e-3f) << "1 s left";
    EXPECT_NEAR(alphas[30], 0.75f, 1e-3f);
    EXPECT_NEAR(alphas[32], 0.25f, 1e-3f);
    EXPECT_EQ(marker->fChildCount(), 0u) << "deleted";
    arrow->fTick(0.25f);
    EXPECT_EQ(fTakeCalls(), tCalls{});
}

// On screen and inside the inset: pointing at angle 0, drawn above the point by
// 25 x sin(pi t)^2 (half a hertz, its absolute value bouncing once a second).
TEST_F(WaveLaunchArrow, BouncesAboveAPointOnScreen)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const Ekr::tRefCounterPtr<tWaveLaunchArrowUI> arrow(new tWaveLaunchArrowUI(user.fGetRawPtr(), 8.0f));
    arrow->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    fTakeCalls();
    for (int tick = 1; tick <= 8; ++tick)
    {
        arrow->fTick(0.125f);
        const tCalls calls = fTakeCalls();
        ASSERT_EQ(calls.size(), 1u);
        const tSet set = fParseSet(calls[0]);
        const Ekr::f32 bounce = std::sin(3.14159265f * 0.125f * tick);
        EXPECT_NEAR(set.mX, 640.0f, 0.01f);
        EXPECT_NEAR(set.mY, 360.0f - 25.0f * bounce * bounce, 0.01f) << tick;
        EXPECT_NEAR(set.mAngle, 0.0f, 1e-4f);
    }
}

// Behind the camera the viewport gives the point mirrored through the screen; the arrow sits
// where the line from the inset's centre towards it meets the inset border (the safe rectangle
// (36, 64, 684, 1216) moved in by 30).
TEST_F(WaveLaunchArrow, SitsOnTheInsetBorderForAPointBehindTheCamera)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const Ekr::tRefCounterPtr<tWaveLaunchArrowUI> arrow(new tWaveLaunchArrowUI(user.fGetRawPtr(), 8.0f));
    const tVec3f point(30.0f, 5.0f, -10.0f);
    arrow->fMoveTo(point);
    Ekr::Math::tVec3f mirrored;
    ASSERT_FALSE(user->fViewport()->fOnScreen(point, mirrored));
    fTakeCalls();
    // After a whole second the bounce is 0, so the arrow is on the border itself.
    for (int tick = 0; tick < 4; ++tick)
    {
        arrow->fTick(0.25f);
    }
    const tCalls calls = fTakeCalls();
    ASSERT_EQ(calls.size(), 4u);
    const tSet set = fParseSet(calls.back());
    const Ekr::f32 cx = 640.0f, cy = 360.0f, halfWidth = 546.0f, halfHeight = 294.0f;
    const Ekr::f32 dx = mirrored.x - cx, dy = mirrored.y - cy;
    const Ekr::f32 scale = std::fmax(std::fabs(dx) / halfWidth, std::fabs(dy) / halfHeight);
    EXPECT_NEAR(set.mX, cx + dx / scale, 0.05f);
    EXPECT_NEAR(set.mY, cy + dy / scale, 0.05f);
    const bool onBorder = std::fabs(set.mX - 94.0f) < 0.05f || std::fabs(set.mX - 1186.0f) < 0.05f ||
                          std::fabs(set.mY - 66.0f) < 0.05f || std::fabs(set.mY - 654.0f) < 0.05f;
    EXPECT_TRUE(onBorder) << calls.back();
}

TEST_F(WaveLaunchArrow, TurnsTheShortWayRound)
{
    const struct
    {
        Ekr::f32 mFrom, mTo, mTurn;
    } cases[] = {
        {170.0f, -170.0f, 20.0f}, {-170.0f, 170.0f, -20.0f}, {10.0f, 40.0f, 30.0f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        const Ekr::f32 from = tWaveLaunchArrowUI::fUnwrapAngle(c.mFrom * cDegrees, c.mTo * cDegrees);
        EXPECT_NEAR((c.mTo * cDegrees - from) / cDegrees, c.mTurn, 1e-3f) << c.mFrom << " to " << c.mTo;
        // The same direction as where it started.
        EXPECT_NEAR(std::cos(from), std::cos(c.mFrom * cDegrees), 1e-5f);
        EXPECT_NEAR(std::sin(from), std::sin(c.mFrom * cDegrees), 1e-5f);
    }
}

TEST_F(WaveLaunchArrow, AVirtualViewportsArrowRunsHidden)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    user->fViewport()->fSetVirtual(true);
    const Ekr::tRefCounterPtr<tWaveLaunchArrowUI> arrow(new tWaveLaunchArrowUI(user.fGetRawPtr(), 8.0f));
    ASSERT_NE(arrow->fElement().fCanvas().fNative(), nullptr);
    EXPECT_TRUE(arrow->fElement().fCanvas().fNative()->fInvisible());
    arrow->fTick(0.25f);
    EXPECT_EQ(fTakeCalls().size(), 2u) << "shown and placed all the same";
}
} // namespace
} // namespace Gav::Gui::Testing
