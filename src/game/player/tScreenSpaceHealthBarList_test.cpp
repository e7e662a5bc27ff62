#include "game/player/tScreenSpaceHealthBarList.hpp"

#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace ScreenSpaceHealthBarListTest
{
using tCalls = std::vector<tInGameMenu::tCall>;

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
    list.fAddBoss(*boss, Ekr::tStringPtr(), u"", 1);
    list.fSetHealth(0.5f);
    EXPECT_EQ(list.fBossCount(), 1u);
}
} // namespace ScreenSpaceHealthBarListTest
} // namespace Gav
