// A bot player in a level: the level's build sites, alive lists and the hero's loadout reach the
// bot, which buys and places turrets on a platform and sells the one it placed there before.

#include "game/turret/tLevelPlayerBotWorld.hpp"

#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tRTSCamera.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/turret/TurretBuildActions.hpp"
#include "game/turret/tFakeTurretServices_test.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/character/tHeroBot.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <map>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::Math::tVec3f;

// The hero's upgrade file: its turret table (the seventh) lists the loadout, unit id in column 2
// and price in column 3: slot 0 a long-range gun (100), slot 1 a short-range cannon (250).
const char* const cHeroUpgrades = "[table p0]\nrow | c0:s\n[table p1]\nrow | c0:s\n[table p2]\nrow | c0:s\n"
                                  "[table e0]\nrow | c0:s\n[table e1]\nrow | c0:s\n[table e2]\nrow | c0:s\n"
                                  "[table t0]\n"
                                  "row | c0:s | c1:s | c2:s | c3:n\n"
                                  "gun | | | GUN | 100\n"
                                  "cannon | | | CANNON | 250\n";

class tBotHost final : public tPlayerHost
{
public:
    const tPlayerBotWorld& fBotWorld() const override { return tLevelPlayerBotWorld::fInstance(); }
};

// The player's strategy cursor as far as the bot uses it: placements go through the loadout
// placement, the way the cursor's own do, and are counted by slot.
class tPlacingCursor final : public tRTSCameraCursor, public tRTSCameraCursorServices
{
public:
    void fSetRtsActive(bool) override {}
    void fClearHoveredUnit() override {}
    tVec3f fCursorPoint() const override { return tVec3f(0.0f, 0.0f, 0.0f); }
    void fCancel() override {}
    bool fUseBuildSite(Ekr::tEntity*) override { return false; }
    Ekr::tRefCounterPtr<Ekr::tEntity> fSpawnTurret(Ekr::tEntity& mount, const Ekr::Math::tMat3f& transform,
                                                   s32 slot) override
    {
        mPlacedSlots.push_back(slot);
        return mPlayer != nullptr
                   ? tLevelPlayerBotWorld::fSpawnLoadoutTurret(*mPlayer, mount, slot, transform)
                   : Ekr::tRefCounterPtr<Ekr::tEntity>();
    }
    tRTSCursorHandle fMakeCursor(tPlayer* player, tRTSCamera&, bool) override
    {
        mPlayer = player;
        tRTSCursorHandle handle;
        handle.mCursor = this;
        return handle;
    }

    tPlayer* mPlayer = nullptr;
    std::vector<s32> mPlacedSlots;
};

