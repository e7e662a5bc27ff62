#pragma once

// The turret logic (script class "TurretLogic"): a stationary unit with one weapon station that a
// player buys on a build site, upgrades along three tracks, repairs and sells, and that aims and
// fires by itself through its AI goals when nobody controls it. Its entity stays at a rest pose
// fixed relative to its base (the mount or the level); the orient tracks turn the barrel toward
// fComputeFacing, and the whole turret spins while disrupted or repaired and flips over when it
// sinks into its base for an upgrade or rises out of it after construction.
//
// tTurretLogic.cpp holds the life cycle, events and script face, tTurretLogicAim.cpp the base,
// facing, spin and flip, tTurretLogicEconomy.cpp construction, upgrades, repair and selling.

#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/goals/tGoal.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/script/tScriptObject.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/hud/world/tWorldSpaceMeter.hpp"
#include "game/player/tPlayer.hpp"
#include "game/camera/tUnitCameraState.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/controls/tUnitPlayerLooks.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace Ekr
{
class tCameraController;
} // namespace Ekr

namespace Ekr::lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace Ekr::lip

namespace Gav
{
class tTurretLogic;
class tVehicleLogic;

// A turret's user: the player who took it over, and the turret camera pushed for him (null for
// a player without a viewport; only compared, never followed: the player's stack owns it).
struct tTurretUser
{
    tPlayerPtr mPlayer;
    const Ekr::tCameraController* mCamera = nullptr;
};

// One of the three upgrade tracks: the steps applied so far and the table-1 rows of those to come,
// the next one first.
struct tTurretUpgradeTrack
{
    Ekr::s32 mApplied = 0;
    std::vector<Ekr::s32> mSteps;
};

// What a turret shares with the cameras and menus of its users: the users, the players to lock
// in again when a flip ends, and the upgrade tracks. Counted.
class tTurretControlState : public Ekr::tRefCounter
{
public:
    std::vector<tTurretUser> mUsers;
    std::vector<tTurretUser> mRelockUsers;
    std::array<tTurretUpgradeTrack, 3> mTracks;
    // The controlling player's view limits (radians), from weapon 0's pitch limits.
    Ekr::f32 mCameraMinPitch = 0.0f;
    Ekr::f32 mCameraMaxPitch = 0.0f;
    // The driver's aim, which his stick turns.
    tUnitCameraState mCamera;
};

// A world-space control above a turret: the status indicator, which shows the upgrade or repair
// icon and a progress bar, and the versus marker. It is made for the users that see it (the
// players whose users they are, each with its visible flag) and follows the turret's entity,
// offset on the screen. This form keeps what it shows and where it stands in each view of this
// machine's viewers; the HUD draws it once it becomes a world-space control of its own.
class tTurretStatusIndicator : public Ekr::tRefCounter
{
public:
    struct tViewer
    {
        Ekr::s32 mPlayer = -1;
        bool mVisible = false;
    };

    tTurretStatusIndicator() = default;
    tTurretStatusIndicator(std::vector<tViewer> viewers, Ekr::tEntity* entity,
                           const Ekr::Math::tVec2f& screenOffset = Ekr::Math::tVec2f(0.0f, 0.0f))
        : mViewers(std::move(viewers)), mEntity(entity), mScreenOffset(screenOffset)
    {
    }
    // Each also goes to the meter that draws it, when it has one.
    void fShowStatusIcon(const Ekr::tFilePathPtr& icon)
    {
        mIcon = icon;
        mShown = true;
        mProgress = 1.0f;
        if (mMeter)
        {
            mMeter->fSetIcon(icon);
            mMeter->fShow();
            mMeter->fSetPercent(1.0f);
        }
    }
    void fSetIcon(const Ekr::tFilePathPtr& icon)
    {
        mIcon = icon;
        if (mMeter)
        {
            mMeter->fSetIcon(icon);
        }
    }
    void fSetStatusProgress(Ekr::f32 progress)
    {
        mProgress = progress;
        if (mMeter)
        {
            mMeter->fSetPercent(progress);
        }
    }
    void fHideStatus()
    {
        mShown = false;
        if (mMeter)
        {
            mMeter->fHide();
        }
    }
    Ekr::tEntity* fEntity() const noexcept { return mEntity.fGetEntity(); }

