#pragma once

// The airborne vehicle logic (script class "AirborneLogic"): a jet aircraft with its flight body.
// An AI aircraft flies its unit path on autopilot (a look-ahead point on the path, steered at by
// the flight body, the throttle from the unit's throttle), circles on the level's flight paths
// while its random fly time lasts, takes a new one when hit by the other team, and at the end of
// its time heads for the nearest road start that bears its path's name. The description of the
// flight body comes from the unit's row of the "AIRBORNE" table. Player flight, bomb mode,
// contrails and the engine effects come with the aircraft's player control.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/vehicles/tAirbornePhysics.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/vehicle/air/tJetEngineFx.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <vector>

namespace Gav
{
namespace AirborneDevVars
{
extern Ekr::tDevVarFloat gRandomFlyTime;
extern Ekr::tDevVarFloat gNewPathTimeout;
extern Ekr::tDevVarFloat gSpeedUpTimer;
extern Ekr::tDevVarFloat gSpeedUpSpeed;
extern Ekr::tDevVarFloat gLookAheadMin;
extern Ekr::tDevVarFloat gLookAheadMax;
extern Ekr::tDevVarFloat gNetLookAhead;
extern Ekr::tDevVarFloat gNetSpeedUpDist;
extern Ekr::tDevVarFloat gNetSpeedDownDist;
extern Ekr::tDevVarFloat gNetSpeedUpDelta;
extern Ekr::tDevVarFloat gNetSpeedDownDelta;
extern Ekr::tDevVarFloat gNetSpeedUpPathFacingDotMin;
} // namespace AirborneDevVars

class tAirborneLogic : public tDerivedLogic<tAirborneLogic, tVehicleLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // Physics, move and think.
    static constexpr Ekr::u32 cFlightRunLists[] = {3, 4, 6};
    static constexpr Ekr::s32 SPECIAL_ANIM_ROLL_LEFT = 0;
    static constexpr Ekr::s32 SPECIAL_ANIM_ROLL_RIGHT = 1;
    static constexpr Ekr::s32 SPECIAL_ANIM_180 = 2;
    // The table of the flight descriptions, one row per unit id.
    static constexpr const char* cTableName = "AIRBORNE";

    tAirborneLogic();

