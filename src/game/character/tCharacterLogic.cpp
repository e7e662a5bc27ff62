/*
 * Runs a soldier through its life and its frame steps. Spawning hooks it into the run lists,
 * physics, path and level, and deletion undoes this. Within a frame, the act step runs the master
 * goal, the animate step plays the motion map from the soldier's own floats, and the think step
 * handles falling, the route, queued melee swings, targeting and idle timers. The co-render step
 * runs on workers, so it only raises mOutOfBoundsKill, and the next act step does the killing.
 * Events go to the master goal first, then to the soldier, then to the unit.
 */
#include "game/character/tCharacterLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/character/CharacterDevVars.hpp"
#include "game/world/path/tPathContext.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"

#include <ostream>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

const Ekr::tLogicClassToken tCharacterLogic::cClassToken{"tCharacterLogic"};

namespace
{
const Ekr::tStringPtr& fParachuteName()
{
    // Built once, on the first call, and shared by all soldiers, so comparing child names makes no
    // new string.
    static const Ekr::tStringPtr name("parachute");
    return name;
}
const Ekr::tStringPtr& fPackageName()
{
    static const Ekr::tStringPtr name("package");
    return name;
}
const Ekr::tStringPtr& fProbeName()
{
    static const Ekr::tStringPtr name("groundNormalProbe");
    return name;
}

// A scene-reference wrapper stands for its first child, repeatedly.
Ekr::tEntity* fUnwrapped(Ekr::tEntity* child)
{
    // Wrappers may nest, so this descends until something else turns up. A wrapper without
    // children yields null, which the caller must test for.
    while (child != nullptr && Ekr::fLogicCast<Ekr::tSceneRefEntity>(child) != nullptr)
    {
        child = child->fChildCount() > 0 ? child->fChild(0) : nullptr;
    }
    return child;
}
} // namespace

tCharacterLogic::tCharacterLogic()
    : mOneShotTestFrequency(CharacterDevVars::gOneShotTestFrequency.mValue),
      mOneShotTestProbability(CharacterDevVars::gOneShotTestProbability.mValue),
      mMelee(new tCharacterMeleeState())
{
    // This already takes one draw from the shared generator for each soldier constructed.
    mRandomAnimTimer = fRandomAnimInterval();
    mAnimatable.fSetOwnerLogic(this);
    fSetLogicType(1);
    fSetTargetOffset(tVec3f(0.0f, 0.5f, 0.0f));
    mUnitPath = tUnitPathPtr(new tUnitPath());
}

tCharacterLogic::~tCharacterLogic()
{
    // Repeats much of what fOnDelete lets go, for a soldier destroyed without having been deleted
    // first.
    mMasterGoal.fRelease();
    mMasterGoal.fReset();
    mMelee.fRelease();
    mGroundNormalProbes.fDeleteArray();
    mContextAnimFilters.fDeleteArray();
    mCoverNext.fRelease();
    mCoverPrevious.fRelease();
    mCoverCandidate.fRelease();
    mCover.fRelease();
    mPackage.fRelease();
    mParachute.fRelease();
    mUnitPath.fRelease();
}

f32 tCharacterLogic::fRandomAnimInterval()
{
    // Each call takes exactly one draw from the objective generator, which peers keep in step.
    // Calling it on a condition that differs between peers would shift their later draws.
    const f32 r = fRandom().fFloatZeroToOne();
    return r * (CharacterDevVars::gRandomAnimMax.mValue - CharacterDevVars::gRandomAnimMin.mValue) +
           CharacterDevVars::gRandomAnimMin.mValue;
}

void tCharacterLogic::fOnPause(u32 pauseMask)
{
    // The last argument asks for removal: mask 0 inserts the soldier into its run lists, and any
    // set bit takes it out of all of them.
    fRunListsInsertOrRemove(cCharacterRunLists, static_cast<u32>(std::size(cCharacterRunLists)),
                            pauseMask != 0);
    tUnitLogic::fOnPause(pauseMask);
}