class LevelPlayerBot : public tLevelLogicTestVm, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mFile = fLoadTableFile("upgrades.tab", cHeroUpgrades);
        // Infantry only: the gun 10 a hit out to 20, the cannon 25 out to 5.
        fWeapon(*mGun, 20.0f, 10.0f);
        fWeapon(*mCannon, 5.0f, 25.0f);
        mTurretHost.mPlayers = [this] {
            return std::vector<tPlayer*>{mOther.fGetRawPtr(), mPlayer.fGetRawPtr()};
        };
        mTurretHost.mHeroUpgrades = [this] {
            return std::vector<tTurretLogic::tHeroUpgrades>{{tStringPtr("USA"), 7, mFile}};
        };
        mTurretHost.mSpawnUnitScene =
            [this](const tStringPtr& unitId, const tStringPtr& country, Ekr::tEntity& parent)
        {
            ++mSpawns[unitId.fCStr()];
            Ekr::tEntity* entity = new Ekr::tEntity();
            tTurretLogic* turret = new tTurretLogic();
            turret->fSetUnitID(unitId);
            turret->fSetCountry(country);
            turret->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(
                unitId == tStringPtr("GUN") ? *mGun : *mCannon, tStringPtr(""), false);
            entity->fAcquireLogic(turret);
            if (mDeferSpawns)
            {
                entity->fReparentDeferred(&parent);
            }
            else
            {
                entity->fAttachAndSpawn(&parent);
            }
            return entity;
        };
        mTurretHost.mTutorialEvent = [this](s32 kind, bool, const tStringPtr& unitId) {
            mTutorials.push_back({kind, unitId.fCStr()});
        };
        mHostScope.emplace(mHost);
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);

        mPlayer->fSetTeam(0);
        // The player's strategy camera with its cursor, which the bot places through.
        mCursorScope.emplace(mCursor);
        mPlayer->fCameraStack().fPush(new tRTSCamera(nullptr, mPlayer.fGetRawPtr(), false));
        fSelectTheUsaHero(*mPlayer);
    }
    // The player's hero: the "usa" row of the heroes table, whose loadout the turrets come from.
    static void fSelectTheUsaHero(tPlayer& player)
    {
        tHeroRecord& record = player.fGetUserProfile()->fAddHeroRecord(tStringPtr("usa"));
        record.fConfig().fSetRow(7, tStringPtr("usa"));
        player.fGetUserProfile()->fSetSelectedHeroKey(tStringPtr("usa"));
    }
    // A registry of network ids of its own for one test, the one before put back after it.
    struct tScopedRegistry
    {
        tNetObjectRegistry mRegistry;
        tNetObjectRegistry* mBefore = tNetObjectRegistry::fSwapInstance(&mRegistry);
        ~tScopedRegistry() { tNetObjectRegistry::fSwapInstance(mBefore); }
    };
    void TearDown() override
    {
        if (mPlayer)
        {
            mPlayer->fResetForLevel();
        }
        mPlayer->fCameraStack().fClear();
        mCursorScope.reset();
        mSceneGraph->fRootEntity().fClearChildren();
        mHostScope.reset();
        mFile = Ekr::tResourcePtr();
        tLevelLogicTestVm::TearDown();
    }

    static void fWeapon(tWeaponDesc& desc, Ekr::f32 range, Ekr::f32 damage)
    {
        desc.mMaxRange = range;
        desc.mTargetUnitTypes = {UNIT_TYPE_INFANTRY};
        desc.mUnitTypeDamage[UNIT_TYPE_INFANTRY] = damage;
    }

    // A registered site of the team (small or large) at the position, with one platform that
    // carries the site's logic; one that can be captured has the platform's capture area.
    Ekr::tEntity* fSite(s32 team, s32 size, const tVec3f& position, bool capturable = false)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> site =
            fMakeEntity("site", {{tLevelLogic::cEnumTeam, team}}, position);
        Ekr::tEntity* platform = new Ekr::tEntity();
        platform->fSetEnumValue(tLevelLogic::cEnumBuildSite, 0);
        if (capturable)
        {
            Ekr::tEntity* const area = new Ekr::tBoxEntity(
                Ekr::Math::tAabbf(tVec3f(-2.0f, -1.0f, -2.0f), tVec3f(2.0f, 1.0f, 2.0f)), false);
            area->fSetName(Ekr::tStringPtr("capture"));
            platform->fAddChild(area);
        }
        platform->fAcquireLogic(new tBuildSiteLogic());
        platform->fAttachAndSpawn(site.fGetRawPtr());
        platform->fMoveTo(position);
        EXPECT_TRUE(mLevel->fRegisterBuildSite(site.fGetRawPtr(), size));
        mKeep.push_back(site);
        return platform;
    }
    // A site as the game's levels make it: the registered site carries the logic, its platform
    // (what placements name) none.
    Ekr::tEntity* fSiteWithLogicAbove(const tVec3f& position)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity());
        site->fSetEnumValue(tLevelLogic::cEnumTeam, 0);
        site->fAcquireLogic(new tBuildSiteLogic());
        site->fMoveTo(position);
        site->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        Ekr::tEntity* platform = new Ekr::tEntity();
        platform->fSetEnumValue(tLevelLogic::cEnumBuildSite, 0);
        platform->fAttachAndSpawn(site.fGetRawPtr());
        platform->fMoveTo(position);
        EXPECT_TRUE(mLevel->fRegisterBuildSite(site.fGetRawPtr(), 0));
        mKeep.push_back(site);
        return platform;
    }
    // An enemy infantry unit of team 1 at the position, in the level's alive lists.
    Ekr::tEntity* fEnemy(const tVec3f& position)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetTeam(1);
        unit->fSetUnitType(UNIT_TYPE_INFANTRY);
        entity->fAcquireLogic(unit);
        entity->fMoveTo(position);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKeep.push_back(entity);
        return entity.fGetRawPtr();
    }
    // One frame: the bot's tick, then the scene graph's (its deferred deletes last).
    void fFrame()
    {
        mPlayer->fPlayerBot()->fTick(1.0f / 60.0f);
        mSceneGraph->fTick(1.0f / 60.0f);
    }
    static tTurretLogic* fTurretOn(Ekr::tEntity& platform)
    {
        tTurretLogic* found = nullptr;
        platform.fForEachChild(
            [&](Ekr::tEntity& child)
            {
                if (!child.fIsDeletedOrQueued() && found == nullptr)
                {
                    found = tTurretLogic::fFromEntity(&child);
                }
            });
        return found;
    }

    tFakeTurretServices mTurretHost;
    tPlacingCursor mCursor;
    std::optional<tRTSCameraCursorServices::tScoped> mCursorScope;
    tBotHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tLevelLogic* mLevel = nullptr;
    Ekr::tResourcePtr mFile;
    Ekr::tRefCounterPtr<tWeaponDesc> mGun = tWeaponDesc::fCreate();
    Ekr::tRefCounterPtr<tWeaponDesc> mCannon = tWeaponDesc::fCreate();
    tPlayerPtr mOther{new tPlayer()};
    tPlayerPtr mPlayer{new tPlayer()};
    std::map<std::string, s32> mSpawns;
    std::vector<std::pair<s32, std::string>> mTutorials;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKeep;
    // Spawned units join the scene at the scene graph's next tick, as the game's scene files do.
    bool mDeferSpawns = false;
};

// The loadout is the hero's turret table in row order; slots past its rows are empty, and a
// player without a hero record has none.
TEST_F(LevelPlayerBot, TheLoadoutIsTheHerosTurretTable)
{
    tLevelPlayerBotWorld::tLoadoutTurret turret;
    ASSERT_TRUE(tLevelPlayerBotWorld::fLoadoutTurret(*mPlayer, 1, turret));
    EXPECT_EQ(turret.mUnitId, tStringPtr("CANNON"));
    EXPECT_EQ(turret.mCountry, tStringPtr("USA"));
    EXPECT_EQ(turret.mPrice, 250);
    EXPECT_FALSE(tLevelPlayerBotWorld::fLoadoutTurret(*mPlayer, 2, turret));
    EXPECT_FALSE(tLevelPlayerBotWorld::fLoadoutTurret(*mPlayer, -1, turret));
    EXPECT_FALSE(tLevelPlayerBotWorld::fLoadoutTurret(*mOther, 0, turret)) << "no hero record";

    // Reading an option spawns the test turret once and deletes it; its price, range and damage
    // are the loadout's.
    tPlayerBotOption option(0, 0);
    ASSERT_TRUE(tLevelPlayerBotWorld::fInstance().fReadOption(*mPlayer, option));
    EXPECT_EQ(option.mCost, 100);
    EXPECT_FALSE(option.mLarge);
    ASSERT_EQ(option.mWeaponCount, 1u);
    EXPECT_FLOAT_EQ(option.mWeapons[0].mRange, 20.0f);
    ASSERT_EQ(option.mWeapons[0].mTargetCount, 1u);
    EXPECT_EQ(option.mWeapons[0].mTargetTypes[0], static_cast<Ekr::u32>(UNIT_TYPE_INFANTRY));
    EXPECT_FLOAT_EQ(option.mWeapons[0].mDamage[UNIT_TYPE_INFANTRY], 10.0f);
    EXPECT_EQ(mSpawns["GUN"], 1);
    tPlayerBotOption empty(0, 3);
    EXPECT_FALSE(tLevelPlayerBotWorld::fInstance().fReadOption(*mPlayer, empty));
}