    Ekr::Physics::tAirbornePhysics& fPhysics() noexcept { return mFlight; }
    const Ekr::Physics::tAirbornePhysics& fPhysics() const noexcept { return mFlight; }
    Ekr::tPhysical* fPhysical() override { return &mFlight; }
    Ekr::Math::tVec3f fVelocity() const override { return mFlight.mVelocity; }
    Ekr::Math::tVec3f fVelocityAtPoint(const Ekr::Math::tVec3f& point) const override
    {
        return mFlight.fVelocityAt(point);
    }
    Ekr::Math::tMat3f fPhysicsXForm() const override { return mFlight.mTransform; }
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override;
    // Script class "AirborneLogic" with the SPECIAL_ANIM_ constants, after "VehicleLogic".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Reads the description and the probe points, places the flight body at the entity.
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    // A local pilot's input (fPilotInput), on the main thread before the frame's flight step.
    void fActST(Ekr::f32 frameTime) override;
    // The animatable advances; while the start-up or a special move plays, its root motion
    // flies the aircraft: the flight velocity moves towards the motion's own (by a share that
    // grows at Gameplay_Airborne_SpecialMoveBlendSpeed per 1/30 s), and the entity's matrix
    // turns and moves by it. The flight body takes the matrix, with the pitch and the bank it
    // holds, so that the next flight step flies on from the turned aircraft.
    void fAnimateMT(Ekr::f32 frameTime) override;
    Ekr::f32 fMotionBlend() const noexcept { return mMotionBlend; }
    // The autopilot's input without a player in control, then the flight step; a bank the root
    // motion gave this frame stays (the flight step rebuilds the aircraft from its angles, whose
    // bank chases the roll input).
    void fPhysicsMT(Ekr::f32 frameTime) override;
    // A local pilot's input (tAirborneLogicPilot.cpp): the right stick turns (x) and pitches
    // (its y turned over), the left stick's y plus 1 is the throttle (0 minimum, 1 cruise, 2 top
    // speed); while the engine's start-up flies the aircraft it holds no speed of its own. The
    // bomb-mode action toggles bomb mode (unless locked); a boost runs at throttle 2 with its
    // fraction as the boost; in bomb mode or during the 180 turn the nose is held level. Special
    // moves and the flight box follow (fChooseSpecialMove, fFlightBoxStep).
    Ekr::Physics::tAirborneInput fPilotInput(const tPlayer& pilot, Ekr::f32 dt);
    // The move the roll actions choose this frame: both held the 180 turn at once; one held for
    // longer than Gameplay_Airborne_SpecialMoveTiming that side's roll; none -1 (the hold time
    // grows while one is held and is 0 when none is). No move while one plays.
    Ekr::s32 fChooseSpecialMove(bool left, bool right, Ekr::f32 dt);
    // Starts the move: GAME_EVENT_DO_SPECIAL_MOVE with the move to the entity, and the tutorial's
    // special-move event with the unit id and the move.
    void fDoSpecialMove(Ekr::s32 move);
    // The flight box of the team: a point the aircraft would reach (its velocity times
    // Gameplay_Airborne_FlightBoxDamper flight-model steps of 1/60 s ahead, at every frame step)
    // outside the box's bounds turns it round (the 180 turn, when its nose points away from the
    // box and no move plays), and over the box's top pitches it down at least as much as
    // steering to the box's height asks.
    void fFlightBoxStep(Ekr::Physics::tAirborneInput& input);
    static constexpr Ekr::u32 cFlightInputSet = 3;
    static constexpr Ekr::u32 cActionBombMode = 20;
    static constexpr Ekr::u32 cActionRollLeft = 33;
    static constexpr Ekr::u32 cActionRollRight = 34;
    // Bomb mode: on, the banks listed to enable in bomb mode are enabled and those listed to
    // disable are not; off the other way round; with no player in control every listed bank is
    // enabled. While locked (an aircraft handed over by a barrage) the pilot cannot leave it.
    void fSetBombMode(bool on);
    bool fBombMode() const noexcept { return mBombMode != 0; }
    void fSetBombModeLocked(bool on) noexcept { mBombModeLocked = on ? 1 : 0; }
    void fApplyBombBanks();
    void fAddEnableBombBank(Ekr::s32 bank) { mEnableBombBanks.push_back(bank); }
    void fAddDisableBombBank(Ekr::s32 bank) { mDisableBombBanks.push_back(bank); }
    // Script "StartSpecialMove" and "StopSpecialMove".
    void fStartSpecialMove(Ekr::s32 move) override;
    void fStopSpecialMove() override;
    bool fSpecialMove() const noexcept { return mSpecialMove != 0; }
    bool fSpecialMoveTurn() const noexcept { return mSpecialMoveTurn != 0; }
    Ekr::f32 fRollButtonTime() const noexcept { return mRollButtonTime; }
    // The jet's engine points and effects (script "InitializeJetEngineFx", "SetEngineFxLocal",
    // "SetBoostFxLocal"). The engine effects start once: at the take-off animation's engine-start
    // key frame (which also fires the boost effect and plays "fighter_jet_takeoff_rumbles"), or
    // when the start-up ends without one. A pilot's boost fires the boost effect.
    void fInitializeJetEngineFx(const char* engineFx, const char* boostFx);
    void fSetEngineFxLocal(Ekr::s32 value) noexcept { mJetFx.mEngineFxLocal = value; }
    void fSetBoostFxLocal(Ekr::s32 value) noexcept { mJetFx.mBoostFxLocal = value; }
    const tJetEngineFx& fJetFx() const noexcept { return mJetFx; }
    bool fEngineStarted() const noexcept { return mEngineStarted != 0; }
    void fStartup(bool on) override;
    static constexpr Ekr::u32 cKeyFrameEngineStart = 8;
    // Contrails: at the spawn every direct child named "conTrail" gets a tracer of the row of the
    // game's tracer table named by script "ConTrailTracerName" (none for a name the table lacks);
    // each physics step the first point's speed through the world, within the band from the
    // lowest to the top speed, gives their intensity (fContrailIntensity), which the move step
    // hands to each tracer.
    const Ekr::tStringPtr& fConTrailTracerName() const noexcept { return mConTrailTracerName; }
    void fSetConTrailTracerName(const Ekr::tStringPtr& name) { mConTrailTracerName = name; }
    Ekr::u32 fContrailCount() const noexcept { return static_cast<Ekr::u32>(mContrails.size()); }
    Ekr::f32 fContrailIntensityNow() const noexcept { return mContrailIntensity; }
    // 0 below 0.2 of the band, 1 from its top, the share itself between.
    static Ekr::f32 fContrailIntensity(Ekr::f32 share) noexcept;
    static constexpr Ekr::u32 cAudioDestroyed = 0xE580CC03;
    // A local player taking the controls gets the aircraft camera; bomb mode starts off.
    void fOnUserControlBegin(tPlayer& player, Ekr::u32 seat) override;
    // The speed within the band from the lowest to the top speed: (speed - min) / (max - min),
    // 0 for an empty band.
    Ekr::f32 fSpeedFraction() const noexcept;
    // The engine's strain as its sound follows it, gliding at Gameplay_Vehicle_Audio_DriveLerp.
    Ekr::f32 fAudioStrain() const noexcept { return mAudioStrain; }
    static constexpr Ekr::u32 cAudioSpeedParam = 0x26341EDE;
    static constexpr Ekr::u32 cAudioStrainParam = 0x8B3F6EE7;
    static constexpr Ekr::u32 cAudioRollParam = 0x2F72B47B;
    static constexpr Ekr::u32 cAudioPitchParam = 0x326644C4;
    // The entity follows the flight body; after the ground grace time a probe hit destroys it.
    void fMoveST(Ekr::f32 frameTime) override;
    // An aircraft meets the ground through its flight body's probes, not the swept test.
    void fDoCollisionTest(Ekr::f32) override {}
    // The path's step and the aircraft's timers.
    void fThinkST(Ekr::f32 frameTime) override;
    // At the end of a path that is not the goal's: another flight path, else the goal's road,
    // else the aircraft destroys itself.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    // A hit from another team on an AI aircraft that follows its path makes it evade first; the
    // lethal one starts the crash.
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;
    // A pilot leaving the cockpit leaves the aircraft to crash: bomb mode goes off, his aircraft
    // cameras go, the crash starts, the aircraft destroys itself and its engine counts as off.
    void fOnUserControlEnd(tPlayer& player) override;
    // Alive: floor((1 - health) x (last state - 3)). Dead: the last state when it crashed or is
    // out of bounds, else the death state chosen by the first lethal hit, the last state - 2 when
    // the hit came along the aircraft's right (+x) axis, else the last state - 1.
    Ekr::s32 fDamageStateForHit(const tHitRecord& hit, const tDamageResult& result) const override;
    // Once: ground contact destroys it from now on, leaving the level's box may destroy it, and
    // the crash sound plays; an aircraft under way (started, or its speed under control) goes
    // into the flight body's crash spiral and lets its players out at the next think step.
    void fStartCrash();
    bool fCrashing() const noexcept { return mCrashing != 0; }
    Ekr::s32 fDeathState() const noexcept { return mDeathState; }
    static constexpr Ekr::u32 cAudioCrash = 0xED4A6F69;

