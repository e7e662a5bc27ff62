#include "game/hud/tMinimapView.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <cstddef>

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
} // namespace MinimapListTest
} // namespace Gav::Gui
