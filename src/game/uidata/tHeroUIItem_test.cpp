#include "game/uidata/tHeroUIItem.hpp"

#include "LoadedTable.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFuncParams.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
// A hero file whose perk slot 1 has no rows; the item tables hold only the columns up to those
// the cases read. Column 13 of the perks holds a reward id that a perk never answers.
const char* const cHeroItems = R"(
[table p0]
row  | Name:s | Description:s | ExtendedDescription:s | Preview:f | GameDollarCost:n | TokenCost:n | UnlockAtLevel:n | ScriptFunction:s | BlindBoxIcon:f | RadialMenuIcon:f | Locked:n | BlindBoxXpValue:n | Spare:s | OrviaRewardId:s
rush | Rush   | Faster        | Much faster           | p.png     | 10               | 1           | 0               | fRush            | b.png          | r.png            | 0        | 5                 |         | perk_reward
[table p1]
row  | Name:s
[table p2]
row  | Name:s
[table e0]
row    | Name:s | Description:s | Ekrml:f | Preview:f | GameDollarCost:n | TokenCost:n | UnlockAtLevel:n | BlindBoxIcon:f | DisplayType:s | DisplayRange:n | DisplayAccuracy:n | DisplayRateOfFire:n | DisplayDamage:n | OrviaRewardId:s
helmet | Helmet | Hard          | h.ekrml | h.png     | 20               | 2           | 0               | hb.png         | Head          | 1              | 2                 | 3                   | 4               | helmet_reward
[table t0]
row    | Name:s | Description:s | UnitID:s | GameDollarCost:n | TokenCost:n | HealthUpgrades:s[] | DamageUpgrades:s[] | RangeUpgrades:s[]
cannon | Cannon | Big           | CANNON   | 300              | 3           | armour             | sight,armour       |
[table tu]
row    | Name:s
sight  | Sight
armour | Armour
[table w]
row    | Name:ForeignKey             | Description:s | Preview:f | AutoLaunch:n | GameDollarCost:n | UpgradeGameDollarCost:n | TokenCost:n | UpgradeSpawnIncrement:n | UpgradeHealthIncrement:n
rushes | units.tab, USA, INFANTRY_1  | Many          | w.png     | 0            | 50               | 25                      | 4           | 2                       | 0.5
[table v]
row  | Name:s | Description:s | UnitID:s | PreviewIcon:f | GameDollarCost:n | TokenCost:n | Upgrades:s[]
jeep | Jeep   | Fast          | JEEP     | j.png         | 400              | 7           | tyres,plates
[table vu]
row    | Name:s | Description:s | Ekrml:f | GameDollarCost:n | TokenCost:n
tyres  | Tyres  | Grip          | t.ekrml | 40               | 8
plates | Plates | Safe          | p.ekrml | 45               | 9
)";

class HeroUIItems : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Bases first, as the store registers them.
        t3DUIItem::fExportFuiInterface();
        tHeroUISubItem::fExportFuiInterface();
        tHeroEquipUIItem::fExportFuiInterface();
        tHeroPerksUIItem::fExportFuiInterface();
        tHeroWavesUIItem::fExportFuiInterface();
        tTurretUIItem::fExportFuiInterface();
        tTurretUpgradesUIItem::fExportFuiInterface();
        tVehicleUpgradesUIItem::fExportFuiInterface();
        tVehicleUIItem::fExportFuiInterface();
        tHeroConfigInfo::fExportFuiInterface();
        tHeroUIItem::fExportFuiInterface();
        tBlindBoxUIItem::fExportFuiInterface();
        tHeroStoreUIItem::fExportFuiInterface();
    }
    void SetUp() override
    {
        ASSERT_TRUE(mFile.fOk()) << mFile.fError();
        mRecord->fConfig().fSetDataFile(&mFile.fFile());
    }

    static Ekr::tDataStoreObject fObject(const void* item, const char* type)
    {
        return Ekr::tFuiDataStore::fInstance().fObject(const_cast<void*>(item), type);
    }
    // The answer of a request of one kind; false when refused or not found.
    static bool fAsk(const Ekr::tDataStoreObject& object, const char* name, Ekr::tDataStoreResult::eKind kind,
                     Ekr::tDataStoreResult& result, Ekr::tFuiFunctionArgs args = {})
    {
        return Ekr::tFuiDataStore::fRequest(object, name, kind, args, result);
    }
    static Ekr::s32 fInt(const Ekr::tDataStoreObject& object, const char* name, Ekr::tFuiFunctionArgs args = {})
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(fAsk(object, name, Ekr::tDataStoreResult::cInt, result, args)) << name;
        return result.mInt;
    }
    static std::string fText(const Ekr::tDataStoreObject& object, const char* name)
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(fAsk(object, name, Ekr::tDataStoreResult::cString, result)) << name;
        return result.mString;
    }
    static void* fInstance(const Ekr::tDataStoreObject& object, const char* name, Ekr::tFuiFunctionArgs args)
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(fAsk(object, name, Ekr::tDataStoreResult::cObject, result, args)) << name;
        return result.mObject.mInstance;
    }

    const Ekr::Testing::tLoadedTable mFile{cHeroItems};
    tHeroRecordPtr mRecord = tHeroRecord::fCreateDefault();
};
} // namespace