    Ekr::tFilePathPtr mIcon;
    bool mShown = false;
    Ekr::f32 mProgress = 0.0f;
    std::vector<tViewer> mViewers;
    Ekr::tEntityWeakPtr mEntity;
    Ekr::Math::tVec2f mScreenOffset{0.0f, 0.0f};
    // The HUD's meter over the turret for the users who see it; null while nobody does.
    Gui::tWorldSpaceMeterPtr mMeter;
    // Where it stands in a viewer's view: the entity's point projected through the view's
    // camera (pixels of the view, y down) moved by the screen offset; hidden outside the
    // camera's depth range, behind the eye included.
    struct tPlacement
    {
        Ekr::s32 mPlayer = -1;
        bool mVisible = false;
        Ekr::Math::tVec2f mPoint{0.0f, 0.0f};
    };
    // Places it in the viewer's view over the entity (its world matrix), each frame.
    void fFollow(Ekr::s32 player, const tUnitPlayerLooks::tView& view, const Ekr::Math::tMat3f& entity);
    // The viewer's latest placement; null before the first.
    const tPlacement* fPlacement(Ekr::s32 player) const noexcept;

private:
    std::vector<tPlacement> mPlacements;
};

// The turret's quick-save record: identity, facing step, creation type, selectable flag and
// the rest pose in the world. Written and read field by field.
class tTurretSaveRecord : public tUnitSaveState
{
public:
    static constexpr Ekr::Rtti::tClassId cClassId = 640227524;
    // Text fields longer than this are refused when read.
    static constexpr Ekr::u32 cMaxTextBytes = 1024;

    Ekr::Rtti::tClassId fClassId() const noexcept override { return cClassId; }
    Ekr::u32 fSize() const noexcept override { return 76; }
    bool fSerialize(Ekr::tBinaryStream& stream) override;
    // Registers the class with the save-state family; repeated calls do nothing.
    static void fRegisterLoadInPlace();

    Ekr::tStringPtr mUnitId;
    Ekr::tStringPtr mCountry;
    Ekr::u8 mFacingStep = 255;
    Ekr::u8 mCreationType = 0;
    Ekr::u8 mSelectable = 0;
    Ekr::u8 mNoSceneGraph = 0;
    Ekr::Math::tMat3f mTransform = Ekr::Math::tMat3f::cIdentity;
};

class tTurretLogic : public tDerivedLogic<tTurretLogic, tUnitLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // A turret can always be used from the hover panel.
    bool fCanUse() const override { return true; }
    // The hover panel's upgrade values: the steps applied on each of the three tracks.
    bool fTurretUpgrades(Ekr::s32 (&values)[3]) const override
    {
        for (Ekr::s32 track = 0; track < 3; ++track)
        {
            values[track] = fUpgradeAppliedCount(track);
        }
        return true;
    }

    enum tTurretType : Ekr::s32
    {
        cTypeAntiInfantry = 0,
        cTypeAntiTank = 1,
        cTypeAntiAir = 2,
        cTypeArtillery = 3,
        cTypeNone = 4,
    };
    // The run lists a pause takes the turret off. Its weapon stations are updated once a frame,
    // by the unit's act step (at the unit's time scale), not again on the pre-render list: a
    // second update would run reloads and fire timers twice and clear the target just taken.
    static constexpr Ekr::u32 cRunLists[] = {0, 1, 4, 6, 8, 10};
    static constexpr Ekr::u32 cKeyFrameFire = 7;
    static constexpr Ekr::s32 cTrackCount = 3;
    // The turret upgrade file's columns: table 0 (one row per turret), table 1 (one per step).
    static constexpr Ekr::s32 cColTurretUnitId = 2;
    static constexpr Ekr::s32 cColTurretValue = 3;
    static constexpr Ekr::s32 cColTurretTrack0 = 5;
    static constexpr Ekr::s32 cColTurretShotStat = 16;
    static constexpr Ekr::s32 cColStepName = 0;
    static constexpr Ekr::s32 cColStepDesc = 1;
    static constexpr Ekr::s32 cColStepArg0 = 2;
    static constexpr Ekr::s32 cColStepArg1 = 3;
    static constexpr Ekr::s32 cColStepIcon = 4;
    static constexpr Ekr::s32 cColStepBuildTime = 7;
    static constexpr Ekr::s32 cColStepCost = 8;
    static constexpr Ekr::s32 cColStepUpgrades = 13;
    static constexpr Ekr::s32 cColStepSellBonus = 24;
    static constexpr Ekr::s32 cColStepRepairBonus = 25;
    static constexpr Ekr::u32 cEnumUpgradeLevel0 = 96;
    // "DataTables/Upgrades.tab": the child entity that becomes weapon 0's firing entity.
    static constexpr Ekr::s32 cColUpgradeFiringEntity = 40;
    // Audio events of the economy.
    static constexpr Ekr::u32 cAudioSink = 0x9934D7F9;
    static constexpr Ekr::u32 cAudioClock = 0xABAA8F05;
    static constexpr Ekr::u32 cAudioUpgradeApplied = 0x580FA027;
    static constexpr Ekr::u32 cAudioUpgradeDone = 0xA0D85FED;
    static constexpr Ekr::u32 cAudioRepairBegin = 0xD32945D4;
    static constexpr Ekr::u32 cAudioRepairDone = 0x28BCB67A;
    static constexpr Ekr::u32 cAudioBuildSpawn = 0x2A4D92BC;
    static constexpr Ekr::u32 cAudioSold = 0x3A813D0F;
    // Tutorial events.
    static constexpr Ekr::s32 cTutorialTurretUpgrade = 4;
    static constexpr Ekr::s32 cTutorialTurretRepair = 5;
    static constexpr Ekr::s32 cTutorialTurretSell = 6;

