#include "game/character/tInfantryGoal.hpp"

#include "game/character/CharacterDevVars.hpp"
#include "game/character/tCharacterLogic.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

const Ekr::AI::tGoalClassToken tInfantryGoal::cClassToken{"tInfantryMotionBase"};
const Ekr::AI::tGoalClassToken tInfantryMoveForward::cClassToken{"tInfantryMoveForward"};
const Ekr::AI::tGoalClassToken tInfantryAimGoal::cClassToken{"tInfantryAimGoal"};
const Ekr::AI::tGoalClassToken tDummyInfantryGoal::cClassToken{"tDummyInfantryGoal"};

namespace
{
// The soldier the goal works for: the owner, else the logic of the owner's entity.
tCharacterLogic* fCharacterOf(Ekr::tLogic* owner)
{
    if (tCharacterLogic* character = Ekr::fLogicCast<tCharacterLogic>(owner))
    {
        return character;
    }
    Ekr::tEntity* entity = owner != nullptr ? owner->fOwnerEntity() : nullptr;
    return entity != nullptr ? Ekr::fLogicCast<tCharacterLogic>(entity->fLogic()) : nullptr;
}

void fTurnOwner(tCharacterLogic& character, const tVec3f& direction, f32 rate, f32 dt)
{
    Ekr::tEntity* owner = character.fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    tMat3f matrix = owner->fGetMatrix();
    if (tCharacterLogic::fTurnToward(matrix, direction, rate, dt) &&
        character.fCreationType() != tUnitLogic::cCreationDisplayPurposes)
    {
        owner->fMoveToXForm(matrix);
    }
}
// A copy's speed modifier, set through the perk state (the run animation and the entity hear of
// it) when it changes.
void fWantSpeed(tCharacterLogic& character, f32 wanted)
{
    if (wanted != character.fMovementSpeedModifier())
    {
        character.fPerkState()->fSetMovementSpeedModifier(wanted);
    }
}
} // namespace

void tInfantryGoal::fOnInsertion(Ekr::tLogic* owner)
{
    tEkrAIGoal::fOnInsertion(owner);
    fSetPathfindingMovementGoalType(1);
    mOneShotTimer = 0.0f;
    if (mCharacter == nullptr)
    {
        mCharacter = fCharacterOf(owner);
    }
}

void tInfantryGoal::fOnActivate()
{
    mOneShotTimer = 0.0f;
    if (mCharacter != nullptr)
    {
        mEffectKind = mCharacter->fPersistentKind();
    }
    tEkrAIGoal::fOnActivate();
}

void tInfantryGoal::fOnSuspend()
{
    mOneShotTimer = 0.0f;
    tEkrAIGoal::fOnSuspend();
}

void tInfantryGoal::fEffectCheck()
{
    const Ekr::s32 kind = mCharacter->fPersistentKind();
    if (kind != mEffectKind && mCharacter->fOwnerEntity() != nullptr)
    {
        mCharacter->fOwnerEntity()->fHandleLogicEvent(
            Ekr::tLogicEvent(tCharacterLogic::GAME_EVENT_REAPPLY_MOTION_STATE));
    }
    mEffectKind = kind;
}

bool tInfantryGoal::fOneShotTest(f32 dt)
{
    const tStateEventSyncComponent* net = mCharacter->fStateEventQueue();
    if ((net != nullptr && !net->fIsAuthority()) ||
        mCharacter->fAIData().fValue(tCharacterLogic::AIFLAG_ONE_SHOT_FLAVOR_ANIMATING) != 0)
    {
        return false;
    }
    mOneShotTimer += dt;
    if (mOneShotTimer < mCharacter->mOneShotTestFrequency)
    {
        return false;
    }
    mOneShotTimer = 0.0f;
    const f32 r = Ekr::tRandom::fSubjectiveRand().fFloatZeroToOne();
    if (!(mCharacter->mOneShotTestProbability > r && mCharacter->mIdleRun > 0.1f))
    {
        return false;
    }
    if (Ekr::tEntity* owner = mCharacter->fOwnerEntity())
    {
        owner->fHandleLogicEvent(Ekr::tLogicEvent(tCharacterLogic::GAME_EVENT_REAPPLY_ONESHOT_MOTION_STATE));
    }
    return true;
}

