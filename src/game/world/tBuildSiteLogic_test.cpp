#include "game/world/tBuildSiteLogic.hpp"
#include "game/world/tCaptureZoneLogic.hpp"

#include "game/hud/base/tHudServices.hpp"
#include "game/hud/world/tWorldSpaceControl.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/user/tUser.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include "game/uidata/tScopedMessageTable_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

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

// A level loaded for the players, whose local ones get their in-game menus.
class tSiteHost final : public tPlayerHost
{
public:
    bool fLevelLoaded() const override { return true; }
    bool fIsFrontEnd() const override { return false; }
};

// Sites of a team, with or without a capture area, and players on foot of the teams that the
// sites' proximity finds.
class CapturableSite : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mHostScope.emplace(mHost);
        mServices.mPlayerCount = [this] { return static_cast<Ekr::u32>(mPlayers.size()); };
        mServices.mPlayerAt = [this](Ekr::s32 index)
        { return index >= 0 && static_cast<std::size_t>(index) < mPlayers.size() ? mPlayers[static_cast<std::size_t>(index)].fGetRawPtr() : nullptr; };
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
    }
    void TearDown() override
    {
        mPlayers.clear();
        mUnits.clear();
        mHostScope.reset();
        tLevelLogicTestVm::TearDown();
    }
    // A site of the size and team at (10, 0, 10); with a capture area it also has a ring and
    // one entity in each of the four state groups.
    tBuildSiteLogic& fSite(Ekr::s32 size, Ekr::s32 team, bool capturable)
    {
        auto site = fMakeEntity("site", {{tLevelLogic::cEnumBuildSite, size}, {tLevelLogic::cEnumTeam, team}},
                                tVec3f(10.0f, 0.0f, 10.0f));
        if (capturable)
        {
            Ekr::tBoxEntity* capture =
                new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-3.0f, -1.0f, -4.0f), tVec3f(3.0f, 1.0f, 4.0f)), false);
            capture->fSetName(Ekr::tStringPtr("capture"));
            capture->fAttachAndSpawn(site.fGetRawPtr());
            Ekr::tRefCounterPtr<Ekr::tEntity> ring(new Ekr::tEntity());
            ring->fSetName(Ekr::tStringPtr("captureRing"));
            ring->fAttachAndSpawn(site.fGetRawPtr());
            for (Ekr::s32 group = 0; group < 4; ++group)
            {
                Ekr::tRefCounterPtr<Ekr::tEntity> shown(new Ekr::tEntity());
                shown->fSetEnumValue(tBuildSiteLogic::cEnumStateGroup, group);
                shown->fAttachAndSpawn(ring.fGetRawPtr());
            }
        }
        tBuildSiteLogic* logic = new tBuildSiteLogic();
        site->fAcquireLogic(logic);
        mSites.push_back(site);
        return *logic;
    }
    // A local player of the team on foot at the point.
    tPlayer& fPlayer(Ekr::s32 team, const tVec3f& at)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetUnitType(UNIT_TYPE_INFANTRY);
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        mUnits.push_back(entity);
        mPlayers.emplace_back(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
        tPlayer& player = *mPlayers.back();
        player.fSetTeam(team);
        player.fSetCurrentUnitLogic(unit);
        return player;
    }
    static std::vector<std::string> fMessages(const tPlayer& player)
    {
        std::vector<std::string> shown;
        for (const tInGameMenu::tCall& call : player.fInGameMenu()->fCalls())
        {
            if (call.mPath == "tInGameRoot.fShowMessage")
            {
                shown.push_back(call.mArguments);
            }
        }
        return shown;
    }

    tLevelLogic* mLevel = nullptr;
    tSiteHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tFakeUnitServices mServices;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mSites;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUnits;
    std::vector<tPlayerPtr> mPlayers;
};