// With a spawner that spawns at once, test units come from it and placements still through the
// turret host; a spawner that spawns nothing leaves the option unread.
TEST_F(LevelPlayerBot, TestUnitsSpawnAtOnceWhenTheApplicationCan)
{
    std::vector<std::string> now;
    tFakeTurretServices spawner(tFakeTurretServices::cOverInstalled);
    spawner.mSpawnNow = [&now](const tStringPtr& unitId, const tStringPtr&, Ekr::tEntity&) -> Ekr::tEntity*
    {
        now.push_back(unitId.fCStr());
        return nullptr;
    };
    tPlayerBotOption option(0, 1);
    EXPECT_FALSE(tLevelPlayerBotWorld::fInstance().fReadOption(*mPlayer, option));
    EXPECT_EQ(option.mCost, 0);
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(tLevelPlayerBotWorld::fInstance().fPlaceTurret(*mPlayer, *platform, 0));
    spawner.fEnd();
    EXPECT_EQ(now, (std::vector<std::string>{"CANNON"}));
    EXPECT_EQ(mSpawns["GUN"], 1);
    EXPECT_EQ(mSpawns["CANNON"], 0);
}

// Only the sites of the player's team are the bot's, the large ones first.
TEST_F(LevelPlayerBot, TheBotSeesTheSitesOfItsTeamLargeFirst)
{
    Ekr::tEntity* small = fSite(0, 0, tVec3f(10.0f, 0.0f, 0.0f));
    fSite(1, 0, tVec3f(20.0f, 0.0f, 0.0f));
    Ekr::tEntity* large = fSite(0, 1, tVec3f(30.0f, 0.0f, 0.0f));
    const std::vector<tPlayerBotWorld::tSite> sites = tLevelPlayerBotWorld::fInstance().fSites(0);
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].mEntity, large);
    EXPECT_TRUE(sites[0].mLarge);
    EXPECT_EQ(sites[1].mEntity, small);
    EXPECT_FALSE(sites[1].mLarge);
}

// An enemy 4 from the site is within both ranges: the cannon scores 25, the gun 10, so the bot
// buys the cannon (250 of 300 money) and places it on the platform in the same frame. At 10 only
// the gun reaches: it is bought (100 of the 50 left: forced, the money stops at 0) and the plan
// sells the cannon first (its refund comes in), then places the gun in the next frame.
TEST_F(LevelPlayerBot, ABotBuysThePlacesAndReplacesTurretsOnItsSite)
{
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(10.0f, 0.0f, 0.0f));
    Ekr::tEntity* enemy = fEnemy(tVec3f(14.0f, 0.0f, 0.0f));
    ASSERT_EQ(mLevel->fAliveList(1, UNIT_TYPE_INFANTRY).fCount(), 1u);
    mPlayer->fSetMoney(300);
    mPlayer->fSetWantsBot(true);
    mPlayer->fCreatePlayerBot();
    ASSERT_NE(mPlayer->fPlayerBot(), nullptr);
    ASSERT_EQ(mPlayer->fPlayerBot()->fSites().size(), 1u);
    EXPECT_EQ(mSpawns["GUN"], 1) << "one test spawn per loadout turret";
    EXPECT_EQ(mSpawns["CANNON"], 1);
    EXPECT_EQ(fTurretOn(*platform), nullptr) << "the test turrets do not stay";

    fFrame();
    EXPECT_EQ(mPlayer->fMoney(), 50);
    tTurretLogic* cannon = fTurretOn(*platform);
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->fUnitId(), tStringPtr("CANNON"));
    EXPECT_EQ(cannon->fOwnerPlayer(), mPlayer.fGetRawPtr());
    EXPECT_EQ(tBuildSiteLogic::fFromEntity(platform)->fTurret(), cannon->fOwnerEntity());
    EXPECT_EQ(cannon->fOwnerEntity()->fGetPosition(), tVec3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(mCursor.mPlacedSlots, std::vector<s32>{1}) << "placed through the player's cursor";
    EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 0u);
    fFrame();
    EXPECT_EQ(mPlayer->fMoney(), 50) << "the same best option buys nothing";

    enemy->fMoveTo(tVec3f(20.0f, 0.0f, 0.0f));
    const s32 refund = static_cast<s32>(cannon->fSellValue());
    fFrame();
    EXPECT_EQ(mPlayer->fMoney(), refund) << "the gun bought, the cannon sold";
    EXPECT_EQ(fTurretOn(*platform), nullptr);
    fFrame();
    tTurretLogic* gun = fTurretOn(*platform);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->fUnitId(), tStringPtr("GUN"));
    EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 0u);
}

// Outside networked play the bot places through the player's strategy cursor: without one the
// turret is bought (the money goes at the decision) but not placed, and the build waits, bought
// once, until a cursor is back.
TEST_F(LevelPlayerBot, WithoutAStrategyCursorTheBuildWaits)
{
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(10.0f, 0.0f, 0.0f));
    fEnemy(tVec3f(14.0f, 0.0f, 0.0f));
    mPlayer->fSetMoney(300);
    mPlayer->fCameraStack().fClear();
    mPlayer->fSetWantsBot(true);
    mPlayer->fCreatePlayerBot();
    ASSERT_NE(mPlayer->fPlayerBot(), nullptr);
    for (int frame = 0; frame < 2; ++frame)
    {
        fFrame();
        EXPECT_EQ(mPlayer->fMoney(), 50) << frame;
        EXPECT_EQ(fTurretOn(*platform), nullptr) << frame;
        EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 1u) << frame;
    }
    mPlayer->fCameraStack().fPush(new tRTSCamera(nullptr, mPlayer.fGetRawPtr(), false));
    fFrame();
    const tTurretLogic* cannon = fTurretOn(*platform);
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->fUnitId(), tStringPtr("CANNON"));
    EXPECT_EQ(mCursor.mPlacedSlots, std::vector<s32>{1});
    EXPECT_EQ(mPlayer->fMoney(), 50);
    EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 0u);
}