void tInfantryGoal::fMove(f32 dt)
{
    tUnitPath* path = mCharacter->fUnitPath();
    Ekr::tEntity* owner = mCharacter->fOwnerEntity();
    if (path == nullptr || owner == nullptr)
    {
        return;
    }
    tVec3f position = owner->fGetPosition();
    const bool hasTarget = mCharacter->fAIData().fValue(tCharacterLogic::AIFLAG_HAS_TARGET) != 0;
    if (path->fNetDriven())
    {
        fNetTakeRecords(*path, position, dt);
    }
    f32 s = 0.0f;
    tVec3f direction(0.0f, 0.0f, 0.0f);
    bool walksOn = false;
    if (hasTarget)
    {
        s = 0.0f;
    }
    else if (!path->fNetDriven())
    {
        // Full run while the path leads somewhere; standing once it stopped or is reached.
        direction = path->fTargetPosition() - position;
        direction.y = 0.0f;
        s = path->fPathMode() == tUnitPath::PATH_MODE_FOLLOW && direction.fLength() > 0.001f ? 1.0f : 0.0f;
    }
    else if (tVec3f own; path->fNetUnrecordedTarget(position, own, &walksOn))
    {
        // A copy born with its owner's unit walks on as the owner's does until the first record
        // of it comes (at 30 % loss that takes the better part of a second, and a copy that stood
        // meanwhile would start well behind). It runs through the points it walks on from, as
        // the owner's does; toward the one it waits at its run eases off, as a copy's does toward
        // its steer point, and stops there: at full run up to the point it would circle it, its
        // turn too slow to take it in.
        direction = own - position;
        direction.y = 0.0f;
        fWantSpeed(*mCharacter, CharacterDevVars::gNetworkSpeedNormal.mValue);
        const f32 q = direction.x * direction.x + direction.z * direction.z;
        s = walksOn ? std::max(q, 1.0f) : q < 0.1f ? 0.0f : q;
    }
    else
    {
        // A copy more than a drift behind its owner's unit (its records held back, or come only
        // after the copy stood a while where it came in) is steered the trail's look-ahead on,
        // so that it runs at the catch-up speed until it is within a drift again; within the
        // drift it closes the rest of its gap a little faster than its owner walks.
        const bool onTrail = path->fNetDrift() > 0.0f && path->fNetTrail().size() >= 2;
        const f32 gap = onTrail ? path->fNetBehind(position) : 0.0f;
        const bool behind = onTrail && gap > path->fNetDrift();
        const tVec3f steer =
            behind ? path->fNetTrailPoint(path->fNetTrailPlace(position) + tUnitPath::cNetTrailLookAhead)
                   : path->fNetTargetPosition();
        if (std::fabs(steer.x) > 0.00001f || std::fabs(steer.y) > 0.00001f || std::fabs(steer.z) > 0.00001f)
        {
            direction = steer - position;
            const f32 q = direction.x * direction.x + direction.z * direction.z;
            f32 wanted = CharacterDevVars::gNetworkSpeedFastDistance.mValue < q
                             ? CharacterDevVars::gNetworkSpeedFast.mValue
                             : CharacterDevVars::gNetworkSpeedNormal.mValue;
            wanted = onTrail ? std::max(wanted, fNetCloseSpeed(gap, path->fNetDrift())) : wanted;
            fWantSpeed(*mCharacter, wanted);
            s = q < 0.1f ? 0.0f : q;
        }
    }
    if (s > 0.0f && !hasTarget &&
        mCharacter->fAIData().fValue(tCharacterLogic::AIFLAG_ONE_SHOT_FLAVOR_ANIMATING) == 0 &&
        s > CharacterDevVars::gOrientationThrottleZeroEpsilon.mValue)
    {
        fTurnOwner(*mCharacter, tCharacterLogic::fGroundDirection(direction),
                   CharacterDevVars::gTurnLerpFactor.mValue, dt);
    }
    mCharacter->mIdleRun = std::clamp(s, 0.0f, CharacterDevVars::gPathThrottleMax.mValue);
}

