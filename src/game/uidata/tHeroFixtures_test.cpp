// The hero fixtures (uidata/fixtures), compiled by tablec at build time, loaded through the
// resource depot as the game loads them and read through the hero classes. Expected cells are
// the ones written in the fixture sources.

#include "game/uidata/tUidataFixtureDepot_test.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tHeroTableRef.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/unit/EquipmentManager.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
std::vector<std::string> fTexts(const std::vector<Ekr::tStringPtr>& names)
{
    std::vector<std::string> texts;
    for (const Ekr::tStringPtr& name : names)
    {
        texts.emplace_back(name.fView());
    }
    return texts;
}

// Each item as "attach point|scene|row|slot", the scene with forward slashes.
std::vector<std::string> fItems(EquipmentManager& manager)
{
    std::vector<std::string> items;
    for (Ekr::u32 i = 0; i < manager.fItemCount(); ++i)
    {
        const EquipmentManagerItem& item = *manager.fItem(i);
        std::string scene = item.mItem.fCStr();
        std::replace(scene.begin(), scene.end(), '\\', '/');
        items.push_back(std::string(item.mAnchorName.fView()) + "|" + scene + "|" +
                        std::to_string(item.mRow) + "|" + std::to_string(item.mTable));
    }
    return items;
}

class HeroFixtures : public Testing::tUidataFixtureDepot
{
protected:
    void SetUp() override
    {
        for (const char* fixture :
             {"Heros.tabb", "Experience.tabb", "Upgrades.tabb", "Heroes/usa.tabb", "Heroes/german.tabb"})
        {
            fWriteFixture(fixture);
        }
        mHeroes = fLoaded("DataTables/Heros.tab");
        ASSERT_NE(tHeroTable::fLoadGlobal(mHeroes, 0), nullptr);
    }
    void TearDown() override
    {
        tHeroConfigInfo::fSetExperienceTable(nullptr);
        tHeroTable::fReleaseGlobal();
    }

    // The hero of that key with its own file, loaded from the path its row names.
    tHeroTableRef fHero(const char* key)
    {
        tHeroTable& heroes = tHeroTable::fInstance();
        const Ekr::s32 row = heroes.fRowIndex(Ekr::tStringPtr(key));
        EXPECT_GE(row, 0) << key;
        Ekr::tResourcePtr file = mDepot.fQuery(Ekr::fResourceIdFromPath(heroes.fHeroTablePath(row)));
        EXPECT_TRUE(file && fLoad(file)) << key;
        return tHeroTableRef(file, row);
    }

    Ekr::tResourcePtr mHeroes;
};
} // namespace

