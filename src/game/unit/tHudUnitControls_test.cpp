// The controls above a unit as the HUD draws them, over the HUD's recording canvas script: what
// their canvases hear, where they stand on the screen and how they go.

#include "game/unit/tHudUnitControls.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/world/tRtsHoverText.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/ui/canvas/tCanvas.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using tCalls = std::vector<std::string>;
using Ekr::Math::tVec3f;

class HudUnitControls : public Gui::Testing::tHudTestScripts
{
protected:
    // Players 0 and 2 of the game see the controls; the unit's entity stands 10 in front of
    // their cameras.
    void SetUp() override
    {
        mViewers = {tUnitControlViewer{0, fMakeUser(0), nullptr}, tUnitControlViewer{2, fMakeUser(0), nullptr}};
        mOwner = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
        mOwner->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
        fTakeCalls();
    }

    tUnitControlViewers mViewers;
    Ekr::tRefCounterPtr<Ekr::tEntity> mOwner;
};

// The bar hangs below the unit's entity and its point is the unit's health-bar offset in the
// entity's space: 2.5 above a point 10 ahead on the fixture's 90-degree view shows a quarter of
// the half height (360) above the middle: (640, 270).
TEST_F(HudUnitControls, AHealthBarFollowsTheUnitAndTellsEveryCanvas)
{
    Ekr::tRefCounterPtr<tHudHealthBar> bar(new tHudHealthBar(mViewers, mOwner.fGetRawPtr()));
    Gui::tUnitHealthBar& control = bar->fBar();
    ASSERT_EQ(control.fControlCount(), 2u);
    EXPECT_EQ(control.fUser(0), mViewers[0].mUser.fGetRawPtr());
    EXPECT_EQ(control.fUser(1), mViewers[1].mUser.fGetRawPtr());
    EXPECT_EQ(control.fParent(), mOwner.fGetRawPtr());

    bar->fSetSize(1.5f, 0.25f);
    bar->fSetPercent(1.25f);
    bar->fSetColour(Ekr::Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetSize(1.50,0.25)", "SetSize(1.50,0.25)", "SetHealthBarPercent(1.00)",
                                    "SetHealthBarPercent(1.00)", "SetColor((1.00 0.00 0.00 1.00))",
                                    "SetColor((1.00 0.00 0.00 1.00))"}));

    bar->fSetOffset(tVec3f(0.0f, 2.5f, 0.0f));
    control.fUpdateScreenPositions();
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        ASSERT_NE(control.fCanvas(i), nullptr);
        EXPECT_FALSE(control.fCanvas(i)->fInvisible());
        EXPECT_FLOAT_EQ(control.fCanvas(i)->fPosition().x, 640.0f);
        EXPECT_FLOAT_EQ(control.fCanvas(i)->fPosition().y, 270.0f);
    }

    // Moving the unit moves the bar.
    mOwner->fMoveTo(tVec3f(0.0f, 0.0f, -10.0f));
    control.fUpdateScreenPositions();
    EXPECT_TRUE(control.fCanvas(0)->fInvisible()) << "behind the camera";

    // Released with its unit, its canvases leave the layer at the layer's next ticks (a
    // canvas moved into a removed one's place waits for the next).
    Ekr::Gui::tCanvasFrame& layer = *fHudLayer("ingameui");
    EXPECT_EQ(layer.fChildCount(), 2u);
    bar.fRelease();
    layer.fOnTick(0.0f);
    layer.fOnTick(0.0f);
    EXPECT_EQ(layer.fChildCount(), 0u);
}

// In a scene graph the bar joins the unit's entity at the graph's next tick and goes with it,
// whether the entity or the unit lets go of it first.
TEST_F(HudUnitControls, InASceneGraphABarGoesWithItsUnitsEntity)
{
    for (const bool entityFirst : {true, false})
    {
        SCOPED_TRACE(entityFirst);
        const Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
        const Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
        owner->fAttachAndSpawn(&scene->fRootEntity());
        Ekr::tRefCounterPtr<tHudHealthBar> bar(new tHudHealthBar(mViewers, owner.fGetRawPtr()));
        scene->fTick(0.0f);
        EXPECT_EQ(bar->fBar().fParent(), owner.fGetRawPtr());
        if (entityFirst)
        {
            owner->fDelete();
            scene->fTick(0.0f);
            bar.fRelease();
        }
        else
        {
            bar.fRelease();
            owner->fDelete();
            scene->fTick(0.0f);
        }
        Ekr::Gui::tCanvasFrame& layer = *fHudLayer("ingameui");
        layer.fOnTick(0.0f);
        layer.fOnTick(0.0f);
        EXPECT_EQ(layer.fChildCount(), 0u);
        scene->fTick(0.0f);
    }
}

