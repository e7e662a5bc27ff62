#include "game/world/breakable/tBreakableLogic.hpp"

#include "game/world/breakable/tBreakableSaveState.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/rtti/tClassTable.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Breakables = tRoadTestLevel;

bool fInList(const Ekr::tLogic& logic, Ekr::u32 list)
{
    return logic.fRunListSlot(list) != Ekr::tLogic::cNotInList;
}

template <typename tBreakable = tBreakableLogic>
tBreakable* fBreakable(Ekr::tEntity& parent, const char* name, Ekr::s32 triggerState)
{
    Ekr::tEntity* entity = new Ekr::tEntity();
    if (name != nullptr)
    {
        entity->fSetName(Ekr::tStringPtr(name));
    }
    if (triggerState >= 0)
    {
        entity->fSetEnumValue(tBreakableLogic::cEnumTriggeredBreakState, triggerState);
    }
    tBreakable* breakable = new tBreakable();
    entity->fAcquireLogic(breakable);
    entity->fAttachAndSpawn(&parent);
    return breakable;
}

TEST_F(Breakables, DamageStatesCloseTheWaypointsOfTheBreakablesName)
{
    // Two waypoints named "bridge" (each the end of a single-track run), one named "other".
    Ekr::tPathEntity* before = fPoint("approach", {0, 0, -5});
    Ekr::tPathEntity* bridge = fPoint("bridge", {0, 0, 0});
    Ekr::tPathEntity* again = fPoint("bridge", {5, 0, 0});
    Ekr::tPathEntity* other = fPoint("other", {10, 0, 0});
    before->fLinkNext(*bridge);
    Ekr::tEntity& root = mSceneGraph->fRootEntity();

    // Unnamed: nothing closes, whatever the state.
    tBreakableLogic* unnamed = fBreakable(root, nullptr, -1);
    for (Ekr::s32 state : {1, 2, 3})
    {
        unnamed->fSetDamageState(state);
    }
    EXPECT_EQ(fWaypoint(bridge).fAccessible(), 1);

    // With STATE3 the waypoints stay open through states 1 and 2 and close at 3.
    tBreakableLogic* late = fBreakable(root, "bridge", 3);
    EXPECT_EQ(late->fTriggeredBreakState(), 3);
    late->fSetDamageState(1);
    late->fSetDamageState(2);
    EXPECT_EQ(fWaypoint(bridge).fAccessible(), 1);
    late->fSetDamageState(3);
    EXPECT_EQ(fWaypoint(bridge).fAccessible(), 0);
    EXPECT_EQ(fWaypoint(again).fAccessible(), 0);
    EXPECT_EQ(fWaypoint(before).fAccessible(), 0) << "the run leading to it closes too";
    EXPECT_EQ(fWaypoint(other).fAccessible(), 1);
    // Every later change closes them again.
    fWaypoint(bridge).fSetAccessible(1);
    late->fSetDamageState(4);
    EXPECT_EQ(fWaypoint(bridge).fAccessible(), 0);

    // Without TRIGGERED_BREAK_STATE the first change closes them.
    tBreakableLogic* first = fBreakable(root, "other", -1);
    EXPECT_EQ(first->fTriggeredBreakState(), 0);
    first->fSetDamageState(1);
    EXPECT_EQ(fWaypoint(other).fAccessible(), 0);
}

