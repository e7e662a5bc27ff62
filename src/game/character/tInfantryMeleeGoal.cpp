/*
 * Runs a soldier's melee swing as a goal: activation finds the soldier, announces the swing and
 * picks a target, animation key frames then drive the hit, the lunge and the end, and suspension
 * puts the state back. A machine without authority over the unit sends no record, picks no target,
 * starts no lunge and holds no fire press. The end key frame sets mDone before it hands on a held
 * fire event, so that event is not caught a second time.
 */
#include "game/character/tInfantryMeleeGoal.hpp"

#include "game/character/tCharacterLogic.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cstdlib>

namespace Gav
{
const Ekr::AI::tGoalClassToken tInfantryMeleeGoal::cClassToken{"tInfantryMeleeGoal"};

bool tInfantryMeleeGoal::fAuthority() const noexcept
{
    // With no soldier found this is true as well, so callers that go on to use mCharacter test it
    // themselves.
    const tStateEventSyncComponent* net = mCharacter != nullptr ? mCharacter->fStateEventQueue() : nullptr;
    return net == nullptr || net->fIsAuthority();
}

void tInfantryMeleeGoal::fOnActivate()
{
    if (mCharacter == nullptr)
    {
        mCharacter = Ekr::fLogicCast<tCharacterLogic>(fOwnerEntityLogic());
    }
    tEkrAIGoal::fOnActivate();
    if (mCharacter == nullptr)
    {
        return;
    }
    if (mCharacter->fStateEventQueue() != nullptr)
    {
        if (!fAuthority())
        {
            return;
        }
        // The flag starts at 1 and falls to 0 at each suspension, so a goal used again needs
        // fSetUseMeleeWeapon before a swing with the weapon.
        if (mUseMeleeWeapon == 0)
        {
            tCharacterLogic::tWeaponActionRecord record;
            record.mRecordType = 2;
            record.mBank = mCharacter->fCurrentBank();
            mCharacter->fSendWeaponAction(record);
        }
    }
    if (mCharacter->fControllingPlayer() >= 0)
    {
        mCharacter->fChooseMeleeTarget(mUseMeleeWeapon != 0);
    }
}

void tInfantryMeleeGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    // A fire press still held when the swing is cut short is dropped here, not delivered. The
    // lunge and melee state below are reset on copies too, whether or not the end key frame came.
    mUseMeleeWeapon = 0;
    mDone = 0;
    mDeferredEvent.reset();
    if (mCharacter != nullptr)
    {
        mCharacter->fSetLunging(false);
        mCharacter->fStartLunge(0.0f, false);
        mCharacter->fEndMelee();
    }
}

bool tInfantryMeleeGoal::fHandleKeyFrame(Ekr::u32 kind, const Ekr::tStringPtr& tag)
{
    switch (kind)
    {
        case cKeyFrameQueueHit:
            mCharacter->fQueueMeleeHit(mUseMeleeWeapon != 0);
            return true;
        case cKeyFrameLunge:
            if (fAuthority())
            {
                // atof gives 0 for text that is no number, so a tag like "abc" lunges for 0.2
                // seconds and "0.35" for 0.35. The negated test also catches NaN.
                Ekr::f32 seconds = static_cast<Ekr::f32>(std::atof(tag.fCStr()));
                if (!(seconds > 0.0f))
                {
                    seconds = 0.2f;
                }
                mCharacter->fSetLunging(true);
                mCharacter->fStartLunge(seconds, mUseMeleeWeapon != 0);
            }
            return true;
        case cKeyFrameEnd:
        {
            mCharacter->fSetLunging(false);
            mDone = 1;
            if (mDeferredEvent)
            {
                // Copied out and cleared before the call, so whatever the soldier does with the
                // event, even suspending this goal, cannot destroy it while it is being handled.
                const Ekr::tLogicEvent deferred = *mDeferredEvent;
                mDeferredEvent.reset();
                mCharacter->fHandleLogicEvent(deferred);
            }
            return true;
        }
        default:
            return false;
    }
}

bool tInfantryMeleeGoal::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    if (mCharacter != nullptr)
    {
        if (event.mId == tCharacterLogic::GAME_EVENT_ANIMATION)
        {
            if (const Ekr::tKeyFrameEventContext* context = event.fContextAs<Ekr::tKeyFrameEventContext>())
            {
                if (fHandleKeyFrame(context->mValue.mType, context->mValue.mTag))
                {
                    return true;
                }
            }
        }
        else if (event.mId == GAME_EVENT_USER_FIRE_BEGIN && fAuthority() && mDone == 0)
        {
            // A later press overwrites an earlier one, so at most one shot follows the swing. Once
            // mDone is set, presses go to the base class instead.
            mDeferredEvent = event;
            return true;
        }
    }
    return tEkrAIGoal::fHandleLogicEvent(event);
}

void tInfantryMeleeGoal::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind("InfantryMeleeGoal",
                          Ekr::tScriptDerivedClass<tInfantryMeleeGoal, Ekr::AI::tEkrAIGoal>(vm.fVm()).fFunc(
                              "SetUseMeleeWeapon", &tInfantryMeleeGoal::fSetUseMeleeWeapon));
}
} // namespace Gav