// In a networked level the player's root comes as the match is set up, which may be a frame
// after his play started. Until then the bot's build waits, bought once and placing nothing
// (through the cursor the turret would join his tree as it spawns, while no peer ever hears of
// its placement); with the root it places and queues the placement.
TEST_F(LevelPlayerBot, InANetworkedLevelTheBuildWaitsForThePlayersRoot)
{
    mMode.fAdd(tGameMode::cNetworked);
    mLevel = fSpawnLevel("networked", "DevLevel()");
    ASSERT_NE(mLevel, nullptr);
    ASSERT_TRUE(tLevelLogic::fCurrent()->fGameMode().fIsNetworked());
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(10.0f, 0.0f, 0.0f));
    fEnemy(tVec3f(14.0f, 0.0f, 0.0f));
    mPlayer->fSetMoney(300);
    mPlayer->fSetWantsBot(true);
    mPlayer->fCreatePlayerBot();
    ASSERT_NE(mPlayer->fPlayerBot(), nullptr);
    for (int frame = 0; frame < 2; ++frame)
    {
        fFrame();
        EXPECT_EQ(mPlayer->fMoney(), 50) << frame;
        EXPECT_EQ(fTurretOn(*platform), nullptr) << frame;
        EXPECT_TRUE(mCursor.mPlacedSlots.empty()) << frame;
        EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 1u) << frame;
    }
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, true));
    mPlayer->fSetActionNode(node);
    fFrame();
    ASSERT_NE(fTurretOn(*platform), nullptr);
    EXPECT_TRUE(mCursor.mPlacedSlots.empty());
    ASSERT_EQ(node->fBuildActions().fQueue().size(), 1u);
    EXPECT_EQ(node->fBuildActions().fQueue()[0].mType, 0u);
    EXPECT_EQ(mPlayer->fMoney(), 50);
    EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 0u);
}

// A site a unit stands on that the bot did not place buys nothing; once it is gone the bot
// buys, holds the site again (another player had taken it) and places at once; a player with an
// action node queues the placement for the peers by the platform's key.
TEST_F(LevelPlayerBot, AnOccupiedSiteBuysNothingAndANetworkedBotQueuesThePlacement)
{
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(10.6f, 0.0f, -3.2f));
    fEnemy(tVec3f(12.0f, 0.0f, -3.2f));
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, true));
    mPlayer->fSetActionNode(node);
    mPlayer->fSetWantsBot(true);
    mPlayer->fCreatePlayerBot();
    const tLevelPlayerBotWorld& world = tLevelPlayerBotWorld::fInstance();

    Ekr::tEntity* crate = new Ekr::tEntity();
    crate->fAcquireLogic(new tUnitLogic());
    crate->fAttachAndSpawn(platform);
    EXPECT_TRUE(world.fSiteOccupied(*platform));
    mPlayer->fSetMoney(50);
    fFrame();
    EXPECT_EQ(mPlayer->fMoney(), 50) << "nothing bought for a site someone else's unit stands on";
    EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 0u);
    // The crate leaves at the end of the frame's scene tick.
    crate->fDelete();
    fFrame();
    EXPECT_EQ(mPlayer->fMoney(), 50);
    world.fHoldSite(*platform, *mOther);
    fFrame();
    EXPECT_EQ(mPlayer->fMoney(), 0) << "bought when decided, the money stopping at 0";
    EXPECT_EQ(mPlayer->fPlayerBot()->fQueuedCommands(), 0u) << "the plan ran in the frame it was made";
    ASSERT_NE(fTurretOn(*platform), nullptr);
    const std::vector<tNetBuildActionSync::tRecord>& queue = node->fBuildActions().fQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].mType, 0u);
    const auto& place = static_cast<const tNetPlaceTurretPayload&>(*queue[0].mPayload);
    EXPECT_EQ(place.mKey, (tPositionKey{10, -3}));
    EXPECT_EQ(place.mSelectionIndex, 1);
    EXPECT_EQ(place.mTransform.fTranslation(), tVec3f(10.6f, 0.0f, -3.2f));
}

// Another machine's placement replayed here: the record's selection 1 of the placing player's
// loadout (the cannon) stands on the platform at the key (12, -4 for (12.7, -4.9)) where the
// record's transform puts it, owned by him and the site's turret, with its state tree as his
// build actions' first child (six children); his money pays the cannon's price (250) as it did
// on his machine, and nothing is queued again. A selection past the loadout, a key naming no
// site, and a player without a hero record place nothing and spend nothing, nor does a
// placement on a site already taken. Short of the price, his money stops at 0 (his bot buys
// even when short).
TEST_F(LevelPlayerBot, AnotherMachinesPlacementPutsItsLoadoutTurretOnTheSite)
{
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(12.7f, 0.0f, -4.9f));
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, false));
    mPlayer->fSetActionNode(node);
    mPlayer->fSetMoney(300);
    const TurretBuildActions::tReplayHandler replay = TurretBuildActions::fReplayHandler(*mPlayer);
    tNetPlaceTurretPayload payload;
    payload.mKey = {12, -4};
    payload.mTransform.fSetTranslation(tVec3f(12.5f, 0.25f, -4.75f));
    payload.mSelectionIndex = 2;
    replay.fPlaceTurret(payload);
    payload.mSelectionIndex = 1;
    TurretBuildActions::fReplayHandler(*mOther).fPlaceTurret(payload);
    payload.mKey = {12, -5};
    replay.fPlaceTurret(payload);
    EXPECT_EQ(fTurretOn(*platform), nullptr);
    EXPECT_EQ(mSpawns.size(), 0u);
    EXPECT_EQ(mPlayer->fMoney(), 300);

    payload.mKey = {12, -4};
    replay.fPlaceTurret(payload);
    tTurretLogic* cannon = fTurretOn(*platform);
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->fUnitId(), tStringPtr("CANNON"));
    EXPECT_EQ(cannon->fOwnerPlayer(), mPlayer.fGetRawPtr());
    EXPECT_EQ(cannon->fCreationType(), tUnitLogic::cCreationFromBuildSite);
    EXPECT_EQ(cannon->fOwnerEntity()->fGetPosition(), tVec3f(12.5f, 0.25f, -4.75f));
    EXPECT_EQ(tBuildSiteLogic::fFromEntity(platform)->fTurret(), cannon->fOwnerEntity());
    EXPECT_EQ(mPlayer->fMoney(), 50);
    const tNetBuildActionSync& actions = node->fBuildActions();
    EXPECT_TRUE(actions.fQueue().empty());
    ASSERT_EQ(actions.fChildComponents().size(), 1u);
    const auto* tree = dynamic_cast<const tNetTurretSync*>(actions.fChildComponents()[0].fGetRawPtr());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->fSyncId(), 0);
    EXPECT_EQ(tree->fTurretEntity(), cannon->fOwnerEntity());
    EXPECT_EQ(tree->fChildComponents().size(), 6u);
    EXPECT_NE(cannon->fStateEventQueue(), nullptr);

    // The site is taken: a second placement there (this machine's own player was first) spawns
    // nothing and leaves the cannon its site's turret, but takes its tree id, which the placing
    // machine gave its turret, so that the player's next turret gets the id it has there.
    const std::map<std::string, s32> spawns = mSpawns;
    const Ekr::u32 children = platform->fChildCount();
    EXPECT_EQ(actions.fNextChildId(), 1);
    replay.fPlaceTurret(payload);
    EXPECT_EQ(mSpawns, spawns);
    EXPECT_EQ(platform->fChildCount(), children);
    EXPECT_EQ(tBuildSiteLogic::fFromEntity(platform)->fTurret(), cannon->fOwnerEntity());
    EXPECT_EQ(actions.fChildComponents().size(), 1u);
    EXPECT_EQ(actions.fNextChildId(), 2);
    EXPECT_EQ(mPlayer->fMoney(), 50);

    fSite(0, 0, tVec3f(-3.0f, 0.0f, 8.0f));
    payload.mKey = {-3, 8};
    replay.fPlaceTurret(payload);
    EXPECT_EQ(mPlayer->fMoney(), 0);
}

