/*
 * Checks that a teleporter reaching its break state closes the waypoints under one name and opens
 * those under another. The fixture spawns teleporters into the road test level; the tests place
 * named path points, drive the damage state directly and read back each waypoint's accessible
 * value.
 */
#include "game/world/breakable/tTeleporterLogic.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
class Teleporters : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        tBreakableLogic::fExportScriptInterface(fVm());
        tTeleporterLogic::fExportScriptInterface(fVm());
    }
    // A teleporter destroyed at damage state 2.
    tTeleporterLogic* fTeleporter(const char* name)
    {
        Ekr::tEntity* entity = new Ekr::tEntity();
        entity->fSetName(Ekr::tStringPtr(name));
        // Set before the logic is acquired and the entity spawned, so the break state is already
        // there when the logic starts.
        entity->fSetEnumValue(tBreakableLogic::cEnumTriggeredBreakState, 2);
        tTeleporterLogic* teleporter = new tTeleporterLogic();
        entity->fAcquireLogic(teleporter);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return teleporter;
    }
};

TEST_F(Teleporters, DestructionSwitchesTheNamedWaypointsOnly)
{
    Ekr::tPathEntity* closing = fPoint("old", {0, 0, 0});
    Ekr::tPathEntity* opening = fPoint("new", {10, 0, 0});
    Ekr::tPathEntity* own = fPoint("gate", {20, 0, 0});
    // Shares the name "old" but carries no waypoint logic, so the switch meets a named point it
    // has nothing to close on.
    Ekr::tPathEntity* bare = fPoint("old", {30, 0, 0}, false);
    // Closed by hand, as points start open and the opening could not be seen otherwise.
    fWaypoint(opening).fSetAccessible(0);

    tTeleporterLogic* gate = fTeleporter("gate");
    ASSERT_EQ(mLevel->fTeleporterCount(), 1u);
    EXPECT_EQ(mLevel->fTeleporterAt(0), gate->fOwnerEntity());
    // The names come from script.
    fVm().fRootTable().fSetInstance("gate", gate);
    ASSERT_TRUE(fRun("gate.DestroyedPathNameDisable = \"old\"; gate.DestroyedPathNameEnable = \"new\";"
                     "gate.ExitPathName = \"out\";"));
    EXPECT_STREQ(gate->mExitPathName.fCStr(), "out");

    gate->fSetDamageState(1);
    EXPECT_EQ(fWaypoint(closing).fAccessible(), 1) << "below the destroyed state nothing changes";
    EXPECT_EQ(fWaypoint(opening).fAccessible(), 0);

    gate->fSetDamageState(2);
    EXPECT_EQ(fWaypoint(closing).fAccessible(), 0);
    EXPECT_EQ(fWaypoint(opening).fAccessible(), 1);
    EXPECT_EQ(fWaypoint(own).fAccessible(), 1) << "the teleporter's own name closes nothing";
    EXPECT_EQ(tWaypointLogic::fFromEntity(bare), nullptr);
    // Clears the script's root table entry, so that no script variable names the teleporter once
    // the test ends.
    ASSERT_TRUE(fRun("gate <- null;"));
}

TEST_F(Teleporters, OneNameForBothSwitchesLeavesTheWaypointsOpen)
{
    Ekr::tPathEntity* shared = fPoint("route", {0, 0, 0});
    tTeleporterLogic* gate = fTeleporter("gate");
    gate->mDisableOnDestroy = Ekr::tStringPtr("route");
    gate->mEnableOnDestroy = Ekr::tStringPtr("route");
    // State 3 lies past the break state of 2.
    gate->fSetDamageState(3);
    EXPECT_EQ(fWaypoint(shared).fAccessible(), 1);
}
} // namespace
} // namespace Gav
