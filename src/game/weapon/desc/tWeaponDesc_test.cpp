/*
 * Checks how table rows become descriptors and how the descriptor table looks them up, refills
 * them and lists their files. Most tests write a few cells by column number into a small fixture
 * table, load it through tWeapons and compare the resulting members, so the expected values show
 * the conversion rules of the columns. Cells left out are empty, and a narrower table has no such
 * column at all, which can give a different value. The last two tests put fake weapon services in
 * place to record or supply files. Each test asserts that its table loaded before it looks at a
 * descriptor, since after a failed load there are none.
 */
#include "game/weapon/desc/tWeaponDesc.hpp"

#include "LoadedTable.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tFakeWeaponServices_test.hpp"
#include "game/weapon/desc/tWeaponOverrides.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using namespace Ekr;
using Testing::tFixtureRow;

// Radians per degree, rounded; angles in the cells are degrees, so converted values are compared
// with a tolerance.
constexpr f32 cRad = 0.0174533f;
const char* const cWeaponsKey = "DataTables/Weapons.tab, Weapons, ";

// A table built from the rows and the descriptors read from it.
struct tWeapons
{
    // The default width matches tWeaponDesc::cColumnCount; a smaller one makes a table that lacks
    // its last columns.
    explicit tWeapons(const std::vector<tFixtureRow>& rows, int columns = 146)
        : mLoaded(Testing::fWeaponsSource(rows, columns))
    {
        GameFlags::fInstallEngineHooks();
        // After a failed load the descriptor table stays empty, and the tests report the error
        // through mLoaded.
        if (mLoaded.fOk())
        {
            mTable.fLoadTable(mLoaded.fFile().fTable(0));
        }
    }
    // Loading has built every row, so nothing needs building here. The id must name a row: an
    // unknown one gives null, which is dereferenced.
    tWeaponDesc& operator[](const char* id) { return *mTable.fDesc(tStringPtr(id), false); }

    // Declared before mTable so that it is destroyed after it: the descriptor table keeps a
    // pointer into the loaded file.
    Ekr::Testing::tLoadedTable mLoaded;
    tWeaponDescTable mTable;
};