    // A hero's turret upgrade file as the UI data store keeps it.
    struct tHeroUpgrades
    {
        Ekr::tStringPtr mCountry;
        Ekr::s32 mHeroRow = -1;
        Ekr::tResourcePtr mFile;
    };
    // What the player's replicated action node is told.
    enum tAction : Ekr::s32
    {
        cActionUpgrade,
        cActionRepair,
        cActionSell,
        cActionReplaced,
        cActionUse,
        cActionEndUse,
    };
    // What a turret asks of the game goes to tTurretServices.
    // The turret table of a hero's upgrade file (one row per turret), loaded first; null without it.
    static const Ekr::lip::tDataTable* fHeroTurretsTable(const Ekr::tResourcePtr& file);

    tTurretLogic();
    ~tTurretLogic() override;

    // "TurretLogic" (derived from "UnitLogic") and the twelve goal classes.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fOnAnimatableReady() override;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    void fDebugText(std::ostream& out) override;
    void fActST(Ekr::f32 frameTime) override;
    void fAnimateMT(Ekr::f32 frameTime) override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fThinkST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // The unit's own controls, then the status icon and versus marker over the turret.
    void fPreRenderST(Ekr::f32 frameTime) override;
    Ekr::f32 fSellValue() const override;
    Ekr::f32 fRepairCost() const override;
    bool fIsUsable() const override { return true; }
    bool fIsTurret() const noexcept override { return true; }
    // The perks' disruption and refund reach the turret's own.
    bool fPerkMayDisrupt() const override { return true; }
    void fSetPerkDisrupted(bool on) override { fSetDisrupted(on); }
    Ekr::s32 fPerkTotalValue() const override { return fInvestedValue(); }
    void fOnUpgradeChild(Ekr::tEntity* child) override;
    bool fIsAliveAndDamageable() const noexcept override;
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;
    tUnitSaveStatePtr fCreateSaveState(bool withState) override;
    // Script sees a turret as a "TurretLogic" (when that class is made in the VM).
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override;
    // False while repairing or upgrading.
    bool fTurretSelectionEnabled() const noexcept;

    // Weapon 0 of bank 0 of station 0 and that bank and station; null when absent.
    tWeaponStation* fStation0() const noexcept { return fWeaponStationPtr(0); }
    tWeaponBank* fBank0() const noexcept;
    tWeapon* fWeapon0() const noexcept;