// The match's host checks a client's placement as his machine would: his loadout's slot 0 is
// the gun, priced 100, slot 1 the cannon, 250; exactly the price is enough, a unit short is
// not, a slot past the loadout has no turret, and a site of the other team (one that cannot be
// captured: his hero's use of a nearby site never offers it) is not his. One that can be
// captured is not asked after, whoever owns it here: his strategy cursor buys on any free site.
// A refused placement spawns nothing and costs nothing. The host's own placement, replayed
// unchecked on a client, is made as his machine made it, his money stopping at 0 there.
TEST_F(LevelPlayerBot, TheHostChecksAClientsPlacementAsHisMachineWould)
{
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, false));
    mPlayer->fSetActionNode(node);
    struct tCase
    {
        const char* mName;
        s32 mSlot;
        s32 mMoney;
        bool mChecked;
        const char* mRefusal;
        s32 mMoneyAfter;
        s32 mSiteTeam = 0;
        // A site that can be captured, and its owner here (-1 neutral).
        bool mCapturable = false;
        s32 mOwnerTeam = -1;
    };
    mPlayer->fSetTeam(0);
    constexpr s32 cNeutral = tPlayer::cTeamNone;
    const tCase cases[] = {
        {"the gun with exactly its price", 0, 100, true, nullptr, 0},
        {"a site of the other team", 0, 100, true, "the site is another team's", 100, 1},
        {"a site of no team", 0, 100, true, nullptr, 0, tPlayer::cTeamNone},
        {"the gun a unit short", 0, 99, true, "the player has not the money", 99},
        {"the cannon with exactly its price", 1, 250, true, nullptr, 0},
        {"the cannon a unit short", 1, 249, true, "the player has not the money", 249},
        {"a slot past the loadout", 2, 500, true, "his loadout has no turret in that slot", 500},
        {"the host's gun replayed unchecked, short", 0, 99, false, nullptr, 0},
        {"a captured site his team owns here", 0, 100, true, nullptr, 0, cNeutral, true, 0},
        {"a captured site the other team owns here", 0, 100, true, nullptr, 0, cNeutral, true, 1},
        {"a neutral site nobody started to capture here", 0, 100, true, nullptr, 0, cNeutral, true},
    };
    s32 x = 40;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        x += 4;
        Ekr::tEntity* platform =
            fSite(c.mSiteTeam, 0, tVec3f(static_cast<Ekr::f32>(x), 0.0f, 7.0f), c.mCapturable);
        tBuildSiteLogic* const site = tBuildSiteLogic::fOfPlatform(platform);
        // The site's logic holds its team, as a level's site does.
        site->fSetTeam(c.mSiteTeam);
        ASSERT_EQ(site->fCapturable(), c.mCapturable);
        if (c.mCapturable)
        {
            site->fSetOwnerTeam(c.mOwnerTeam);
        }
        mPlayer->fSetMoney(c.mMoney);
        tNetPlaceTurretPayload payload;
        payload.mKey = {x, 7};
        payload.mTransform.fSetTranslation(tVec3f(static_cast<Ekr::f32>(x), 0.0f, 7.0f));
        payload.mSelectionIndex = c.mSlot;
        const char* const refusal = TurretBuildActions::fPlacementRefusal(*mPlayer, payload);
        if (c.mChecked)
        {
            EXPECT_EQ(refusal != nullptr ? std::string(refusal) : std::string(),
                      c.mRefusal != nullptr ? std::string(c.mRefusal) : std::string());
        }
        TurretBuildActions::fReplayHandler(*mPlayer, c.mChecked).fPlaceTurret(payload);
        EXPECT_EQ(fTurretOn(*platform) != nullptr, c.mRefusal == nullptr);
        EXPECT_EQ(mPlayer->fMoney(), c.mMoneyAfter);
    }
}

// The host refused this machine's placement: its own turret on the site goes and its price
// (the gun's 100) comes back; a turret of another player there, a key without a turret and a
// refused sale take nothing back.
TEST_F(LevelPlayerBot, ARefusedPlacementTakesTheTurretBackAndPaysItBack)
{
    fSelectTheUsaHero(*mOther);
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, true));
    mPlayer->fSetActionNode(node);
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(60.0f, 0.0f, 9.0f));
    Ekr::tEntity* other = fSite(0, 0, tVec3f(64.0f, 0.0f, 9.0f));
    fSite(0, 0, tVec3f(68.0f, 0.0f, 9.0f));
    mPlayer->fSetMoney(100);
    mOther->fSetMoney(100);
    tNetPlaceTurretPayload payload;
    payload.mKey = {60, 9};
    payload.mTransform.fSetTranslation(tVec3f(60.0f, 0.0f, 9.0f));
    TurretBuildActions::fReplayHandler(*mPlayer).fPlaceTurret(payload);
    payload.mKey = {64, 9};
    payload.mTransform.fSetTranslation(tVec3f(64.0f, 0.0f, 9.0f));
    TurretBuildActions::fReplayHandler(*mOther).fPlaceTurret(payload);
    ASSERT_NE(fTurretOn(*platform), nullptr);
    ASSERT_NE(fTurretOn(*other), nullptr);
    ASSERT_EQ(mPlayer->fMoney(), 0);

    EXPECT_FALSE(TurretBuildActions::fTakeBack(*mPlayer, tNetSellTurretPayload::cActionKind, {60, 9}));
    EXPECT_FALSE(TurretBuildActions::fTakeBack(*mPlayer, tNetPlaceTurretPayload::cActionKind, {64, 9}));
    EXPECT_FALSE(TurretBuildActions::fTakeBack(*mPlayer, tNetPlaceTurretPayload::cActionKind, {68, 9}));
    EXPECT_NE(fTurretOn(*other), nullptr);
    EXPECT_EQ(mPlayer->fMoney(), 0);
    EXPECT_EQ(mOther->fMoney(), 0);

    EXPECT_TRUE(TurretBuildActions::fTakeBack(*mPlayer, tNetPlaceTurretPayload::cActionKind, {60, 9}));
    mSceneGraph->fTick(1.0f / 60.0f);
    EXPECT_EQ(fTurretOn(*platform), nullptr);
    EXPECT_EQ(tBuildSiteLogic::fFromEntity(platform)->fTurret(), nullptr);
    EXPECT_EQ(mPlayer->fMoney(), 100);
}