void tCharacterLogic::fOnSpawn()
{
    Ekr::tEntity* owner = fOwnerEntity();
    // Soldiers a player may steer collide as infantry or vehicles by their entity's value;
    // the others in a filter of their own.
    const s32 filter = fIsUserControllable() ? owner->fQueryEnumValue(cEnumFilteredCollision, 0) : 2;
    mPhysics.fSetup(cTagGround, 8, 2.0f, static_cast<s32>(cEnumFilteredCollision), filter);
    // Enters the run lists by way of the unpaused state; without this none of the frame steps
    // would be run for the soldier.
    fOnPause(0);
    tUnitLogic::fOnSpawn();
    fAddDefaultCollisionBox();
    mUnitPath->fSetOwnerEntity(owner);
    // The controller and mLastPosition both start at the entity's place. mLastPosition is
    // otherwise the origin, from which the first move would seem a long jump.
    mPhysics.fSetTransform(owner->fGetMatrix());
    mLastPosition = owner->fGetPosition();
    // A soldier a player may take over is known to the level as such.
    if (owner->fHasAnyGameTag(cTagControllable))
    {
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fRegisterControllableUnit(owner);
            // Remembers that the registration took place, so that fOnDelete withdraws only what
            // was really entered.
            mRegisteredControllable = 1;
        }
    }
    for (u32 i = 0; i < owner->fChildCount(); ++i)
    {
        Ekr::tEntity* child = fUnwrapped(owner->fChild(i));
        if (child == nullptr)
        {
            continue;
        }
        // mParachuting must be set before the spawn, or a parachute child is passed over here. The
        // loop does not stop at a match, so the last fitting child is the one kept.
        if (mParachuting != 0 && child->fGetNameStr() == fParachuteName())
        {
            mParachute = Ekr::tRefCounterPtr<Ekr::tEntity>(child);
            // A plain pointer beside the counted reference to its entity; fOnDelete clears the two
            // together.
            mParachuteLogic = child->fLogic();
        }
        else if (child->fGetNameStr() == fPackageName() && child->fLogic() != nullptr &&
                 !child->fIsDeletedOrQueued() && child != mPackage.fGetRawPtr())
        {
            mPackage = Ekr::tRefCounterPtr<Ekr::tEntity>(child);
        }
    }
    fAddHealthBar();
    // Soldiers of the country "DEFAULT" skip the hook and so take no draw from the generator for
    // it.
    if (fCountry() != Ekr::tStringPtr("DEFAULT"))
    {
        fPostSpawnHook();
    }
    fApplySurfaceSwitch();
    fSetupVoice();
    fApplyCharacterProps();
    for (u32 i = 0; i < fWeaponStationCount(); ++i)
    {
        if (tWeaponStation* station = fWeaponStationPtr(i))
        {
            station->fSetTriggerHeld(true);
        }
    }
    fSetRandomTargetingTime(2.0f, 5.0f);
    fSetRandomTargetingChance(0.5f);
    if (fExtraMode() != 0 && fOwningPlayer() >= 0)
    {
        fTryToUse(fOwningPlayer());
    }
    owner->fAddGameTags(cTagCharacter);
    // Emptied first so that the search starts from a clear list. The entries are plain entity
    // pointers, which is why fOnDelete empties the list as well.
    mGroundNormalProbes.fSetCount(0);
    owner->fAllChildrenWithName(fProbeName(), mGroundNormalProbes, true);
    fSetUpMelee();
    fRefreshWeaponEnables();
}

void tCharacterLogic::fOnAnimatableReady()
{
    mAnimatable.fAddEventReceiver(this);
}

void tCharacterLogic::fOnDelete()
{
    mMasterGoal.fRelease();
    mMasterGoal.fReset();
    if (mUnitPath.fGetRawPtr() != nullptr)
    {
        // The path is reference counted and may outlive this soldier in another holder's hands, so
        // its link to the entity is cut before the reference is dropped.
        mUnitPath->fSetOwnerEntity(nullptr);
    }
    mUnitPath.fRelease();
    if (mRegisteredControllable != 0)
    {
        // Cleared before the call, so a second deletion does not unregister the entity again.
        mRegisteredControllable = 0;
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fUnregisterControllableUnit(fOwnerEntity());
        }
    }
    mAnimatable.fOnDelete();
    mParachute.fRelease();
    mParachuteLogic = nullptr;
    mPackage.fRelease();
    mGroundNormalProbes.fSetCount(0);
    tUnitLogic::fOnDelete();
}

void tCharacterLogic::fPostSpawnHook()
{
    // The draw keeps the objective generator in step on every peer whatever it decides.
    if (fRandom().fFloatZeroToOne() <= 0.25f)
    {
        // About one call in four gets here: a draw of 0.25 still passes, one of 0.26 does not.
        tUnitLogic::fPostSpawnHook();
    }
}

void tCharacterLogic::fSetMasterGoal(const Ekr::AI::tGoalRef& goal)
{
    // The old goal is let go before the new one is stored and inserted. An empty reference
    // therefore just leaves the soldier without a goal.
    mMasterGoal.fRelease();
    mMasterGoal = goal;
    if (!mMasterGoal.fIsEmpty())
    {
        mMasterGoal.fOnInsertion(this);
    }
}

