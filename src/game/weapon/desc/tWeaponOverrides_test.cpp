/*
 * Applies small upgrade tables, made from fixture rows, to a set of overrides, and checks both the
 * stored fields and what a weapon descriptor answers when handed them. Fixture cells are pairs of
 * column number and text. A second fixture binds overrides into a script VM, so that script writes
 * can be compared with the fields in C++.
 */
#include "game/weapon/desc/tWeaponOverrides.hpp"

#include "LoadedTable.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "game/weapon/WeaponScriptExports.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tFakeWeaponServices_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using namespace Ekr;
using Testing::tFixtureRow;

// Mirrors the reads in fApplyUpgradeRow: paths, strings, whole numbers and vectors each have their
// columns here, and the rest are plain numbers. A column newly read as one of those types needs a
// case too.
std::string fUpgradeColumnKind(int column)
{
    switch (column)
    {
        case 0:
        case 1:
        case 4:
        case 5:
        case 6:
            return "f";
        case 3:
        case 26:
        case 39:
            return "s";
        case 17:
        case 22:
        case 23:
        case 24:
            return "Int";
        case 30:
        case 31:
            return "v";
        default:
            return "n";
    }
}

// A weapons table of two weapons and an upgrades table of the given rows.
struct tUpgrades
{
    explicit tUpgrades(const std::vector<tFixtureRow>& rows)
        : mWeapons(Testing::fWeaponsSource(
              {{"gun", {{45, "10"}, {88, "0.5"}, {90, "2"}, {75, "3"}}}, {"acid", {}}})),
          mUpgrades(Testing::fTableSource("Upgrades", 51, rows, fUpgradeColumnKind))
    {
        // A gtest ASSERT cannot be used in a constructor, so a failed source is only skipped here
        // and a test has to check fOk itself.
        if (mWeapons.fOk())
        {
            mDescs.fLoadTable(mWeapons.fFile().fTable(0));
        }
        // One known name is enough: "green" has row 3 and other names have none.
        mServices.mTracerIndex = [](const tStringPtr& name) { return name == tStringPtr("green") ? 3 : -1; };
    }
    // Rows go into the same overrides, so successive calls show how upgrades add up.
    void fApply(s32 row) { mOverrides.fApplyUpgradeRow(*mUpgrades.fFile().fTable(0), row, mDescs); }

    // Answers the tracer names while the fixture lives.
    tFakeWeaponServices mServices;
    // Members are destroyed in reverse order, so the overrides, the descriptors and both tables go
    // while mServices still exists.
    Ekr::Testing::tLoadedTable mWeapons;
    Ekr::Testing::tLoadedTable mUpgrades;
    tWeaponDescTable mDescs;
    tWeaponOverrides mOverrides;
};

TEST(WeaponOverrides, UpgradeRowsAccumulateAndClamp)
{
    tUpgrades u({
        {"clip", {{22, "2"}, {35, "-0.3"}, {12, "5"}, {26, "green"}, {39, "acid"}, {0, "shots/big.ekrml"}}},
        {"again", {{22, "2"}, {35, "-0.3"}, {26, "blue"}, {39, "nothing"}}},
        {"range", {{11, "-2.0"}, {12, "0"}, {34, "0.000001"}}},
    });
    ASSERT_TRUE(u.mWeapons.fOk()) << u.mWeapons.fError();
    ASSERT_TRUE(u.mUpgrades.fOk()) << u.mUpgrades.fError();
    std::vector<tFilePathPtr> preloaded;
    // Laid over the fixture's fake to record preloads; the tracer row 3 expected below still comes
    // from the fixture's own lambda.
    tFakeWeaponServices weapons(tFakeWeaponServices::cOverInstalled);
    weapons.mPreloadUpgradeFile = [&](const tFilePathPtr& path) { preloaded.push_back(path); };
    const tWeaponDesc& gun = *u.mDescs.fDesc(tStringPtr("gun"));
    const tWeaponOverrides& o = u.mOverrides;

    u.fApply(0);
    EXPECT_EQ(o.mMinPitchOverride, 5.0f);
    EXPECT_EQ(o.mTracerOverride, 3);
    EXPECT_EQ(o.mDescOverride.fGetRawPtr(), u.mDescs.fDesc(tStringPtr("acid")));
    u.fApply(1);
    // The table's clip of 10 plus 2 from each of the two rows.
    EXPECT_EQ(gun.fClipSize(&o), 14);
    // 1.0 less 0.3 twice, compared loosely because of float rounding.
    EXPECT_NEAR(o.mReloadMultiplier, 0.4f, 1e-6f);
    EXPECT_EQ(o.mMinPitchOverride, 5.0f) << "a blank cell is not 0";
    EXPECT_EQ(o.mTracerOverride, 3) << "an unknown tracer changes nothing";
    EXPECT_EQ(o.mDescOverride.fGetRawPtr(), u.mDescs.fDesc(tStringPtr("acid")))
        << "an unknown weapon id neither";
    u.fApply(2);
    // 1.0 - 2.0 is -1.0, raised to the floor of 0.1.
    EXPECT_EQ(o.mRangeFactor, 0.1f);
    // A filled "0" does replace the 5 of the first row.
    EXPECT_EQ(o.mMinPitchOverride, 0.0f);
    EXPECT_EQ(gun.fMinPitch(&o), 0.0f);
    EXPECT_EQ(o.mFireIntervalFactor, 1.0f) << "negligible changes are ignored";
    // Three rows were applied, but only the first fills a file column.
    EXPECT_EQ(preloaded, std::vector<tFilePathPtr>{tFilePathPtr("shots/big.ekrml")});
    EXPECT_EQ(gun.fProjectileFile(&o), tFilePathPtr("shots/big.ekrml"));
}