// Every column of the hero table reads from its cell, the last ones too, so the columns are
// read by name from a table holding all of them.
TEST_F(HeroFixtures, HeroTableReadsEveryKindOfColumn)
{
    tHeroTable& heroes = tHeroTable::fInstance();
    ASSERT_EQ(heroes.fRowCount(), 2u);
    EXPECT_EQ(heroes.fRowName(1).fView(), "GERMAN");
    EXPECT_EQ(heroes.fRowIndex(Ekr::tStringPtr("USA")), 0);

    EXPECT_EQ(heroes.fText(tHeroTable::cName, 0).fView(), "USA_NAME");
    EXPECT_EQ(heroes.fCountry(1).fView(), "GERMAN");
    EXPECT_EQ(heroes.fHeroTablePath(1), Ekr::tFilePathPtr("DataTables/Heroes/german.tab"));
    EXPECT_EQ(heroes.fPathCell(tHeroTable::cMainMenuPreviewIconB, 0),
              Ekr::tFilePathPtr("gui/heroes/usa/mainmenupreviewiconb.png"));
    EXPECT_EQ(heroes.fText(tHeroTable::cCampaignKey, 0).fView(), "USA_CAMPAIGN");
    EXPECT_TRUE(heroes.fText(tHeroTable::cCampaignKey, 1).fView().empty());

    struct tCost
    {
        tHeroTable::tColumn mColumn;
        Ekr::u32 mUsa, mGerman;
    };
    for (const tCost& cost : {tCost{tHeroTable::cActionMeterVehicleCost, 30, 0},
                              tCost{tHeroTable::cActionMeterBarrageCostMulti, 90, 120},
                              tCost{tHeroTable::cActionMeterBossCost, 100, 0},
                              tCost{tHeroTable::cActionMeterHeroCostMulti, 60, 75}})
    {
        EXPECT_EQ(heroes.fU32(cost.mColumn, 0), cost.mUsa) << tHeroTable::fColumnInfo()[cost.mColumn].mName;
        EXPECT_EQ(heroes.fU32(cost.mColumn, 1), cost.mGerman)
            << tHeroTable::fColumnInfo()[cost.mColumn].mName;
    }

    EXPECT_TRUE(heroes.fUnlockedByDefault(0));
    EXPECT_FALSE(heroes.fUnlockedByDefault(1));
    EXPECT_FALSE(heroes.fNewByDefault(0));
    EXPECT_TRUE(heroes.fNewByDefault(1));
    // 2026-01-01 00:00:00 UTC: 20454 days (56 years, 14 of them leap years) after 1970.
    EXPECT_EQ(heroes.fDate(tHeroTable::cAvailableStart, 1).fSeconds(), 1767225600);
    EXPECT_EQ(heroes.fText(tHeroTable::cStoreOfferId, 1).fView(), "offer.german");
    EXPECT_FLOAT_EQ(heroes.fF32(tHeroTable::cRoundBasedHitpointModifier, 1), 0.15f);
    EXPECT_FLOAT_EQ(heroes.fF32(tHeroTable::cRoundBasedDamageModifier, 1), 0.25f);
    EXPECT_EQ(heroes.fText(tHeroTable::cLeaderboardPrefix, 1).fView(), "GER_");
}