void tCharacterLogic::fActST(f32 frameTime)
{
    tUnitLogic::fActST(frameTime);
    const f32 dt = fScaledFrameTime(frameTime);
    // Written ahead of the goal below, which thus finds the path mode as it stood when this step
    // began. A soldier without a path counts as not trenching.
    fAIData().fSetValue(
        AIFLAG_TRENCHING,
        mUnitPath.fGetRawPtr() != nullptr && mUnitPath->fPathMode() == tUnitPath::PATH_MODE_STOP, nullptr);
    fPerkTick(dt);
    // Runs on below zero without a floor, so readers must compare with zero by order and not by
    // equality.
    mMelee->mLungeTime -= dt;
    // The goals steer the soldier; a copy, since a goal may replace the master goal as it runs.
    const Ekr::AI::tGoalRef goal = mMasterGoal;
    if (Ekr::AI::tGoal* native = goal.fGoal())
    {
        goal.fActivate();
        native->fOnProcess(goal, dt);
    }
    if (mOutOfBoundsKill != 0)
    {
        // Raised by fCoRenderMT on a worker and acted on here on the main thread. Lowering it
        // first makes one request destroy the soldier once.
        mOutOfBoundsKill = 0;
        fDestroy(true);
    }
}

void tCharacterLogic::fBindAnimationParameters()
{
    Ekr::Anim::tMotionMapInstance* instance = mAnimatable.fMotionMapInstance();
    // Binding is done once for each instance. When the animatable gets another motion map the
    // pointers differ and the parameters are bound again.
    if (instance == nullptr || instance == mBoundMotionMap || fIsUserControllable())
    {
        return;
    }
    // Noted before the inputs are looked up, so a map that lacks some of them is not searched
    // again every frame.
    mBoundMotionMap = instance;
    // "RunSpeed" is the run's playback rate: its node shows its first child in full and plays
    // its children at the run speed, so root motion goes as fast as the speed asks.
    static constexpr f32 cFullInput = 1.0f;
    struct tParameter
    {
        const char* mName;
        const f32* mValue;
        const f32* mTimeScale;
    };
    // Addresses are handed over, not values: a later write to mIdleRun or mRunSpeed reaches the
    // map without a new bind. For the same reason cFullInput is static, since its address is kept
    // after this method returns.
    const tParameter parameters[] = {{"IdleRun", &mIdleRun, nullptr},
                                     {"RunSpeed", &cFullInput, &mRunSpeed},
                                     {"RunCelebrate", &mRunCelebrate, nullptr},
                                     {"RunFire", &mRunFire, nullptr},
                                     {"RunGas", &mRunGas, nullptr},
                                     {"RunAlt", &mRunAlt, nullptr}};
    for (const tParameter& parameter : parameters)
    {
        // A motion map need not have all six inputs; a missing one is skipped and the others are
        // still bound.
        if (Ekr::Anim::tBlendInput* input = instance->fFindBlendInput(Ekr::tStringPtr(parameter.mName)))
        {
            input->mValueSource = parameter.mValue;
            input->mTimeScaleSource = parameter.mTimeScale;
        }
    }
}

void tCharacterLogic::fAnimateMT(f32 frameTime)
{
    tUnitLogic::fAnimateMT(frameTime);
    const f32 dt = fScaledFrameTime(frameTime);
    fUpdateTint(dt);
    // Must come before fAnimate, so that a new motion map is driven by the soldier's values from
    // its first frame.
    fBindAnimationParameters();
    mAnimatable.fAnimate(dt);
}

void tCharacterLogic::fLogPathStep() const
{
    // The unit paths' log group (LOG_GROUP_UNITPATH, "--log UnitPath").
    constexpr Ekr::s32 cUnitPathLog = 32;
    const Ekr::tEntity* const owner = fOwnerEntity();
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    // mUnitPath is used without a null test, so the caller must have made one, as fThinkST does.
    if (owner == nullptr || level == nullptr || mUnitPath->fRingCount() == 0 ||
        !Ekr::fLogGroupEnabled(cUnitPathLog))
    {
        return;
    }
    const Ekr::Math::tVec3f at = owner->fGetPosition();
    Ekr::fLogPrint(cUnitPathLog, "Soldier %s walks its path at %.3f s: %.3f %.3f %.3f\n", fUnitId().fCStr(),
                   level->fLevelTime(), at.x, at.y, at.z);
}