// Without a "capture" child the site cannot be captured: a box of its own is the area its
// proximity looks at (every 0.25 s, players on foot), its own team decides whom it is offered
// to, and nothing can destroy it or, without a turret, damage it.
TEST_F(CapturableSite, APlainSiteUsesItsOwnBoxAndTeam)
{
    tBuildSiteLogic& site = fSite(0, 1, false);
    EXPECT_FALSE(site.fCapturable());
    ASSERT_NE(site.fCaptureArea(), nullptr);
    EXPECT_EQ(site.fCaptureArea()->fParent(), nullptr) << "a box of its own, in no scene";
    EXPECT_FLOAT_EQ(site.fProximity().fInterval(), 0.25f);
    EXPECT_EQ(site.fProximity().mUnitTypeFilter, UNIT_TYPE_INFANTRY);
    // The unit box about the site: centre (10, 0, 10), extents (1, 1, 1).
    EXPECT_FLOAT_EQ(site.fProximity().fRadiusSquared(), 3.0f);
    EXPECT_TRUE(std::isinf(site.fHitPoints()));
    EXPECT_FALSE(site.fTakesDamage());
    EXPECT_TRUE(site.fCanTeamUse(0));

    tPlayer& same = fPlayer(1, tVec3f(10.5f, 0.0f, 10.0f));
    tPlayer& other = fPlayer(0, tVec3f(10.0f, 0.0f, 10.5f));
    site.fActST(0.0f);
    EXPECT_EQ(same.fNearbyBuildSite(), site.fOwnerEntity());
    EXPECT_EQ(other.fNearbyBuildSite(), nullptr);
    same.fCurrentUnitLogic()->fOwnerEntity()->fMoveTo(tVec3f(30.0f, 0.0f, 30.0f));
    site.fActST(1.0f);
    EXPECT_EQ(same.fNearbyBuildSite(), nullptr) << "left the site";

    // A turret of team 0 on the site lends it its team and its damage.
    auto turret = fMakeEntity("turret");
    tUnitLogic* gun = new tUnitLogic();
    gun->fSetTeam(0);
    gun->fSetUnitType(UNIT_TYPE_TURRET);
    turret->fAcquireLogic(gun);
    site.fSetTurret(turret.fGetRawPtr());
    EXPECT_EQ(site.fTeam(), 0);
    EXPECT_EQ(site.fUnitType(), UNIT_TYPE_TURRET);
    EXPECT_TRUE(site.fTakesDamage());
    EXPECT_FALSE(site.fIsFree());
    site.fSetTurret(nullptr);
    EXPECT_EQ(site.fTeam(), 1);
    EXPECT_FALSE(site.fTakesDamage());
    EXPECT_TRUE(site.fIsFree());
}

// A capturable site of team 2 starts neutral and is offered to every team; one of another team
// starts owned and is never offered to the other team's players.
TEST_F(CapturableSite, ANeutralSiteIsOfferedToEveryTeam)
{
    tBuildSiteLogic& neutral = fSite(0, 2, true);
    EXPECT_TRUE(neutral.fCapturable());
    EXPECT_EQ(neutral.fOwnerTeam(), -1);
    EXPECT_EQ(neutral.fRingState(), tBuildSiteLogic::cRingNeutral);
    ASSERT_NE(neutral.fCaptureRing(), nullptr);
    EXPECT_EQ(neutral.fStateGroup(tBuildSiteLogic::cRingNeutral).size(), 1u);
    tPlayer& zero = fPlayer(0, tVec3f(12.0f, 0.0f, 10.0f));
    tPlayer& one = fPlayer(1, tVec3f(10.0f, 0.0f, 13.0f));
    neutral.fActST(0.0f);
    EXPECT_EQ(zero.fNearbyBuildSite(), neutral.fOwnerEntity());
    EXPECT_EQ(one.fNearbyBuildSite(), neutral.fOwnerEntity());

    tBuildSiteLogic& owned = fSite(0, 1, true);
    EXPECT_EQ(owned.fOwnerTeam(), 1);
    EXPECT_NE(owned.fRingState(), tBuildSiteLogic::cRingNeutral);
    EXPECT_FALSE(owned.fCanTeamUse(0));
    owned.fActST(0.0f);
    EXPECT_EQ(zero.fNearbyBuildSite(), neutral.fOwnerEntity()) << "never offered the other team's site";
    EXPECT_EQ(one.fNearbyBuildSite(), owned.fOwnerEntity());
}