// The player sold his turret on his machine and the match's host refused the sale: the turret
// comes back on its site as it stood, his, of its unit, with the tree id and network id it had
// (the other machines' copies of it still go by them), and the sell value he was paid goes
// back. A second refusal of it finds nothing more to take back.
TEST_F(LevelPlayerBot, ARefusedSaleBringsTheTurretBackAsItStoodAndItsValueBack)
{
    tScopedRegistry scoped;
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, true));
    mPlayer->fSetActionNode(node);
    mPlayer->fSetNetId(200000);
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(60.0f, 0.0f, 9.0f));
    mPlayer->fSetMoney(100);
    tNetPlaceTurretPayload payload;
    payload.mKey = {60, 9};
    payload.mTransform.fSetTranslation(tVec3f(60.0f, 0.0f, 9.0f));
    TurretBuildActions::fReplayHandler(*mPlayer).fPlaceTurret(payload);
    mSceneGraph->fTick(1.0f / 60.0f);
    tTurretLogic* placed = fTurretOn(*platform);
    ASSERT_NE(placed, nullptr);
    if (placed->fUpgrading())
    {
        placed->fUpgradeFinished();
    }
    const tNetTurretSync* tree = tNetTurretSync::fTreeOf(node->fBuildActions(), *placed->fOwnerEntity());
    ASSERT_NE(tree, nullptr);
    const Ekr::u16 treeId = tree->fSyncId();
    const s32 netId = placed->fNetId();
    ASSERT_NE(netId, -1);
    const tStringPtr unit = placed->fUnitId();
    const s32 before = mPlayer->fMoney();
    ASSERT_TRUE(placed->fTryToSell(mPlayer.fGetRawPtr()));
    mSceneGraph->fTick(1.0f / 60.0f);
    ASSERT_EQ(fTurretOn(*platform), nullptr);

    EXPECT_TRUE(TurretBuildActions::fTakeBack(*mPlayer, tNetSellTurretPayload::cActionKind, {60, 9}));
    mSceneGraph->fTick(1.0f / 60.0f);
    const tTurretLogic* back = fTurretOn(*platform);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->fUnitId(), unit);
    EXPECT_EQ(back->fOwnerPlayer(), mPlayer.fGetRawPtr());
    EXPECT_EQ(back->fNetId(), netId);
    tree = tNetTurretSync::fTreeOf(node->fBuildActions(), *back->fOwnerEntity());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->fSyncId(), treeId);
    EXPECT_EQ(mPlayer->fMoney(), before);
    EXPECT_FALSE(TurretBuildActions::fTakeBack(*mPlayer, tNetSellTurretPayload::cActionKind, {60, 9}));
    EXPECT_EQ(mPlayer->fMoney(), before);
}

// A forced purchase takes all the money there is and no more: a player with 80 buys the gun
// (100) and holds 0; a kill pays him 10; the host refuses the placement, and he is paid back the
// 80 his money gave, not the price: 90, as the host holds him (80 and the 10). A purchase his
// money covered comes back whole.
TEST_F(LevelPlayerBot, ARefusedPlacementPaysBackOnlyWhatItsPurchaseTook)
{
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, true));
    mPlayer->fSetActionNode(node);
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(60.0f, 0.0f, 9.0f));
    Ekr::Math::tMat3f placement = Ekr::Math::tMat3f::cIdentity;
    placement.fSetTranslation(tVec3f(60.0f, 0.0f, 9.0f));
    mPlayer->fSetMoney(80);
    ASSERT_TRUE(mPlayer->fAttemptPurchase(100, true));
    ASSERT_EQ(mPlayer->fMoney(), 0);
    ASSERT_TRUE(tLevelPlayerBotWorld::fSpawnLoadoutTurret(*mPlayer, *platform, 0, placement));
    mPlayer->fAddInGameMoney(10);

    EXPECT_TRUE(TurretBuildActions::fTakeBack(*mPlayer, tNetPlaceTurretPayload::cActionKind, {60, 9}));
    mSceneGraph->fTick(1.0f / 60.0f);
    EXPECT_EQ(fTurretOn(*platform), nullptr);
    EXPECT_EQ(mPlayer->fMoney(), 90);

    mPlayer->fAddInGameMoney(10);
    ASSERT_TRUE(mPlayer->fAttemptPurchase(100, true));
    ASSERT_TRUE(tLevelPlayerBotWorld::fSpawnLoadoutTurret(*mPlayer, *platform, 0, placement));
    EXPECT_TRUE(TurretBuildActions::fTakeBack(*mPlayer, tNetPlaceTurretPayload::cActionKind, {60, 9}));
    EXPECT_EQ(mPlayer->fMoney(), 100);
}