void tInfantryGoal::fNetTakeRecords(tUnitPath& path, tVec3f& position, f32 dt)
{
    using Standard = Ekr::Physics::tStandard;
    tCharacterLogic::tNetRun& run = mCharacter->mNetRun;
    // The last frame's full run on the ground, at the speed modifier it went at (the one set
    // then, which the run animation takes at once), counts toward the span.
    const f32 modifier = mCharacter->fMovementSpeedModifier();
    const Standard& physics = mCharacter->fPhysics();
    if (run.mSteered == 0 || mCharacter->mIdleRun < 1.0f || !(modifier > 0.0f) ||
        physics.fTestFlag(Standard::STANDARD_PHYSICS_FALLING) ||
        physics.fTestFlag(Standard::STANDARD_PHYSICS_PENDING_VELOCITY))
    {
        run.mDistance = run.mTime = 0.0f;
    }
    else
    {
        const tVec3f v = mCharacter->fVelocity();
        run.mDistance += std::sqrt(v.x * v.x + v.z * v.z) * dt / modifier;
        run.mTime += dt;
        if (run.mTime >= cNetRunSpan)
        {
            run.mPace = std::max(run.mPace, run.mDistance / run.mTime);
            run.mDistance = run.mTime = 0.0f;
        }
    }
    path.fSetNetKnownPace(run.mPace);
    // A copy whose first frame finds its owner's records already there was born after its owner
    // walked on (its birth held back with them): it starts where they put its owner rather than
    // walk up from where it came in. One that has been steered already is seen walking and is
    // not moved.
    if (f32 along = 0.0f; run.mSteered == 0 && path.fNetBornBehind(position, along))
    {
        const tVec3f at = path.fNetTrailPoint(along);
        position = tVec3f(at.x, position.y, at.z);
        mCharacter->fPlaceAt(position, path.fNetDirection());
    }
    run.mSteered = 1;
}

Ekr::f32 tInfantryGoal::fNetCloseSpeed(f32 behind, f32 drift) noexcept
{
    const f32 normal = CharacterDevVars::gNetworkSpeedNormal.mValue;
    const f32 fast = CharacterDevVars::gNetworkSpeedFast.mValue;
    const f32 from = cNetCloseShare * drift;
    if (!(behind > from) || !(drift > from))
    {
        return normal;
    }
    return normal + (fast - normal) * std::min(1.0f, (behind - from) / (drift - from));
}

void tInfantryGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    if (mCharacter != nullptr)
    {
        fEffectCheck();
        if (fOneShotTest(dt))
        {
            return;
        }
        fMove(dt);
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

void tInfantryMoveForward::fOnActivate()
{
    tInfantryGoal::fOnActivate();
    if (mCharacter != nullptr && CharacterDevVars::gFootsteps.mValue && mCharacter->fAudioSource() != nullptr)
    {
        mCharacter->fPostAudioEvent(cAudioFootstepsStart);
    }
}

void tInfantryMoveForward::fOnSuspend()
{
    if (mCharacter != nullptr && mCharacter->fAudioSource() != nullptr)
    {
        mCharacter->fPostAudioEvent(cAudioFootstepsStop);
    }
    tInfantryGoal::fOnSuspend();
}

void tInfantryAimGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    if (mCharacter != nullptr)
    {
        fEffectCheck();
        if (const tUnitPath* path = mCharacter->fUnitPath())
        {
            fTurnOwner(*mCharacter, tCharacterLogic::fGroundDirection(path->fFacing()), 0.2f, dt);
        }
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

void tDummyInfantryGoal::fOnInsertion(Ekr::tLogic* owner)
{
    tEkrAIGoal::fOnInsertion(owner);
    fSetPathfindingMovementGoalType(2);
    if (mCharacter == nullptr)
    {
        mCharacter = fCharacterOf(owner);
    }
}

void tDummyInfantryGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    if (mCharacter != nullptr)
    {
        mCharacter->mIdleRun = 0.0f;
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

void tInfantryGoal::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    Ekr::tScriptTable& root = vm.fRootTable();
    root.fBind("InfantryMotionBase", Ekr::tScriptDerivedClass<tInfantryGoal, Ekr::AI::tEkrAIGoal>(sq));
    root.fBind("InfantryMoveForward", Ekr::tScriptDerivedClass<tInfantryMoveForward, tInfantryGoal>(sq));
    root.fBind("InfantryAimGoal", Ekr::tScriptDerivedClass<tInfantryAimGoal, tInfantryGoal>(sq));
    root.fBind("DummyInfantryGoal", Ekr::tScriptDerivedClass<tDummyInfantryGoal, Ekr::AI::tEkrAIGoal>(sq));
}
} // namespace Gav