// The 3D items answer their kind through the 3D base and the lock state through the sub-item
// base, each with the item adjusted to that base.
TEST_F(HeroUIItems, ThreeDItemsAnswerThroughBothBases)
{
    const tHeroUIItem hero(0, mRecord);
    mRecord->fUnlockItem(Ekr::tStringPtr("w"), Ekr::tStringPtr("rushes"));
    const Ekr::tDataStoreObject wave = fObject(hero.fWave(0), "tHeroWavesUIItem");
    EXPECT_EQ(fInt(wave, "type"), 3);
    EXPECT_EQ(fInt(wave, "locked"), 0);
    EXPECT_EQ(fInt(wave, "isNew"), 1);
    EXPECT_EQ(fInt(fObject(hero.fTurret(0), "tTurretUIItem"), "type"), 2);
    EXPECT_EQ(fInt(fObject(hero.fVehicle(0), "tVehicleUIItem"), "type"), 1);
    EXPECT_EQ(fInt(fObject(hero.fTurret(0), "tTurretUIItem"), "locked"), 1);

    Ekr::tDataStoreResult result;
    EXPECT_TRUE(fAsk(wave, "clearIsNew", Ekr::tDataStoreResult::cNone, result));
    EXPECT_EQ(fInt(wave, "isNew"), 0);
}

// Names and kinds as the screens ask for them: the vehicle's token price is "tokenConst" only,
// a vehicle upgrade's "tokenCost"; a wave's health step is a Float and its spawn step an Int;
// a perk never has a reward id, equipment reads column 13.
TEST_F(HeroUIItems, NamesAnswerInTheirOwnKinds)
{
    const tHeroUIItem hero(0, mRecord);
    const Ekr::tDataStoreObject vehicle = fObject(hero.fVehicle(0), "tVehicleUIItem");
    EXPECT_EQ(fInt(vehicle, "tokenConst"), 7);
    Ekr::tDataStoreResult result;
    EXPECT_FALSE(fAsk(vehicle, "tokenCost", Ekr::tDataStoreResult::cInt, result));
    EXPECT_EQ(fInt(fObject(hero.fVehicleUpgrade(1), "tVehicleUpgradesUIItem"), "tokenCost"), 9);

    const Ekr::tDataStoreObject wave = fObject(hero.fWave(0), "tHeroWavesUIItem");
    ASSERT_TRUE(fAsk(wave, "upgradeHealthIncrement", Ekr::tDataStoreResult::cFloat, result));
    EXPECT_FLOAT_EQ(result.mFloat, 0.5f);
    EXPECT_FALSE(fAsk(wave, "upgradeHealthIncrement", Ekr::tDataStoreResult::cInt, result));
    EXPECT_EQ(fInt(wave, "upgradeSpawnIncrement"), 2);
    EXPECT_EQ(fText(wave, "name"), "INFANTRY_1");
    EXPECT_EQ(fInt(wave, "displayCount"), 0) << "a column past the table's width";

    EXPECT_EQ(fText(fObject(hero.fPerk(0, 0), "tHeroPerksUIItem"), "orviaRewardId"), "");
    EXPECT_EQ(fText(fObject(hero.fPerk(0, 0), "tHeroPerksUIItem"), "extendedDesc"), "Much faster");
    EXPECT_EQ(fText(fObject(hero.fEquip(0, 0), "tHeroEquipUIItem"), "orviaRewardId"), "helmet_reward");
    EXPECT_EQ(fInt(fObject(hero.fEquip(0, 0), "tHeroEquipUIItem"), "displayRateOfFire"), 3);
}

// Lists end with a null instance: an empty perk table, a slot the screens never pass, a vehicle
// upgrade past the list, a turret upgrade past its kind's list.
TEST_F(HeroUIItems, IndexesPastAListAnswerNull)
{
    const tHeroUIItem hero(0, mRecord);
    const Ekr::tDataStoreObject item = fObject(&hero, "tHeroUIItem");
    EXPECT_EQ(fInstance(item, "perk", {1, 0}), nullptr);
    EXPECT_EQ(fInstance(item, "perk", {3, 0}), nullptr) << "slot 3";
    EXPECT_EQ(fInstance(item, "perk", {0, 0}), hero.fPerk(0, 0));
    EXPECT_EQ(fInstance(item, "equip", {-1, 0}), nullptr);

    const Ekr::tDataStoreObject vehicle = fObject(hero.fVehicle(0), "tVehicleUIItem");
    EXPECT_EQ(fInstance(vehicle, "upgrade", {1}), hero.fVehicleUpgrade(1));
    EXPECT_EQ(fInstance(vehicle, "upgrade", {2}), nullptr);

    const Ekr::tDataStoreObject turret = fObject(hero.fTurret(0), "tTurretUIItem");
    EXPECT_EQ(fInstance(turret, "damageUpgrade", {1}), hero.fTurretUpgrade(1)) << "\"armour\" is row 1";
    EXPECT_EQ(fInstance(turret, "healthUpgrade", {1}), nullptr);
    EXPECT_EQ(fInstance(turret, "rangeUpgrade", {0}), nullptr) << "an empty list";
    EXPECT_EQ(hero.fTurret(0)->fUpgradeCount(1), 2u);
}

