/*
 * Checks what a wave derives from its times, entries, unit tables and list, and that script and
 * the UI get the same answers as direct calls. The fixture joins a script VM with an in-memory set
 * of unit tables; the entries fEntry makes look up their icons there. Direct calls come first,
 * then the same kind of data is read through a list placed in the VM and through the UI's data
 * store. Each test builds its own waves, so none relies on another having run.
 */
#include "game/level/tWaveDesc.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/level/tWaveList.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tFilePathPtr;
using Ekr::tStringPtr;

// Two countries' unit tables: a tank (VEHICLE), a soldier (INFANTRY), a plane (AIR), a boss
// and a crate of a type without an icon; column 1 is the wave icon, 4 the type icon.
const char* const cUnitsSource = "[table USA]\n"
                                 "row | Entity:f | Wave:f | a:n | b:n | TypeIcon:f | Type:s\n"
                                 "TANK | units/tank.ekrb | gui/tank_wave.png | | | gui/type_tank.png | VEHICLE\n"
                                 "SOLDIER | units/soldier.ekrb | gui/soldier_wave.png | | | gui/type_man.png | INFANTRY\n"
                                 "PLANE | units/plane.ekrb | gui/plane_wave.png | | | | AIR\n"
                                 "BIG | units/big.ekrb | gui/big_wave.png | | | | BOSS\n"
                                 "CRATE | units/crate.ekrb | gui/crate_wave.png | | | | LIGHT_PROP\n"
                                 "[table USSR]\n"
                                 "row | Entity:f | Wave:f | a:n | b:n | TypeIcon:f | Type:s\n"
                                 "TANK | units/t34.ekrb | gui/t34_wave.png | | | gui/type_t34.png | VEHICLE\n";

// The unit tables must be loaded before fEntry is called, because an entry takes its icon paths in
// its constructor and keeps them; loading later would leave them empty.
class WaveDesc : public tLevelLogicTestVm, public tTestUnitTables
{
protected:
    // The base comes first because it provides the VM that the script classes are bound to.
    // Binding the list class binds the wave class too, while the UI class of the wave is
    // registered separately so that fUiText can find it by name.
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        ASSERT_TRUE(fLoad(cUnitsSource));
        tWaveList::fExportScriptInterface(fVm());
        tWaveDesc::fExportFlashInterface();
    }
    // Undone in the reverse order of SetUp: the tables go while the VM's fixture is still up.
    void TearDown() override
    {
        fUnload();
        tLevelLogicTestVm::TearDown();
    }

    // The unit id doubles as the UI unit id, so a test that has to tell the two apart needs an
    // entry of its own.
    static tWaveUnitEntry fEntry(const char* unit, const char* country = "USA")
    {
        return tWaveUnitEntry(tStringPtr(unit), tStringPtr(unit), tStringPtr(country), 0.0f, tStringPtr("List"));
    }
    // The UI's text answer of the wave's function.
    static std::string fUiText(tWaveDesc& wave, const char* function, Ekr::tFuiFunctionArgs args = {})
    {
        // The data store works on a bare instance pointer and its class, so the wave needs neither
        // a list nor a script object to be asked.
        Ekr::tDataStoreObject object;
        object.mInstance = &wave;
        object.mClass = Ekr::tFuiDataStore::fInstance().fFindClass("tWaveDesc");
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fExecute(object, function, args, result)) << function;
        return result.mText.fToCString();
    }

    // A path as the UI receives it: normalised for the platform.
    static std::string fPathText(const char* path) { return tFilePathPtr(path).fCStr(); }
};

