#include "game/world/tBuildSiteLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
class BuildSite : public tLevelLogicTestVm
{
protected:
    // A build site of the size with one platform per entry (its PLATFORM_TYPE, -1 for none).
    std::vector<tBuildSiteLogic*> fMakeSite(tLevelLogic& level, Ekr::s32 size, std::vector<Ekr::s32> types)
    {
        auto site = fMakeEntity("site");
        std::vector<tBuildSiteLogic*> platforms;
        for (const Ekr::s32 type : types)
        {
            std::map<Ekr::s32, Ekr::s32> values{{tLevelLogic::cEnumBuildSite, 0}};
            if (type != -1)
            {
                values[tLevelLogic::cEnumPlatformType] = type;
            }
            auto platform = fMakeEntity("platform", values);
            tBuildSiteLogic* logic = new tBuildSiteLogic();
            platform->fAcquireLogic(logic);
            platform->fReparent(site.fGetRawPtr());
            platforms.push_back(logic);
        }
        EXPECT_TRUE(level.fRegisterBuildSite(site.fGetRawPtr(), size));
        return platforms;
    }
};

TEST_F(BuildSite, ThePlacementModeHighlightsTheFreePlatformsThatFitIt)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const std::vector<tBuildSiteLogic*> small = fMakeSite(*level, 0, {0, -1, -1});
    const std::vector<tBuildSiteLogic*> large = fMakeSite(*level, 1, {-1, 0});
    const auto turret = fMakeEntity("turret");
    small[1]->fSetTurret(turret.fGetRawPtr());
    small[2]->fSetBuildingPlayer(0);
    const std::vector<tBuildSiteLogic*> all = {small[0], small[1], small[2], large[0], large[1]};
    const auto highlights = [&]
    {
        std::vector<bool> on;
        for (const tBuildSiteLogic* platform : all)
        {
            on.push_back(platform->fHighlighted());
        }
        return on;
    };

    level->fSetBuildSitesMode(1);
    EXPECT_EQ(highlights(), (std::vector<bool>{false, false, false, true, true}));
    level->fSetBuildSitesMode(1);
    for (const tBuildSiteLogic* platform : all)
    {
        EXPECT_EQ(platform->fLookRefreshes(), 1u) << "the same mode again changes nothing";
    }
    level->mTutLightUpOnlyTutorialPlatforms = 1;
    level->fSetBuildSitesMode(0);
    EXPECT_EQ(highlights(), (std::vector<bool>{true, false, false, false, true}));
    level->fSetBuildSitesMode(2);
    EXPECT_EQ(highlights(), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(level->mBuildSiteMode, 2);

    // A platform whose turret is gone is free again.
    small[1]->fSetTurret(nullptr);
    level->fSetBuildSitesMode(0);
    EXPECT_FALSE(small[1]->fHighlighted()) << "not a tutorial platform";
    level->mTutLightUpOnlyTutorialPlatforms = 0;
    level->fSetBuildSitesMode(1);
    level->fSetBuildSitesMode(0);
    EXPECT_TRUE(small[1]->fHighlighted());
}

TEST_F(BuildSite, VersusPlayLeavesThePlatformsAlone)
{
    mMode.fAdd(tGameMode::cVersus);
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const std::vector<tBuildSiteLogic*> large = fMakeSite(*level, 1, {-1});
    level->fSetBuildSitesMode(0);
    EXPECT_FALSE(large[0]->fHighlighted());
    EXPECT_EQ(large[0]->fLookRefreshes(), 0u);
    EXPECT_EQ(level->mBuildSiteMode, -1);
}
} // namespace
} // namespace Gav
