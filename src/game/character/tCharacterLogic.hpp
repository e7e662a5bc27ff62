#pragma once

// The character logic (script class "CharacterLogic"): the logic of a soldier on foot. On top of
// the unit it runs an animatable (the soldier's motion map and run cycle), a walking character
// controller that grounds the moves, the unit path it walks, a parachute or package child, a
// melee state, the animation parameters of the run cycle ("IdleRun", "RunSpeed", ...) and the
// goals the scripts push ("InfantryMotionBase" and its kin), which steer it along the path.
//
// The soldier moves by its animation: each physics step takes the entity's matrix, applies the
// skeleton's root motion of the frame, and hands it to the controller, which snaps it onto the
// ground or lets it fall; the move step writes the grounded matrix back to the entity. The
// goals turn the matrix toward the path and set the run blend, so a soldier whose run cycle
// carries root motion walks its route.
//
// The physics, animate and co-render steps run on the run-list workers and touch only this
// soldier's members, its entity and its children; act, move and think run on the main thread.

#include "engine/scene/goals/tGoal.hpp"
#include "engine/scene/shapes/tCharacter.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "game/character/tCharacterMeleeState.hpp"
#include "game/world/tCoverLogic.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tContextBoxLogic;

class tCharacterLogic : public tDerivedLogic<tCharacterLogic, tUnitLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // The game events a soldier sends and handles.
    static constexpr Ekr::u32 GAME_EVENT_ANIMATION = 1;
    static constexpr Ekr::u32 GAME_EVENT_FALL = 2;
    static constexpr Ekr::u32 GAME_EVENT_LAND = 3;
    static constexpr Ekr::u32 GAME_EVENT_WAYPOINT_REACHED = 10;
    static constexpr Ekr::u32 GAME_EVENT_REAPPLY_MOTION_STATE = 21;
    static constexpr Ekr::u32 GAME_EVENT_RANDOM_CHARACTER_ANIM = 29;
    static constexpr Ekr::u32 GAME_EVENT_CARGO_DROP_READY = 36;
    static constexpr Ekr::u32 GAME_EVENT_REAPPLY_ONESHOT_MOTION_STATE = 38;
    static constexpr Ekr::u32 GAME_EVENT_EXIT_COVER = 44;
    // The AI flags a soldier sets.
    static constexpr Ekr::u32 AIFLAG_HAS_TARGET = 1;
    static constexpr Ekr::u32 AIFLAG_IN_COVER = 3;
    static constexpr Ekr::u32 AIFLAG_TRENCHING = 5;
    static constexpr Ekr::u32 AIFLAG_ONE_SHOT_FLAVOR_ANIMATING = 6;
    // The run lists of a soldier that is not paused: act, animate, physics, move, think,
    // pre-render and co-render.
    static constexpr Ekr::u32 cCharacterRunLists[] = {0, 1, 3, 4, 6, 8, 10};
    // Key-frame kinds the soldier fires on: shoot once, begin and end firing.
    static constexpr Ekr::u32 cKeyFrameShootOnce = 7;
    static constexpr Ekr::u32 cKeyFrameBeginFire = 11;
    static constexpr Ekr::u32 cKeyFrameEndFire = 12;
    // Entity values the soldier reads of itself.
    static constexpr Ekr::u32 cEnumFilteredCollision = 101;
    // A zone's run-animation override; 0 makes a soldier on a path celebrate there.
    static constexpr Ekr::u32 cEnumRunAnimOverride = 80;
    static constexpr Ekr::u32 cTagGround = 1u << 0;
    // The entity flags of a soldier a player may take over, and of any soldier's entity.
    static constexpr Ekr::u32 cTagControllable = 1u << 1;
    static constexpr Ekr::u32 cTagCharacter = 1u << 14;
    // The flag of the shapes that stop a steered soldier, and the entity value of a unit's type.
    static constexpr Ekr::u32 cTagCollision = 1u << 3;
    static constexpr Ekr::s32 cEnumUnitType = 2;
    static constexpr Ekr::s32 cUnitTypeBoss = 5;
    static constexpr Ekr::s32 cUnitTypeHero = 14;
    static constexpr Ekr::s32 cSurfaceTypeDirt = 3;
    static constexpr Ekr::s32 cDamageTypeExplosion = 2;
    static constexpr Ekr::s32 cBehaviourFire = 1;

    // The fire records a soldier queues for its peers: record type 0 fire, 2 melee start;
    // action 1 fire begin, 2 fire end. They join the soldier's weapon-bank state when its
    // state component is one, else the soldier's own list.
    struct tWeaponActionRecord
    {
        Ekr::u32 mHeader = 0;
        Ekr::u8 mRecordType = 0;
        Ekr::u16 mAmmoCount = 0;
        Ekr::u8 mBank = 0;
        Ekr::u8 mWeapon = 0;
        Ekr::u8 mAction = 0;
        Ekr::s32 mTarget = -1;
    };

    tCharacterLogic();
    ~tCharacterLogic() override;

    // The script class "CharacterLogic" (derived from "UnitLogic") and the infantry goal classes.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override
    {
        return fOwnScriptInstanceAs(vm, this);
    }
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fOnAnimatableReady() override;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    Ekr::tPhysical* fPhysical() override { return &mPhysics; }
    void fDebugText(std::ostream& out) override;

    void fActST(Ekr::f32 frameTime) override;
    void fAnimateMT(Ekr::f32 frameTime) override;
    void fPhysicsMT(Ekr::f32 frameTime) override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fThinkST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;

    Ekr::Math::tVec3f fVelocity() const override { return mPhysics.mVelocity; }
    // Null once the soldier was deleted.
    tUnitPath* fUnitPath() override { return mUnitPath.fGetRawPtr(); }
    const tUnitPath* fUnitPath() const noexcept { return mUnitPath.fGetRawPtr(); }
    bool fPathOverride() const override { return false; }
    // The walk is the run cycle's root motion, which goes by the soldier's steps' time.
    bool fStepsMoveIt() const noexcept override { return true; }
    bool fOnWaypointReached(Ekr::tPathEntity* point, tPathContext* context) override;
    void fPostSpawnHook() override;
    // The explosion reaction, then the unit's after-effects.
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;
    virtual bool fIsUserControllable() const { return false; }
    bool fUnderUserControl() const noexcept override { return fControllingPlayer() >= 0; }

    // The goals ----------------------------------------------------------------------------

    // The goal the soldier's scripts set: inserted at once and ticked in every act step.
    void fSetMasterGoal(const Ekr::AI::tGoalRef& goal);
    const Ekr::AI::tGoalRef& fMasterGoal() const noexcept { return mMasterGoal; }
    // Turns the matrix's forward axis toward the direction by the rate (the share of the angle
    // left a 1/60 s frame turns; a frame of another length turns as that many 1/60 s frames
    // would); false when a 1/60 s frame's turn would be 0.001 radians or less and the matrix was
    // left as it was.
    // The horizontal part of the direction, normalised; forward (0, 0, 1) when it has none.
    static Ekr::Math::tVec3f fGroundDirection(Ekr::Math::tVec3f direction) noexcept;
    static bool fTurnToward(Ekr::Math::tMat3f& matrix, const Ekr::Math::tVec3f& direction, Ekr::f32 rate,
                            Ekr::f32 dt) noexcept;

    // Movement, falling and parachutes ------------------------------------------------------

    // FALL when a fall began (not for a user-controlled soldier unless allowed), the parachute's
    // push; LAND on landing, ending the parent-relative ride and the parachute.
    void fUpdateFalling();
    void fSetParentRelative(bool disablePhysics);
    void fClearParentRelativeUntilLand();
    // Tilts the soldier's up axis toward the mean ground normal under its "groundNormalProbe"
    // children (rays 50 above to 50 below each probe), by the lerp rate per second.
    void fAlignToGround(Ekr::f32 dt);
    // The motion map's inputs "IdleRun", "RunCelebrate", "RunFire", "RunGas" and "RunAlt" read
    // the soldier's floats of those names, and "RunSpeed", held full, plays its node's children
    // at the run speed (not for a user-controllable soldier, whose tracks read it directly);
    // done once per motion-map instance, as it appears.
    void fBindAnimationParameters();
    // "RunSpeed" from the movement speed, the throttle scale and the throttle.
    void fApplyMovementSpeedToRunAnimation();
    void fOnMovementSpeedChanged() override { fApplyMovementSpeedToRunAnimation(); }
    // True inside the current level's bounds box (bounds included); false without a level.
    bool fIsWithinLevelBounds() const;
    Ekr::Physics::tCharacter& fPhysics() noexcept { return mPhysics; }

    // Weapons -----------------------------------------------------------------------------

    // Weapon 0 of the selected bank of station 0; null when there is none.
    tWeapon* fCurrentWeapon() const noexcept;
    tWeapon* fCameraWeapon() const noexcept override { return fCurrentWeapon(); }
    virtual void fSwitchWeapons();
    virtual void fRefreshWeaponEnables();
    virtual void fClearWeaponEnables() {}
    // Ends fire on every station.
    void fStopFiring();
    // The path looks at the nearest target of the single-shot weapon; false without one.
    bool fTestAndSetFireTarget();
    // The think step's targeting: the fire delay, and while targeting is enabled the look
    // direction, the has-target flag and the AI fire; then the in-cover flag.
    void fUpdateAITargeting(Ekr::f32 dt);
    // Key frames of kinds 7, 11 and 12; true when the event counts as handled.
    bool fHandleFireKeyFrame(Ekr::u32 kind, const Ekr::tStringPtr& tag);
    // Queues the record for the peers when the unit replicates its state events.
    void fSendWeaponAction(const tWeaponActionRecord& record);
    const std::vector<tWeaponActionRecord>& fWeaponActionRecords() const noexcept { return mActionRecords; }
    Ekr::u8 fCurrentBank() const noexcept { return mCurrentBank; }

    // Context animations -------------------------------------------------------------------------

    static constexpr Ekr::u32 GAME_EVENT_CONTEXT_ANIM_START = 18;
    static constexpr Ekr::u32 GAME_EVENT_CONTEXT_ANIM_END = 19;
    static constexpr Ekr::s32 cEnumSurfaceType = 26;
    // The context-animation table, as the game keeps it (tCharacterServices); null while none
    // is loaded (no context then has a row).
    static const Ekr::lip::tDataTable* fContextTable() noexcept;
    // The row of the box: its CONTEXT_ANIM_TYPE value when 0..8, else the row named as its
    // entity; -1 for none.
    static Ekr::s32 fContextRowOf(const tContextBoxLogic& box) noexcept;
    // The boxes near the soldier, then the first one it stands in that faces its way closely
    // enough (boxes grow while a context runs).
    void fScanContext();
    // A soldier on its path inside a celebration zone celebrates and alerts the other teams.
    void fScanCelebrationZones();
    void fChooseContext();
    // START with the row's record when the chosen context changed to one the filters allow,
    // END when it changed to none; then the surface type under the feet.
    void fUpdateContextAnim();
    // Launches the soldier across the running context to the box's far side.
    void fContextAnimJump();
    // The audio source's "SURFACE_TYPE" switch follows the surface under the feet.
    void fApplySurfaceSwitch();
    Ekr::s32 fContextRow() const noexcept { return mContextRow; }
    Ekr::s32 fContextCandidateRow() const noexcept { return mContextCandidateRow; }
    Ekr::f32 fContextCandidateDepth() const noexcept { return mContextCandidateDepth; }
    tContextBoxLogic* fContextBox() const noexcept;

    // Melee ------------------------------------------------------------------------------------

    // The weapon the soldier strikes with: the current weapon's linked melee weapon when the
    // flag is set (none yet: weapons carry no linked weapon), else the current weapon.
    tWeapon* fMeleeWeapon(bool useMelee) const noexcept;
    // The current weapon's linked melee weapon (its knife or bayonet); null without one.
    tWeapon* fCurrentLinkedWeapon() const noexcept;
    void fQueueMeleeHit(bool useMelee);
    void fSetLunging(bool lunging) noexcept { mMelee->mLunging = lunging ? 1 : 0; }
    // The lunge lasts the seconds and covers the melee weapon's minimum range.
    void fStartLunge(Ekr::f32 seconds, bool useMelee);
    void fEndMelee() noexcept;
    // The apex of the target cone: behind the soldier along its ground facing by the soldier's
    // radius over the tangent of half the cone's opening.
    Ekr::Math::tVec3f fMeleeConeApex(Ekr::Math::tVec3f& facing) const;
    // The best living enemy unit within the cone and the melee weapon's reach, kept as the
    // target the soldier lunges at; null when none qualifies.
    Ekr::tEntity* fChooseMeleeTarget(bool useMelee);
    // A soldier under user control faces its melee target and, while lunging, moves toward it
    // in place of its root motion.
    void fLungeTransform(Ekr::Math::tMat3f& matrix, Ekr::f32 dt);
    // The extra collision pass of a soldier its own user steers: the move of this physics step,
    // as spheres of radius 1 standing 1 above the start and the end, pushed out of the shapes
    // around.
    void fResolveUserCollisions(const Ekr::Math::tVec3f& start, Ekr::f32 dt);
    // Cover. The steered soldier's own logic enters cover and decides its exits; this class
    // keeps the points and pins the soldier to its cover's front.
    // While out of cover: the first cover at the soldier becomes the candidate (think step).
    void fSearchCover();
    // The matrix pinned to the current cover's front (x and z), kept while moving from the
    // previous cover to the next, or turned to the locked facing while leaving.
    Ekr::Math::tMat3f fCoverTransform(const Ekr::Math::tMat3f& matrix);
    // false: leaving starts (unless the cover test said to leave at once, the facing locks onto
    // the cover's forward axis and the entity hears GAME_EVENT_EXIT_COVER); true: the candidate
    // becomes the cover.
    void fLeaveCover(bool enter);
    // Script "ExitCoverCompleted": the next cover (when moving to one) becomes the cover; the
    // facing unlocks and the previous cover is let go.
    void fExitCoverCompleted();
    tCoverSpot* fCover() const noexcept { return mCover.fGetRawPtr(); }
    tCoverSpot* fCoverCandidate() const noexcept { return mCoverCandidate.fGetRawPtr(); }
    tCoverSpot* fCoverPrevious() const noexcept { return mCoverPrevious.fGetRawPtr(); }
    void fSetCoverNext(const tCoverSpotPtr& next) { mCoverNext = next; }
    Ekr::s32 fCoverState() const noexcept { return mCoverState; }
    void fSetCoverState(Ekr::s32 state) noexcept { mCoverState = state; }
    bool fFacingLocked() const noexcept { return mFacingLocked != 0; }
    // The hit volumes from the "melee" shape entities below the soldier (spawn).
    void fSetUpMelee();
    // The melee target search reaches as far as the current weapon (0 without one).
    void fRefreshMeleeRange();
    // One queued swing: every unit its volumes touch that takes the hit gets it.
    void fResolveMeleeHit(tWeapon& weapon);

    // Script-facing state --------------------------------------------------------------------

    // The larger of the current time and the argument.
    void fSetOneShotAnimating(Ekr::f32 seconds) noexcept
    {
        mOneShotAnimating = std::max(mOneShotAnimating, seconds);
    }
    Ekr::f32 fOneShotAnimating() const noexcept { return mOneShotAnimating; }
    void fAddContextAnimFilter(const Ekr::tStringPtr& filter) { mContextAnimFilters.fPushBack(filter); }
    const Ekr::tGrowableArray<Ekr::tStringPtr>& fContextAnimFilters() const noexcept
    {
        return mContextAnimFilters;
    }
    bool fAnimOutRunAltAI() const noexcept { return mRunAlt > 0.0f; }
    void fSetAnimOutRunAltAI(bool on) noexcept
    {
        if (on)
        {
            mRunAlt = 1.0f;
        }
    }
    void fDeletePackage();
    void fDisablePhysics(bool disable) noexcept;
    tCharacterMeleeState* fMelee() const noexcept { return mMelee.fGetRawPtr(); }
    Ekr::tEntity* fParachute() const noexcept { return mParachute.fGetRawPtr(); }
    Ekr::tEntity* fPackage() const noexcept { return mPackage.fGetRawPtr(); }
    const Ekr::Math::tVec3f& fLastPosition() const noexcept { return mLastPosition; }
    Ekr::f32 fLaunchHeight() const noexcept { return mLaunchHeight; }
    Ekr::f32 fRandomAnimTimer() const noexcept { return mRandomAnimTimer; }
    bool fOutOfBoundsKill() const noexcept { return mOutOfBoundsKill != 0; }
    // Puts the soldier at the position, facing the ground direction given, as though it stood
    // there the frame before (no velocity comes of the move).
    void fPlaceAt(const Ekr::Math::tVec3f& position, const Ekr::Math::tVec3f& facing);

    // What a copy's soldier knows of its own run, which its owner's runs alike: the pace of its
    // full run at the normal speed (metres a second, the fastest mean over a span of
    // tInfantryGoal::cNetRunSpan; 0 until one is measured) and the span's run so far. Steered:
    // its goal has moved it a frame (it is seen walking).
    struct tNetRun
    {
        Ekr::f32 mPace = 0.0f;
        Ekr::f32 mDistance = 0.0f;
        Ekr::f32 mTime = 0.0f;
        Ekr::u8 mSteered = 0;
    };
    tNetRun mNetRun;

    // The animation parameters of the run cycle.
    Ekr::f32 mIdleRun = 1.0f;
    Ekr::f32 mRunSpeed = 1.0f;
    Ekr::f32 mRunCelebrate = 0.0f;
    Ekr::f32 mRunFire = 0.0f;
    Ekr::f32 mRunGas = 0.0f;
    Ekr::f32 mRunAlt = 0.0f;
    Ekr::f32 mOneShotTestFrequency;
    Ekr::f32 mOneShotTestProbability;
    Ekr::u8 mParachuting = 0;
    Ekr::u8 mChuteOpen = 0;
    Ekr::u8 mDieImmediately = 0;
    Ekr::u8 mParentRelativeUntilLand = 0;
    Ekr::u8 mContextAnimActive = 0;
    Ekr::u8 mUseSingleShotTarget = 0;
    Ekr::u8 mHasPackage = 0;
    Ekr::u8 mAITargeting = 0;
    Ekr::u8 mContextAnimJump = 0;
    Ekr::u8 mIsDummyCharacter = 0;
    Ekr::s32 mSurfaceType = cSurfaceTypeDirt;
    Ekr::tStringPtr mSingleShotWeaponID;
    Ekr::Math::tVec3f mSingleShotTarget{0.0f, 0.0f, 0.0f};
    Ekr::Math::tMat3f mParentRelativeXform = Ekr::Math::tMat3f::cIdentity;

