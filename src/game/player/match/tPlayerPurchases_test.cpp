// The player's purchases in a level: the hero's equipment, turrets built on sites and the
// build-site menu's description of a turret group.

#include "game/player/tPlayer.hpp"

#include "LoadedTable.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tHeroTableRef.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
class tPurchaseHost final : public tPlayerHost
{
public:
    tScoped mInstalled{*this};

    const Ekr::lip::tDataTableFile* fHeroDataFile(const tPlayer&) const override { return mHeroFile; }
    void fReequipHero(tPlayer&, Ekr::tEntity&, Ekr::u32 slot) const override { mReequipped.push_back(slot); }
    Ekr::tEntity* fBuildTurret(tPlayer&, Ekr::tEntity& site, const Ekr::tStringPtr& turret) const override
    {
        mBuilt.push_back(turret);
        const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity);
        entity->fAcquireLogic(new tFakeUnit(UNIT_TYPE_TURRET, 10.0f));
        site.fAddChild(entity.fGetRawPtr());
        return entity.fGetRawPtr();
    }
    tUnitFacts fUnitFacts(const Ekr::tLogic&) const override
    {
        tUnitFacts facts;
        facts.mType = UNIT_TYPE_TURRET;
        facts.mName = Ekr::tStringPtr("GUN");
        return facts;
    }

    // Wave rows 0 and 2 hold units, row 1's first wave none; rows 0 and 1 are unlocked.
    const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer&) const override { return mWaveSheet; }
    tWaveListPtr fMakeWaveList(tPlayer&, Ekr::s32 row) const override
    {
        tWaveListPtr list(new tWaveList(0));
        list->fSetName(Ekr::tStringPtr(("wave" + std::to_string(row)).c_str()));
        tWaveDesc wave;
        wave.mUnits.resize(row == 1 ? 0 : 2);
        list->fAddWave(wave);
        return list;
    }
    bool fWaveUnlocked(const tPlayer&, const Ekr::tStringPtr& row) const override
    {
        return row != Ekr::tStringPtr("w2");
    }
    tGameMode fGameMode() const override { return mMode; }
    Ekr::tStringPtr fOnlyPlaceableUnit() const override { return mOnlyPlaceable; }
    bool fLevelLoaded() const override { return mLoaded; }

    Ekr::tStringPtr mOnlyPlaceable;
    const Ekr::lip::tDataTable* mWaveSheet = nullptr;
    tGameMode mMode;
    bool mLoaded = false;
    const Ekr::lip::tDataTableFile* mHeroFile = nullptr;
    mutable std::vector<Ekr::u32> mReequipped;
    mutable std::vector<Ekr::tStringPtr> mBuilt;
};

// The hero's sheets by place: three perk sheets, then the equipment of slot 0 (a 100 item) and,
// at place 6, the turrets (one in group 1).
constexpr const char* cHeroSheets = R"(
[table p0]
row | c0:s
[table p1]
row | c0:s
[table p2]
row | c0:s
[table e0]
row   | Name:s | Description:s | Ekrml:f | Preview:f | GameDollarCost:Int | TokenCost:Int
rifle | | | | | 100 | 30
[table e1]
row | c0:s
[table e2]
row | c0:s
[table t0]
row | Name:s | Description:s | UnitID:s | GameDollarCost:Int | TokenCost:Int | H:s | D:s | R:s | U:Int | Group:Int
gun | | | GUN | 150 | 0 | | | | 0 | 1
)";

class PlayerPurchases : public ::testing::Test
{
protected:
    PlayerPurchases()
    {
        EXPECT_TRUE(mSheets.fOk()) << mSheets.fError();
        mHost.mHeroFile = &mSheets.fFile();
        tUserProfilePtr profile(new tUserProfile);
        profile->fAddHeroRecord(Ekr::tStringPtr("hero"));
        profile->fSetSelectedHeroKey(Ekr::tStringPtr("hero"));
        mPlayer->fSetUserProfile(profile);
    }