TEST(WeaponOverrides, DamageModsFromAllAndOneUnitType)
{
    tUpgrades u({{"mods", {{27, "0.5"}, {44, "0.25"}, {45, "-1"}}}});
    ASSERT_TRUE(u.mUpgrades.fOk()) << u.mUpgrades.fError();
    u.fApply(0);
    for (s32 type = 0; type < 15; ++type)
    {
        // Column 27 gives 0.5 to each type and column 44 adds 0.25 to type 2. The -1 in column 45
        // is not positive, so type 3 stays at 0.5.
        EXPECT_FLOAT_EQ(u.mOverrides.fDamageMod(type), type == 2 ? 0.75f : 0.5f) << type;
    }
    const tWeaponDesc& gun = *u.mDescs.fDesc(tStringPtr("gun"));
    // The modifier adds to 1, so 0.75 scales the gun's 0.5 by 1.75.
    EXPECT_FLOAT_EQ(gun.fUnitTypeDamage(2, &u.mOverrides), 1.75f * 0.5f);
}

class WeaponOverridesScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // The class is exported before an instance of it is bound. The instance is the fixture's
        // member, so the tests read what script wrote.
        WeaponScriptExports::fExportWeaponOverrides(fVm());
        fVm().fRootTable().fSetInstance("o", &mOverrides);
    }
    tWeaponOverrides mOverrides;
};

TEST_F(WeaponOverridesScript, ScriptReadsAndChangesTheOverrides)
{
    // No upgrade rows are needed; this only supplies the gun's descriptor.
    tUpgrades u({});
    const tWeaponDesc& gun = *u.mDescs.fDesc(tStringPtr("gun"));
    EXPECT_TRUE(fRun("o.SetDamageMod(4, 1.0); o.ReloadMultiplier = 0.5; o.EnableScope = 1;"
                     "o.SetDamageMod(15, 9.0); o.SetDamageMod(-1, 9.0);"));
    EXPECT_FLOAT_EQ(gun.fUnitTypeDamage(4), 2.0f);
    EXPECT_FLOAT_EQ(gun.fUnitTypeDamage(4, &mOverrides), 4.0f);
    EXPECT_EQ(mOverrides.mReloadMultiplier, 0.5f);
    EXPECT_EQ(mOverrides.mEnableScope, 1u);
    EXPECT_EQ(fEval<f32>("o.DamageMod(4)"), 1.0f);
    EXPECT_EQ(fEval<f32>("o.DamageMod(15) + o.DamageMod(-1)"), 0.0f) << "indexes beyond the unit types";
    EXPECT_EQ(fEval<f32>("o.ReloadMultiplier"), 0.5f);
    // The script property bypasses fSetReloadMultiplier, which would have raised -2 to 0.
    EXPECT_TRUE(fRun("o.ReloadMultiplier = -2.0;"));
    EXPECT_EQ(mOverrides.mReloadMultiplier, -2.0f) << "script writes are stored as given";
    // Cleared so that the text found below can only come from the next call.
    mLog.fClear();
    EXPECT_FALSE(fRun("WeaponOverrides().DamageMod(1);"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos) << mLog.fText();
}
} // namespace
} // namespace Gav