    // Users. A player controls the turret while it has users; the first is the one whose
    // camera and controller drive it.
    bool fUnderUserControl() const noexcept override { return !mControlState->mUsers.empty(); }
    void fAddUser(tPlayer* player);
    void fRemoveUser(tPlayer* player);
    // Station 0 belongs to the first user's player while the turret has users, else to AI.
    void fSyncStationPlayer();
    // Ends every user's use, last first (`fEndUse` for each).
    void fEndAllUse();
    // Use by a player (tTurretLogicUse.cpp). Taking a turret pushes a turret camera, makes it the
    // player's current unit and appends the player's record; the first user drives it. A local
    // player is first let out of his unit and is refused while the turret is repaired, disrupted
    // or upgraded or when its entity refuses GAME_EVENT_USER_CONTROL_BEGIN; a driven turret
    // takes another player only where the host shares turrets. The index forms name the
    // session's players in the host's order. In a networked game one player at a time holds the
    // turret's use lock, on every machine: a player is refused while another holds it, a local
    // player who takes the turret asks for it and gives it back as he leaves, and another
    // machine's take-over goes before a local user who only asked (the lock's authority lets in
    // only the player its own machine let in, and refuses the other).
    bool fTryToUse(Ekr::s32 player) override;
    bool fTryToUse(tPlayer* player);
    // True only when the last user left; false also for a player who is no user.
    bool fEndUse(Ekr::s32 player) override;
    bool fEndUse(tPlayer* player);
    bool fUsedBy(const tPlayer* player) const noexcept;
    // The lock's authority refused the player, or he left holding it: his use ends.
    void fOnUseLockLost(tPlayer& player) override;
    // Hands station 0, the controlling player and the selection to the first user (on) or back
    // to the AI (off); on a vehicle linking its turrets the others follow this one.
    void fSetDriver(bool on);
    // Turns to another facing step: the unit's step, then the facing and a blend from 0 that the
    // control step runs back to 1; unless initialising, weapon 0's aim cone and the turn sound.
    void fRotateFacing(Ekr::s32 steps, bool initialise) override;
    Ekr::f32 fAimBlend() const noexcept { return mAimBlend; }
    // The driver's per-frame control, run by the control goal while he is on this machine: a
    // press of the next or previous facing-step button (input set 2, actions 26 and 27) turns the
    // turret one step while it has a facing constraint, the yaw adjustment is allowed and the
    // blend of the last turn is done. While his turret camera is on top of his stack (and no
    // shell camera runs) his aim stick turns the camera state once the blend is done: the
    // barrel follows its pitch change, the turret turns toward its direction within the
    // constraint (blending from where it points) and the camera is turned back onto the turret;
    // zoom is action 36 held. Without that camera the blend just returns toward 1. Every user's
    // session counts the time.
    static constexpr Ekr::u32 cInputNextFacing = 26;
    static constexpr Ekr::u32 cInputPreviousFacing = 27;
    static constexpr Ekr::u32 cInputZoom = 36;
    void fControlStep(Ekr::f32 dt);
    // The driver's camera state from a placement: its rotation, the barrel's pitch taken off about
    // its x axis, with weapon 0's pitch limits.
    void fInitUnitCamera(const Ekr::Math::tMat3f& xform);
    const tUnitCameraState& fCameraState() const noexcept { return mControlState->mCamera; }
    // Weapon 0's overcharge flag; turning it on cancels a reload (GAME_EVENT_CANCEL_RELOAD).
    void fSetOverchargeEffect(bool on);
    // Steps 5 to 9 of the control step: the camera's aim turns the barrel and the turret.
    void fSteerByCamera(Ekr::f32 dt, tPlayer& driver);
    // The body turned at once about its up axis to the direction's heading, placed in its base's
    // frame as a steering camera's is (the barrel carries the pitch); nothing for a direction
    // with no horizontal part.
    void fTurnBodyAlong(const Ekr::Math::tVec3f& direction);
    // The blend's return toward 1 at Gameplay_Weapon_Turret_QuadrantLerpSpeed per second.
    void fStepAimBlend(Ekr::f32 dt) noexcept;
    // The local primary player's record when it is a user, else the first; null without users.
    const tTurretUser* fAnyUser() const noexcept;
    tPlayer* fFirstUserPlayer() const noexcept;
    bool fFirstUserIsLocal() const noexcept;
    // The first user is the bot this machine runs for a seat nobody signed in to: it aims and
    // fires as the turret's own targeting would.
    bool fBotDrives() const noexcept;
    // The player steering the turret from this machine: its first user when that is a local
    // one, else null.
    tPlayer* fSteeringController() const noexcept;
    // Where the turret aims: weapon 0's aim point ((0, 0, 0) without it). Another machine's aim
    // holds weapon 0 on that point.
    Ekr::Math::tVec3f fAimPoint() const noexcept;
    void fSetAimPoint(const Ekr::Math::tVec3f& point) noexcept;
    tTurretControlState& fControlState() const noexcept { return *mControlState; }
    // The player's radial menu of this turret, from the preloaded turret menu script for the
    // player's user and controller; its "DefaultSetup" gets the turret and the player.
    void fCreateMenu(Gui::tRadialMenuPtr& out, tPlayer& player);