    Ekr::Testing::tLoadedTable mSheets{cHeroSheets};
    tPurchaseHost mHost;
    tPlayerPtr mPlayer{new tPlayer};
};

// Without a hero nothing is bought; with too little money nothing changes; with enough the
// price is spent, the item becomes the slot's and the hero is armed again. Always 0.
TEST_F(PlayerPurchases, EquipmentIsBoughtOnlyForASpawnedHeroWithTheMoney)
{
    mPlayer->fSetMoney(500);
    EXPECT_EQ(mPlayer->fBuyEquip(0, 0), 0);
    EXPECT_EQ(mPlayer->fMoney(), 500) << "no hero";

    const Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity);
    mPlayer->fSetHeroUnit(hero.fGetRawPtr());
    mPlayer->fSetMoney(99);
    EXPECT_EQ(mPlayer->fBuyEquip(0, 0), 0);
    EXPECT_EQ(mPlayer->fMoney(), 99);
    EXPECT_EQ(mPlayer->fProfile().fCurrentHeroConfig()->fEquipment(0), tHeroConfigInfo::cEmptySlot);
    EXPECT_TRUE(mHost.mReequipped.empty());

    mPlayer->fSetMoney(150);
    EXPECT_EQ(mPlayer->fBuyEquip(0, 0), 0);
    EXPECT_EQ(mPlayer->fMoney(), 50);
    EXPECT_EQ(mPlayer->fProfile().fCurrentHeroConfig()->fEquipment(0), 0);
    EXPECT_EQ(mHost.mReequipped, (std::vector<Ekr::u32>{0}));
    EXPECT_EQ(mPlayer->fBuyEquip(0, 1), 0) << "no such item";
    EXPECT_EQ(mPlayer->fBuyEquip(3, 0), 0) << "no such slot";
    EXPECT_EQ(mPlayer->fMoney(), 50);
}