// Each hero's own file: its tables stand at their fixed positions and are read by column
// position; the wave units' tables follow under the waves' row names.
TEST_F(HeroFixtures, HeroDataFilesReadByPosition)
{
    const tHeroTableRef usa = fHero("USA");
    const tHeroTableRef german = fHero("GERMAN");
    ASSERT_NE(usa.fFile(), nullptr);
    ASSERT_NE(german.fFile(), nullptr);
    for (Ekr::u32 kind = 0; kind < tHeroTableRef::cItemTableCount; ++kind)
    {
        EXPECT_EQ(usa.fTable(kind), usa.fFindTable(tHeroTableRef::fTableName(kind))) << kind;
    }
    EXPECT_EQ(usa.fFile()->fTableCount(), 14u) << "twelve fixed tables and two waves' units";
    EXPECT_NE(usa.fFindTable(Ekr::tStringPtr("w_jeeps")), nullptr);

    EXPECT_EQ(usa.fText(tHeroTableRef::cPerks0, 1, 7).fView(), "PerkSpeed");
    EXPECT_EQ(usa.fU32(tHeroTableRef::cPerks2, 0, 6), 4u);
    EXPECT_EQ(usa.fText(tHeroTableRef::cEquipment0, 0, 13).fView(), "reward.rifle");
    ASSERT_NE(german.fTable(tHeroTableRef::cPerks1), nullptr);
    EXPECT_EQ(german.fTable(tHeroTableRef::cPerks1)->fRowCount(), 0u);

    EXPECT_EQ(usa.fTurretCost(1), 400u);
    EXPECT_EQ(usa.fTurretShotStat(0).fView(), "USA_MG_SHOTS");
    EXPECT_EQ(fTexts(usa.fTurretUpgradeList(1, 0)), (std::vector<std::string>{"tu_mg_ammo", "tu_mg_belt"}));
    EXPECT_TRUE(usa.fTurretUpgradeList(0, 1).empty());
    EXPECT_EQ(fTexts(usa.fUpgradeTableKeys(1)), (std::vector<std::string>{"mg_ammo_1", "mg_ammo_2"}));
    EXPECT_EQ(usa.fU32(tHeroTableRef::cTurretUpgrades, 2, 6), 2u) << "attachment slot";
    EXPECT_FLOAT_EQ(usa.fF32(tHeroTableRef::cTurretUpgrades, 0, 7), 4.5f);

    EXPECT_EQ(tHeroTableRef::fCellRowKey(usa.fTable(tHeroTableRef::cWaves), 0, 0).fView(), "USA_RIFLEMAN");
    EXPECT_FALSE(usa.fWaveAutoLaunch(0));
    EXPECT_TRUE(usa.fWaveAutoLaunch(1));
    EXPECT_EQ(usa.fWaveCost(1), 300u);
    EXPECT_EQ(usa.fWaveUpgradeCost(1), 150u);
    EXPECT_EQ(usa.fWaveSpawnIncrement(1), 1u);
    EXPECT_FLOAT_EQ(usa.fWaveHealthIncrement(1), 0.25f);
    EXPECT_FLOAT_EQ(usa.fWaveSpeedIncrement(1), 0.75f);
    EXPECT_EQ(usa.fWaveActionMenuIcon(0), Ekr::tFilePathPtr("gui/waves/riflemen_menu.png"));

    EXPECT_EQ(usa.fVehicleUnitId(0).fView(), "USA_TANK");
    EXPECT_EQ(usa.fVehicleCost(1), 350u);
    EXPECT_EQ(fTexts(usa.fVehicleUpgradeList(0)), (std::vector<std::string>{"vu_tank_armor", "vu_tank_gun"}));
    EXPECT_TRUE(german.fVehicleUpgradeList(0).empty());
    EXPECT_EQ(german.fTable(tHeroTableRef::cVehicleUpgrades)->fRowCount(), 0u);

    // The action-meter costs come from the hero's row of the hero table.
    EXPECT_EQ(usa.fActionMeterHeroCost(false), 40u);
    EXPECT_EQ(german.fActionMeterBarrageCost(true), 120u);
}

// The upgrade keys a turret upgrade names are rows of the upgrades table, whose column 36 holds
// the scene of the attached child.
TEST_F(HeroFixtures, UpgradeKeysNameRowsOfTheUpgradesTable)
{
    const Ekr::tResourcePtr upgradesFile = fLoaded("DataTables/Upgrades.tab");
    const Ekr::lip::tDataTable* upgrades = fTableFile(upgradesFile)->fTable(0);
    ASSERT_NE(upgrades, nullptr);
    const tHeroTableRef usa = fHero("USA");
    const std::vector<Ekr::tStringPtr> keys = usa.fUpgradeTableKeys(0);
    ASSERT_EQ(fTexts(keys), (std::vector<std::string>{"mg_armor_1"}));
    const Ekr::s32 row = upgrades->fRowIndex(keys[0]);
    ASSERT_EQ(row, 0);
    EXPECT_EQ(tHeroTableRef::fCellPath(upgrades, 0, 36), Ekr::tFilePathPtr("art/upgrades/mg_plate.ekrml"));
    EXPECT_FLOAT_EQ(tHeroTableRef::fCellF32(upgrades, 0, 28), 0.25f);
    EXPECT_EQ(tHeroTableRef::fCellPath(upgrades, 1, 36), Ekr::tFilePathPtr());
}