    // Script services.
    Ekr::f32 fPowerUpTimeScale() const;
    // Runs the motion state on every crew seat that has a motion map, with the turret, weapon 0's
    // ammunition, the power-up time scale and the reload time scale; then on the turret itself.
    void fApplyMotionStateToSoldiers(const Ekr::tStringPtr& name, bool alsoSelf);
    // The parameters the crew motion states get (also when there is no crew).
    Ekr::tScriptObject fCrewMotionParameters() const;
    // Counts the random crew animation timer down; when it runs out the crew hears
    // GAME_EVENT_RANDOM_CHARACTER_ANIM with the kind (0 idle, 1 fire, 2 reload, 3 aim).
    void fStartRandomCrewAnim(Ekr::s32 kind, Ekr::f32 dt);
    Ekr::u32 fCrewCount() const noexcept { return mSoldiers.fCount(); }
    Ekr::f32 fRandomAnimTimer() const noexcept { return mRandomAnimTimer; }
    const Ekr::tScriptObject& fDeleteCallback() const noexcept { return mDeleteCallback; }
    void fSetDeleteCallback(const Ekr::tScriptObject& callback) { mDeleteCallback = callback; }

    // The turret's goal stack: a master goal (an "EkrAIGoal" the script sets) ticked on the act
    // list, which pushes the turret goals as sub-goals; it is offered every logic event first.
    void fSetMasterGoal(const Ekr::tScriptObject& goal);
    Ekr::tScriptObject fMasterGoal() const { return mMasterGoal.fScriptObject(); }
    const Ekr::AI::tGoalRef& fMasterGoalRef() const noexcept { return mMasterGoal; }

    // The goals' face (tTurretGoals).
    // Only one peer's AI acts: not while flipping; under user control where the first user is
    // local; otherwise where the unit's state events are authoritative or absent.
    bool fAICanAct() const;
    bool fStillShouldFire() const;
    // The user's trigger (input set 2) read by bank 0, which fires or stops on it; a fire
    // decision tells the turret GAME_EVENT_USER_FIRE_BEGIN. dt charges a charge bank.
    static constexpr Ekr::u32 cUserInputSet = 2;
    void fUserFire(Ekr::f32 dt = 0.0f);
    bool fShouldPushAimGoal() const;
    void fSetTimedReload(bool on);
    // Shows the charge or the threshold of weapon 0 on the first user's charge display.
    void fShowCharge(bool threshold);
    // Sends the event to the owner entity.
    void fSendEvent(Ekr::u32 id, Ekr::tEventContext* context = nullptr);
    Ekr::u32 fChargeUpdates() const noexcept { return mChargeUpdates; }