// Each marker canvas is set up with a table of the unit and the player, starts hidden and
// disabled, and only its own player's strategy view enables it.
TEST_F(HudUnitControls, AnIconMarkerIsSetUpHiddenAndEnabledPerPlayer)
{
    tUnitLogic unit;
    Ekr::tRefCounterPtr<tHudIconMarker> marker(new tHudIconMarker(mScript, mViewers, unit, mOwner.fGetRawPtr()));
    Ekr::Gui::tWorldSpaceControl& control = marker->fControl();
    ASSERT_EQ(control.fControlCount(), 2u);
    EXPECT_EQ(fTakeCalls(), (tCalls{"Setup(table)", "Setup(table)"}));
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        ASSERT_NE(control.fCanvas(i), nullptr);
        EXPECT_TRUE(control.fCanvas(i)->fInvisible());
        EXPECT_TRUE(control.fCanvas(i)->fDisabled());
    }
    marker->fEnableForPlayer(2);
    marker->fEnableForPlayer(1);
    EXPECT_TRUE(control.fCanvas(0)->fDisabled());
    EXPECT_FALSE(control.fCanvas(1)->fDisabled());
    EXPECT_TRUE(control.fCanvas(1)->fInvisible()) << "the control script shows it";

    // A disabled canvas stays where it is; an enabled one follows the unit.
    control.fUpdateScreenPositions();
    EXPECT_TRUE(control.fCanvas(0)->fInvisible());
    EXPECT_FALSE(control.fCanvas(1)->fInvisible());

    marker->fSetHealthBarVisible(1);
    marker->fSetHealth(0.5f);
    marker->fSetIcon(Ekr::tFilePathPtr("a.png"));
    marker->fSetIconBackground(Ekr::tFilePathPtr("b.png"));
    EXPECT_EQ(fTakeCalls(), (tCalls{"HealthBarVisible(1)", "HealthBarVisible(1)", "SetHealth(0.50)",
                                    "SetHealth(0.50)", "SetIcon(a.png)", "SetIcon(a.png)",
                                    "SetIconBg(b.png)", "SetIconBg(b.png)"}));
}
// A unit answers the hover panel through its face: a plain unit by its name, number 1, not
// usable, without upgrades, at its entity's place with its health fraction (without a units
// table its maximum hit points are 0, so its fraction is 0).
TEST_F(HudUnitControls, APlainUnitFacesTheHoverPanel)
{
    tUnitLogic* const unit = new tUnitLogic();
    mOwner->fAcquireLogic(unit);
    const Gui::tHoverUnit& face = unit->fHoverUnit();
    EXPECT_EQ(face.fHoverPosition(), tVec3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(face.fHoverNumber(), 1);
    EXPECT_FALSE(face.fIsUsableNow());
    Ekr::s32 upgrades[3] = {};
    EXPECT_FALSE(face.fTurretUpgrades(upgrades));
    std::vector<Gui::tHoverUnit::tGeneratorList> lists;
    EXPECT_FALSE(face.fGeneratorLists(lists));
    EXPECT_EQ(&face, &unit->fHoverUnit()) << "one face per unit";

    const Ekr::tRefCounterPtr<Gui::tRtsHoverText> panel(
        new Gui::tRtsHoverText(mViewers[0].mUser.fGetRawPtr(), nullptr, {}));
    fTakeCalls();
    panel->fSetUnit(&face);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetVisibility(1)", "SetHoverText(0,1)", "RemoveCurrentUpgrades()",
                                    "RemoveCurrentGeneratorUpgrades()", "SetHealth(0.00)"}));
    EXPECT_EQ(panel->fGetPosition(), tVec3f(0.0f, 0.0f, 10.0f));
    panel->fSetUnit(nullptr);
}
} // namespace
} // namespace Gav