// The experience file: five levels (100, 250, 500, 1000, 2000 to the next) and the awards per
// unit type.
TEST_F(HeroFixtures, ExperienceTableDrivesLevels)
{
    const Ekr::tResourcePtr experience = fLoaded("DataTables/Experience.tab");
    tHeroConfigInfo::fSetExperienceTable(fTableFile(experience));
    EXPECT_EQ(tHeroConfigInfo::fMaxLevel(), 5u);

    const tHeroConfigInfoPtr config(new tHeroConfigInfo);
    EXPECT_EQ(config->fXPForLevel(0), 0);
    EXPECT_EQ(config->fXPForLevel(2), 250);
    EXPECT_EQ(config->fXPForLevel(6), -1);
    EXPECT_EQ(config->fLevelRewardBoxes(4), 2);
    // Two bosses: 400 experience, past level 3 (100 + 250) and short of 4 (+ 500).
    EXPECT_EQ(config->fAddKillXP(Ekr::tStringPtr("BOSS"), 2), 3u);
    // 3 x 40 more: 520.
    EXPECT_EQ(config->fAddKillXP(Ekr::tStringPtr("VEHICLE"), 3), 3u);
    EXPECT_EQ(config->fXP(), 520u);
    // 100 + 250 + 500 + 1000 + 2000 = 3850 and beyond stays at the highest level.
    EXPECT_EQ(config->fAddXP(10000), 5u);
}
} // namespace Gav