// A large site taken by team 1: every player with an in-game menu hears of it, the new owner's
// team that it was captured and the others that it was lost; the players inside are offered it
// again by the new owner at the next scan.
TEST_F(CapturableSite, ATakenLargeSiteTellsEveryMenu)
{
    const Testing::tScopedMessageTable messages;
    tBuildSiteLogic& site = fSite(1, 2, true);
    tPlayer& winner = fPlayer(1, tVec3f(10.0f, 0.0f, 11.0f));
    tPlayer& loser = fPlayer(0, tVec3f(11.0f, 0.0f, 10.0f));
    tPlayer& menuless = *mPlayers.emplace_back(new tPlayer());
    menuless.fSetTeam(1);
    for (const tPlayerPtr& player : mPlayers)
    {
        player->fOnLevelReady();
    }
    ASSERT_NE(winner.fInGameMenu(), nullptr);
    ASSERT_EQ(menuless.fInGameMenu(), nullptr);
    site.fActST(0.0f);
    ASSERT_EQ(loser.fNearbyBuildSite(), site.fOwnerEntity());

    site.fSetOwnerTeam(1);
    EXPECT_EQ(site.fOwnerTeam(), 1);
    EXPECT_EQ(fMessages(winner), (std::vector<std::string>{"LARGE_BUILD_SITE_CAPTURED"}));
    EXPECT_EQ(fMessages(loser), (std::vector<std::string>{"LARGE_BUILD_SITE_LOST"}));
    EXPECT_EQ(loser.fNearbyBuildSite(), nullptr);
    site.fActST(1.0f);
    EXPECT_EQ(winner.fNearbyBuildSite(), site.fOwnerEntity());
    EXPECT_EQ(loser.fNearbyBuildSite(), nullptr);
}
// The ring takes the blend of the site's two tint layers as they tick: each ring state's colour
// blends in from nothing, halfway with each update (blend 0.5); the highlight, (3, 1, 1, 1), covers
// it fully once blended in and leaves it as soon as it is off. A site bought is no longer
// highlighted.
TEST_F(CapturableSite, TheRingBlendsItsOwnershipAndHighlightTints)
{
    const auto fNear = [](const tVec4f& a, const tVec4f& b)
    {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f &&
               std::fabs(a.w - b.w) < 1e-5f;
    };
    const auto fSettle = [](tBuildSiteLogic& site)
    {
        for (Ekr::u32 i = 0; i < 60; ++i)
        {
            site.fActST(0.0f);
        }
    };
    tBuildSiteLogic& site = fSite(0, 2, true);
    const tUnitTintStack& tints = site.fTints();
    ASSERT_EQ(tints.fCount(), 2u);
    ASSERT_NE(tints.fLayer(tBuildSiteLogic::cTintHighlight), nullptr);
    EXPECT_EQ(tints.fLayer(tBuildSiteLogic::cTintHighlight)->mIntensity, 0.0f);
    fSettle(site);
    EXPECT_TRUE(fNear(tints.fColour(), tVec4f(0.0f, 0.0f, 0.0f, 0.0f))) << "neutral: no offset";

    // No local player: an owner is the other team, red (0, -1, -1, 0).
    site.fSetOwnerTeam(0);
    EXPECT_EQ(site.fRingState(), tBuildSiteLogic::cRingOtherTeam);
    site.fActST(0.0f);
    EXPECT_TRUE(fNear(tints.fColour(), tVec4f(0.0f, -0.5f, -0.5f, 0.0f))) << "halfway after one update";
    fSettle(site);
    EXPECT_TRUE(fNear(tints.fColour(), tVec4f(0.0f, -1.0f, -1.0f, 0.0f)));

    site.fSetHighlighted(true);
    site.fActST(0.0f);
    EXPECT_TRUE(fNear(tints.fColour(), tVec4f(3.0f, 1.0f, 1.0f, 1.0f)));
    site.fSetHighlighted(false);
    site.fActST(0.0f);
    EXPECT_TRUE(fNear(tints.fColour(), tVec4f(0.0f, -1.0f, -1.0f, 0.0f)));

    tPlayer& player = fPlayer(0, tVec3f(0.0f, 0.0f, 0.0f));
    player.fAddInGameMoney(static_cast<Ekr::s32>(mLevel->mPlatformPrice));
    site.fSetHighlighted(true);
    ASSERT_TRUE(site.fTryToUse(player));
    EXPECT_EQ(tints.fLayer(tBuildSiteLogic::cTintHighlight)->mIntensity, 0.0f);
}

// The capture zones a site's use spawns: a zone scene with its "capture" box of half sizes 2, 1, 2,
// attached to its parent at the scene graph's next tick, as a scene file's spawn is.
Ekr::tEntity* fSpawnZoneScene(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path, Ekr::tEntity*, bool)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> zone(new Ekr::tEntity());
    zone->fSetName(Ekr::tStringPtr(path.fCStr()));
    Ekr::tEntity* capture =
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-2.0f, -1.0f, -2.0f), tVec3f(2.0f, 1.0f, 2.0f)), false);
    capture->fSetName(Ekr::tStringPtr("capture"));
    zone->fAddChild(capture);
    zone->fAcquireLogic(new tCaptureZoneLogic());
    zone->fReparentDeferred(&parent);
    return zone.fGetRawPtr();
}