    // Aiming (tTurretLogicAim.cpp).
    // The blend-spring step of the flip: each thirtieth of a second of the step s takes the rate's
    // share of the way left to the target (v += rate x (target - v) at a step of 1/30 s); the rate
    // ramps from begin to end over the ramp time; the elapsed time grows by s.
    struct tFlipLerp
    {
        Ekr::f32 mValue = 0.0f;
        Ekr::f32 mBegin = 0.0f;
        Ekr::f32 mEnd = 0.0f;
        Ekr::f32 mRampTime = 0.0f;
        Ekr::f32 mElapsed = 0.0f;
        void fStep(Ekr::f32 target, Ekr::f32 s) noexcept;
    };
    // The spin speed after a step of s.
    static Ekr::f32 fStepSpinVelocity(Ekr::f32 velocity, bool requested, Ekr::f32 s) noexcept;
    // Turns the direction onto the cone of the half-angle around the axis when it lies outside.
    static Ekr::Math::tVec3f fClampToCone(const Ekr::Math::tVec3f& axis, Ekr::f32 halfAngle,
                                          const Ekr::Math::tVec3f& dir) noexcept;
    void fAttachToBase();
    // A turret placed after its spawn (a scene spawned at once stands at the origin until it is
    // moved) takes its rest placement again from where it stands at its next move step.
    void fReattachToBase() noexcept { mReattach = true; }
    bool fAttached() const noexcept { return mAttached; }
    bool fHasBase() const noexcept { return mAttached && mBaseEntity; }
    Ekr::Math::tVec3f fComputeFacing();
    void fSetFacing(const Ekr::Math::tVec3f& dir) noexcept { mFacing = dir; }
    const Ekr::Math::tVec3f& fFacing() const noexcept { return mFacing; }
    Ekr::Math::tVec3f fClampToConstraint(const Ekr::Math::tVec3f& dir) const;
    void fUpdateAimDirection();
    const Ekr::Math::tVec3f& fAimDirection() const noexcept { return mAimDirection; }
    bool fCameraAimDirection(Ekr::Math::tVec3f& direction) const noexcept override
    {
        direction = mAimDirection;
        return true;
    }
    bool fCameraQuickSwitch() const noexcept override { return mQuickSwitchCamera; }
    Ekr::Math::tMat3f fWorldRestXForm() const;
    Ekr::Math::tVec3f fLocalToWorldDir(const Ekr::Math::tVec3f& dir) const;
    Ekr::Math::tVec3f fWorldToLocalDir(const Ekr::Math::tVec3f& dir) const;
    Ekr::f32 fConstraintStartYaw() const noexcept;
    Ekr::f32 fConstraintWidth() const noexcept { return 2.0f * fFacingStepAngle(); }
    tTurretLogic* fMasterTurret() const noexcept;
    void fSetMasterTurret(tTurretLogic* master);
    void fSyncWithMaster();
    Ekr::f32 fWeaponElevationFraction() const noexcept;
    bool fIsSpinning() const noexcept { return mSpinRequested || mSpinVelocity > 1e-5f; }
    Ekr::f32 fSpinVelocity() const noexcept { return mSpinVelocity; }
    void fSetSpinRequested(bool on) noexcept { mSpinRequested = on; }
    bool fSpinRequested() const noexcept { return mSpinRequested; }
    const tFlipLerp& fFlipLerp() const noexcept { return mFlipLerp; }
    bool fFlipping() const noexcept { return mFlipping; }
    bool fFlipDown() const noexcept { return mFlipDown; }
    Ekr::tEntity* fBaseEntity() const noexcept { return mBaseEntity.fGetRawPtr(); }
    const Ekr::Math::tMat3f& fBaseXForm() const noexcept { return mBaseXForm; }
    bool fOnVehicle() const noexcept { return mOnVehicle; }
    bool fOnCharacter() const noexcept { return mOnCharacter; }
    bool fOnTurret() const noexcept { return mOnTurret; }
    Ekr::tEntity* fIdleTarget() const noexcept { return mIdleTarget.fGetRawPtr(); }
    void fSetIdleTarget(Ekr::tEntity* target) { mIdleTarget = target; }

    // The animation tracks' face: the barrel's pitch within its limits, the velocity fraction
    // (1), the turn rate, whether a local player drives the barrel, the aiming frame and the
    // facing the orient track turns toward.
    Ekr::f32 fWeaponPitchFraction() const noexcept { return fWeaponElevationFraction(); }
    Ekr::f32 fVelocityFraction() const noexcept { return 1.0f; }
    // The units-table column of the turn rate, read at spawn.
    static constexpr Ekr::s32 cColumnTurnRate = 29;
    Ekr::f32 fTableTurnRate() const noexcept { return mTableTurnRate; }
    void fSetTableTurnRate(Ekr::f32 rate) noexcept { mTableTurnRate = rate; }
    bool fLocallyControlled() const noexcept { return fFirstUserIsLocal(); }
    // Its orient track turns it: always, but while a person of this machine steers it (a bot
    // holding it has no aim of its own to turn it with).
    bool fTurnedByItsTracks() const noexcept { return !fLocallyControlled() || fBotDrives(); }
    Ekr::Math::tVec3f fToAimFrame(const Ekr::Math::tVec3f& direction) const
    {
        return fWorldToLocalDir(direction);
    }
    Ekr::Math::tVec3f fDesiredAimDirection() { return fComputeFacing(); }