namespace Gav
{
// Turret and vehicle upgrades and the hero's equipment become items of an equipment manager
// (one with no owner keeps them without spawning), by the fixture's "tu", "vu" and "e" rows.
TEST_F(HeroFixtures, UpgradesAndEquipmentBecomeEquipmentItems)
{
    const tHeroTableRef usa = fHero("USA");
    const tHeroTableRef german = fHero("GERMAN");
    using tItems = std::vector<std::string>;
    {
        // Health, damage, range in list order; every upgrade at slot 0, whatever its cells.
        EquipmentManager manager;
        usa.fAddTurretUpgrades(manager, 0);
        EXPECT_EQ(fItems(manager),
                  (tItems{"|art/upgrades/mg_armor.ekrml|0|0", "attach_ammo|art/upgrades/mg_ammo.ekrml|1|0",
                          "attach_ammo|art/upgrades/mg_belt.ekrml|2|0", "attach_top||3|0"}));
        EquipmentManager none;
        usa.fAddTurretUpgrades(none, 1);
        EXPECT_EQ(none.fItemCount(), 0u);
    }
    {
        // Ammunition and belt share slot 2: the second replaces the first. The armour has no
        // attach point and the scope no scene: neither is applied.
        EquipmentManager manager;
        usa.fApplyTurretUpgrade(manager, 1);
        usa.fApplyTurretUpgrade(manager, 1);
        EXPECT_EQ(fItems(manager), (tItems{"attach_ammo|art/upgrades/mg_ammo.ekrml|1|2"}));
        usa.fApplyTurretUpgrade(manager, 2);
        usa.fApplyTurretUpgrade(manager, 0);
        usa.fApplyTurretUpgrade(manager, 3);
        usa.fApplyTurretUpgrade(manager, 99);
        EXPECT_EQ(fItems(manager), (tItems{"attach_ammo|art/upgrades/mg_belt.ekrml|2|2"}));
    }
    {
        EquipmentManager manager;
        usa.fAddVehicleUpgrades(manager, 0);
        EXPECT_EQ(fItems(manager), (tItems{"attach_hull|art/upgrades/tank_armor.ekrml|0|0",
                                           "attach_turret|art/upgrades/tank_gun.ekrml|1|0"}));
        EquipmentManager bike;
        usa.fAddVehicleUpgrades(bike, 1);
        german.fAddVehicleUpgrades(bike, 0);
        EXPECT_EQ(bike.fItemCount(), 0u);
    }
    {
        // Rifle and grenade chosen, the pistol's slot empty: one item a slot at tables 3 to 5.
        tHeroConfigInfo config;
        config.fSetHero(usa, Ekr::tStringPtr("USA"));
        config.fEquip(0, 0);
        config.fEquip(2, 0);
        EquipmentManager manager;
        config.fEquipProps(manager);
        EXPECT_EQ(fItems(manager), (tItems{"prop_0|art/equip/rifle.ekrml|0|3", "prop_1||-1|4",
                                           "prop_grenade|art/equip/grenade.ekrml|0|5"}));
        EXPECT_EQ(config.fAppliedEquipment(1), -1);
        config.fChangeEquip(manager, 1, 0);
        EXPECT_EQ(fItems(manager)[1], "prop_1|art/equip/pistol.ekrml|0|4");
        EXPECT_EQ(config.fAppliedEquipment(1), 0);
        EXPECT_EQ(config.fAppliedEquipment(2), 0);
        EXPECT_EQ(config.fEquipment(1), -1) << "a change on the unit leaves the choice";
    }
}

// The chosen perks and equipment read from the hero's file.
TEST_F(HeroFixtures, ChosenPerksAndEquipmentRead)
{
    tHeroConfigInfo config;
    config.fSetHero(fHero("USA"), Ekr::tStringPtr("USA"));
    config.fSetPerk(0, 1);
    config.fSetPerk(1, 0);
    EXPECT_EQ(config.fPerkName(0).fView(), "p0_speed");
    EXPECT_TRUE(config.fPerkLocked(0));
    EXPECT_EQ(config.fPerkName(1).fView(), "p1_medic");
    EXPECT_FALSE(config.fPerkLocked(1));
    EXPECT_EQ(config.fFirstPerkIcon(), Ekr::tFilePathPtr("gui/perks/speed_radial.png"));
    EXPECT_EQ(config.fFirstPerkName().fView(), "PERK_SPEED");
    // An empty slot, a slot past the three and a row past the table: empty and locked.
    for (const Ekr::u32 slot : {2u, 3u})
    {
        EXPECT_TRUE(config.fPerkName(slot).fEmpty()) << slot;
        EXPECT_TRUE(config.fPerkLocked(slot)) << slot;
    }
    config.fSetPerk(0, 2);
    EXPECT_TRUE(config.fPerkName(0).fEmpty());
    EXPECT_TRUE(config.fFirstPerkIcon().fEmpty());
    EXPECT_TRUE(config.fFirstPerkName().fEmpty());

    EXPECT_EQ(config.fEquipCost(1, 0), 200u);
    EXPECT_EQ(config.fEquipCost(2, 0), 400u);
    EXPECT_EQ(config.fEquipCost(0, 1), 0u);
    EXPECT_EQ(config.fEquipCost(3, 0), 0u);

    // A wave's units: the table named by its row.
    const tHeroTableRef& usa = config.fHero();
    EXPECT_EQ(config.fWaveUnitTable(1), usa.fFindTable(Ekr::tStringPtr("w_jeeps")));
    ASSERT_NE(config.fWaveUnitTable(0), nullptr);
    EXPECT_EQ(config.fWaveUnitTable(0)->fRowCount(), 2u);
    EXPECT_EQ(config.fWaveUnitTable(2), nullptr);
    // No running level, no wave manager: no wave list.
    EXPECT_FALSE(config.fCreateWave(static_cast<tWaveManager*>(nullptr), 0, Ekr::tStringPtr("USA"), 1, 0));
}
} // namespace Gav

