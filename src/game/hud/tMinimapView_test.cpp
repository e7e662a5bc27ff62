#include "game/hud/tMinimapView.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "game/flags/GameFlags.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Gav::Gui
{
namespace MinimapViewTest
{
using Ekr::Math::tVec3f;

TEST(MinimapCompassTest, PositionOnTheBarBySideAndFacing)
{
    // The camera looks down +x; side = D.z * F.x - D.x * F.z = D.z for this forward axis.
    const tVec3f forward(1.0f, 0.0f, 0.0f);
    struct tCase
    {
        const char* mName;
        tVec3f mToEntity;
        float mPosition;
    };
    const tCase cases[] = {
        {"straight ahead", tVec3f(10.0f, 0.0f, 0.0f), 0.5f},
        {"beside, side positive", tVec3f(0.0f, 0.0f, 4.0f), 1.0f},
        {"beside, side negative", tVec3f(0.0f, 0.0f, -4.0f), 0.0f},
        {"behind, on the line (side 0 counts as positive)", tVec3f(-3.0f, 0.0f, 0.0f), 1.0f},
        {"behind, side negative", tVec3f(-3.0f, 0.0f, -3.0f), 0.0f},
        // 45 degrees ahead: dot = cos 45 = 0.70711, 0.35355 on the negative side.
        {"ahead, side negative", tVec3f(1.0f, 0.0f, -1.0f), 0.353553f},
        {"ahead, side positive", tVec3f(1.0f, 0.0f, 1.0f), 1.0f - 0.353553f},
        // At the eye the direction is taken as straight up: dot 0, side 0.
        {"at the eye", tVec3f(0.0f, 0.0f, 0.0f), 1.0f},
    };
    for (const tCase& c : cases)
    {
        EXPECT_NEAR(fCompassPosition(c.mToEntity, forward), c.mPosition, 1e-5f) << c.mName;
    }
}

TEST(MinimapCompassTest, PositionCacheHoldsWithinEpsilon)
{
    tCompassEntry entry;
    EXPECT_TRUE(entry.fTakePosition(0.5f, 0.005f)) << "the first position is always sent";
    EXPECT_FALSE(entry.fTakePosition(0.504f, 0.005f));
    EXPECT_FALSE(entry.fTakePosition(0.496f, 0.005f));
    EXPECT_TRUE(entry.fTakePosition(0.506f, 0.005f));
    EXPECT_FLOAT_EQ(entry.mPosition, 0.506f);
    // The cache moved with the call: the old value is now outside it.
    EXPECT_TRUE(entry.fTakePosition(0.5f, 0.005f));

    // Exactly epsilon away is still inside (0.5 +- 0.125, exact in binary).
    tCompassEntry edge;
    EXPECT_TRUE(edge.fTakePosition(0.5f, 0.125f));
    EXPECT_FALSE(edge.fTakePosition(0.625f, 0.125f));
    EXPECT_FALSE(edge.fTakePosition(0.375f, 0.125f));
    EXPECT_FLOAT_EQ(edge.mPosition, 0.5f);
}

TEST(MinimapCompassTest, HealthStatesAtTheThresholds)
{
    EXPECT_EQ(fCompassHealthState(0.25f, 0.5f, 0.25f), 1);
    EXPECT_EQ(fCompassHealthState(0.5f, 0.5f, 0.25f), 0);
    EXPECT_EQ(fCompassHealthState(0.2499f, 0.5f, 0.25f), 2);
    EXPECT_EQ(fCompassHealthState(1.0f, 0.5f, 0.25f), 0);

    tCompassEntry entry;
    EXPECT_TRUE(entry.fTakeState(0));
    EXPECT_FALSE(entry.fTakeState(0));
    EXPECT_TRUE(entry.fTakeState(2));
}

TEST(MinimapCompassTest, HeadingOfTheForwardAxis)
{
    // floor((pi - atan2(x, z)) * 57.29578 + 0.5)
    EXPECT_EQ(fMinimapHeading(0.0f, 1.0f), 180);
    EXPECT_EQ(fMinimapHeading(1.0f, 0.0f), 90);
    EXPECT_EQ(fMinimapHeading(-1.0f, 0.0f), 270);
    EXPECT_EQ(fMinimapHeading(0.0f, -1.0f), 0);
    // Off the axes the degrees have a fraction and round to the nearest: 180 - atan2(x, z) in
    // degrees is 116.565 for (2, 1), 206.565 for (-1, 2), 26.565 for (1, -2), 296.565 for
    // (-2, -1) and 153.435 for (1, 2).
    const struct
    {
        float mX;
        float mZ;
        Ekr::s32 mHeading;
    } cases[] = {
        {2.0f, 1.0f, 117}, {-1.0f, 2.0f, 207}, {1.0f, -2.0f, 27}, {-2.0f, -1.0f, 297}, {1.0f, 2.0f, 153}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(fMinimapHeading(c.mX, c.mZ), c.mHeading) << c.mX << ", " << c.mZ;
    }
}
} // namespace MinimapViewTest
} // namespace Gav::Gui

