// Texts that follow world points: the world-to-screen texts' visibility, the floating text's
// pop-in, size, flight and end, and the text entity's box.

#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/world/tTextEntity.hpp"
#include "game/hud/world/tWorldSpaceFloatingText.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui::Testing
{
namespace
{
using Ekr::Math::tVec3f;
using WorldSpaceTexts = tHudTestScripts;

TEST_F(WorldSpaceTexts, ATextShowsOnlyInFrontOfItsUsersCamera)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const Ekr::tRefCounterPtr<Ekr::tUser> hidden = fMakeUser(0);
    hidden->fViewport()->fSetVirtual(true);
    Ekr::tRefCounterPtr<Ekr::tWorldToScreenSpaceText> text(new Ekr::tWorldToScreenSpaceText());
    text->fCreateTexts({}, {user, hidden}, *fHudLayer("hover0"));
    ASSERT_EQ(text->fTextCount(), 2u);
    EXPECT_EQ(fHudLayer("hover0")->fChildCount(), 2u);
    EXPECT_TRUE(text->fText(0).fInvisible());

    text->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    text->fProjectTexts();
    EXPECT_FALSE(text->fText(0).fInvisible());
    EXPECT_EQ(text->fText(0).fPosition(), tVec3f(640.0f, 360.0f, 0.0f));
    EXPECT_TRUE(text->fText(1).fInvisible()) << "a virtual viewport's text stays hidden";

    // Behind the camera it hides and keeps its place.
    text->fMoveTo(tVec3f(0.0f, 0.0f, -10.0f));
    text->fProjectTexts();
    EXPECT_TRUE(text->fText(0).fInvisible());
    EXPECT_EQ(text->fText(0).fPosition(), tVec3f(640.0f, 360.0f, 0.0f));

    text->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    {
        const Ekr::tScopedDevVar off("TrailerControls_RenderableCanvas_World2ScreenSpaceText_Show", "false");
        text->fProjectTexts();
        EXPECT_TRUE(text->fText(0).fInvisible());
    }
    text->fRemoveTexts();
    EXPECT_EQ(fHudLayer("hover0")->fChildCount(), 0u);
}

class FloatingTexts : public tHudTestScripts
{
protected:
    Ekr::tRefCounterPtr<tWorldSpaceFloatingText> fMake()
    {
        mUser = fMakeUser(0);
        Ekr::tRefCounterPtr<tWorldSpaceFloatingText> text(
            new tWorldSpaceFloatingText(mUser.fGetRawPtr(), 3, 0.0f));
        text->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
        return text;
    }
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
};

TEST_F(FloatingTexts, PopsInOverAThirdOfASecondThenHoldsItsSize)
{
    const auto text = fMake();
    EXPECT_EQ(fHudLayer("hover0")->fChildCount(), 1u);
    EXPECT_GE(text->mRiseSpeed, 2.0f);
    EXPECT_LT(text->mRiseSpeed, 6.0f);
    text->fUpdate(0.2f);
    EXPECT_NEAR(text->mSize, 0.2f / 0.29f, 1e-5f);
    text->fUpdate(0.1f);
    EXPECT_NEAR(text->mSize, 0.3f / 0.29f, 1e-5f);
    text->fUpdate(0.1f);
    EXPECT_NEAR(text->mSize, 0.3333f / 0.29f, 1e-5f) << "the frame that ends the pop-in takes its end's size";
    text->fUpdate(0.1f);
    EXPECT_NEAR(text->mSize, 0.3333f / 0.29f, 1e-5f) << "no growth from a third of a second on";
    EXPECT_NEAR(text->fGetPosition().y, text->mRiseSpeed * 0.5f, 1e-4f) << "it rises meanwhile";
}

// The size a text rests at is that of the pop-in's end (0.3333 / 0.29) at every frame length,
// a single long frame (a hitch as it comes) included.
TEST_F(FloatingTexts, RestsAtOneSizeWhateverTheFramesLength)
{
    for (const float step : {1.0f / 120.0f, 1.0f / 60.0f, 1.0f / 20.0f, 1.0f / 15.0f, 0.25f, 1.0f})
    {
        const auto text = fMake();
        for (float age = 0.0f; age < 1.0f; age += step)
        {
            text->fUpdate(step);
        }
        EXPECT_NEAR(text->mSize, 1.149310f, 1e-5f) << "frames of " << step << " s";
    }
}

// A fully faded-in text at size factor 1 and scale 1 is drawn at 1.75 times its size.
TEST_F(FloatingTexts, AFullTextAtTheEndOfItsPopInIsDrawnLarger)
{
    const auto text = fMake();
    text->fUpdate(0.29f);
    ASSERT_FLOAT_EQ(text->mSize, 1.0f);
    EXPECT_FLOAT_EQ(text->fText(0).fAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(text->fText(0).fScale().x, 1.75f);
    EXPECT_FLOAT_EQ(text->fText(0).fScale().y, 1.75f);
}

// Started, the flight waits a second, then lands on its target when mFlyTime is 1: 5 behind and
// 20 below the camera (the camera at the origin looking down +z; not single-player, so no
// sideways step).
TEST_F(FloatingTexts, TheFlightReachesItsTargetAtFlyTimeOne)
{
    mSinglePlayer = false;
    const auto text = fMake();
    text->mLifetime = 0.0f;
    text->mFadeAtEnd = 0;
    text->fFlyToHud();
    text->fUpdate(1.0f);
    EXPECT_FLOAT_EQ(text->mFlyTime, 0.0f);
    text->fUpdate(0.5f);
    text->fUpdate(0.5f);
    EXPECT_FLOAT_EQ(text->mFlyTime, 1.0f);
    const tVec3f at = text->fGetPosition();
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.y, -20.0f, 1e-4f);
    EXPECT_NEAR(at.z, -5.0f, 1e-4f);
    EXPECT_NEAR(text->mSize, 0.3f, 1e-5f) << "1.3 - mFlyTime, unclamped";
}

TEST_F(FloatingTexts, HiddenByItsVariableItStillAgesAndGoes)
{
    const auto text = fMake();
    Ekr::tRefCounterPtr<Ekr::tEntity> parent(new Ekr::tEntity());
    parent->fAttachChild(text.fGetRawPtr());
    text->mLifetime = 0.5f;
    const Ekr::tScopedDevVar off("TrailerControls_RenderableCanvas_World2ScreenSpaceText_Floating_Show",
                                 "false");
    // Past its lifetime it fades at 2 per second, from the tick that finds it past.
    for (int tick = 0; tick < 10 && parent->fChildCount() > 0; ++tick)
    {
        text->fUpdate(0.25f);
        EXPECT_TRUE(text->fText(0).fInvisible()) << tick;
    }
    EXPECT_FLOAT_EQ(text->mAge, 1.0f) << "past its lifetime at 0.75 s, faded out 0.25 s later";
    EXPECT_EQ(parent->fChildCount(), 0u);
}

// Bonus texts of a higher priority get a larger depth bias: they sit nearer on the layer, whose
// farther canvases are drawn first.
TEST_F(FloatingTexts, ALargerDepthBiasDrawsTheTextNearer)
{
    const auto low = fMake();
    const auto high = fMake();
    low->mDepthBias = -0.001f;
    high->mDepthBias = 0.0005f;
    low->fUpdate(0.1f);
    high->fUpdate(0.1f);
    EXPECT_FLOAT_EQ(low->fText(0).fPosition().z, 0.001f);
    EXPECT_FLOAT_EQ(high->fText(0).fPosition().z, -0.0005f);
}

TEST_F(FloatingTexts, ShownByItsVariableEvenBehindTheCamera)
{
    const auto text = fMake();
    text->fMoveTo(tVec3f(0.0f, 0.0f, -10.0f));
    text->fUpdate(0.1f);
    EXPECT_FALSE(text->fText(0).fInvisible());
}

TEST(TextEntities, AnEmptyTextGetsASmallBoxAroundItsOrigin)
{
    const Ekr::Math::tAabbf box = Ekr::tTextEntity::fBoxForText(0.0f, 0.0f);
    EXPECT_EQ(box.mMin, tVec3f(-0.05f, -0.05f, -0.05f));
    EXPECT_EQ(box.mMax, tVec3f(0.05f, 0.05f, 0.05f));
    const Ekr::Math::tAabbf wide = Ekr::tTextEntity::fBoxForText(3.0f, 0.02f);
    EXPECT_EQ(wide.mMin, tVec3f(-1.5f, -0.05f, -0.05f));
    EXPECT_EQ(wide.mMax, tVec3f(1.5f, 0.05f, 0.05f));
    const Ekr::tRefCounterPtr<Ekr::tTextEntity> entity =
        Ekr::tTextEntity::fCreateTextEntity(nullptr, {}, u"", -1, 0);
    EXPECT_EQ(entity->fObjectSpaceBox().mMin, tVec3f(-0.05f, -0.05f, -0.05f));
}
} // namespace
} // namespace Gav::Gui::Testing