    // Economy (tTurretLogicEconomy.cpp). Every "TryTo" checks everything before money moves and
    // changes nothing when it refuses.
    bool fUpgradeMaxed(Ekr::s32 track) const;
    bool fUpgradeLocked(tPlayer* player, Ekr::s32 track) const;
    bool fCanUpgrade(tPlayer* player, Ekr::s32 track) const;
    Ekr::s32 fUpgradeCost(Ekr::s32 track) const;
    Ekr::tFilePathPtr fUpgradeIcon(Ekr::s32 track) const;
    Ekr::tStringPtr fUpgradeName(Ekr::s32 track) const;
    Ekr::tStringPtr fUpgradeDesc(Ekr::s32 track) const;
    Ekr::s32 fUpgradeStepCount(Ekr::s32 track) const;
    Ekr::s32 fUpgradeAppliedCount(Ekr::s32 track) const;
    Ekr::f32 fUpgradeDuration() const;
    bool fShouldRepair() const;
    bool fCanRepair() const;
    // A seat nobody signed in to has no record of his hero's unlocks: his upgrades may pass
    // over the unlock check (`unlocksAside`); everything else is checked as for anybody.
    bool fTryToUpgrade(tPlayer* player, Ekr::s32 track, bool unlocksAside = false);
    // Another machine's upgrade replayed: the player pays its cost here too (even when short,
    // as he paid it there), owns the turret, and the upgrade begins as his own would.
    void fApplyUpgrade(tPlayer* player, Ekr::s32 track);
    bool fRepair(tPlayer* player);
    // What a repair does to the turret itself once paid for (also a replayed repair's part).
    void fRepairEffects();
    bool fTryToSell(tPlayer* player);
    void fUpgradeFinished();
    void fRepairFinished();
    void fQuickSwitchTo(const Ekr::tStringPtr& unitId);
    bool fDisrupted() const noexcept { return mDisrupted; }
    void fSetDisrupted(bool on);
    Ekr::s32 fInvestedValue() const noexcept { return mInvestedValue + mBaseValue; }
    bool fPreviewUpgrade(tWeaponOverrides& overrides, Ekr::s32 track) const;
    void fBeginConstruction(tPlayer* player);
    void fBeginUpgrade(tPlayer* player, Ekr::s32 track);
    // What a bought upgrade does, paid for: the player owns the turret, the step's sell and
    // repair bonuses count, and the upgrade begins.
    void fTakeUpgrade(tPlayer* player, Ekr::s32 track);
    // The repair goal's progress p (0..1) from the start health.
    void fRepairProgress(Ekr::f32 p);
    // New hit points of a repair: ((1 - s) p + s) x maximum, never below the current ones, never
    // above the maximum.
    static Ekr::f32 fRepairHitPoints(Ekr::f32 start, Ekr::f32 p, Ekr::f32 current, Ekr::f32 maximum) noexcept;
    void fSetRepairStartHealth(Ekr::f32 fraction) noexcept { mRepairStartHealth = fraction; }
    // This machine's player's upgrade of the track taken back while its step is under way (the
    // match's host refused it): the step goes back to the front of the track with its sell and
    // repair bonuses, and the turret rises as it stood; its upgrade's end then does nothing.
    // False, changing nothing, when no step of that track is under way.
    bool fTakeBackUpgrade(Ekr::s32 track);
    // His repair taken back likewise while under way: the turret's hit points go back to
    // `hitPoints` and its repair's progress and end do nothing. False when it is not repairing.
    bool fTakeBackRepair(Ekr::f32 hitPoints);
    bool fUpgrading() const noexcept { return mUpgrading; }
    bool fRepairing() const noexcept { return mRepairing; }
    bool fConstructing() const noexcept { return mConstructing; }
    bool fSellingDisabled() const noexcept { return mSellingDisabled; }
    void fSetSellingDisabled(bool on) noexcept { mSellingDisabled = on; }
    Ekr::s32 fPendingUpgradeRow() const noexcept { return mPendingUpgradeRow; }
    Ekr::s32 fUpgradeRow() const noexcept { return mUpgradeRow; }
    const tTurretStatusIndicator* fStatusIndicator() const noexcept { return mStatusIndicator.fGetRawPtr(); }
    const tTurretStatusIndicator* fVersusMarker() const noexcept { return mVersusMarker.fGetRawPtr(); }
    tPlayer* fOwnerPlayer() const noexcept { return mOwnerPlayer.fGetRawPtr(); }
    void fSetOwnerPlayer(tPlayer* player) { mOwnerPlayer = player; }
    Ekr::tEntity* fClockEntity() const noexcept { return mClockEntity.fGetRawPtr(); }
    // The upgrade file's step table (table 1); null without a file.
    const Ekr::lip::tDataTable* fStepTable() const;
    const Ekr::lip::tDataTable* fTurretTable() const;