// Two players bought one site, each before his machine heard of the other's turret: of the two
// the player with the lower network id wins the site on every machine. Here the loser's own
// cannon stands (numbered 3000 below his id, as the winner's gun is on the winner's machine):
// the winner's placement takes it away, pays the loser back its price (250, the loadout's
// table), and puts up the gun, paid for (100), with the network id the winner's machine gave
// it; the next turret numbered is the 3001st, as there. The loser's placement replayed over
// the winner's gun (the winner's machine) is skipped and costs him nothing.
TEST_F(LevelPlayerBot, OfTwoTurretsBoughtForOneSiteTheLowerNetIdWinsEverywhere)
{
    tScopedRegistry scoped;
    tNetObjectRegistry& registry = scoped.mRegistry;
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(12.7f, 0.0f, -4.9f));
    fSite(0, 0, tVec3f(30.0f, 0.0f, 2.0f));
    fSelectTheUsaHero(*mOther);
    const tPlayerActionNodePtr winnerNode(new tPlayerActionNode(0, false));
    const tPlayerActionNodePtr loserNode(new tPlayerActionNode(1, true));
    mOther->fSetActionNode(winnerNode);
    mPlayer->fSetActionNode(loserNode);
    mOther->fSetNetId(100000);
    mPlayer->fSetNetId(200000);
    mOther->fSetMoney(300);
    mPlayer->fSetMoney(300);
    const TurretBuildActions::tReplayHandler winner = TurretBuildActions::fReplayHandler(*mOther);
    const TurretBuildActions::tReplayHandler loser = TurretBuildActions::fReplayHandler(*mPlayer);
    tNetPlaceTurretPayload cannon;
    cannon.mKey = {12, -4};
    cannon.mTransform.fSetTranslation(tVec3f(12.7f, 0.0f, -4.9f));
    cannon.mSelectionIndex = 1;
    tNetPlaceTurretPayload gun = cannon;
    gun.mSelectionIndex = 0;

    loser.fPlaceTurret(cannon);
    ASSERT_NE(fTurretOn(*platform), nullptr);
    EXPECT_EQ(fTurretOn(*platform)->fNetId(), 203000);
    EXPECT_EQ(mPlayer->fMoney(), 50);
    winner.fPlaceTurret(gun);
    mSceneGraph->fTick(1.0f / 60.0f);
    tTurretLogic* const standing = fTurretOn(*platform);
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(standing->fUnitId(), tStringPtr("GUN"));
    EXPECT_EQ(standing->fOwnerPlayer(), mOther.fGetRawPtr());
    EXPECT_EQ(tBuildSiteLogic::fFromEntity(platform)->fTurret(), standing->fOwnerEntity());
    EXPECT_EQ(standing->fNetId(), 103000);
    EXPECT_EQ(mPlayer->fMoney(), 300) << "paid back";
    EXPECT_EQ(mOther->fMoney(), 200);

    loser.fPlaceTurret(cannon);
    EXPECT_EQ(fTurretOn(*platform), standing) << "the winner's turret keeps the site";
    EXPECT_EQ(mPlayer->fMoney(), 300);
    EXPECT_EQ(loserNode->fBuildActions().fNextChildId(), 2) << "each placement took its tree id";

    gun.mKey = {30, 2};
    winner.fPlaceTurret(gun);
    EXPECT_NE(registry.fFind(103001), nullptr);
}

// Scene files join the scene at the end of the frame, and the game's sites keep their logic
// above the platform: a placement replayed in the frame this machine's player placed on the same
// site still finds the site taken, and the site is taken for this machine's next buy. Of the two
// the lower network id wins, as above: this player's cannon stays (the replayed gun costs nothing)
// or goes before it joins the scene, so that it never joins the replicated state, and he gets its
// price back (250, the loadout's table); the gun then stands, paid for (100).
TEST_F(LevelPlayerBot, APlacementReplayedInTheFrameOfOneHereFindsTheSiteTaken)
{
    const tScopedRegistry registry;
    fSelectTheUsaHero(*mOther);
    const tPlayerActionNodePtr ownNode(new tPlayerActionNode(1, true));
    const tPlayerActionNodePtr otherNode(new tPlayerActionNode(0, false));
    mPlayer->fSetActionNode(ownNode);
    mOther->fSetActionNode(otherNode);
    std::vector<const tPlayer*> joined;
    mTurretHost.mJoinOnlineTree = [&joined](tTurretLogic& turret)
    { joined.push_back(turret.fOwnerPlayer()); };
    mDeferSpawns = true;
    const tLevelPlayerBotWorld& world = tLevelPlayerBotWorld::fInstance();

    struct tCase
    {
        const char* mName;
        s32 mOwnNetId;
        s32 mOtherNetId;
        s32 mX;
        bool mOwnStays;
    };
    for (const tCase& c : {tCase{"this machine's player has the lower id", 100000, 200000, 4, true},
                           tCase{"the replayed player has the lower id", 300000, 200000, 24, false}})
    {
        SCOPED_TRACE(c.mName);
        mPlayer->fSetNetId(c.mOwnNetId);
        mOther->fSetNetId(c.mOtherNetId);
        mPlayer->fSetMoney(0);
        mOther->fSetMoney(300);
        joined.clear();
        Ekr::tEntity* platform = fSiteWithLogicAbove(tVec3f(static_cast<Ekr::f32>(c.mX), 0.0f, 6.0f));
        const Ekr::tRefCounterPtr<Ekr::tEntity> own = world.fPlaceTurret(*mPlayer, *platform, 1);
        ASSERT_TRUE(own);
        tNetPlaceTurretPayload gun;
        gun.mKey = {c.mX, 6};
        gun.mTransform.fSetTranslation(tVec3f(static_cast<Ekr::f32>(c.mX), 0.0f, 6.0f));
        gun.mSelectionIndex = 0;
        TurretBuildActions::fReplayHandler(*mOther).fPlaceTurret(gun);
        EXPECT_TRUE(world.fSiteOccupied(*platform)) << "taken before the scene's tick";
        mSceneGraph->fTick(1.0f / 60.0f);

        std::vector<tTurretLogic*> standing;
        platform->fForEachChild(
            [&](Ekr::tEntity& child)
            {
                if (tTurretLogic* turret = tTurretLogic::fFromEntity(&child);
                    turret && !child.fIsDeletedOrQueued())
                {
                    standing.push_back(turret);
                }
            });
        ASSERT_EQ(standing.size(), 1u) << "one turret on the site";
        EXPECT_EQ(standing[0]->fOwnerPlayer(), c.mOwnStays ? mPlayer.fGetRawPtr() : mOther.fGetRawPtr());
        EXPECT_EQ(tBuildSiteLogic::fOfPlatform(platform)->fTurret(), standing[0]->fOwnerEntity());
        EXPECT_EQ(own->fSceneGraph() != nullptr && !own->fIsDeletedOrQueued(), c.mOwnStays);
        EXPECT_EQ(mPlayer->fMoney(), c.mOwnStays ? 0 : 250);
        EXPECT_EQ(mOther->fMoney(), c.mOwnStays ? 300 : 200);
        EXPECT_EQ(joined, (c.mOwnStays ? std::vector<const tPlayer*>{mPlayer.fGetRawPtr()}
                                       : std::vector<const tPlayer*>{}));
    }
}