// Covers the values that need no unit tables: continuation, visibility, team, slot, generator
// shares and copying.
TEST_F(WaveDesc, DerivedValuesFollowTimesEntriesAndList)
{
    tWaveListPtr list(new tWaveList());
    // Name, team and slot are set before the wave joins, and the values 1 and 3 differ from the 2
    // and -1 of a wave without a list, so a fallback cannot pass for the list's value.
    list->fSetName(tStringPtr("Main"));
    list->fSetTeam(1);
    list->fSetPlayerSlot(3);
    // Both times 0: a continuation wave, even as its list's first wave.
    tWaveDescPtr first(new tWaveDesc(list.fGetRawPtr(), 4, 0.0f, 0.0f, 1.0f, 2.0f, 1, 0.0f));
    list->fAddWave(first);
    EXPECT_TRUE(first->fIsContinuation());
    EXPECT_FALSE(first->fIsShownInUI());
    EXPECT_EQ(first->mListName, tStringPtr("Main"));
    EXPECT_EQ(first->fTeam(), 1);
    EXPECT_EQ(first->fPlayerSlot(), 3) << "the list's slot";
    // Slot 0 is a real slot, so a wave set to it must not fall through to the list's 3.
    first->mPlayerSlot = 0;
    EXPECT_EQ(first->fPlayerSlot(), 0) << "its own slot";

    // Readying time 0 with waiting time 5: fIsContinuation needs both to be 0, so this wave starts
    // a group of its own.
    tWaveDesc readying(list.fGetRawPtr(), 4, 0.0f, 5.0f, 1.0f, 2.0f, 2, 0.0f);
    EXPECT_FALSE(readying.fIsContinuation()) << "a waiting time alone is no continuation";
    EXPECT_TRUE(readying.fIsShownInUI());
    readying.mFunctionName = tStringPtr("OnBonus");
    EXPECT_FALSE(readying.fIsShownInUI()) << "a function wave is not shown";

    // A wave without a list reports team 2 and no slot.
    const tWaveDesc loose;
    EXPECT_EQ(loose.fTeam(), 2);
    EXPECT_EQ(loose.fPlayerSlot(), -1);
    EXPECT_EQ(loose.fDisplayUnitId(), tStringPtr());
    EXPECT_FALSE(loose.fIsBarrageSpin());

    tWaveDesc barrage;
    barrage.mUnits.push_back(fEntry("BARRAGE_SPIN"));
    EXPECT_TRUE(barrage.fIsBarrageSpin());

    // 7 units over 3 generators: 3, 2, 2; none past the last or without generators.
    tWaveDesc spread(list.fGetRawPtr(), 7, 1.0f, 1.0f, 1.0f, 1.0f, 3, 0.0f);
    // Without generators the share is 0 before any division, so the count of 7 is never divided by
    // zero.
    EXPECT_EQ(spread.fGeneratorShare(0), 0u);
    // The three references are empty, yet they count: 7 / 3 gives 2 each and 7 % 3 leaves 1 for
    // position 0. Shares go by position, so a generator that is gone does not raise those of the
    // others.
    spread.mGenerators.resize(3);
    EXPECT_EQ(spread.fGeneratorShare(0), 3u);
    EXPECT_EQ(spread.fGeneratorShare(1), 2u);
    EXPECT_EQ(spread.fGeneratorShare(2), 2u);
    EXPECT_EQ(spread.fGeneratorShare(3), 0u);
    EXPECT_EQ(spread.fNumLaunchedUnits(), 0) << "no live generator";

    // A copy has every field and a count of its own.
    tWaveDesc copy(*first);
    // The list and the test both hold the source wave, so a copied count would show here as
    // something other than 0.
    EXPECT_EQ(copy.fRefCount(), 0);
    EXPECT_EQ(copy.mUnitCount, 4);
    EXPECT_EQ(copy.fList(), list.fGetRawPtr());
}

// An entry's type icon is a fixed picture chosen by the unit's type, while its wave icon is read
// from the unit's row.
TEST_F(WaveDesc, UnitEntriesTakeTheirIconsFromTheUnitTables)
{
    const tWaveUnitEntry tank = fEntry("TANK");
    EXPECT_EQ(tank.mWaveIconPath, tFilePathPtr("gui/tank_wave.png"));
    // The row's own type icon is gui/type_tank.png; the entry ignores it and takes the picture for
    // VEHICLE. The UI function tested further down reads the row's column instead.
    EXPECT_EQ(tank.mUnitTypeIconPath, tFilePathPtr("gui/textures/units/unit_type_vehicle_g.png"));
    EXPECT_EQ(tank.mHealthModifier, 1.0f);
    EXPECT_EQ(tank.mTimeModifier, 1.0f);
    EXPECT_EQ(tank.mThirdModifier, 1.0f);
    EXPECT_EQ(tank.mListName, tStringPtr("List"));
    struct tCase
    {
        const char* mUnit;
        const char* mTypeIcon;
    };
    // The last two come out empty for different reasons: CRATE has a row but a type without a
    // picture, MISSING has no row at all.
    const tCase cases[] = {
        {"SOLDIER", "gui/textures/units/unit_type_infantry_g.png"},
        {"PLANE", "gui/textures/units/unit_type_air_g.png"},
        {"BIG", "gui/textures/units/unit_type_boss_g.png"},
        {"CRATE", ""},
        {"MISSING", ""},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fEntry(c.mUnit).mUnitTypeIconPath, tFilePathPtr(c.mTypeIcon)) << c.mUnit;
    }
    // An empty country gives no icons although the unit is known.
    const tWaveUnitEntry noCountry = fEntry("TANK", "");
    EXPECT_TRUE(noCountry.mWaveIconPath.fEmpty());
    EXPECT_TRUE(noCountry.mUnitTypeIconPath.fEmpty());
}