namespace Gav
{
// The chosen perks' functions are called with the player in slot order; the first one the
// set-up script lacks (the medic's) stops the later ones (the radar's).
TEST_F(HeroFixtures, PerksApplyThroughTheSetupScriptUntilOneIsMissing)
{
    tHeroConfigInfo config;
    config.fSetHero(fHero("USA"), Ekr::tStringPtr("USA"));
    config.fSetPerk(0, 1);
    config.fSetPerk(1, 0);
    config.fSetPerk(2, 0);
    EXPECT_EQ(fTexts(config.fPerkScriptFunctions()),
              (std::vector<std::string>{"PerkSpeed", "PerkMedic", "PerkRadar"}));

    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    ASSERT_TRUE(vm.fCompileAndRun("gCalls <- \"\";\n"
                                  "function PerkSpeed(player) { ::gCalls += \"speed\" + player + \";\"; }\n"
                                  "function PerkRadar(player) { ::gCalls += \"radar;\"; }\n"
                                  "function Calls() { return ::gCalls; }\n",
                                  "setup.nut"));
    EXPECT_EQ(config.fApplyPerks(7, vm.fRootTable()), 1u);
    std::string calls;
    ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Calls").fEvaluate(calls));
    EXPECT_EQ(calls, "speed7;");

    // An empty slot has no function; the radar is then the second and runs.
    config.fSetPerk(1, -1);
    EXPECT_EQ(config.fApplyPerks(8, vm.fRootTable()), 2u);
    ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Calls").fEvaluate(calls));
    EXPECT_EQ(calls, "speed7;speed8;radar;");
    vm.fReset();
}
} // namespace Gav

namespace Gav
{
namespace
{
// Unit paths named after what was asked ("scene:ID", "icon3:ID", ...); the barrage of one perk
// row may name no effect.
class tNamedUnitPaths : public tHeroTableRef::tUnitPaths
{
public:
    static Ekr::tFilePathPtr fNamed(const char* what, const Ekr::tStringPtr& unit)
    {
        return Ekr::tFilePathPtr(std::string(what) + std::string(unit.fView()));
    }
    Ekr::tFilePathPtr fScene(const Ekr::tStringPtr& unit, const Ekr::tStringPtr&) const override
    {
        return fNamed("scene/", unit);
    }
    Ekr::tFilePathPtr fWaveIcon(const Ekr::tStringPtr& unit, const Ekr::tStringPtr&) const override
    {
        return fNamed("wave/", unit);
    }
    Ekr::tFilePathPtr fIcon(const Ekr::tStringPtr& unit, const Ekr::tStringPtr&, Ekr::u32 kind) const override
    {
        return fNamed(kind == 3 ? "icon3/" : "icon4/", unit);
    }
    Ekr::tFilePathPtr fPreview(const Ekr::tStringPtr& unit, const Ekr::tStringPtr&) const override
    {
        return fNamed("preview/", unit);
    }
    const Ekr::lip::tDataTable* fUpgrades() const override { return mUpgrades; }
    bool fBarrageEffect(const Ekr::tStringPtr& perk, Ekr::tFilePathPtr& path) const override
    {
        path = fNamed("effect/", perk);
        return perk != mNoEffect;
    }
    void fSceneAssets(const Ekr::tStringPtr& country,
                      const std::function<void(const Ekr::tFilePathPtr&)>& add) const override
    {
        add(fNamed("asset/", country));
    }