// A client sold his turret and put another kind on its site; the host hears of both in one
// frame (a lost datagram held the sale back until the placement went too) and checks them as
// the client's machine made them: the sold gun, gone at the scene's next tick, no longer holds
// the site, so the cannon stands there, his, the site's turret, and nothing is refused. His
// money: 400 less the gun (100), plus its sell value, less the cannon (250).
TEST_F(LevelPlayerBot, ASaleAndAPlacementOnItsSiteHeardInOneFrameLeaveThePlacedTurret)
{
    const tScopedRegistry registry;
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, false));
    mPlayer->fSetActionNode(node);
    mPlayer->fSetMoney(400);
    Ekr::tEntity* platform = fSite(0, 0, tVec3f(30.0f, 0.0f, 7.0f));
    TurretBuildActions::tReplayHandler replay = TurretBuildActions::fReplayHandler(*mPlayer, true);
    int refusals = 0;
    replay.fSetAnswer([&refusals](tPlayer&, Ekr::u32, const tPositionKey&) { ++refusals; });
    tNetPlaceTurretPayload place;
    place.mKey = {30, 7};
    place.mTransform.fSetTranslation(tVec3f(30.0f, 0.0f, 7.0f));
    place.mSelectionIndex = 0;
    replay.fPlaceTurret(place);
    mSceneGraph->fTick(1.0f / 60.0f);
    tTurretLogic* const gun = fTurretOn(*platform);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->fUnitId(), tStringPtr("GUN"));
    ASSERT_EQ(mPlayer->fMoney(), 300);
    const s32 sellValue = Ekr::fTruncateSaturated<s32>(gun->fSellValue());

    EXPECT_TRUE(replay.fSellTurret(place.mKey));
    place.mSelectionIndex = 1;
    replay.fPlaceTurret(place);
    mSceneGraph->fTick(1.0f / 60.0f);
    tTurretLogic* const cannon = fTurretOn(*platform);
    ASSERT_NE(cannon, nullptr) << "the cannon stands where the sold gun stood";
    EXPECT_EQ(cannon->fUnitId(), tStringPtr("CANNON"));
    EXPECT_EQ(cannon->fOwnerPlayer(), mPlayer.fGetRawPtr());
    EXPECT_EQ(tBuildSiteLogic::fFromEntity(platform)->fTurret(), cannon->fOwnerEntity());
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(mPlayer->fMoney(), 300 + sellValue - 250);
}

// Each hero the bot's player spawns gets a hero bot below the level's root that plays it for
// the player (a second hero replaces the first one's bot); the killers of the player's team
// reach it through the player.
TEST_F(LevelPlayerBot, EachSpawnedHeroGetsAHeroBotThatHearsTheTeamsKillers)
{
    mPlayer->fSetWantsBot(true);
    mPlayer->fCreatePlayerBot();
    const auto fHero = [this]
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity());
        hero->fAcquireLogic(new tUserControllableCharacterLogic());
        hero->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKeep.push_back(hero);
        return hero.fGetRawPtr();
    };
    Ekr::tEntity* const first = fHero();
    mPlayer->fPlayerBot()->fOnHeroSpawned(*first);
    const Ekr::tRefCounterPtr<Ekr::tEntity> firstBot(mPlayer->fPlayerBot()->fHeroBot());
    tHeroBot* const bot = tHeroBot::fFromEntity(firstBot.fGetRawPtr());
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->fPlayer(), mPlayer.fGetRawPtr());
    EXPECT_EQ(bot->fHero(), first);

    Ekr::tEntity* const killer = fEnemy(tVec3f(5.0f, 0.0f, 0.0f));
    mPlayer->fOnTeamUnitKilled(nullptr, killer);
    EXPECT_EQ(bot->fTargetCount(), 1u);

    Ekr::tEntity* const second = fHero();
    mPlayer->fPlayerBot()->fOnHeroSpawned(*second);
    ASSERT_NE(mPlayer->fPlayerBot()->fHeroBot(), firstBot.fGetRawPtr());
    EXPECT_EQ(tHeroBot::fFromEntity(mPlayer->fPlayerBot()->fHeroBot())->fHero(), second);
}
// The hero bot's sticks are its hero's input: no target leaves the hero still; a killer 20
// ahead of it moves it straight on at full length.
TEST_F(LevelPlayerBot, TheHeroBotsSticksMoveItsHeroTowardTheKiller)
{
    mPlayer->fSetWantsBot(true);
    mPlayer->fCreatePlayerBot();
    const Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity());
    auto* const character = new tUserControllableCharacterLogic();
    hero->fAcquireLogic(character);
    hero->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mKeep.push_back(hero);
    mPlayer->fPlayerBot()->fOnHeroSpawned(*hero);
    tHeroBot* const bot = tHeroBot::fFromEntity(mPlayer->fPlayerBot()->fHeroBot());
    ASSERT_NE(bot, nullptr);
    constexpr Ekr::f32 cFrame = 1.0f / 30.0f;
    bot->fActST(cFrame);
    character->fUserInput(cFrame, mPlayer.fGetRawPtr());
    EXPECT_NEAR(character->fMoveInputMagnitude(), 0.0f, 1e-6f) << "no enemy";

    Ekr::tEntity* const killer = fEnemy(tVec3f(0.0f, 0.0f, 20.0f));
    tUnitLogic::fFromEntity(killer)->fSetHitPoints(10.0f);
    mPlayer->fOnTeamUnitKilled(nullptr, killer);
    bot->fActST(cFrame);
    character->fUserInput(cFrame, mPlayer.fGetRawPtr());
    EXPECT_NEAR(character->fMoveInputMagnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(character->fLocalMoveDirection().z, 1.0f, 1e-4f);
    EXPECT_NEAR(character->fLocalMoveDirection().x, 0.0f, 1e-4f);
}
} // namespace
} // namespace Gav