    Ekr::s32 mTurretType = cTypeNone;
    bool mDisableYawConstraintAdjust = false;
    bool mQuickSwitchCamera = false;
    bool mSkipNextCameraBlend = false;
    void fSkipNextCameraBlend() noexcept override { mSkipNextCameraBlend = true; }

private:
    void fSnapOntoBuildSite();
    // Whether the use lock lets the player take the turret: not while another player holds it;
    // another machine's player makes the local users who only asked for it leave first.
    bool fMayTakeLockedUse(const tNetUseLockSync& lock, tPlayer& player);
    // One entry per player the host names for a world-space control, each visible or not.
    static std::vector<tTurretStatusIndicator::tViewer> fControlViewers(bool remote, bool visible);
    void fFindUpgradeTable();
    void fBuildTracks();
    void fApplyEntityUpgradeLevels();
    void fApplyUpgradeStep(Ekr::s32 row);
    void fFinishStatUpgrade();
    void fReplaceBy(const Ekr::tStringPtr& unitId, bool isSwitch);
    void fTakeOverFrom(const tTurretLogic& old);
    void fEndFlip();
    void fSpin(Ekr::f32 s);
    void fSetStationsEnabled(bool on);
    void fSpawnClock(tPlayer* player);
    // Back upright after construction or a stat upgrade: takes damage, stations on, status hidden.
    void fRiseFromUpgrade();
    void fKeyFrameFire(const Ekr::tStringPtr& parameter);
    bool fOwned() const;

    Ekr::AI::tGoalRef mMasterGoal;
    Ekr::tRefCounterPtr<tTurretControlState> mControlState{new tTurretControlState()};
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>> mSoldiers;
    tHeroUpgrades mUpgradeTable;
    tFlipLerp mFlipLerp;
    Ekr::tScriptObject mDeleteCallback;
    Ekr::Math::tMat3f mBaseXForm = Ekr::Math::tMat3f::cIdentity;
    Ekr::Math::tVec3f mFacing{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mAimDirection{0.0f, 0.0f, 0.0f};
    Ekr::tRefCounterPtr<Ekr::tEntity> mMasterTurretEntity;
    Ekr::tRefCounterPtr<Ekr::tEntity> mIdleTarget;
    Ekr::tRefCounterPtr<Ekr::tEntity> mClockEntity;
    Ekr::tStringPtr mUpgradeUnitId{""};
    tPlayerPtr mOwnerPlayer;
    Ekr::tRefCounterPtr<Ekr::tEntity> mBaseEntity;
    Ekr::tRefCounterPtr<tTurretStatusIndicator> mStatusIndicator;
    Ekr::tRefCounterPtr<tTurretStatusIndicator> mVersusMarker;
    Ekr::tEntityWeakPtr mReplacedTurretEntity;
    tVehicleLogic* mVehicleLogic = nullptr;
    Ekr::f32 mAimBlend = 1.0f;
    Ekr::f32 mRepairStartHealth = 0.0f;
    Ekr::f32 mRandomAnimTimer = 0.0f;
    Ekr::f32 mSpinVelocity = 0.0f;
    Ekr::s32 mSellValueBonus = 0;
    Ekr::s32 mRepairCostBonus = 0;
    Ekr::s32 mUpgradeRow = -1;
    Ekr::s32 mPendingUpgradeRow = -1;
    Ekr::s32 mPendingUpgradeTrack = -1;
    Ekr::s32 mInvestedValue = 0;
    Ekr::s32 mBaseValue = 0;
    bool mUpgrading = false;
    bool mRepairing = false;
    bool mDisrupted = false;
    bool mFlipDown = false;
    bool mFlipping = false;
    bool mOnVehicle = false;
    bool mOnCharacter = false;
    bool mOnTurret = false;
    bool mSellingDisabled = false;
    bool mAttached = false;
    bool mReattach = false;
    bool mFlipReversed = false;
    bool mConstructing = false;
    bool mSpinRequested = false;
    Ekr::f32 mTableTurnRate = 0.0f;
    Ekr::u32 mChargeUpdates = 0;
    Ekr::tAnimatable mAnimatable;
};
} // namespace Gav