// Standing on the site in a turret of the id gives that turret back and builds nothing; another
// site builds one, marked as the player's, which the player locks into next.
TEST_F(PlayerPurchases, BuildingTheTurretThePlayerStandsOnBuildsNothing)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity);
    const Ekr::tRefCounterPtr<Ekr::tEntity> turret(new Ekr::tEntity);
    turret->fAcquireLogic(new tFakeUnit(UNIT_TYPE_TURRET, 10.0f));
    site->fAddChild(turret.fGetRawPtr());
    mPlayer->fSetCurrentUnitLogic(turret->fLogic());
    EXPECT_EQ(mPlayer->fBuildTurret(site.fGetRawPtr(), Ekr::tStringPtr("GUN")), turret->fLogic());
    EXPECT_TRUE(mHost.mBuilt.empty());
    EXPECT_FALSE(mPlayer->fHasPendingLock());

    const Ekr::tRefCounterPtr<Ekr::tEntity> other(new Ekr::tEntity);
    Ekr::tLogic* const built = mPlayer->fBuildTurret(other.fGetRawPtr(), Ekr::tStringPtr("GUN"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(mHost.mBuilt.size(), 1u);
    EXPECT_TRUE(built->fOwnerEntity()->fHasAllGameTags(tPlayer::cPlayerUnitTag));
    EXPECT_TRUE(mPlayer->fHasPendingLock());
    EXPECT_TRUE(mPlayer->fIsLockedIn());
    EXPECT_EQ(mPlayer->fBuildTurret(nullptr, Ekr::tStringPtr("GUN")), nullptr);
}

// Group 1 holds the hero's turret (locked: the hero has not unlocked it, so no paths or price);
// group 2 holds none: row -1 and locked.
TEST_F(PlayerPurchases, TheRadialInfoOfAGroupWithoutTurretsIsLocked)
{
    const tPlayer::tBuildSiteRadialInfo none = mPlayer->fBuildSiteRadialInfo(2);
    EXPECT_EQ(none.mTableIndex, -1);
    EXPECT_TRUE(none.mLocked);
    EXPECT_EQ(none.mGroupIndex, 2);
    EXPECT_TRUE(none.mIconPath.fEmpty());

    const tPlayer::tBuildSiteRadialInfo gun = mPlayer->fBuildSiteRadialInfo(1);
    EXPECT_EQ(gun.mTableIndex, 0);
    EXPECT_EQ(gun.mUnitId, Ekr::tStringPtr("GUN"));
    EXPECT_EQ(gun.mCountry, mPlayer->fCountry());
    EXPECT_TRUE(gun.mLocked);
    EXPECT_EQ(gun.mUnitCost, 0);
}
// The hero has unlocked its turret: it is offered with its price unless the level lets only
// another unit be placed.
TEST_F(PlayerPurchases, TheLevelsOnlyPlaceableUnitLocksEveryOtherTurret)
{
    const tHeroRecordPtr record(mPlayer->fGetUserProfile()->fHeroRecord(Ekr::tStringPtr("hero")));
    ASSERT_TRUE(record);
    record->fConfig().fSetDataFile(&mSheets.fFile());
    record->fUnlockItem(tHeroTableRef::cTurrets, 0);
    const struct
    {
        const char* mOnly;
        bool mLocked;
    } cases[] = {{"", false}, {"GUN", false}, {"MORTAR", true}};
    for (const auto& c : cases)
    {
        mHost.mOnlyPlaceable = Ekr::tStringPtr(c.mOnly);
        const tPlayer::tBuildSiteRadialInfo gun = mPlayer->fBuildSiteRadialInfo(1);
        EXPECT_EQ(gun.mTableIndex, 0) << c.mOnly;
        EXPECT_EQ(gun.mLocked, c.mLocked) << c.mOnly;
        EXPECT_EQ(gun.mUnitCost, c.mLocked ? 0 : 150) << c.mOnly;
    }
}
// A turret with two health upgrades, one damage upgrade and no range upgrade; its figures and
// each upgrade's are chosen so that every sum tells its parts apart.
constexpr const char* cTurretUpgradeSheets = R"(
[table t0]
row | Name:s | Description:s | UnitID:s | GameDollarCost:n | TokenCost:n | HealthUpgrades:s[] | DamageUpgrades:s[] | RangeUpgrades:s[] | UnlockAtLevel:n | Group:n | Level:n | DisplayType:s | DisplayRange:n | DisplayAccuracy:n | DisplayHitpoints:n | DisplayDamage:n
gun | | | GUN | 150 | 0 | h1,h2 | d1 | | 0 | 1 | 1 | | 10 | 20 | 30 | 40
[table tu]
row | Name:s | c1:n | c2:n | c3:n | c4:n | c5:n | c6:n | c7:n | c8:n | c9:n | c10:n | c11:n | c12:n | c13:n | c14:n | c15:n | DisplayRange:n | DisplayAccuracy:n | DisplayHitpoints:n | DisplayDamage:n
h1 | | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 2 | 3 | 4
h2 | | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 100 | 200 | 300 | 400
d1 | | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 5 | 6 | 7 | 8
)";

