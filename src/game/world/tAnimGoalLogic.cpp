/*
 * Runs an animatable on behalf of a goal-driven level object. While the logic is in its two run
 * lists, the animate step advances the animation and the move step carries the resulting motion
 * over to the entity. Key-frame events come back through the logic event handler, which turns
 * effect keys into game effects.
 */
#include "game/world/tAnimGoalLogic.hpp"

#include "game/unit/tUnitLogic.hpp"
#include "game/flags/GameFlags.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tAnimGoalLogic::cClassToken{"tAnimGoalLogic"};

tAnimGoalLogic::tAnimGoalLogic()
{
    mAnimatable.fSetOwnerLogic(this);
}

tAnimGoalLogic::~tAnimGoalLogic() = default;

void tAnimGoalLogic::fOnSpawn()
{
    tSimpleGoalLogic::fOnSpawn();
    mAnimatable.fOnSpawn();
    fOnPause(0);
}

void tAnimGoalLogic::fOnDelete()
{
    mAnimatable.fOnDelete();
    Ekr::tLogic::fOnDelete();
}

void tAnimGoalLogic::fOnPause(Ekr::u32 pauseMask)
{
    // Both lists change together, so a paused object neither animates nor moves. Any set bit of
    // the mask counts as paused.
    fRunListInsertOrRemove(Ekr::cRunListAnimateMT, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListMoveST, pauseMask != 0);
}

bool tAnimGoalLogic::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    if (event.mId == GAME_EVENT_ANIMATION)
    {
        const Ekr::tKeyFrameEventContext* const key = event.fContextAs<Ekr::tKeyFrameEventContext>();
        // An animation event may come without a key-frame context, so null is tested before the
        // kind is read.
        if (key == nullptr || key->mValue.mType != tUnitLogic::cKeyFrameEffect)
        {
            return false;
        }
        Ekr::tGameEffects::fInstance().fPlayEffect(fOwnerEntity(), key->mValue.mTag);
        return true;
    }
    return event.mId == GAME_EVENT_REAPPLY_MOTION_STATE;
}

void tAnimGoalLogic::fMoveST(Ekr::f32 dt)
{
    mAnimatable.fMove(dt);
    Ekr::tEntity* const owner = fOwnerEntity();
    const Ekr::tSceneSkeleton* const skeleton = mAnimatable.fSkeleton();
    if (owner != nullptr && skeleton != nullptr)
    {
        Ekr::Math::tMat3f matrix = owner->fGetMatrix();
        // The delta is applied to a local copy of the matrix; when the skeleton reports false, the
        // entity is not moved at all.
        if (skeleton->fApplyRefFrameDelta(matrix))
        {
            owner->fMoveToXForm(matrix);
        }
    }
}

namespace
{
// fGoalDriven is inherited, so a member pointer to it would belong to a base class; these free
// functions take tAnimGoalLogic itself, the type being bound.
Ekr::tGoalDrivenLogic* fScriptGoalDriven(tAnimGoalLogic& logic)
{
    return logic.fGoalDriven();
}
void fScriptSetGoalDriven(tAnimGoalLogic& logic, Ekr::tGoalDrivenLogic* goalDriven)
{
    logic.fSetGoalDriven(goalDriven);
}
} // namespace

void tAnimGoalLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // The script base is named as tLogic, not the simple goal logic, so GoalDriven is bound here
    // directly.
    vm.fRootTable().fBind(
        "AnimGoalLogic",
        Ekr::tScriptDerivedClass<tAnimGoalLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tAnimGoalLogic>>(vm.fVm())
            .fProp("GoalDriven", &fScriptGoalDriven, &fScriptSetGoalDriven));
}
} // namespace Gav
