/*
 * Checks trigger volumes from the registration of a box to the script calls it causes. The fixture
 * spawns a level whose script methods append a word and the unit's name to a global log, and
 * fFrame returns what one frame added to it. Within a frame the processing runs before the
 * queries, so a change in the scene reaches the log a frame later; that is why the tests run a
 * frame before the one whose log they check. The last but one test leaves the frame loop out and
 * steps a set of its own by hand.
 */
#include "game/level/units/tTriggerVolume.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/units/tTriggerVolumeSet.hpp"
#include "game/level/data/tTriggerVolumeTable.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "game/level/tTestUnitTables_test.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

// Rows: every callback with a refresh each frame; only the update callback; infantry only;
// steered units only; every callback once a second.
const char* const cTable = "[table TriggerVolume]\n"
                           "row | UpdateFrequency:n | UnitTypesFilter:s[] | UnderUserControlOnly:b | "
                           "OnEnterFunction:s | OnUpdateFunction:s | OnExitFunction:s\n"
                           "all | 0 | | | OnIn | OnStay | OnOut\n"
                           "stayOnly | 0 | | | | OnStay\n"
                           "infantry | 0 | INFANTRY | | OnIn | | OnOut\n"
                           "steered | 0 | | true | OnIn\n"
                           "slow | 1 | | | | OnStay\n"
                           "undefined | 0 | | | NotThere | OnStay\n"
                           "grow | 0 | | | OnGrow\n";

// A unit whose player steering can be switched.
class tSteeredUnit : public tUnitLogic
{
public:
    bool fUnderUserControl() const noexcept override { return mSteered; }
    bool mSteered = false;
};

// Owns what a test puts in the scene: the table, the units and the volumes are held by reference
// here, while the level is a plain pointer. Tests index mUnits in the order of their fUnit calls,
// so a unit added ahead of another shifts the indices.
class TriggerVolumes : public tTestUnitTables, public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tUnitLogic::fExportScriptInterface(fVm());
        mTable = new tTriggerVolumeTable(fLoadTableFile("triggervolumes.tab", cTable));
        // The instance is a raw pointer, so mTable has to keep its reference for as long as the
        // instance is set. The table and the script class both come before fSpawnLevel, which
        // evaluates "TriggerLevel()".
        tTriggerVolumeTable::fSetInstance(mTable.fGetRawPtr());
        // Each method writes its own word, so the log tells which callback ran, for which unit and
        // in what order. OnGrow reads ::extra only when it is called, so a test can set that
        // global after the class is defined.
        ASSERT_TRUE(fRun("log <- \"\";"
                         "class TriggerLevel extends DevLevel {"
                         "  function OnIn(unit) { ::log += \"in \" + unit.OwnerEntity.GetName() + \";\"; }"
                         "  function OnStay(unit) { ::log += \"stay \" + unit.OwnerEntity.GetName() + \";\"; }"
                         "  function OnOut(unit) { ::log += \"out \" + unit.OwnerEntity.GetName() + \";\"; }"
                         "  function OnGrow(unit) { ::log += \"grow;\"; RegisterTriggerVolume(::extra); }"
                         "}"));
        mLevel = fSpawnLevel("level", "TriggerLevel()");
        ASSERT_NE(mLevel, nullptr);
        ASSERT_NE(mLevel->fTriggerVolumes(), nullptr);
    }
    void TearDown() override
    {
        // The fixture's members would live on until its destructor, after the base's TearDown; the
        // entities are let go here, before that runs.
        mUnits.clear();
        mVolumes.clear();
        fRun("log <- null;");
        tLevelLogicTestVm::TearDown();
        // Cleared while mTable still holds the table, so the instance never points to a destroyed
        // one.
        tTriggerVolumeTable::fSetInstance(nullptr);
    }

    // A volume box (-5..5) named after its row, below the root, registered with the level.
    const tTriggerVolume& fVolume(const char* row)
    {
        Ekr::tRefCounterPtr<Ekr::tBoxEntity> box(
            new Ekr::tBoxEntity(tAabbf(tVec3f(-5.0f, -5.0f, -5.0f), tVec3f(5.0f, 5.0f, 5.0f)), false));
        box->fSetName(Ekr::tStringPtr(row));
        box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        EXPECT_TRUE(mLevel->fRegisterTriggerVolume(box.fGetRawPtr()));
        mVolumes.push_back(Ekr::tRefCounterPtr<Ekr::tEntity>(box.fGetRawPtr()));
        const tTriggerVolumeSet& set = *mLevel->fTriggerVolumes();
        // The record just added is the last one. This holds because a box right below the root
        // goes to the level's own set; one inside a unit would go to that unit's set instead. The
        // reference points into the set's growable array, so tests read it before they register
        // another volume.
        return set.fVolumeRecord(set.fVolumeCount() - 1);
    }
    // A unit with a one-unit body at the position, below the parent (the scene's root unless
    // given).
    tSteeredUnit* fUnit(const char* name, Ekr::s32 type, const tVec3f& at, Ekr::tEntity* parent = nullptr)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetName(Ekr::tStringPtr(name));
        // The body reaches half a unit to each side: a unit at x = 1 spans 0.5 to 1.5, well within
        // a volume of -5 to 5, and one at x = 20 spans 19.5 to 20.5, well outside.
        entity->fAddChild(
            new Ekr::tBoxEntity(tAabbf(tVec3f(-0.5f, -0.5f, -0.5f), tVec3f(0.5f, 0.5f, 0.5f)), false));
        tSteeredUnit* unit = new tSteeredUnit();
        unit->fSetTeam(TEAM_0);
        unit->fSetUnitType(type);
        // The entity takes the logic over, and mUnits keeps the entity, so the pointer returned
        // stays usable until TearDown unless a test removes the unit.
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        entity->fAttachAndSpawn(parent != nullptr ? parent : &mSceneGraph->fRootEntity());
        mUnits.push_back(entity);
        return unit;
    }
    // One frame: the main-thread step (processing) first, then the co-render step (queries).
    std::string fFrame(Ekr::f32 dt = 0.1f)
    {
        // Emptied first, so that the result holds this frame's calls alone.
        fRun("log <- \"\";");
        mSceneGraph->fTick(dt);
        mSceneGraph->fStartCoRender();
        // Waits for the worker's queries. After it a test may move units or read records without
        // running alongside them.
        mSceneGraph->fJoinCoRender();
        return fEval<std::string>("log");
    }

    tTriggerVolumeTablePtr mTable;
    tLevelLogic* mLevel = nullptr;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUnits;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mVolumes;
};

