/*
 * Checks that the boss bar list forwards its changes to the local HUDs and that its canvas goes on
 * and off a layer. The tests build real players and menus, let the list reach them through a
 * visitor, and compare the calls each menu recorded, as a name and its argument text. The fixture
 * test adds a script and a user, so that a canvas exists as well.
 */
#include "game/player/tScreenSpaceHealthBarList.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace ScreenSpaceHealthBarListTest
{
using tCalls = std::vector<tInGameMenu::tCall>;

// The list only holds a boss and never looks inside, so a bare reference count is enough here.
struct tBoss : Ekr::tThreadSafeRefCounter
{
};

// Local players' HUDs as the level's players give them.
struct tHuds
{
    explicit tHuds(Ekr::u32 count)
    {
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            mPlayers.emplace_back(new tPlayer());
        }
        for (const tPlayerPtr& player : mPlayers)
        {
            mMenus.emplace_back(new tInGameMenu(*player));
        }
    }
    // The visitor captures this object, so it has to outlive the list that is given it; each test
    // declares it first.
    Gui::tScreenSpaceHealthBarList::tForEachHud fVisitor()
    {
        return [this](const std::function<void(tInGameMenu&)>& call)
        {
            for (const tInGameMenuPtr& menu : mMenus)
            {
                call(*menu);
            }
        };
    }
    // Declared before the menus and so destroyed after them, as each menu was built on a reference
    // to its player.
    std::vector<tPlayerPtr> mPlayers;
    std::vector<tInGameMenuPtr> mMenus;
};

TEST(ScreenSpaceHealthBarList, EveryLocalHudHearsEveryChange)
{
    tHuds huds(2);
    Gui::tScreenSpaceHealthBarList list(huds.fVisitor());
    const Ekr::tRefCounterPtr<tBoss> boss(new tBoss);
    list.fAddBoss(*boss, Ekr::tStringPtr("gui/icons/tank_boss.png"), u"Tank", 3);
    list.fHideAll();
    // A repeated hide is not filtered out: the list keeps no visible state, so the second call
    // reaches the menus too and is expected below.
    list.fHideAll();
    for (const tInGameMenuPtr& menu : huds.mMenus)
    {
        EXPECT_EQ(menu->fCalls(), (tCalls{{"tInGameRoot.fShowBossHealthBar", "gui/icons/tank_boss.png,Tank,3"},
                                          {"tInGameRoot.fHideBossHealthBar", ""},
                                          {"tInGameRoot.fHideBossHealthBar", ""}}));
    }
    EXPECT_EQ(list.fBossCount(), 1u) << "hiding keeps the boss listed";
}

TEST(ScreenSpaceHealthBarList, WithoutLocalPlayersTheBossIsStillListed)
{
    tHuds huds(0);
    Gui::tScreenSpaceHealthBarList list(huds.fVisitor());
    const Ekr::tRefCounterPtr<tBoss> boss(new tBoss);
    // With no menus the visitor loops zero times, yet the boss is stored before the visit and
    // still counts.
    list.fAddBoss(*boss, Ekr::tStringPtr(), u"", 1);
    list.fSetHealth(0.5f);
    EXPECT_EQ(list.fBossCount(), 1u);
}
// The level's bars as the level keeps them: a canvas made for the first player's user, put on
// the layer the level names for the whole level and taken off when play ends; the list calls
// none of the canvas's methods, and what the bosses do reaches the HUDs still.
class ScreenSpaceHealthBarCanvas : public Gui::Testing::tHudTestScripts
{
};

TEST_F(ScreenSpaceHealthBarCanvas, TheCanvasSitsOnTheLevelsLayerUntilPlayEnds)
{
    Gui::tScreenSpaceHealthBarList::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    tHuds huds(1);
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const tBossHealthBarsPtr bars(
        new Gui::tScreenSpaceHealthBarList(huds.fVisitor(), mScript, user.fGetRawPtr()));
    const Ekr::Gui::tCanvas* const canvas = bars->fCanvas().fNative();
    ASSERT_NE(canvas, nullptr);
    // Making the canvas does not place it; it gets its parent only when it is put on a layer.
    EXPECT_FALSE(canvas->fHasParent());
    bars->fPutOnHudLayer(tBossHealthBars::cHudLayer);
    EXPECT_EQ(canvas->fParent(), fHudLayer("alwaysShow"));

    const Ekr::tRefCounterPtr<tBoss> boss(new tBoss);
    // The overload with icon and name belongs to the concrete list, so the base pointer is cast
    // down to reach it.
    static_cast<Gui::tScreenSpaceHealthBarList&>(*bars).fAddBoss(*boss, Ekr::tStringPtr(), u"Tank", 2);
    bars->fSetHealth(0.25f);
    bars->fSetColor(Ekr::Math::tVec4f(1.0f, 0.5f, 0.0f, 1.0f));
    // The empty icon leaves nothing before the first comma, which gives ",Tank,2".
    EXPECT_EQ(huds.mMenus[0]->fCalls(), (tCalls{{"tInGameRoot.fShowBossHealthBar", ",Tank,2"},
                                                {"tInGameRoot.fUpdateBossHealth", "0.25"},
                                                {"tInGameRoot.fUpdateBossHealthColor", "1,0.5,0,1"}}));
    EXPECT_TRUE(fTakeCalls().empty()) << "the bars are the movie's, not the canvas's";

    bars->fDetachCanvas();
    // Detaching takes away the parent only; the canvas itself is still there to be asked.
    EXPECT_FALSE(canvas->fHasParent());
}
} // namespace ScreenSpaceHealthBarListTest
} // namespace Gav