// A player of a team that may not use the site (a neutral one that can be captured) starts its
// capture with the use button: the site's zone comes below the level, where the site stands,
// and measures its reach there as it joins the level. A second use, a site under capture or one
// owned, and a site that cannot be captured start nothing. Once the zone is taken, the site's
// next scan makes the zone's team its owner and removes the zone.
TEST_F(CapturableSite, ANeutralSitesUseSpawnsItsZoneAndTheZonesTeamTakesIt)
{
    struct tSpawning
    {
        tSpawning()
        {
            Ekr::tEntity::tSceneFileSpawning spawning;
            spawning.mSpawnChildFromProxy = &fSpawnZoneScene;
            Ekr::tEntity::fSetSceneFileSpawning(spawning);
        }
        ~tSpawning() { Ekr::tEntity::fSetSceneFileSpawning({}); }
    } const spawning;
    tBuildSiteLogic& plain = fSite(0, 0, false);
    plain.mCaptureZonePath = Ekr::tFilePathPtr("zone.ekrml");
    tBuildSiteLogic& site = fSite(0, 2, true);
    site.mCaptureZonePath = Ekr::tFilePathPtr("zone.ekrml");
    tPlayer& player = fPlayer(0, tVec3f(11.0f, 0.0f, 10.0f));
    EXPECT_FALSE(plain.fStartCapture(player));
    site.fActST(0.0f);
    ASSERT_EQ(player.fNearbyBuildSite(), site.fOwnerEntity());

    EXPECT_TRUE(player.fUseNearbyBuildSite());
    EXPECT_FALSE(player.fUseNearbyBuildSite()) << "one zone at a time";
    EXPECT_EQ(site.fCaptureZone(), nullptr) << "not in the level yet";
    mSceneGraph->fTick(0.0f);
    site.fActST(1.0f);
    const tCaptureZoneLogic* zone = site.fCaptureZone();
    ASSERT_NE(zone, nullptr);
    const Ekr::tEntity* zoneEntity = zone->fOwnerEntity();
    EXPECT_EQ(zoneEntity->fParent(), mLevel->fOwnerEntity());
    EXPECT_EQ(zoneEntity->fGetPosition(), tVec3f(10.0f, 0.0f, 10.0f));
    // The box's centre at the site; its reach the half diagonal of its ground plane, sqrt(8).
    EXPECT_EQ(zone->fSensor().fCentre(), tVec3f(10.0f, 0.0f, 10.0f));
    EXPECT_FLOAT_EQ(zone->fSensor().fRadiusSquared(), 8.0f);

    const_cast<tCaptureZoneLogic*>(zone)->mCapturedTeam = 0;
    site.fActST(1.0f);
    EXPECT_EQ(site.fOwnerTeam(), 0);
    EXPECT_EQ(site.fCaptureZone(), nullptr);
    EXPECT_TRUE(zoneEntity->fIsDeletedOrQueued());
    EXPECT_TRUE(site.fCanTeamUse(0));
    EXPECT_FALSE(site.fStartCapture(player)) << "owned";
}

// Using a site pays the level's platform price, truncated; without the money nothing changes.
// A paid site is no longer highlighted.
TEST_F(CapturableSite, UsingASitePaysThePlatformPrice)
{
    tBuildSiteLogic& site = fSite(0, 0, false);
    tPlayer& player = fPlayer(0, tVec3f(0.0f, 0.0f, 0.0f));
    mLevel->mPlatformPrice = 20.9f;
    player.fAddInGameMoney(19);
    site.fSetHighlighted(true);
    EXPECT_FALSE(site.fTryToUse(player));
    EXPECT_EQ(player.fMoney(), 19);
    EXPECT_TRUE(site.fHighlighted());
    player.fAddInGameMoney(6);
    EXPECT_TRUE(site.fTryToUse(player));
    EXPECT_EQ(player.fMoney(), 5);
    EXPECT_FALSE(site.fHighlighted());
}

// The site's build menu is the using player's, comes from the units' menu script, and the
// script's set-up gets one table of the site and the player.
TEST_F(CapturableSite, ItsMenuIsThePlayersAndTheScriptSetsItUp)
{
    tBuildSiteLogic& site = fSite(0, 0, false);
    tPlayer& player = fPlayer(0, tVec3f(0.0f, 0.0f, 0.0f));
    bool asked = false;
    mServices.mOptionsMenuScript = [&]
    {
        asked = true;
        return Ekr::tResourcePtr();
    };
    const Gui::tRadialMenuPtr menu = site.fMakeMenu(player);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(asked);
    EXPECT_EQ(menu->fUser(), player.fUserPtr());
    EXPECT_EQ(menu->fController(), &player.fGameController());
    EXPECT_EQ(menu->fCallText(), "DefaultSetup(object)");
}