// Uses one wave of three entries with distinct times (7, 3 and 4), so that an answer taken from
// the wrong field shows.
TEST_F(WaveDesc, ScriptAndUiAnswerEntriesStatesAndIcons)
{
    tWaveListPtr list(new tWaveList());
    tWaveDescPtr wave(new tWaveDesc(list.fGetRawPtr(), 6, 7.0f, 3.0f, 1.0f, 4.0f, 9, 0.0f));
    wave->mUnits = {fEntry("TANK"), fEntry("SOLDIER"), fEntry("PLANE")};
    wave->mGameDollarCost = 250;
    list->fAddWave(wave);
    // Script reaches the wave only through the list, as gList.Wave(0). gWave is put in the root
    // table so that it outlives the run that made it and later evaluations can use it.
    fVm().fRootTable().fSetInstance("gList", list.fGetRawPtr());
    ASSERT_TRUE(fRun("gWave <- gList.Wave(0)"));
    EXPECT_EQ(fEval<Ekr::s32>("gWave.UnitDescCount()"), 3);
    EXPECT_EQ(fEval<std::string>("gWave.UnitID(1)"), "SOLDIER");
    EXPECT_EQ(fEval<std::string>("gWave.UIUnitID(0)"), "TANK");
    EXPECT_EQ(fEval<std::string>("gWave.Country(2)"), "USA");
    EXPECT_EQ(fEval<std::string>("gWave.Name(5) + \"|\" + gWave.UnitID(3) + \"|\" + gWave.UIUnitID(-1) + \"|\" + "
                                 "gWave.Country(3)"),
              "|||")
        << "indices past the entries give empty strings";
    // Readying and Waiting both give the readying time; Launching the launch time; others 0.
    EXPECT_EQ(fEval<Ekr::f32>("gWave.TotalTimeForState(0)"), 7.0f);
    // The waiting time is 3, so a 7 here can only be the readying time.
    EXPECT_EQ(fEval<Ekr::f32>("gWave.TotalTimeForState(1)"), 7.0f);
    EXPECT_EQ(fEval<Ekr::f32>("gWave.TotalTimeForState(2)"), 4.0f);
    EXPECT_EQ(fEval<Ekr::f32>("gWave.TotalTimeForState(3)"), 0.0f);
    EXPECT_EQ(fEval<Ekr::s32>("gWave.WaveID()"), 9);
    EXPECT_EQ(fEval<Ekr::s32>("gWave.GameDollarCost()"), 250);
    EXPECT_FALSE(fEval<bool>("gWave.IsFunction()"));
    // The list holds one wave, so 1 is the first index past its end.
    EXPECT_TRUE(fEval<bool>("gList.Wave(1) == null && gList.Wave(-1) == null"));
    // The modifier is set through the list and must reach the entries of the wave held here, which
    // shows that list and test share one object. Clearing gWave drops script's reference before
    // the count is read.
    ASSERT_TRUE(fRun("gList.SetHealthModifier(2.5); gWave = null"));
    // The two left are the test's own pointer and the list's.
    EXPECT_EQ(wave->fRefCount(), 2) << "script let go of its count";
    for (const tWaveUnitEntry& unit : wave->mUnits)
    {
        EXPECT_EQ(unit.mHealthModifier, 2.5f);
    }

    EXPECT_EQ(fUiText(*wave, "GetIconPath"), fPathText("gui/tank_wave.png"));
    // Here the type icon comes from the row's column, not from the entry's mUnitTypeIconPath,
    // which holds the vehicle picture.
    EXPECT_EQ(fUiText(*wave, "UnitTypeIconPath"), fPathText("gui/type_tank.png"));
    EXPECT_EQ(fUiText(*wave, "UnitID", {2}), "PLANE");
    EXPECT_EQ(fUiText(*wave, "Country", {7}), "");
    // An icon override shows the override unit's icons (in the wave's first country).
    wave->mIconUnit = tStringPtr("SOLDIER");
    EXPECT_EQ(fUiText(*wave, "GetIconPath"), fPathText("gui/soldier_wave.png"));
    EXPECT_EQ(fUiText(*wave, "UnitTypeIconPath"), fPathText("gui/type_man.png"));
    // TANK has a row in both countries with different icons, so the answer tells which table was
    // used. The override is cleared as well, or SOLDIER would still be looked up.
    wave->mUnits[0] = fEntry("TANK", "USSR");
    wave->mIconUnit = tStringPtr();
    EXPECT_EQ(fUiText(*wave, "GetIconPath"), fPathText("gui/t34_wave.png")) << "the first entry's country";
    wave->mIconUnit = tStringPtr("GONE");
    EXPECT_EQ(fUiText(*wave, "GetIconPath"), "") << "a unit the tables lack";
}
} // namespace
} // namespace Gav