TEST_F(TriggerVolumes, AUnitEntersStaysAndLeaves)
{
    fUnit("a", UNIT_TYPE_VEHICLE, tVec3f(1.0f, 0.0f, 0.0f));
    fUnit("far", UNIT_TYPE_VEHICLE, tVec3f(20.0f, 0.0f, 0.0f));
    const tTriggerVolume& volume = fVolume("all");
    ASSERT_FALSE(volume.fIsInert());
    // The first frame's co-render step refreshes; the next frame's main step reports.
    EXPECT_EQ(fFrame(), "");
    EXPECT_EQ(fFrame(), "in a;");
    EXPECT_EQ(fFrame(), "stay a;");
    EXPECT_EQ(fFrame(), "stay a;");
    // The next main step still works from the query made before this move, which found the unit
    // inside.
    mUnits[0]->fMoveTo(tVec3f(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(fFrame(), "stay a;") << "the refresh after the move comes in this frame's co-render step";
    EXPECT_EQ(fFrame(), "out a;");
    EXPECT_EQ(fFrame(), "");
    EXPECT_EQ(volume.fInside().fCount(), 0u);
    // Back in: entering again.
    mUnits[0]->fMoveTo(tVec3f(0.0f, 2.0f, 0.0f));
    // This frame only queries the unit's new place; its log is empty and goes unchecked.
    fFrame();
    EXPECT_EQ(fFrame(), "in a;");
}

// The level's units live below the level's entity (wave units spawn there): the level's own
// volumes see them.
TEST_F(TriggerVolumes, ALevelsVolumeSeesTheUnitsBelowTheLevel)
{
    fUnit("a", UNIT_TYPE_INFANTRY, tVec3f(1.0f, 0.0f, 0.0f), mLevel->fOwnerEntity());
    fVolume("all");
    fFrame();
    EXPECT_EQ(fFrame(), "in a;");
}

TEST_F(TriggerVolumes, WithoutAnEnterCallbackTheFirstSightingIsAnUpdate)
{
    fUnit("a", UNIT_TYPE_INFANTRY, tVec3f(0.0f, 0.0f, 0.0f));
    fVolume("stayOnly");
    fFrame();
    // The first sighting is not lost for want of an enter method: it calls OnStay at once, one
    // frame after the query.
    EXPECT_EQ(fFrame(), "stay a;");
    EXPECT_EQ(fFrame(), "stay a;");
}

TEST_F(TriggerVolumes, TheTypeFilterAndTheSteeringRuleChooseTheUnits)
{
    // Both units stand inside the box, so nothing but the row's filter can tell them apart.
    fUnit("tank", UNIT_TYPE_VEHICLE, tVec3f(1.0f, 0.0f, 0.0f));
    fUnit("grunt", UNIT_TYPE_INFANTRY, tVec3f(-1.0f, 0.0f, 0.0f));
    const tTriggerVolume& infantry = fVolume("infantry");
    fFrame();
    EXPECT_EQ(fFrame(), "in grunt;");
    EXPECT_EQ(infantry.fInside().fCount(), 1u) << "the vehicle is not kept inside";

    // Types above 14 have no value string: they pass only an empty filter.
    const Ekr::s32 filtered = mTable->fRow(Ekr::tStringPtr("infantry"));
    const Ekr::s32 open = mTable->fRow(Ekr::tStringPtr("all"));
    EXPECT_TRUE(mTable->fPassesTypeFilter(filtered, UNIT_TYPE_INFANTRY));
    EXPECT_FALSE(mTable->fPassesTypeFilter(filtered, UNIT_TYPE_VEHICLE));
    EXPECT_FALSE(mTable->fPassesTypeFilter(filtered, 15));
    EXPECT_TRUE(mTable->fPassesTypeFilter(open, 15));
    EXPECT_FLOAT_EQ(mTable->fUpdateFrequency(mTable->fRow(Ekr::tStringPtr("slow"))), 1.0f);
    // The value is a time between refreshes, not a rate: 0 refreshes every frame and 1 once a
    // second, so 0.2 stands for about five refreshes a second.
    EXPECT_FLOAT_EQ(mTable->fUpdateFrequency(-1), 0.2f) << "no row reads as an empty cell";
}

TEST_F(TriggerVolumes, OnlyASteeredUnitCountsWhereTheRowAsksForIt)
{
    tSteeredUnit* steered = fUnit("steered", UNIT_TYPE_TURRET, tVec3f(1.0f, 0.0f, 0.0f));
    fUnit("idle", UNIT_TYPE_TURRET, tVec3f(-1.0f, 0.0f, 0.0f));
    steered->mSteered = true;
    fVolume("steered");
    fFrame();
    EXPECT_EQ(fFrame(), "in steered;");
    EXPECT_EQ(fFrame(), "") << "no update callback";
}

TEST_F(TriggerVolumes, AVolumeWithoutARowOrWithAnUndefinedMethodCallsNothingForIt)
{
    fUnit("a", UNIT_TYPE_VEHICLE, tVec3f(0.0f, 0.0f, 0.0f));
    const tTriggerVolume& unknown = fVolume("noSuchRow");
    EXPECT_TRUE(unknown.fIsInert());
    EXPECT_TRUE(unknown.fName().fNull());
    fFrame();
    EXPECT_EQ(fFrame(), "");
    EXPECT_EQ(mLevel->fTriggerVolumes()->fVolumeCount(), 1u) << "kept as an inert record";

    // The enter method the script lacks stays unset: every sighting is an update.
    fVolume("undefined");
    // The inert volume is still in the set beside this one, so a log with a single "stay a;" also
    // shows that it adds no call.
    fFrame();
    EXPECT_EQ(fFrame(), "stay a;");
}

TEST_F(TriggerVolumes, AVolumeRegisteredFromACallbackJoinsAfterTheFrame)
{
    fUnit("a", UNIT_TYPE_VEHICLE, tVec3f(0.0f, 0.0f, 0.0f));
    fVolume("grow");
    Ekr::tRefCounterPtr<Ekr::tBoxEntity> extra(
        new Ekr::tBoxEntity(tAabbf(tVec3f(-5.0f, -5.0f, -5.0f), tVec3f(5.0f, 5.0f, 5.0f)), false));
    extra->fSetName(Ekr::tStringPtr("all"));
    extra->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("extra", static_cast<Ekr::tEntity*>(extra.fGetRawPtr()));
    fFrame();
    // OnGrow registers the second volume while the set is going through its volumes, so the volume
    // waits until that pass is over. It is counted by the end of this frame and queried in its
    // co-render step.
    EXPECT_EQ(fFrame(), "grow;");
    EXPECT_EQ(mLevel->fTriggerVolumes()->fVolumeCount(), 2u);
    EXPECT_EQ(fFrame(), "in a;") << "the new volume refreshed in the co-render step after the call";
    // The script's reference goes first, then the entity. This box is not in mVolumes, so TearDown
    // would not let go of it.
    fRun("extra <- null;");
    extra->fDeleteImmediate();
}

TEST_F(TriggerVolumes, AVolumeInsideAUnitMovesWithItAndCallsTheUnitsScript)
{
    // The level's script has an OnIn too, which writes "in"; the word "sensed" proves that the
    // call went to the carrier's script.
    ASSERT_TRUE(fRun("class SensingUnit extends UnitLogic {"
                     "  function OnIn(unit) { ::log += \"sensed \" + unit.OwnerEntity.GetName() + \";\"; }"
                     "}"));
    // The carrier is made by script; its volume is registered before it spawns and waits.
    Ekr::tRefCounterPtr<Ekr::tEntity> carrier(new Ekr::tEntity());
    carrier->fSetName(Ekr::tStringPtr("carrier"));
    Ekr::tRefCounterPtr<Ekr::tBoxEntity> box(
        new Ekr::tBoxEntity(tAabbf(tVec3f(-2.0f, -2.0f, -2.0f), tVec3f(2.0f, 2.0f, 2.0f)), false));
    box->fSetName(Ekr::tStringPtr("steered"));
    carrier->fAddChild(box.fGetRawPtr());
    fVm().fRootTable().fSetInstance("carrier", carrier.fGetRawPtr());
    ASSERT_TRUE(fRun("carrier.Logic = SensingUnit();"));
    tLevelUnit* unit = tLevelUnit::fFromEntity(carrier.fGetRawPtr());
    ASSERT_NE(unit, nullptr);
    unit->fAddTriggerVolume(box.fGetRawPtr());
    EXPECT_EQ(unit->fTriggerVolumeSet(), nullptr);
    // The box reaches 2 units to each side of the carrier: here it covers x from 38 to 42, far
    // from the driver at 0. Moved to x = 1 later on, it covers -1 to 3 and takes the driver in.
    carrier->fMoveTo(tVec3f(40.0f, 0.0f, 0.0f));
    carrier->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    ASSERT_NE(unit->fTriggerVolumeSet(), nullptr);
    EXPECT_EQ(unit->fTriggerVolumeCount(), 1u);
    // The same box is registered a second time. Duplicates are not merged: each record queries and
    // reports for itself, hence the two equal calls below.
    EXPECT_EQ(mLevel->fRegisterTriggerVolume(box.fGetRawPtr()), true);
    EXPECT_EQ(unit->fTriggerVolumeCount(), 2u) << "registered through the level: the carrier takes it";

    // The row counts steered units only; the carrier is no such unit and never senses itself.
    tSteeredUnit* driver = fUnit("driver", UNIT_TYPE_VEHICLE, tVec3f(0.0f, 0.0f, 0.0f));
    driver->mSteered = true;
    fFrame();
    EXPECT_EQ(fFrame(), "");
    carrier->fMoveTo(tVec3f(1.0f, 0.0f, 0.0f));
    fFrame();
    EXPECT_EQ(fFrame(), "sensed driver;sensed driver;") << "both records of the volume see the driver";
    fRun("carrier <- null;");
    carrier->fDeleteImmediate();
}

TEST_F(TriggerVolumes, ASetWhoseOwnerIsGoneEmptiesAtItsNextActStep)
{
    fUnit("a", UNIT_TYPE_VEHICLE, tVec3f(0.0f, 0.0f, 0.0f));
    Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
    owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Ekr::tRefCounterPtr<Ekr::tBoxEntity> box(
        new Ekr::tBoxEntity(tAabbf(tVec3f(-5.0f, -5.0f, -5.0f), tVec3f(5.0f, 5.0f, 5.0f)), false));
    box->fSetName(Ekr::tStringPtr("all"));
    box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    // No level or unit ticks this set, so the test calls its steps itself, in any order it needs.
    const Ekr::tRefCounterPtr<tTriggerVolumeSet> set(new tTriggerVolumeSet(owner.fGetRawPtr()));
    set->fAddVolume(box.fGetRawPtr());
    set->fStep(0.1f);
    ASSERT_TRUE(set->fVolumeRecord(0).fChanged());
    owner->fDeleteImmediate();
    // With the last reference here gone too, the set's weak pointer finds no owner. The refresh
    // still waiting from the first step is then dropped with its volume.
    owner.fRelease();
    set->fStep(0.1f);
    set->fActST();
    EXPECT_EQ(set->fVolumeCount(), 0u);
    box->fDeleteImmediate();
}

TEST_F(TriggerVolumes, AOneSecondPeriodReportsAboutOncePerSecond)
{
    fUnit("a", UNIT_TYPE_VEHICLE, tVec3f(0.0f, 0.0f, 0.0f));
    fVolume("slow");
    // Refreshes: at the first step, after a random fraction of the period, then every second:
    // over 10 s of 0.1 s frames that is 10 or 11, one of which may still await its report.
    int calls = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        calls += fFrame() == "stay a;" ? 1 : 0;
    }
    // With 10 refreshes, the last made in the co-render step of frame 100, no later frame reports
    // it and 9 calls remain; 11 refreshes, all reported, give the upper bound.
    EXPECT_GE(calls, 9);
    EXPECT_LE(calls, 11);
}
} // namespace
} // namespace Gav