// In round-based versus play the site carries a text for each local player, given by key to
// the canvas of the HUD's world-space text script; here a script that writes down the keys.
class VersusSite : public CapturableSite
{
protected:
    void SetUp() override
    {
        CapturableSite::SetUp();
        mMode.fAdd(tGameMode::cVersus | tGameMode::cRoundBased);
        Ekr::Gui::tCanvas::fExportScriptInterface(fVm());
        Ekr::Gui::tCanvasFrame::fExportScriptInterface(fVm());
        Ekr::Gui::tWorldSpaceControl::fExportScriptInterface(fVm());
        Ekr::fSetFileReaderLevelCount(5);
        mProvider = new Ekr::tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(Ekr::tFilePathPtr("data"));
        mDepot.fAddProvider(Ekr::tResourceProviderPtr(mProvider.fGetRawPtr()));
        const char* const path = "gui/scripts/hud/keys.nut";
        std::vector<Ekr::u8> image;
        std::string error;
        ASSERT_TRUE(Ekr::Tools::fCompileScriptSource(cKeysScript, path, {}, image, error)) << error;
        mFolder.fWriteRaw(std::string("data/") + path + "b", std::string(image.begin(), image.end()));
        mHud.mScript = mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(path)), this);
        ASSERT_TRUE(mHud.mScript);
        mHudScope.emplace(mHud);
        mLevelHost.mLocalPlayers = [this]
        {
            std::vector<Ekr::u32> local;
            for (Ekr::u32 i = 0; i < mPlayers.size(); ++i)
            {
                local.push_back(i);
            }
            return local;
        };
        mLevelHost.mPlayer = [this](Ekr::u32 index)
        { return index < mPlayers.size() ? mPlayers[index].fGetRawPtr() : nullptr; };
    }
    void TearDown() override
    {
        // The sites' controls hold canvases of the script: gone before the script and the VM.
        for (const Ekr::tRefCounterPtr<Ekr::tEntity>& site : mSites)
        {
            site->fDeleteImmediate();
        }
        mSites.clear();
        mHudScope.reset();
        mHud.mScript.fRelease();
        CapturableSite::TearDown();
    }
    // The keys the canvases were given since the last look, each followed by a space.
    std::string fTakeKeys()
    {
        std::string keys;
        Ekr::tScriptFunction take;
        EXPECT_TRUE(Ekr::fFindScriptExport(mHud.mScript, Ekr::tStringPtr("TakeKeys"), take));
        EXPECT_TRUE(take.fEvaluate(keys));
        return keys;
    }

    static constexpr const char* cKeysScript = R"nut(
//@export CanvasCreateControl
//@export TakeKeys
::keys <- "";
class Keys extends ::Gui.CanvasFrame
{
    function SetLocText(key) { ::keys += key + " "; }
}
function Make(control) { return Keys(); }
function TakeKeys() { local taken = ::keys; ::keys = ""; return taken; }
CanvasCreateControl <- Make;
)nut";

    struct tHud final : Gui::tHudServices
    {
        Ekr::tResourcePtr fHudScript(Ekr::u32 entry) const override
        {
            return entry == tBuildSiteLogic::cVersusTextScript ? mScript : Ekr::tResourcePtr();
        }
        Ekr::Gui::tCanvasFrame* fHudLayer(const char* name) const override
        {
            return std::string(name) == cInGameLayer ? mLayer.fGetRawPtr() : nullptr;
        }
        Ekr::tResourcePtr mScript;
        Ekr::tRefCounterPtr<Ekr::Gui::tCanvasFrame> mLayer{new Ekr::Gui::tCanvasFrame()};
    };

    Ekr::tTempFolder mFolder;
    Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> mProvider;
    Ekr::tResourceDepot mDepot;
    tHud mHud;
    std::optional<Gui::tHudServices::tScoped> mHudScope;
};

// A free site asks for a turret; holding one it offers its service; once its turret has gone
// (sold or destroyed) it is free again and asks for a turret once more.
TEST_F(VersusSite, ItsTextAsksForATurretWheneverItIsFree)
{
    fPlayer(0, tVec3f(0.0f, 0.0f, 0.0f));
    tBuildSiteLogic& site = fSite(0, 0, false);
    ASSERT_NE(site.fVersusText(), nullptr);
    EXPECT_EQ(fTakeKeys(), "Versus_Message_Build ");

    auto turret = fMakeEntity("turret");
    site.fSetTurret(turret.fGetRawPtr());
    EXPECT_EQ(fTakeKeys(), "Versus_Message_Service ");
    site.fSetTurret(nullptr);
    EXPECT_EQ(fTakeKeys(), "Versus_Message_Build ");
}
} // namespace
} // namespace Gav