TEST(WeaponDesc, RowsReadTheirColumnsWithTheirRules)
{
    tWeapons weapons({
        {"rifle", {{22, "2"}, {133, "60,80,360,240,200,1,2"}, {112, "3.0"}, {113, "0"}}},
        {"named",
         {{0, "Big Gun"},
          {22, "3"},
          {48, "0.5"},
          {49, "0.25"},
          {57, "1"},
          {61, "3"},
          {133, "10,20"},
          {136, "30,0"},
          {112, "3.0"},
          {113, "0.5"}}},
        {"nodischarge",
         {{22, "1"}, {48, "0.5"}, {49, "0"}, {50, "0.7"}, {57, "1"}, {61, "1"}, {136, "30,4"}}},
        {"plain", {{22, "0"}, {57, "1"}, {24, "EXPLOSION"}}},
    });
    ASSERT_TRUE(weapons.mLoaded.fOk()) << weapons.mLoaded.fError();

    const tWeaponDesc& rifle = weapons["rifle"];
    EXPECT_EQ(rifle.mName, tStringPtr("rifle")) << "an empty name takes the row name";
    EXPECT_EQ(rifle.mAnimKind, 2u);
    // The row gives a range of 3.0 in column 112 but a time of 0 in column 113. The row named
    // "named" has the same range with a time of 0.5 and keeps it.
    EXPECT_EQ(rifle.mMuzzleLightRange, 0.0f) << "a light without time has no range";
    EXPECT_EQ(rifle.mDamageType, -1) << "no damage type text";
    // Seven angles keep five: (a1, a0), (a2, a0), (a3, 0), (a4, 0).
    EXPECT_NEAR(rifle.mCamera.mFirstBlock[0].x, 80.0f * cRad, 1e-5f);
    // With a0 = 60 and a1 = 80 the first pair is (80, 60). The first angle is the y of the first
    // two pairs, and the last two cells, 1 and 2, are dropped.
    EXPECT_NEAR(rifle.mCamera.mFirstBlock[0].y, 60.0f * cRad, 1e-5f);
    EXPECT_NEAR(rifle.mCamera.mFirstBlock[1].x, 360.0f * cRad, 1e-5f);
    EXPECT_NEAR(rifle.mCamera.mFirstBlock[1].y, 60.0f * cRad, 1e-5f);
    EXPECT_NEAR(rifle.mCamera.mFirstBlock[2].x, 240.0f * cRad, 1e-5f);
    EXPECT_EQ(rifle.mCamera.mFirstBlock[2].y, 0.0f);
    EXPECT_NEAR(rifle.mCamera.mFirstBlock[3].x, 200.0f * cRad, 1e-5f);

    const tWeaponDesc& named = weapons["named"];
    EXPECT_EQ(named.mName, tStringPtr("Big Gun"));
    EXPECT_EQ(named.mAnimKind, 1u) << "kinds from 3 up read as 1";
    // Charge cells hold times and the members hold rates: 0.5 gives 1 / 0.5 = 2, and 0.25 gives 1
    // / 0.25 = 4.
    EXPECT_FLOAT_EQ(named.mChargeRate, 2.0f);
    EXPECT_FLOAT_EQ(named.mDischargeRate, 4.0f);
    // Column 57 is set to 1 here as in the plain row, where it does turn continuous fire on; the
    // charge cells make the difference.
    EXPECT_EQ(named.mContinuousFire, 0) << "a charging weapon never fires continuously";
    // Column 61 holds 3, which reads as -1, while the 1 of the next row is kept.
    EXPECT_EQ(named.mAfterEffectKind, -1);
    EXPECT_EQ(named.mMuzzleLightRange, 3.0f);
    // Two angles padded with three zeros.
    EXPECT_NEAR(named.mCamera.mFirstBlock[0].x, 20.0f * cRad, 1e-5f);
    EXPECT_NEAR(named.mCamera.mFirstBlock[0].y, 10.0f * cRad, 1e-5f);
    // Padding makes the angles 10, 20, 0, 0, 0, so the second pair is (0, 10): its x is padding,
    // its y still the first angle.
    EXPECT_EQ(named.mCamera.mFirstBlock[1].x, 0.0f);
    EXPECT_NEAR(named.mCamera.mFirstBlock[1].y, 10.0f * cRad, 1e-5f);
    EXPECT_EQ(named.mCamera.mFirstBlock[3].x, 0.0f);
    EXPECT_NEAR(named.mCamera.mFourthPair.x, 30.0f * cRad, 1e-5f);
    EXPECT_EQ(named.mCamera.mFourthPair.y, 1.0f) << "a y of 0 reads as 1";

    const tWeaponDesc& noDischarge = weapons["nodischarge"];
    EXPECT_EQ(noDischarge.mAnimKind, 1u);
    // A discharge time of 0 turns the whole charge group off: the charge rate is 0 despite its 0.5
    // cell, and so is the threshold despite 0.7.
    EXPECT_EQ(noDischarge.mChargeRate, 0.0f);
    EXPECT_EQ(noDischarge.mDischargeRate, 0.0f);
    EXPECT_EQ(noDischarge.mChargeThreshold, 0.0f);
    // The charge time in column 48 still rules out continuous fire, although both rates ended at
    // 0.
    EXPECT_EQ(noDischarge.mContinuousFire, 0);
    EXPECT_EQ(noDischarge.mAfterEffectKind, 1);
    // The y of this pair is stored as a reciprocal: 4 gives 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(noDischarge.mCamera.mFourthPair.y, 0.25f);

    const tWeaponDesc& plain = weapons["plain"];
    EXPECT_EQ(plain.mAnimKind, 0u);
    EXPECT_EQ(plain.mContinuousFire, 1);
    EXPECT_EQ(plain.mDamageType, 2);
    EXPECT_EQ(plain.mAfterEffectKind, 0) << "an empty enumeration cell reads its value 0";
}

TEST(WeaponDesc, ANarrowTableGivesDefaultsForAbsentColumns)
{
    // With 22 columns the last one is column 21, so every column from 22 up is absent, not just
    // empty.
    tWeapons weapons({{"stub", {{0, "Stub"}, {21, "1"}}}}, 22);
    ASSERT_TRUE(weapons.mLoaded.fOk()) << weapons.mLoaded.fError();
    const tWeaponDesc& stub = weapons["stub"];
    // An absent column overrides the member's initial value of 1 with 0.
    EXPECT_EQ(stub.mAnimKind, 0u);
    EXPECT_EQ(stub.mDamageType, -1);
    // Differs from an empty cell, which gives 0 for the same member in the plain row of the test
    // above.
    EXPECT_EQ(stub.mAfterEffectKind, -1);
    EXPECT_EQ(stub.mTracerType, tWeaponDesc::cNoTracer);
    EXPECT_NEAR(stub.mSpreadMax, 5.0f * cRad, 1e-6f) << "an absent spread keeps its initial value";
    // The member starts at 1, so the 0 shows that the reader wrote it.
    EXPECT_EQ(stub.mUnitTypeDamage[3], 0.0f) << "absent number columns read 0";
}

