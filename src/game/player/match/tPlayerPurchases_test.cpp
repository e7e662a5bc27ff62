// The player's purchases in a level: the hero's equipment, turrets built on sites and the
// build-site menu's description of a turret group.

#include "game/player/tPlayer.hpp"

#include "LoadedTable.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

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
row   | Name:s | Description:s | Ekrml:f | Preview:f | GameDollarCost:Int
rifle | | | | | 100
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
} // namespace
} // namespace Gav