// The figures are the turret's plus its bought upgrades'; hovering a track adds its next one,
// none once the track is bought out or for a track without upgrades.
TEST(PlayerTurretStats, BoughtUpgradesAndTheHoveredNextOneAddToTheTurretsFigures)
{
    const Ekr::Testing::tLoadedTable sheets(cTurretUpgradeSheets);
    ASSERT_TRUE(sheets.fOk()) << sheets.fError();
    const Ekr::lip::tDataTable* const turrets = sheets.fFile().fTable(0);
    const Ekr::lip::tDataTable* const upgrades = sheets.fFile().fTable(1);
    using tStats = tPlayer::tTurretStats;
    const struct
    {
        std::array<Ekr::s32, 3> mBought;
        Ekr::s32 mHover;
        tStats mExpected;
    } cases[] = {
        {{0, 0, 0}, -1, {10, 20, 30, 40}},     {{1, 0, 0}, -1, {11, 22, 33, 44}},
        {{2, 1, 0}, -1, {116, 228, 340, 452}}, {{1, 0, 0}, 0, {111, 222, 333, 444}},
        {{2, 0, 0}, 0, {111, 222, 333, 444}},  {{5, 0, 0}, -1, {111, 222, 333, 444}},
        {{0, 0, 0}, 1, {15, 26, 37, 48}},      {{0, 0, 0}, 2, {10, 20, 30, 40}},
        {{-1, 0, 0}, 3, {10, 20, 30, 40}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tPlayer::fTurretStatsFor(turrets, 0, upgrades, c.mBought, c.mHover), c.mExpected)
            << c.mBought[0] << " " << c.mBought[1] << " hover " << c.mHover;
    }
    EXPECT_EQ(tPlayer::fTurretStatsFor(turrets, 1, upgrades, {1, 1, 1}, 0), (tStats{})) << "no such row";
    EXPECT_EQ(tPlayer::fTurretStatsFor(nullptr, 0, upgrades, {1, 1, 1}, 0), (tStats{}));
    EXPECT_EQ(tPlayer::fTurretStatsFor(turrets, 0, nullptr, {2, 1, 0}, 0), (tStats{10, 20, 30, 40}));
}