void tCharacterLogic::fThinkST(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    Ekr::tEntity* owner = fOwnerEntity();
    if (mParentRelative != 0 && owner != nullptr)
    {
        // Applied anew in every think step while the ride lasts, which holds the soldier to its
        // place relative to the parent.
        owner->fSetParentRelativeXForm(mParentRelativeXform);
    }
    mPhysics.fPurgeCache(*this, dt);
    // With physics disabled, neither a fall nor a landing is noticed, so whatever landing would
    // end goes on.
    if (!mPhysics.fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_DISABLE))
    {
        fUpdateFalling();
    }
    // A destroyed soldier follows its route no further and never reaches a goal.
    if (mUnitPath.fGetRawPtr() != nullptr && !fIsDestroyed())
    {
        mUnitPath->fUpdate(dt);
        fLogPathStep();
        // A soldier whose route ended reaches an enemy goal box when it stands inside its zone or
        // when the route's last point does: it arrived within its path's tolerance of a road's
        // end that lies inside the zone, which is where the road leads its units.
        if (mUnitPath->fSequenceIndex() < 0 && mUnitPath->fPathMode() == tUnitPath::PATH_MODE_STOP &&
            !fReachedGoal())
        {
            const Ekr::tPathEntity* end = mUnitPath->fWaypoint();
            if (fGoalBoxCheck() || (end != nullptr && fEnemyGoalBoxContains(end->fGetPosition())))
            {
                fReachedEnemyGoal();
            }
        }
    }
    // The stations' update already ran in the unit's act step, once a frame.
    // Swings resolve after the physics step that moved the soldier.
    const std::vector<tWeaponPtr> pending = std::move(mMelee->mPending);
    // The list was moved into a local one, so a swing queued while these resolve waits for the
    // next think step and does not disturb the loop. The clear gives the moved-from vector a known
    // empty state.
    mMelee->mPending.clear();
    for (const tWeaponPtr& weapon : pending)
    {
        fResolveMeleeHit(*weapon);
    }
    // Counts down until it first falls below zero, then rests: 0.010 left and a step of 0.016 give
    // -0.006, the flag below turns 0, and later steps leave the timer alone.
    if (mOneShotAnimating >= 0.0f)
    {
        mOneShotAnimating -= dt;
    }
    fAIData().fSetValue(AIFLAG_ONE_SHOT_FLAVOR_ANIMATING, mOneShotAnimating > 0.00001f ? 1 : 0, nullptr);
    fUpdateAITargeting(dt);
    fUpdateContextAnim();
    if (mParentRelative == 0 && CharacterDevVars::gDoContext.mValue)
    {
        fScanCelebrationZones();
    }
    fSearchCover();
    mRandomAnimTimer -= dt;
    if (mRandomAnimTimer < 0.0f)
    {
        // A new interval replaces the overshoot rather than adding to it. The draw is taken even
        // without an owner entity, so each expiry costs one draw.
        mRandomAnimTimer = fRandomAnimInterval();
        if (owner != nullptr)
        {
            owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_RANDOM_CHARACTER_ANIM));
        }
    }
}

void tCharacterLogic::fCoRenderMT(f32 frameTime)
{
    tUnitLogic::fCoRenderMT(frameTime);
    const f32 dt = fScaledFrameTime(frameTime);
    fApplyMovementSpeedToRunAnimation();
    mPhysics.fLookAhead(*this, dt);
    // fIsWithinLevelBounds is also false when there is no current level, so a falling soldier
    // outside extra mode is marked then too.
    if (mPhysics.fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_FALLING) && !fIsWithinLevelBounds() &&
        fExtraMode() == 0)
    {
        // Only a request: destroying the soldier reaches beyond its own members, which a worker
        // step may not do.
        mOutOfBoundsKill = 1;
    }
}

void tCharacterLogic::fApplyMovementSpeedToRunAnimation()
{
    // A product, so any factor of 0 halts the run's playback: modifier 1.5, scale 1 and throttle
    // 0.5 give 0.75. The motion map reads the result as its time scale, and the root motion slows
    // or quickens with it.
    mRunSpeed = fMovementSpeedModifier() * fThrottleScale() * fThrottle();
}