namespace Gav::Gui
{
namespace MinimapListTest
{
tMinimap::tIconDesc fDesc(Ekr::s32 kind)
{
    tMinimap::tIconDesc desc;
    desc.mKind = kind;
    return desc;
}

TEST(MinimapTest, AnEntityIsTrackedOnceAndKindsAboveSixAreRefused)
{
    const tMinimapPtr map(new tMinimap);
    const Ekr::tRefCounterPtr<Ekr::tEntity> first(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> second(new Ekr::tEntity());
    map->fAddIcon(first.fGetRawPtr(), 5, fDesc(0));
    map->fAddIcon(first.fGetRawPtr(), 9, fDesc(3));
    ASSERT_EQ(map->fIcons().size(), 1u);
    EXPECT_EQ(map->fNextId(), 1) << "the second add takes no id";
    EXPECT_EQ(map->fIcons()[0].mExtra, 5);
    map->fAddIcon(second.fGetRawPtr(), 0, fDesc(7));
    map->fAddIcon(nullptr, 0, fDesc(1));
    EXPECT_EQ(map->fIcons().size(), 1u);
    map->fAddIcon(second.fGetRawPtr(), 0, fDesc(6));
    ASSERT_EQ(map->fIcons().size(), 2u);
    EXPECT_EQ(map->fIcons()[1].mId, 1);
}

TEST(MinimapTest, AttachedViewsMirrorTheIconsAndParameters)
{
    // The view only keeps its owner; this one is never looked at.
    alignas(std::max_align_t) static unsigned char owner[64];
    const tMinimapPtr map(new tMinimap);
    const Ekr::tRefCounterPtr<Ekr::tEntity> first(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> second(new Ekr::tEntity());
    map->fAddIcon(first.fGetRawPtr(), 0, fDesc(0));
    const tMinimapViewPtr view(new tMinimapView(*reinterpret_cast<tPlayer*>(owner)));
    view->fAttach(map.fGetRawPtr());
    ASSERT_EQ(view->fCompass().size(), 1u);
    EXPECT_EQ(view->fCompass()[0].mId, 0);
    EXPECT_EQ(view->fCompass()[0].mPosition, -1.0f);
    EXPECT_EQ(view->fCompass()[0].mState, -1);

    map->fAddIcon(second.fGetRawPtr(), 0, fDesc(2));
    EXPECT_EQ(view->fCompass().size(), 2u);
    map->fRemoveIcon(first.fGetRawPtr());
    ASSERT_EQ(view->fCompass().size(), 1u);
    EXPECT_EQ(view->fCompass()[0].mId, 1);
    ASSERT_EQ(map->fIcons().size(), 1u);

    map->fSetParameters(Ekr::tFilePathPtr("gui/textures/minimap/level01_g.png"), 2.0f, 10.0f, -4.0f);
    EXPECT_EQ(view->fScale(), 2.0f);
    EXPECT_EQ(view->fTexture(), Ekr::tFilePathPtr("gui/textures/minimap/level01_g.png"));
    const Ekr::Math::tVec3f mapped = map->fMapPoint(Ekr::Math::tVec3f(1.0f, 3.0f, 2.0f));
    EXPECT_FLOAT_EQ(mapped.x, 12.0f);
    EXPECT_FLOAT_EQ(mapped.y, 6.0f);
    EXPECT_FLOAT_EQ(mapped.z, 0.0f);

    view->fAttach(nullptr);
    EXPECT_TRUE(view->fCompass().empty());
    EXPECT_EQ(view->fMinimap(), nullptr);
}
// A HUD movie that reports the compass and map calls to a native recorder.
constexpr const char* cHudMovie = R"(
movie tInGameRoot
rate 30
frames 2 loop
function tInGameRoot.fCompassAdd
  call tMinimapTest.fSeen "add" $*
end
function tInGameRoot.fCompassRemove
  call tMinimapTest.fSeen "remove" $*
end
function tInGameRoot.fSetMinimapTexture
  call tMinimapTest.fSeen "texture" $*
end
)";

std::vector<std::string>& fSeen()
{
    static std::vector<std::string> seen;
    return seen;
}

void fRecord(Ekr::Fui::tFuiFuncParams& params)
{
    std::string line = params.fNextString();
    while (params.fHasNext())
    {
        line += " " + (params.fHasNextInt() ? std::to_string(params.fNextInt()) : params.fNextString());
    }
    fSeen().push_back(line);
}

class MinimapMovieTest : public Ekr::tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Ekr::tFuiNativeFunctions::fInstance().fInsert("tMinimapTest.fSeen", &fRecord);
        fSeen().clear();
        fWriteMovie("gui/flash/minimaphud.swf", cHudMovie);
    }
    void TearDown() override
    {
        Ekr::tFuiNativeFunctions::fInstance().fRemove("tMinimapTest.fSeen");
        tFuiTest::TearDown();
    }
};

// The icon textures by unit type, as engine paths; a view tells the player's HUD movie of
// each live icon with its compass texture, of each icon gone, and of a new map texture with
// the heading of the forward axis (0, 1), or of the team's axis the level gives.
TEST_F(MinimapMovieTest, AViewTellsTheHudOfIconsAndTheMap)
{
    const tMinimap::tIconDesc hero = tMinimapView::fIconKindFor(UNIT_TYPE_HERO, true);
    EXPECT_EQ(hero.mKind, 4);
    EXPECT_STREQ(hero.mMapTexture.fCStr(), "gui\\textures\\minimap\\herofriendly_g.png");
    EXPECT_STREQ(hero.mCompassTexture.fCStr(),
                 "gui\\textures\\hud\\compass\\hud_compass_friendly_hero_g.png");
    const tMinimap::tIconDesc box = tMinimapView::fIconKindFor(UNIT_TYPE_TOY_BOX, false);
    EXPECT_EQ(box.mKind, 5);
    EXPECT_STREQ(box.mMapTexture.fCStr(), "gui\\textures\\minimap\\toybox02_g.png");
    EXPECT_EQ(tMinimapView::fIconKindFor(-3, true).mKind, -1);

    const Ekr::tRefCounterPtr<Ekr::Gui::tFuiCanvas> canvas(new Ekr::Gui::tFuiCanvas);
    canvas->fLoadAndPlayMovie(Ekr::tFilePathPtr("gui/flash/minimaphud.swf"), 1);
    ASSERT_NE(canvas->fMovie(), nullptr);
    alignas(std::max_align_t) static unsigned char owner[64];
    tMinimapView::tOwnerAccess access;
    access.mMovie = [&canvas] { return canvas->fMovie(); };
    const tMinimapPtr map(new tMinimap);
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    map->fAddIcon(unit.fGetRawPtr(), 0, hero);
    const tMinimapViewPtr view(new tMinimapView(*reinterpret_cast<tPlayer*>(owner), std::move(access)));
    view->fAttach(map.fGetRawPtr());
    map->fSetParameters(Ekr::tFilePathPtr("gui/textures/minimap/level01_g.png"), 1.0f, 0.0f, 0.0f);
    map->fSetParameters(Ekr::tFilePathPtr("gui/textures/minimap/level01_g.png"), 2.0f, 0.0f, 0.0f);
    map->fRemoveIcon(unit.fGetRawPtr());
    EXPECT_EQ(fSeen(),
              (std::vector<std::string>{"add 0 gui\\textures\\hud\\compass\\hud_compass_friendly_hero_g.png",
                                        "texture gui\\textures\\minimap\\level01_g.png 180", "remove 0"}));
    view->fAttach(nullptr);

    // A level that turns the player's team to the ground's x axis heads the map at 90 degrees.
    tMinimapView::tOwnerAccess turned;
    turned.mMovie = [&canvas] { return canvas->fMovie(); };
    turned.mForward = [](Ekr::f32& x, Ekr::f32& z)
    {
        x = 1.0f;
        z = 0.0f;
        return true;
    };
    const tMinimapViewPtr second(new tMinimapView(*reinterpret_cast<tPlayer*>(owner), std::move(turned)));
    second->fAttach(map.fGetRawPtr());
    map->fSetParameters(Ekr::tFilePathPtr("gui/textures/minimap/level02_g.png"), 2.0f, 0.0f, 0.0f);
    ASSERT_FALSE(fSeen().empty());
    EXPECT_EQ(fSeen().back(), "texture gui\\textures\\minimap\\level02_g.png 90");
    second->fAttach(nullptr);
}
} // namespace MinimapListTest
} // namespace Gav::Gui