// A token purchase of a locked item spends its token cost and unlocks it; buying it again, or
// an item that is not in the hero's lists, or for a hero that is not in the table, gives false
// and spends nothing.
TEST_F(PlayerPurchases, ATokenPurchaseOfAnUnlockedItemSpendsNothing)
{
    const Ekr::Testing::tLoadedTable heroes("[table Heros]\nrow | Name:s\nhero | Hero\n");
    ASSERT_TRUE(heroes.fOk());
    tHeroTable::fInstance().fSetTable(heroes.fFile().fFindTable(Ekr::tStringPtr("Heros")));
    tUserProfile& profile = *mPlayer->fGetUserProfile();
    profile.fHeroRecord(Ekr::tStringPtr("hero"))->fConfig().fSetDataFile(&mSheets.fFile());
    profile.fAddTokens(100);
    using tItem = tPlayer::tHeroItem;

    EXPECT_TRUE(mPlayer->fPurchaseHeroItem(tItem::cEquipment, 0, 0, 0));
    EXPECT_EQ(profile.fTokens(), 70u);
    EXPECT_TRUE(mPlayer->fIsHeroItemUnlocked(tHeroTableRef::cEquipment0, Ekr::tStringPtr("rifle")));
    EXPECT_FALSE(mPlayer->fPurchaseHeroItem(tItem::cEquipment, 0, 0, 0)) << "already unlocked";
    EXPECT_FALSE(mPlayer->fPurchaseHeroItem(tItem::cEquipment, 0, 1, 0)) << "slot 1 lists nothing";
    EXPECT_FALSE(mPlayer->fPurchaseHeroItem(tItem::cEquipment, 1, 0, 0)) << "no second hero";
    EXPECT_FALSE(mPlayer->fPurchaseHeroItem(tItem::cTurretUpgrade, 0, 0, 0)) << "the turret is locked";
    EXPECT_EQ(profile.fTokens(), 70u);
    tHeroTable::fInstance().fSetTable(nullptr);
}
// The wave menu lists the wave lists whose first wave has units: only the launchable ones
// outside round-based play, every such one as purchasable (with the inverse of its flag) in it.
TEST_F(PlayerPurchases, TheWaveMenuLeavesOutAListWhoseFirstWaveHasNoUnits)
{
    const Ekr::Testing::tLoadedTable waves("[table w]\nrow | c0:s\nw0 | \nw1 | \nw2 | \n");
    ASSERT_TRUE(waves.fOk());
    mHost.mWaveSheet = waves.fFile().fTable(0);
    mPlayer->fBuildWaveLists();
    ASSERT_EQ(mPlayer->fWaveLists().size(), 3u);
    const auto fCalls = [this]
    {
        std::vector<std::string> calls;
        for (const Gui::tRadialMenu::tCall& call : mPlayer->fWaveRadialMenu()->fCalls())
        {
            std::string text = call.mName;
            for (const std::string& argument : call.mArguments)
            {
                text += " " + argument;
            }
            calls.push_back(text);
        }
        return calls;
    };
    mPlayer->fSetMoney(40);
    mPlayer->fSetupWaveRadialMenu(true);
    ASSERT_NE(mPlayer->fWaveRadialMenu(), nullptr);
    std::vector<std::string> calls = fCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].rfind("DefaultSetup", 0), 0u);
    EXPECT_EQ(calls[1].rfind("AddLaunchableWave wave0", 0), 0u);
    EXPECT_EQ(calls[2].rfind("FinalizeIconSetup 40", 0), 0u);
    EXPECT_EQ(calls[3].rfind("FadeIn", 0), 0u);
    mPlayer->fSetupWaveRadialMenu(false);
    EXPECT_EQ(mPlayer->fWaveRadialMenu(), nullptr);

    mHost.mMode.fAdd(tGameMode::cRoundBased);
    mPlayer->fSetupWaveRadialMenu(true);
    calls = fCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].rfind("AddPurchasableWave wave0", 0), 0u);
    EXPECT_NE(calls[1].find("false 0"), std::string::npos) << calls[1];
    EXPECT_EQ(calls[2].rfind("AddPurchasableWave wave2", 0), 0u);
    EXPECT_NE(calls[2].find("true 0"), std::string::npos) << calls[2];
    mPlayer->fSetupWaveRadialMenu(false);
}
// A versus attacker's turn to buy: the wave menu opens with the purchasable waves and the HUD
// shows the limit; a second set-up keeps the open menu; the end of its purchasing closes it.
TEST_F(PlayerPurchases, AnAttackersTurnToBuyOpensTheWaveMenuAndShowsTheLimit)
{
    const Ekr::Testing::tLoadedTable waves("[table w]\nrow | c0:s\nw0 | \n");
    ASSERT_TRUE(waves.fOk());
    mHost.mWaveSheet = waves.fFile().fTable(0);
    mHost.mLoaded = true;
    mHost.mMode.fAdd(tGameMode::cRoundBased);
    const tPlayerPtr attacker(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    attacker->fOnLevelReady();
    ASSERT_NE(attacker->fInGameMenu(), nullptr);
    attacker->fBuildWaveLists();
    attacker->fInGameMenu()->fClearCalls();

    attacker->fBeginWavePurchases(4);
    Gui::tRadialMenu* const menu = attacker->fWaveRadialMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->fCalls().size(), 2u);
    EXPECT_EQ(menu->fCalls()[1].mName, "AddPurchasableWave");
    const std::vector<tInGameMenu::tCall> shown{{"tInGameRoot.fWaveSelectionIn", "4"}};
    EXPECT_EQ(attacker->fInGameMenu()->fCalls(), shown);
    attacker->fBeginWavePurchases(4);
    EXPECT_EQ(attacker->fWaveRadialMenu(), menu) << "the open menu stays";

    attacker->fEndWavePurchases();
    EXPECT_EQ(attacker->fWaveRadialMenu(), nullptr);
    attacker->fEndWavePurchases();
    attacker->fOnLevelEnd();
}