    // The floats of the description from the unit's "AIRBORNE" row (missing cells read 0), the
    // pitch limit pi/4 and the probe filter 1; column 16 is the unit's throttle blend rate.
    void fReadDescription(Ekr::Physics::tAirborneDescription& description);
    // The autopilot's input for the frame: steering at the look-ahead point (or the replicated
    // segment's), throttle 2s - 1 plus the bias; the default input without path points.
    Ekr::Physics::tAirborneInput fAutopilotInput() const;
    // The throttle of the autopilot on a replicated segment: 0 ahead of the replicated progress
    // or facing away from it, + the speed-up delta far behind, - the slow-down delta close by.
    static Ekr::f32 fNetThrottle(Ekr::f32 throttle, Ekr::f32 behind, Ekr::f32 facing) noexcept;
    // The index of a draw r in [0, 1) among n candidates: floor(r (n - 0.02) + 0.01).
    static Ekr::u32 fCandidateIndex(Ekr::f32 r, Ekr::u32 n) noexcept;

    void fSetRandomFlyTime(Ekr::f32 seconds);
    Ekr::f32 fRandomFlyTime() const noexcept { return mRandomFlyTime; }
    bool fTryAlternativePath(bool force);
    void fEvade();
    bool fGoToGoal();
    bool fHeadingForGoal() const noexcept { return mHeadingForGoal != 0; }
    bool fEvasionDisabled() const noexcept { return mDisableEvasion != 0; }
    void fSetEvasionDisabled(bool on) noexcept { mDisableEvasion = on ? 1 : 0; }
    Ekr::f32 fNewPathTimeout() const noexcept { return mNewPathTimeout; }
    Ekr::f32 fSpeedUpTime() const noexcept { return mSpeedUpTime; }
    bool fCrashed() const noexcept { return mCrashed != 0; }
    Ekr::f32 fAIThrottleBias() const noexcept { return mAIThrottleBias; }

private:
    // The flight paths the aircraft may take next: those of its path's name and its team other
    // than the running one, else the running one.
    Ekr::tGrowableArray<Ekr::tPathEntity*> fAlternativeStarts() const;
    bool fTakeAlternative(const Ekr::tGrowableArray<Ekr::tPathEntity*>& starts);
    void fRestartPath(Ekr::tPathEntity* start);
    // After the flight step: the bank the root motion gave this frame, about the aircraft's nose.
    void fKeepRootMotionBank();

