/*
 * Ties a unit's damage states to the waypoints that share its entity's name, and adds a variant
 * that drives an animatable. Spawning reads the trigger state from the entity; later damage-state
 * changes are compared with it and may close waypoints before the unit's own handling runs. The
 * animated class forwards spawn, delete, animate and move to its animatable member and leaves the
 * run lists while paused.
 */
#include "game/world/breakable/tBreakableLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/world/breakable/tBreakableSaveState.hpp"
#include "game/world/path/tWaypointLogic.hpp"

#include "engine/scene/world/tPathEntity.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tBreakableLogic::cClassToken{"tBreakableLogic"};
const Ekr::tLogicClassToken tAnimatedBreakableLogic::cClassToken{"tAnimatedBreakableLogic"};

void tBreakableLogic::fOnSpawn()
{
    tUnitLogic::fOnSpawn();
    fAddDefaultCollisionBox();
    const Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        // Without an entity the trigger state keeps its initial 10 and the end transition is not
        // set.
        return;
    }
    mTriggeredBreakState = owner->fQueryEnumValue(cEnumTriggeredBreakState, 0);
    if (owner->fHasAnyGameTag(cTagDefaultEndTransition))
    {
        fSetDestroyAtLastState(true);
    }
}

void tBreakableLogic::fOnDamageStateChanged()
{
    const Ekr::tEntity* owner = fOwnerEntity();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // The signed 16-bit cast turns a state of 0xFFFF into -1, which lies below even a trigger of 0
    // and closes nothing. With a trigger of 3, states 1 and 2 leave the waypoints open, while 3
    // and 4 both close them.
    if (owner != nullptr && level != nullptr && !owner->fGetNameStr().fEmpty() &&
        static_cast<Ekr::s16>(fDamageState()) >= mTriggeredBreakState)
    {
        // Every named path point of the level with the breakable's name.
        for (Ekr::u32 i = 0; i < level->fNamedPathPointCount(); ++i)
        {
            Ekr::tPathEntity* point = level->fNamedPathPointAt(i);
            tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(point);
            if (waypoint != nullptr && point->fGetNameStr() == owner->fGetNameStr())
            {
                waypoint->fSetAccessible(0);
            }
        }
    }
    tUnitLogic::fOnDamageStateChanged();
}

tUnitSaveStatePtr tBreakableLogic::fCreateSaveState(bool withState)
{
    if (!withState)
    {
        return tUnitSaveStatePtr();
    }
    tBreakableSaveState* record = new tBreakableSaveState();
    // The record has one byte for the state, so 0x102 would be saved as 2.
    record->mDamageState = static_cast<Ekr::u8>(fDamageState() & 0xFF);
    return tUnitSaveStatePtr(record);
}

// The animated breakable ----------------------------------------------------------------------

tAnimatedBreakableLogic::tAnimatedBreakableLogic()
{
    mAnimatable.fSetOwnerLogic(this);
}

tAnimatedBreakableLogic::~tAnimatedBreakableLogic() = default;

void tAnimatedBreakableLogic::fOnSpawn()
{
    tBreakableLogic::fOnSpawn();
    mAnimatable.fOnSpawn();
}

void tAnimatedBreakableLogic::fOnDelete()
{
    mAnimatable.fOnDelete();
    // tBreakableLogic has no delete step of its own, so this goes straight to the unit; one added
    // there would have to be called from here.
    tUnitLogic::fOnDelete();
}

void tAnimatedBreakableLogic::fOnPause(Ekr::u32 pauseMask)
{
    // The second argument asks for removal: a mask with any bit set takes the logic off the list,
    // and 0 puts it back.
    fRunListInsertOrRemove(Ekr::cRunListAnimateMT, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListMoveST, pauseMask != 0);
    tUnitLogic::fOnPause(pauseMask);
}

void tAnimatedBreakableLogic::fOnAnimatableReady()
{
    mAnimatable.fAddEventReceiver(this);
}

void tAnimatedBreakableLogic::fAnimateMT(Ekr::f32 frameTime)
{
    tUnitLogic::fAnimateMT(frameTime);
    fUpdateTint(frameTime);
    mAnimatable.fAnimate(frameTime);
}

void tAnimatedBreakableLogic::fMoveST(Ekr::f32 frameTime)
{
    Ekr::tEntity* owner = fOwnerEntity();
    const Ekr::tSceneSkeleton* skeleton = mAnimatable.fSkeleton();
    if (mApplyRefFrame != 0 && skeleton != nullptr && owner != nullptr)
    {
        Ekr::Math::tMat3f matrix = owner->fGetMatrix();
        // The skeleton works on a local copy of the entity's matrix; the entity moves only when
        // the call returns true.
        if (skeleton->fApplyRefFrameDelta(matrix))
        {
            owner->fMoveToXForm(matrix);
        }
    }
    // Runs whether or not root motion is applied, and after the entity has taken its new
    // transform.
    mAnimatable.fMove(frameTime);
}

void tBreakableLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "BreakableLogic",
        Ekr::tScriptDerivedClass<tBreakableLogic, tUnitLogic, Ekr::tScriptCountedAlloc<tBreakableLogic>>(
            vm.fVm()));
    vm.fRootTable().fBind(
        "AnimatedBreakableLogic",
        Ekr::tScriptDerivedClass<tAnimatedBreakableLogic, tBreakableLogic,
                                 Ekr::tScriptCountedAlloc<tAnimatedBreakableLogic>>(vm.fVm())
            .fProp("ApplyRefFrame", &tAnimatedBreakableLogic::fApplyRefFrame,
                   &tAnimatedBreakableLogic::fSetApplyRefFrame));
}
} // namespace Gav