// In versus play the wave menu follows the camera group's aim stick: a stick to the left
// highlights the icon at angle pi with the stick's magnitude; button 15 of that group chooses
// the highlighted icon. Outside versus play the menu hears nothing.
TEST_F(PlayerPurchases, TheVersusWaveMenuFollowsTheAimStickAndItsButton)
{
    const Ekr::Testing::tLoadedTable waves("[table w]\nrow | c0:s\nw0 | \n");
    ASSERT_TRUE(waves.fOk());
    mHost.mWaveSheet = waves.fFile().fTable(0);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const tPlayerPtr attacker(new tPlayer(user));
    attacker->fSetUserProfile(tUserProfilePtr(new tUserProfile));
    attacker->fBuildWaveLists();
    const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(user.fGetRawPtr(), 2));
    ASSERT_TRUE(user->fBindGamepad(pad.fGetRawPtr()));
    attacker->fGameController().fSetGamepadBinding(tGameController::cProfileCamera, tPlayer::cWaveMenuSelect,
                                                   0x1000);
    attacker->fBeginWavePurchases(2);
    Gui::tRadialMenu& menu = *attacker->fWaveRadialMenu();
    const auto fLast = [&menu] { return menu.fCalls().back(); };
    Ekr::tGamepadState left;
    left.mRightStick = Ekr::Math::tVec2f(-0.5f, 0.0f);
    left.mRightMagnitude = 0.5f;
    pad->fPushState(left);
    const std::size_t before = menu.fCalls().size();
    attacker->fTickWaveMenuInput();
    EXPECT_EQ(menu.fCalls().size(), before) << "not versus play";

    mHost.mMode.fAdd(tGameMode::cVersus);
    attacker->fTickWaveMenuInput();
    ASSERT_EQ(fLast().mName, "HighlightByAngle");
    ASSERT_EQ(fLast().mArguments.size(), 2u);
    EXPECT_NEAR(std::stof(fLast().mArguments[0]), 3.14159265f, 1e-4f);
    EXPECT_NEAR(std::stof(fLast().mArguments[1]), 0.5f, 1e-6f);

    Ekr::tGamepadState pressed = left;
    pressed.mButtons = 0x1000;
    pad->fPushState(pressed);
    attacker->fTickWaveMenuInput();
    EXPECT_EQ(fLast().mName, "SelectActiveIcon");
    pad->fPushState(pressed);
    attacker->fTickWaveMenuInput();
    EXPECT_EQ(fLast().mName, "HighlightByAngle") << "held, not pressed again";
    attacker->fEndWavePurchases();
    user->fBindGamepad(nullptr);
}

} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// Item keys join three texts, however long; "every other item unlocked" looks past the given
// row of the kind's table only, and a table the hero's data file lacks has no other item.
TEST(PlayerItemKeys, KeysAndTheOtherItemsOfAKind)
{
    EXPECT_EQ(tPlayer::fMakeItemKey("usa", "GI", "Helmet"), Ekr::tStringPtr("usa_GI_Helmet"));
    EXPECT_EQ(tPlayer::fMakeItemKey("", "", ""), Ekr::tStringPtr("__"));
    const std::string part(1500, 'x');
    EXPECT_EQ(tPlayer::fMakeItemKey(part, part, "y"), Ekr::tStringPtr((part + "_" + part + "_y").c_str()));

    const Ekr::Testing::tLoadedTable sheets("[table p0]\nrow | c0:s\na | \nb | \nc | \n");
    ASSERT_TRUE(sheets.fOk());
    struct tCase
    {
        std::vector<const char*> mUnlocked;
        Ekr::u32 mKind;
        const char* mKey;
        bool mExpected;
    };
    const tCase cases[] = {
        {{}, 0, "a", false},
        {{"b", "c"}, 0, "a", true},
        {{"b"}, 0, "a", false},
        {{"a", "b"}, 0, "a", false},
        {{"a", "b", "c"}, 0, "z", true},
        {{}, 1, "a", true},
        {{}, tHeroTableRef::cItemTableCount, "a", true},
    };
    for (const tCase& c : cases)
    {
        const Ekr::tRefCounterPtr<tHeroRecord> record = tHeroRecord::fCreateDefault();
        record->fConfig().fSetDataFile(&sheets.fFile());
        for (const char* item : c.mUnlocked)
        {
            record->fUnlockItem(Ekr::tStringPtr("p0"), Ekr::tStringPtr(item));
        }
        EXPECT_EQ(tPlayer::fAllOtherItemsUnlocked(*record, c.mKind, Ekr::tStringPtr(c.mKey)), c.mExpected)
            << c.mKey << " of kind " << c.mKind << " with " << c.mUnlocked.size() << " unlocked";
    }
}
} // namespace
} // namespace Gav