// The range a projectile reaches on flat ground at the launch angle.
f32 fRange(f32 speed, f64 degrees)
{
    // The flat-ground formula v * v * sin(2 * angle) / g: at speed 20, 7 degrees reach 400 *
    // sin(14) / 9.8, about 9.87, and 24 degrees reach 400 * sin(48) / 9.8, about 30.3.
    return static_cast<f32>(speed * speed * std::sin(2.0 * degrees * 3.14159265358979 / 180.0) / 9.8);
}

TEST(WeaponDesc, PitchCheckWidensLimitsThatCannotReachTheRanges)
{
    // The two ranges need pitches of 7 and 24 degrees. Limits of 10 to 20 miss both, 0 to 20 miss
    // just the upper one, and 10 to 30 just the lower one.
    const std::string minRange = std::to_string(fRange(20.0f, 7.0));
    const std::string maxRange = std::to_string(fRange(20.0f, 24.0));
    // Gravity 0 reads as -9.8.
    auto row = [&](const char* id, const char* type, const char* low, const char* high) {
        return tFixtureRow{id,
                           {{21, type}, {26, minRange}, {27, maxRange}, {32, low}, {33, high}, {34, "20"}}};
    };
    // The capture starts before the weapons are built, because the pitch check logs while the rows
    // are read.
    tLogCapture log;
    tWeapons weapons({row("narrow", "1", "10", "20"), row("lowok", "1", "0", "20"),
                      row("highok", "1", "10", "30"), row("direct", "0", "10", "20")});
    ASSERT_TRUE(weapons.mLoaded.fOk()) << weapons.mLoaded.fError();

    // The tolerance covers the ranges having passed through text with six decimals and the check
    // working back from them to an angle.
    EXPECT_NEAR(weapons["narrow"].mMinPitch, 7.0f, 2e-3f);
    EXPECT_NEAR(weapons["narrow"].mMaxPitch, 24.0f, 2e-3f);
    // One limit that is wide enough leaves both as written, even though 20 degrees is short of the
    // 24 that the maximum range needs.
    EXPECT_EQ(weapons["lowok"].mMinPitch, 0.0f);
    EXPECT_EQ(weapons["lowok"].mMaxPitch, 20.0f);
    EXPECT_EQ(weapons["highok"].mMinPitch, 10.0f);
    EXPECT_EQ(weapons["highok"].mMaxPitch, 30.0f);
    // The same limits as in the narrow row stay, because a 0 in column 21 makes this a weapon that
    // the check does not apply to.
    EXPECT_EQ(weapons["direct"].mMinPitch, 10.0f);
    EXPECT_EQ(weapons["direct"].mMaxPitch, 20.0f);

    const std::string text = log.fText();
    EXPECT_NE(text.find("narrow"), std::string::npos) << text;
    EXPECT_EQ(text.find("lowok"), std::string::npos) << text;
    // One line in all: the widened row is reported once and the other three rows not at all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(WeaponDescTable, LookUpsFindRowsAndLeaveTheCacheAlone)
{
    // Column 63 links the after-effect descriptor and column 56 the charged one. The cannon names
    // itself and the shell names the cannon, so the links cover both a ring and a plain reference.
    tWeapons weapons({
        {"cannon", {{27, "50"}, {99, "TURRET,AIR"}, {63, std::string(cWeaponsKey) + "cannon"}}},
        {"shell", {{56, std::string(cWeaponsKey) + "cannon"}, {48, "1"}, {49, "1"}}},
    });
    ASSERT_TRUE(weapons.mLoaded.fOk()) << weapons.mLoaded.fError();
    tWeaponDescTable& table = weapons.mTable;

    tWeaponDesc* cannon = table.fDesc(tStringPtr("cannon"));
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(table.fDesc(tStringPtr("shell"))->mChargedDesc.fGetRawPtr(), cannon);
    EXPECT_EQ(cannon->mAfterEffectDesc.fGetRawPtr(), cannon) << "a row may link itself";

    // An unknown id gives null and adds no slot, as the unchanged cache size shows.
    EXPECT_EQ(table.fDesc(tStringPtr("laser")), nullptr);
    EXPECT_EQ(table.fCacheSize(), 2u);
    EXPECT_EQ(table.fDesc(tStringPtr("cannon")), cannon);

    // With the apply-table switch every look-up re-reads the row to the same values.
    tDevVarBool& apply = tWeaponDescTable::fApplyTableVar();
    apply.mValue = 1;
    // A wrong value is planted so that the re-read can be seen: it must bring back the 50 from the
    // table, in the same object.
    cannon->mMaxRange = 1.0f;
    // The cannon's link to itself is looked up during this re-read as well; without the mark on
    // rows being read it would recurse without end.
    EXPECT_EQ(table.fDesc(tStringPtr("cannon"), false), cannon);
    EXPECT_EQ(table.fDesc(tStringPtr("cannon"), false), cannon);
    apply.mValue = 0;
    EXPECT_EQ(cannon->mMaxRange, 50.0f);
    // The list still has two entries after the repeated reads, so a refill replaces the old types
    // instead of appending to them.
    EXPECT_EQ(cannon->mTargetUnitTypes, (std::vector<u32>{1, 4}));
    // The result is a position in the list, not a type: type 4 is the second entry of {1, 4},
    // hence 1.
    EXPECT_EQ(cannon->fTargetUnitTypeIndex(4), 1);
    EXPECT_EQ(cannon->fTargetUnitTypeIndex(3), -1);
}

TEST(WeaponDesc, NullAndNeutralOverridesLeaveEveryGetterAtItsMember)
{
    tWeapons weapons({{"gun",
                       {{5, "0.5"},
                        {26, "3"},
                        {27, "40"},
                        {34, "90"},
                        {35, "2"},
                        {36, "-20"},
                        {39, "2"},
                        {40, "0.4"},
                        {42, "5"},
                        {43, "6"},
                        {44, "0.2"},
                        {45, "12"},
                        {46, "60"},
                        {47, "8"},
                        {32, "-5"},
                        {33, "45"},
                        {64, "0.25"},
                        {66, "4"},
                        {88, "0.5"},
                        {3, "shots/p.ekrml"},
                        {6, "DataTables/Effects.tab, Effects, sparks"}}}});
    ASSERT_TRUE(weapons.mLoaded.fOk()) << weapons.mLoaded.fError();
    const tWeaponDesc& gun = weapons["gun"];
    const tWeaponOverrides neutral;
    // The cast gives both list elements the same pointer type; with a bare nullptr the list's type
    // could not be deduced.
    for (const tWeaponOverrides* o : {static_cast<const tWeaponOverrides*>(nullptr), &neutral})
    {
        EXPECT_EQ(gun.fMaxRange(o), 40.0f);
        EXPECT_EQ(gun.fMinRange(o), 3.0f);
        EXPECT_EQ(gun.fFireInterval(o), 0.25f);
        EXPECT_EQ(gun.fProjectileSpeed(o), 90.0f);
        EXPECT_EQ(gun.fProjectileAcceleration(o), 2.0f);
        // A gravity other than 0 is kept as written.
        EXPECT_EQ(gun.fGravity(o), -20.0f);
        EXPECT_EQ(gun.fBounceCount(o), 2u);
        EXPECT_EQ(gun.fBounceRestitution(o), 0.4f);
        EXPECT_EQ(gun.fExplosionRadius(o), 5.0f);
        EXPECT_EQ(gun.fExplosionGrowRate(o), 6.0f);
        EXPECT_EQ(gun.fExplosionMinFalloff(o), 0.2f);
        EXPECT_EQ(gun.fBeamWidth(o), 0.5f);
        EXPECT_EQ(gun.fClipSize(o), 12);
        EXPECT_EQ(gun.fPoolSize(o), 60);
        EXPECT_EQ(gun.fAIClipSize(o), 8);
        EXPECT_EQ(gun.fMinPitch(o), -5.0f);
        EXPECT_EQ(gun.fMaxPitch(o), 45.0f);
        EXPECT_EQ(gun.fUnitTypeDamage(2, o), 0.5f);
        // The row sets no spread cells, so the getter is compared with the member and not with a
        // number.
        EXPECT_EQ(gun.fSpreadMin(o), gun.mSpreadMin);
        EXPECT_EQ(gun.fZoomSpreadMax(o), gun.mZoomSpreadMax);
        // The 4 in the table is in degrees, the getter answers in radians.
        EXPECT_NEAR(gun.fAISpread(o), 4.0f * cRad, 1e-6f);
        EXPECT_EQ(gun.fTracerType(o), tWeaponDesc::cNoTracer);
        EXPECT_EQ(gun.fAfterEffectDesc(o), nullptr);
        EXPECT_EQ(gun.fProjectileFile(o), tFilePathPtr("shots/p.ekrml"));
        // A cell that refers to a row of another table holds file, table and row name; the row
        // name is what remains.
        EXPECT_EQ(gun.fEffectName(o), tStringPtr("sparks"));
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST(WeaponDescTable, PermaResourcesHandEveryFileOverInItsOrder)
{
    // The first pass, with the switch off, shows that loading the same row hands over nothing.
    for (const bool on : {false, true})
    {
        Ekr::Testing::tLoadedTable loaded(Testing::fWeaponsSource(
            {{"mortar", {{3, "shells/mortar.ekrml"}, {14, "icons/mortar.png"}, {9, "effects/flash.ekrml"}, {140, "art/mortar.png"}}}}));
        ASSERT_TRUE(loaded.fOk()) << loaded.fError();
        Ekr::tScopedDevVar perma("WeaponStation_PermaResources", on ? "true" : "false");
        std::vector<std::pair<std::string, bool>> handed;
        // The switch and the fake services are set up before fLoadTable, since files are handed
        // over while the rows are read.
        tFakeWeaponServices services;
        services.mPreloadFile = [&](const Ekr::tFilePathPtr& path, bool scene)
        { handed.emplace_back(path.fCStr(), scene); };
        tWeaponDescTable table;
        table.fLoadTable(loaded.fFile().fTable(0));
        if (!on)
        {
            EXPECT_TRUE(handed.empty());
            continue;
        }
        // Scene files first (projectile, beam, muzzle, ...), then textures; empty paths skipped.
        ASSERT_GE(handed.size(), 3u);
        // The row writes forward slashes; the path type turns them into backslashes.
        EXPECT_EQ(handed.front(), (std::pair<std::string, bool>{"shells\\mortar.ekrml", true}));
        EXPECT_EQ(handed[handed.size() - 2], (std::pair<std::string, bool>{"icons\\mortar.png", false}));
        EXPECT_EQ(handed.back(), (std::pair<std::string, bool>{"art\\mortar.png", false}));
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// After a descriptor's own files come its tracers' textures (types of 0xFFFF skipped) and its
// game effects' files, from the sources the application gives; without sources neither.
TEST(WeaponDescTable, FilesOfTracersAndGameEffectsFollowTheDescriptorsOwn)
{
    tWeapons weapons({tFixtureRow{"gun", {{27, "50"}}}});
    ASSERT_TRUE(weapons.mLoaded.fOk()) << weapons.mLoaded.fError();
    tWeaponDescTable& table = weapons.mTable;
    tWeaponDesc* gun = table.fDesc(tStringPtr("gun"));
    ASSERT_NE(gun, nullptr);
    // The descriptor is changed directly. The values last because fForEachFile walks the cache
    // without reading the rows again.
    gun->mTracerType = 2;
    gun->mPeriodicTracerType = 5;
    gun->mEffectName = tStringPtr("Impact");
    std::vector<std::string> seen;
    const auto visitor = [&seen](const tFilePathPtr& path) { seen.emplace_back(path.fView()); };
    table.fForEachFile(visitor);
    const size_t own = seen.size();
    // The row names no files, so the seventeen are empty paths: the descriptor passes its file
    // members on whether they are set or not. The tracers and the effect add nothing yet, as no
    // services supply them.
    EXPECT_EQ(own, 17u) << "the descriptor's own seventeen";

    tFakeWeaponServices sources;
    sources.mTracerTexture = [](u16 type) { return tFilePathPtr("tracer" + std::to_string(type) + ".png"); };
    sources.mEffectFiles = [](const tStringPtr& effect, const std::function<void(const tFilePathPtr&)>& to)
    {
        to(tFilePathPtr(std::string(effect.fCStr()) + "_a.ekrml"));
        to(tFilePathPtr(std::string(effect.fCStr()) + "_b.ekrml"));
    };
    seen.clear();
    table.fForEachFile(visitor);
    // Two tracer textures and two files of the one effect; the tracer types left at 0xFFFF and the
    // empty overcharge effect name add none.
    ASSERT_EQ(seen.size(), own + 4);
    // Tracers come before effects, and the normal tracer before the periodic one. The effect was
    // named "Impact", but its files come out in lower case after passing through the string and
    // path types.
    EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(own), seen.end()),
              (std::vector<std::string>{"tracer2.png", "tracer5.png", "impact_a.ekrml", "impact_b.ekrml"}));
}
} // namespace
} // namespace Gav