protected:
    // An instance of T's script class for the soldier where the VM made it, else the unit's.
    template <class T>
    Ekr::tScriptObject fOwnScriptInstanceAs(HSQUIRRELVM vm, T* self)
    {
        return Ekr::fScriptClassData<T>().fIsMade() ? Ekr::fMakeScriptInstance<T>(vm, self)
                                                    : tUnitLogic::fMakeOwnScriptInstance(vm);
    }
    // A random idle interval from the unit's objective generator.
    static Ekr::f32 fRandomAnimInterval();
    // The explosion launch of a killing blast and the stun of a stunning weapon.
    void fExplosionReaction(const tHitRecord& hit, const tDamageResult& result);
    // Where a soldier walking its path stands, for the unit paths' log group.
    void fLogPathStep() const;

    Ekr::tAnimatable mAnimatable;
    Ekr::Physics::tCharacter mPhysics;
    tUnitPathPtr mUnitPath;
    Ekr::tRefCounterPtr<Ekr::tEntity> mParachute;
    Ekr::tLogic* mParachuteLogic = nullptr;
    Ekr::Math::tVec3f mLastPosition{0.0f, 0.0f, 0.0f};
    Ekr::u8 mParentRelative = 0;
    Ekr::u8 mOutOfBoundsKill = 0;
    Ekr::u8 mRegisteredControllable = 0;
    Ekr::u8 mCurrentBank = 0;
    Ekr::u8 mFacingLocked = 0;
    Ekr::Math::tVec3f mLockedFacing{0.0f, 0.0f, 0.0f};
    tCoverSpotPtr mCover;
    tCoverSpotPtr mCoverCandidate;
    tCoverSpotPtr mCoverPrevious;
    tCoverSpotPtr mCoverNext;
    Ekr::s32 mCoverState = -1;
    Ekr::f32 mLaunchHeight = 1.0e10f;
    Ekr::f32 mRandomAnimTimer = 0.0f;
    Ekr::tRefCounterPtr<Ekr::tEntity> mPackage;
    Ekr::tGrowableArray<Ekr::tStringPtr> mContextAnimFilters;
    Ekr::tGrowableArray<Ekr::tEntity*> mGroundNormalProbes;
    Ekr::f32 mOneShotAnimating = -1.0f;
    tCharacterMeleeStatePtr mMelee;
    Ekr::tEntityWeakPtr mContext;
    Ekr::tEntityWeakPtr mContextCandidate;
    Ekr::f32 mContextCandidateDepth = 0.0f;
    Ekr::s32 mContextRow = 0;
    Ekr::s32 mContextCandidateRow = 0;
    // The boxes this physics step found near the soldier.
    std::vector<tContextBoxLogic*> mContextList;
    // The shapes a soldier its own user steers is kept out of: collision-tagged ones (not those
    // of its extra unit types) and those of its own collision filter, within the context radius.
    Ekr::tRefCounterPtr<Ekr::tProximity> mCollisionProximity;
    // The celebration zones within the context radius, searched in the think step: a scene
    // query may not run beside the other soldiers' physics steps on the workers.
    Ekr::tRefCounterPtr<Ekr::tProximity> mCelebrateProximity;
    Ekr::AI::tGoalRef mMasterGoal;
    std::vector<tWeaponActionRecord> mActionRecords;
    const Ekr::Anim::tMotionMapInstance* mBoundMotionMap = nullptr;
};
} // namespace Gav