    const Ekr::lip::tDataTable* mUpgrades = nullptr;
    Ekr::tStringPtr mNoEffect;
};

std::vector<std::string> fPathTexts(std::initializer_list<const char*> paths)
{
    std::vector<std::string> texts;
    for (const char* path : paths)
    {
        texts.emplace_back(*path != 0 ? Ekr::tFilePathPtr(path).fCStr() : "");
    }
    return texts;
}
} // namespace

// The preloads of a hero in their order, from the fixture's cells; empty cells are reported
// as empty paths, the upgrades table's empty children are not.
TEST_F(HeroFixtures, ResourcesOfAHeroInTheirOrder)
{
    const tHeroTableRef usa = fHero("USA");
    const Ekr::tResourcePtr upgradesFile = fLoaded("DataTables/Upgrades.tab");
    tNamedUnitPaths units;
    units.mUpgrades = fTableFile(upgradesFile)->fTable(0);
    std::vector<std::string> paths;
    const auto add = [&paths](const Ekr::tFilePathPtr& path)
    { paths.emplace_back(path.fEmpty() ? "" : path.fCStr()); };

    usa.fEnumerateFrontEndResources(0x30, units, add);
    EXPECT_EQ(
        paths,
        fPathTexts({"art/heroes/usa.ekrml", "gui/heroes/usa/previewicon.png",
                    "gui/heroes/usa/mainmenupreviewicona.png", "gui/heroes/usa/mainmenupreviewiconb.png",
                    "gui/heroes/usa/tabicon.png", "gui/heroes/usa/rewardicon.png", "preview/USA_RIFLEMAN",
                    "gui/waves/riflemen.png", "preview/USA_JEEP", "gui/waves/jeeps.png",
                    "gui/vehicles/tank.png", "gui/vehicles/tank_box.png", "scene/USA_TANK",
                    "preview/USA_TANK", "gui/vehicles/bike.png", "", "scene/USA_BIKE", "preview/USA_BIKE"}));

    const std::vector<std::string> untilBarrages = fPathTexts({"scene/USA_HERO",
                                                               "scripts/heroes/usa.nut",
                                                               "gui/heroes/usa/goalboxicon.png",
                                                               "art/equip/rifle.ekrml",
                                                               "art/equip/pistol.ekrml",
                                                               "art/equip/grenade.ekrml",
                                                               "gui/perks/armor_radial.png",
                                                               "gui/perks/speed_radial.png",
                                                               "",
                                                               "",
                                                               "art/boxes/usa_vehicle.ekrml",
                                                               "art/boxes/usa_hero.ekrml",
                                                               "art/boxes/usa_boss.ekrml",
                                                               "scene/USA_TURRET_MG",
                                                               "wave/USA_TURRET_MG",
                                                               "icon3/USA_TURRET_MG",
                                                               "icon4/USA_TURRET_MG",
                                                               "art/upgrades/mg_armor.ekrml",
                                                               "art/upgrades/mg_plate.ekrml",
                                                               "art/upgrades/mg_ammo.ekrml",
                                                               "art/upgrades/mg_drum.ekrml",
                                                               "art/upgrades/mg_belt.ekrml",
                                                               "",
                                                               "scene/USA_TURRET_MORTAR",
                                                               "wave/USA_TURRET_MORTAR",
                                                               "icon3/USA_TURRET_MORTAR",
                                                               "icon4/USA_TURRET_MORTAR",
                                                               "scene/USA_TANK",
                                                               "wave/USA_TANK",
                                                               "icon3/USA_TANK",
                                                               "art/upgrades/tank_armor.ekrml",
                                                               "art/upgrades/tank_gun.ekrml",
                                                               "scene/USA_BIKE",
                                                               "wave/USA_BIKE",
                                                               "icon3/USA_BIKE",
                                                               "gui/waves/riflemen_box.png",
                                                               "gui/waves/riflemen_menu.png",
                                                               "scene/USA_RIFLEMAN",
                                                               "wave/USA_RIFLEMAN",
                                                               "icon3/USA_RIFLEMAN",
                                                               "scene/USA_SERGEANT",
                                                               "scene/USA_MEDIC",
                                                               "wave/USA_MEDIC",
                                                               "icon3/USA_MEDIC",
                                                               "",
                                                               "gui/waves/jeeps_menu.png",
                                                               "scene/USA_JEEP",
                                                               "wave/USA_JEEP",
                                                               "icon3/USA_JEEP",
                                                               "gui/heroes/usa/baseclocksmall.png",
                                                               "gui/heroes/usa/baseclocklarge.png",
                                                               "effect/p0_armor"});
    paths.clear();
    usa.fEnumerateGameResources(units, add);
    std::vector<std::string> expected = untilBarrages;
    for (const char* last : {"effect/p0_speed", "asset/USA"})
    {
        expected.push_back(Ekr::tFilePathPtr(last).fCStr());
    }
    EXPECT_EQ(paths, expected);

    // The second barrage names no effect: nothing after the first one's.
    units.mNoEffect = Ekr::tStringPtr("p0_speed");
    paths.clear();
    usa.fEnumerateGameResources(units, add);
    EXPECT_EQ(paths, untilBarrages);
}
} // namespace Gav