// A copy's entries belong to the copy: they consult its record, not the original's later one.
// An item without a record has every entry locked and none new.
TEST_F(HeroUIItems, EntriesConsultTheirOwnItemsRecord)
{
    tHeroUIItem original(0, mRecord);
    const tHeroUIItem copy(original);
    const tHeroRecordPtr other = tHeroRecord::fCreateDefault();
    other->fConfig().fSetDataFile(&mFile.fFile());
    other->fUnlockItem(Ekr::tStringPtr("p0"), Ekr::tStringPtr("rush"));
    original = tHeroUIItem(0, other);
    EXPECT_FALSE(original.fPerk(0, 0)->fLocked());
    EXPECT_TRUE(copy.fPerk(0, 0)->fLocked());
    EXPECT_EQ(copy.fPerk(0, 0)->mOwner, &copy);

    const tHeroUIItem bare(0, {});
    EXPECT_EQ(bare.fPerk(0, 0), nullptr) << "no record, no file, no entries";
    tHeroUISubItem orphan;
    orphan.mRow = 0;
    orphan.mKind = 0;
    EXPECT_TRUE(orphan.fLocked());
    EXPECT_FALSE(orphan.fIsNew());
    tHeroUISubItem recordless = *original.fPerk(0, 0);
    const tHeroUIItem empty;
    recordless.mOwner = const_cast<tHeroUIItem*>(&empty);
    EXPECT_TRUE(recordless.fLocked());
    EXPECT_FALSE(recordless.fIsNew());
}
} // namespace Gav

namespace Gav
{
// The store items answer their offer, their kind through the 3D base and, for a hero on offer,
// the key the offer names; a hero item answers the offer that sells it, null without one.
TEST_F(HeroUIItems, StoreItemsAnswerTheirOffers)
{
    const tStoreOfferPtr offer(new tStoreOffer(Ekr::tStringPtr("GERMAN"), Ekr::tFilePathPtr("gui/store/german.png")));
    const tHeroStoreUIItem heroOffer(2, offer);
    const Ekr::tDataStoreObject hero = fObject(&heroOffer, "tHeroStoreUIItem");
    EXPECT_EQ(fInt(hero, "type"), 5);
    EXPECT_EQ(fText(hero, "HeroIndex"), "GERMAN");
    EXPECT_EQ(fInstance(hero, "Offer", {}), offer.fGetRawPtr());
    EXPECT_EQ(heroOffer.mIndex, 2);

    const tBlindBoxUIItem box(0, offer);
    const Ekr::tDataStoreObject boxObject = fObject(&box, "tBlindBoxUIItem");
    EXPECT_EQ(fInt(boxObject, "type"), 4);
    EXPECT_EQ(fInstance(boxObject, "Offer", {}), offer.fGetRawPtr());

    const tHeroStoreUIItem none(0, {});
    EXPECT_EQ(fText(fObject(&none, "tHeroStoreUIItem"), "HeroIndex"), "");

    const tHeroUIItem sold(0, mRecord, offer);
    EXPECT_EQ(fInstance(fObject(&sold, "tHeroUIItem"), "heroOffer", {}), offer.fGetRawPtr());
    const tHeroUIItem copy(sold);
    EXPECT_EQ(copy.fOffer(), offer.fGetRawPtr());
    const tHeroUIItem unsold(0, mRecord);
    EXPECT_EQ(fInstance(fObject(&unsold, "tHeroUIItem"), "heroOffer", {}), nullptr);
}
} // namespace Gav

namespace Gav
{
// Turrets, vehicles and waves ask the game's finder for their unit's preview scene: the wave by
// the unit its name names; without a finder the scene is null.
TEST_F(HeroUIItems, PreviewScenesOfTheItemsUnits)
{
    const tHeroUIItem hero(0, mRecord);
    EXPECT_TRUE(hero.fTurret(0)->fPreviewScene().fEmpty());
    tHero3DSubItem::fSetPreviewSceneFinder([](const Ekr::tStringPtr& unitId, const Ekr::tStringPtr&)
                                           { return Ekr::tFilePathPtr(std::string("preview/") + std::string(unitId.fView())); });
    EXPECT_EQ(hero.fTurret(0)->fPreviewScene(), Ekr::tFilePathPtr("preview/CANNON"));
    EXPECT_EQ(hero.fVehicle(0)->fPreviewScene(), Ekr::tFilePathPtr("preview/JEEP"));
    EXPECT_EQ(hero.fWave(0)->fPreviewScene(), Ekr::tFilePathPtr("preview/INFANTRY_1"));
    tHero3DSubItem::fSetPreviewSceneFinder(nullptr);
}
} // namespace Gav