TEST_F(Breakables, SaveStatesCarryTheDamageStateAndAreMadeByClassId)
{
    Ekr::tPathEntity* bridge = fPoint("bridge", {0, 0, 0});
    tBreakableLogic* breakable = fBreakable(mSceneGraph->fRootEntity(), "bridge", 2);
    breakable->fSetDamageState(1);
    EXPECT_FALSE(breakable->fCreateSaveState(false)) << "a false flag gives no record";
    const tUnitSaveStatePtr saved = breakable->fCreateSaveState(true);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->fClassId(), tBreakableSaveState::cClassId);

    // Written as one byte and read back into a record made by its class id.
    Ekr::tBinaryStream out;
    ASSERT_TRUE(saved->fSerialize(out));
    ASSERT_EQ(out.fBuffer().fCount(), 1u);
    EXPECT_EQ(out.fBuffer()[0], 1u);
    tUnitSaveState::fRegisterLoadInPlace();
    tBreakableSaveState::fRegisterLoadInPlace();
    tBreakableSaveState::fRegisterLoadInPlace();
    const Ekr::u8 two = 2;
    Ekr::tBinaryStream in(&two, 1);
    const tUnitSaveStatePtr read = tUnitSaveState::fCreate(tBreakableSaveState::cClassId);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->fSerialize(in));
    EXPECT_FALSE(read->fSerialize(in)) << "nothing left to read";
    EXPECT_TRUE(tUnitSaveState::fCreate(tUnitSaveState::cClassId));
    // A native class of another family is no save state.
    Ekr::Rtti::tClassFactoryEntry stranger;
    stranger.mCreate = [](Ekr::u32) -> void* { return nullptr; };
    Ekr::Rtti::fRegisterNativeClass(0x5AFE5AFE, stranger);
    EXPECT_FALSE(tUnitSaveState::fCreate(0x5AFE5AFE));
    EXPECT_FALSE(tUnitSaveState::fCreate(0x12345678));

    // Applying the read record puts state 2 back, which reaches the trigger state.
    read->fApplyTo(*breakable->fOwnerEntity());
    EXPECT_EQ(breakable->fDamageState(), 2);
    EXPECT_EQ(fWaypoint(bridge).fAccessible(), 0);
    // An entity without a unit logic takes nothing.
    Ekr::tRefCounterPtr<Ekr::tEntity> plain = fMakeEntity("plain");
    read->fApplyTo(*plain);

    // A plain unit answers the base record whatever the flag.
    tRoadWalker* unit = fWalker({0, 0, 0});
    const tUnitSaveStatePtr base = unit->fCreateSaveState(false);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->fClassId(), tUnitSaveState::cClassId);
}

TEST_F(Breakables, APausedAnimatedBreakableLeavesTheAnimateAndMoveLists)
{
    tAnimatedBreakableLogic* animated =
        fBreakable<tAnimatedBreakableLogic>(mSceneGraph->fRootEntity(), "crate", -1);
    EXPECT_EQ(animated->fAnimatable()->fOwnerLogic(), animated);
    EXPECT_TRUE(fInList(*animated, Ekr::cRunListAnimateMT));
    EXPECT_TRUE(fInList(*animated, Ekr::cRunListMoveST));
    animated->fOnPause(1);
    EXPECT_FALSE(fInList(*animated, Ekr::cRunListAnimateMT));
    EXPECT_FALSE(fInList(*animated, Ekr::cRunListMoveST));
    animated->fOnPause(0);
    EXPECT_TRUE(fInList(*animated, Ekr::cRunListAnimateMT));
    EXPECT_TRUE(fInList(*animated, Ekr::cRunListMoveST));
    // Without a skeleton the root motion moves nothing.
    animated->fSetApplyRefFrame(1);
    const Ekr::Math::tVec3f before = animated->fOwnerEntity()->fGetPosition();
    animated->fMoveST(0.1f);
    EXPECT_EQ(animated->fOwnerEntity()->fGetPosition(), before);
    EXPECT_NE(fLogicCast<tBreakableLogic>(animated->fOwnerEntity()->fLogic()), nullptr);

    // Script makes either class and reads "ApplyRefFrame".
    tBreakableLogic::fExportScriptInterface(fVm());
    EXPECT_TRUE(
        fEval<bool>("AnimatedBreakableLogic().ApplyRefFrame == 0 && BreakableLogic() instanceof UnitLogic"));
}
} // namespace
} // namespace Gav