    Ekr::Physics::tAirbornePhysics mFlight;
    Ekr::u8 mHeadingForGoal = 0;
    Ekr::u8 mDisableEvasion = 0;
    Ekr::u8 mCrashed = 0;
    Ekr::u8 mCrashing = 0;
    // Chosen by the first lethal hit.
    mutable Ekr::s32 mDeathState = -1;
    // Ground contact destroys the aircraft.
    Ekr::u8 mDoCollisionTest = 1;
    Ekr::f32 mGroundGraceTime = 3.0f;
    Ekr::f32 mRandomFlyTime = 0.0f;
    Ekr::f32 mNewPathTimeout = -1.0f;
    Ekr::f32 mSpeedUpTime = -1.0f;
    Ekr::f32 mAIThrottleBias = 0.0f;
    Ekr::u8 mBombMode = 0;
    Ekr::u8 mBombModeLocked = 0;
    Ekr::u8 mSpecialMove = 0;
    Ekr::u8 mSpecialMoveTurn = 0;
    Ekr::u8 mTopSpeedFxPlayed = 0;
    Ekr::u8 mEngineStarted = 0;
    tJetEngineFx mJetFx;
    Ekr::tStringPtr mConTrailTracerName;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mContrailPoints;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mContrails;
    Ekr::Math::tVec3f mContrailLastPos{0.0f, 0.0f, 0.0f};
    Ekr::f32 mContrailIntensity = 0.0f;
    void fSpawnContrails();
    void fStepContrails(Ekr::f32 dt);
    Ekr::f32 mRollButtonTime = 0.0f;
    // The share of the root motion in the flight velocity.
    Ekr::f32 mMotionBlend = 0.0f;
    // The bank the root motion turned the aircraft to this frame, kept through the flight step.
    Ekr::u8 mRootMotionTurned = 0;
    Ekr::f32 mRootMotionBank = 0.0f;
    Ekr::f32 mAudioStrain = 0.0f;
    std::vector<Ekr::s32> mEnableBombBanks;
    std::vector<Ekr::s32> mDisableBombBanks;
};
} // namespace Gav