bool tCharacterLogic::fIsWithinLevelBounds() const
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const Ekr::tEntity* owner = fOwnerEntity();
    if (level == nullptr || owner == nullptr)
    {
        return false;
    }
    const tVec3f p = owner->fGetPosition();
    const tVec3f& lo = level->fBoundsMin();
    const tVec3f& hi = level->fBoundsMax();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool tCharacterLogic::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    // An event the goal handles ends here; neither the soldier nor the unit gets to see it.
    if (!mMasterGoal.fIsEmpty() && mMasterGoal.fHandleLogicEvent(event))
    {
        return true;
    }
    switch (event.mId)
    {
        case GAME_EVENT_ANIMATION:
            if (const Ekr::tKeyFrameEventContext* context = event.fContextAs<Ekr::tKeyFrameEventContext>())
            {
                const Ekr::Anim::tKeyFrameEvent& keyFrame = context->mValue;
                if (keyFrame.mType == cKeyFrameShootOnce || keyFrame.mType == cKeyFrameBeginFire ||
                    keyFrame.mType == cKeyFrameEndFire)
                {
                    // A fire key frame that was not handled goes on to the package test below and
                    // then to the unit.
                    if (fHandleFireKeyFrame(keyFrame.mType, keyFrame.mTag))
                    {
                        return true;
                    }
                }
                static const Ekr::tStringPtr cDropPackage("dropPackage");
                if (mPackage.fGetRawPtr() != nullptr && keyFrame.mTag == cDropPackage)
                {
                    if (tLevelLogic* level = tLevelLogic::fCurrent();
                        level != nullptr && level->fOwnerEntity() != nullptr)
                    {
                        // Handed to the level's entity before the reference goes, so that the
                        // package stays in the world instead of following the soldier. Without a
                        // level it remains the soldier's child.
                        mPackage->fReparent(level->fOwnerEntity());
                    }
                    mPackage.fRelease();
                    mHasPackage = 0;
                    return true;
                }
            }
            break;
        case GAME_EVENT_WAYPOINT_REACHED:
            if (Ekr::tEntity* waypoint = [&]() -> Ekr::tEntity*
                {
                    const tPathContext* context = event.fContextAs<tPathContext>();
                    return context != nullptr ? context->fWaypoint() : nullptr;
                }())
            {
                // Orders are applied without claiming the event, so the unit still receives it. A
                // missing context or waypoint merely skips them.
                fApplyWaypointWeaponOrders(*waypoint);
            }
            break;
        case GAME_EVENT_CARGO_DROP_READY:
            if (tCargo* cargo = fCargoIfAny())
            {
                cargo->fSetDroppingEnabled(true);
            }
            // Counts as handled even when the soldier carries no cargo, so the unit never receives
            // this event.
            return true;
        default:
            break;
    }
    return tUnitLogic::fHandleLogicEvent(event);
}

bool tCharacterLogic::fOnWaypointReached(Ekr::tPathEntity* point, tPathContext* context)
{
    if (point != nullptr)
    {
        // Cargo is dropped before the event is sent, so handlers of the event find the drop
        // already made.
        fDropCargoAtPoint(*point);
    }
    Ekr::tEntity* owner = fOwnerEntity();
    // The context travels with the event, and fHandleLogicEvent reads the waypoint back from it.
    // False means that nobody handled it or that the soldier has no entity.
    return owner != nullptr &&
           owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_WAYPOINT_REACHED, context));
}

void tCharacterLogic::fDeletePackage()
{
    if (mPackage.fGetRawPtr() != nullptr)
    {
        // Removes the package entity itself, whereas the "dropPackage" key frame only detaches it
        // and leaves it in the level.
        mPackage->fDelete();
        mPackage.fRelease();
    }
}

void tCharacterLogic::fDisablePhysics(bool disable) noexcept
{
    if (disable)
    {
        // A plain flag and not a count: one enabling call undoes any number of disabling ones.
        mPhysics.fSetFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_DISABLE);
    }
    else
    {
        mPhysics.fClearFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_DISABLE);
    }
}

void tCharacterLogic::fDebugText(std::ostream& out)
{
    tUnitLogic::fDebugText(out);
    // Without a path, as after deletion, the weapon lines are left out as well as the target.
    if (mUnitPath.fGetRawPtr() == nullptr)
    {
        return;
    }
    const tVec3f target = mUnitPath->fTargetPosition();
    out << "tCharacterLogic: \n"
        << "Target Position: (" << target.x << ", " << target.y << ", " << target.z << ")\n";
    for (u32 i = 0; i < fWeaponStationCount(); ++i)
    {
        const tWeaponStation* station = fWeaponStationPtr(i);
        // The null test sits in the loop condition, so an absent station prints nothing and the
        // numbering of the others holds. Banks are treated alike below.
        for (u32 j = 0; station != nullptr && j < station->fBankCount(); ++j)
        {
            const tWeaponBank* bank = station->fBankPtr(j);
            for (u32 k = 0; bank != nullptr && k < bank->fWeaponCount(); ++k)
            {
                const tWeapon& weapon = bank->fWeapon(k);
                out << "Weapon(" << i << "," << j << "," << k << ")-AC:" << weapon.fAmmoCount()
                    << " HT:" << weapon.fHasTarget() << "\n";
            }
        }
    }
}
} // namespace Gav
