#pragma once

// The wheeled vehicle logic (script class "WheeledVehicleLogic"): a tank's or car's unit with its
// drive physics and its unit path. At spawn the unit's "VEHICLE" row and its children named for
// the chassis ("vehicleShape"), the wheels ("LFW", "RFW", "LRW", "RRW") and the fenders ("LFF",
// "RFF", "LRF", "RRF") describe the body. An AI-driven one drives its path every physics step
// (the drive input of tVehicleDriveState, or the brakes while it has no point to go to), the
// body is stepped, the entity, its wheels and fenders follow the body, the transmission shifts
// for the engine's sound, and the path is updated in the think step; a vehicle whose route
// ended inside an enemy goal box's zone reaches that goal.

#include "engine/fx/tFxSystem.hpp"
#include "engine/scene/vehicles/tVehicle.hpp"
#include "game/camera/tUnitCameraState.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/vehicle/tNetVehicleControlSync.hpp"
#include "game/vehicle/tVehicleDriveState.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/vehicle/tVehicleTransmission.hpp"
#include "game/vehicle/tWheeledVehiclePhysics.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tCharacterLogic;

class tWheeledVehicleLogic : public tDerivedLogic<tWheeledVehicleLogic, tVehicleLogic>,
                             public tNetVehicleInputController
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // Act, physics, move and think.
    static constexpr Ekr::u32 cDriveRunLists[] = {3, 4, 6};

    // A vehicle's path ends within 2 of its last point; its boost is "wheeled_vehicle_boost".
    tWheeledVehicleLogic();

    Ekr::Physics::tVehicle& fDrivePhysics() noexcept { return mPhysics->mBody; }
    const Ekr::Physics::tVehicle& fDrivePhysics() const noexcept { return mPhysics->mBody; }
    Ekr::tPhysical* fPhysical() override { return &mPhysics->mBody; }
    const tVehicleDriveState& fDriveState() const noexcept { return mPhysics->mDrive; }
    Ekr::Math::tVec3f fVelocity() const override { return mPhysics->mBody.mVelocity; }
    Ekr::Math::tVec3f fVelocityAtPoint(const Ekr::Math::tVec3f& point) const override
    {
        return mPhysics->mBody.fVelocityAt(point);
    }
    Ekr::Math::tMat3f fPhysicsXForm() const override { return mPhysics->mBody.mTransform; }
    Ekr::f32 fTopSpeed() const override { return mPhysics->mBody.fMaxSpeed(); }

    // An instance of "WheeledVehicleLogic" where the VM made that class, else the unit's.
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override;
    // Script class "WheeledVehicleLogic" (its "UnitPath"), after "VehicleLogic".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // A hit with a hit position throws the riders off first. An explosion's hit pushes the body
    // up at the hit point (at its centre for a hit without one): mass x 30 times what the impulse
    // budget lets through of the body's hit factor times the damage (with a hit point at least
    // 0.25, tripled).
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;
    // The recoil of the vehicle's own weapon: what the budget lets through of the impulse pushes
    // against the direction at the point (in the vehicle's space), scaled along the body's axes
    // by its side, up (less the lift) and forward factors, times mass x 30.
    void fApplyWeaponEffect(const Ekr::Math::tVec3f& direction, const Ekr::Math::tVec3f& localPoint,
                            Ekr::f32 impulse);
    // The budget that limits the pushes: an addition raises it to at most the body's impulse cap
    // and gives the rise; the think step drains it by the cap per second.
    Ekr::f32 fAddImpulse(Ekr::f32 amount) noexcept;
    Ekr::f32 fImpulseBudget() const noexcept { return mImpulseBudget; }
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fPhysicsMT(Ekr::f32 frameTime) override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fThinkST(Ekr::f32 frameTime) override;

    // The drive of a step: along the path while it has a point, else braking to a stop; the
    // input goes to the body. A logged step writes the vehicle's place to the UnitPath log.
    void fDrive(Ekr::f32 dt, bool logged = true);
    // A vehicle that drives its path finds its input and moves in steps of at most cDriveStep,
    // as many as the frame takes, each step's input from where the last one left the vehicle:
    // so the way it drives does not depend on the frame step (the input held through a long
    // frame would steer it late and its steering would answer by more than the same time in
    // short frames). A frame of 1/20 s drives three steps of 1/60 s.
    static constexpr Ekr::f32 cDriveStep = 1.0f / 60.0f;
    static Ekr::u32 fDriveSteps(Ekr::f32 dt) noexcept;
    // This vehicle's steps of a frame: one for a body in full dynamics.
    Ekr::u32 fBodyDriveSteps(Ekr::f32 dt) const noexcept;
    // The frame's drive steps; the first one's input already given (by the AI goal's tick).
    void fDriveAndStep(Ekr::f32 dt, bool firstGiven);
    // The control goals' ticks give the body its input: the AI goal's from the path (for the
    // frame's first drive step; the physics step drives the others), the user goal's from a
    // local driver (then the shared ticks). The next physics step uses it; a vehicle no control
    // goal ticks finds its input in its physics step.
    void fAIControlTick(Ekr::f32 frameTime) override;
    void fUserControlTick(Ekr::f32 frameTime) override;
    bool fDrivenByGoal() const noexcept { return mDrivenByGoal; }

    // The driver's input as the vehicle's control state sends it in a networked game: the
    // steering, then one byte each for the handbrake, the reversed steering and a running
    // burnout. The input received from the machine that drives the vehicle steers it here while
    // this machine does not drive it (its transform glides to the driver's meanwhile).
    tNetVehicleInput fCurrentNetInput() const override;
    void fApplyNetInput(const tNetVehicleInput& input) override { mRemoteInput = input; }
    const tNetVehicleInput& fRemoteInput() const noexcept { return mRemoteInput; }
    // The driver's drive, in place of the path's while a local player sits in seat 0. His
    // pad's right stick turns the driver's camera state first. With the camera centring on
    // (script "CameraAutoCenteringRotation", the default) the vehicle steers towards the camera's
    // heading, at Gameplay_Vehicle_CameraCenteringRotation_SpeedFactorStationary below 0.1
    // forward speed, else ..._SpeedFactorMobile, and the left stick's y asks for that share of
    // the top speed; with it off the left stick is a direction in the camera's view: the body
    // steers towards it (turning round when it points behind, the speed then backwards) as fast
    // as the stick is pushed. A tracked vehicle drives with its pedals instead (fDriveTracked).
    // Without a pad the vehicle brakes to a halt. The drive torque follows the gear's ratio, and
    // nothing drives while a shift runs.
    void fDriveByPlayer(const tPlayer& driver, Ekr::f32 dt);
    // The steering towards the camera's horizontal heading (cx, cz) of a vehicle heading (vx, vz)
    // at a forward speed: -k dt sign(v) sqrt|v| with v = cz vx - cx vz.
    static Ekr::f32 fCenteringSteer(const Ekr::Math::tVec3f& camera, const Ekr::Math::tVec3f& heading,
                                    Ekr::f32 forwardSpeed, Ekr::f32 dt) noexcept;
    // The pedals of a tracked vehicle: throttle and brake from accelerate and decelerate, held a
    // moment at rest the reverse engages (the pedals swap); accelerate pressed against the brake at
    // rest starts a burnout that fades over Gameplay_Vehicle_BurnoutFadeTime.
    void fDriveTracked(const tPlayer& driver, Ekr::Physics::tVehicleDriveInput& controls, Ekr::f32 dt);
    bool fCameraAutoCentering() const noexcept { return mCameraAutoCentering; }
    void fSetCameraAutoCentering(bool on) noexcept { mCameraAutoCentering = on; }
    // The aim of the driver's (0) and the gunner's (1) camera; the seat's camera stands on the
    // body's position. Their pitch limits are the row's column 24 (degrees); the driver's side
    // range is half the unit's turret arc each way.
    tUnitCameraState& fCameraState(Ekr::u32 seat) noexcept
    {
        return mPhysics->mCameraStates[seat < 2 ? seat : 1];
    }
    tUnitCameraState* fDriverCameraState() noexcept override { return &mPhysics->mCameraStates[0]; }
    // The body is teleported with the entity.
    void fSetPlacement(const Ekr::Math::tMat3f& placement) override;
    const tUnitCameraState& fCameraState(Ekr::u32 seat) const noexcept
    {
        return mPhysics->mCameraStates[seat < 2 ? seat : 1];
    }
    // The lag camera's settings from the row: columns 21 (degrees, kept in radians), 22 (a
    // factor of the speed fraction) and 23 (a rate per 1/30 s).
    Ekr::f32 fLagCameraAngle() const noexcept { return mLagCameraAngle; }
    Ekr::f32 fLagCameraSpeedFactor() const noexcept { return mLagCameraSpeedFactor; }
    Ekr::f32 fLagCameraRate() const noexcept { return mLagCameraRate; }
    Ekr::f32 fReverseBlend() const noexcept { return mReverseBlend; }
    // Script "SetWheelDustZivedPath": the effect the spawn plays at each rear wheel (the rear
    // half of the wheel slots), as the vehicle's child at the wheel's place; each move step its
    // emission is the speed fraction.
    void fSetWheelDustPath(const char* path)
    {
        mWheelDustPath = Ekr::tFilePathPtr(path != nullptr ? path : "");
    }
    Ekr::u32 fWheelDustCount() const noexcept { return static_cast<Ekr::u32>(mWheelDust.size()); }
    const Ekr::Effects::tFxSystem* fWheelDust(Ekr::u32 i) const noexcept
    {
        return mWheelDust[i].fGetRawPtr();
    }
    Ekr::f32 fBurnoutTime() const noexcept { return mBurnoutTime; }

    static constexpr const char* cTableName = "VEHICLE";
    // The control profile of the pedals.
    static constexpr Ekr::u32 cVehicleInputSet = 4;
    // What the body's ground probes look for.
    static constexpr Ekr::u32 cTagGround = 1u << 0;
    // The body's description from the unit's "VEHICLE" row (a missing cell reads 0) and the
    // wheel and chassis children; false, the description untouched, without a row.
    bool fReadDescription(Ekr::Physics::tVehicleDescription& description);
    // The body's description with the row read into it again, applied.
    void fApplyTable() override;
    // Handed to the body.
    void fSetPhysicsParameter(const void* parameter, Ekr::f32 value) override
    {
        mPhysics->mBody.fSetPhysicsParameter(parameter, value);
    }
    // Wheel and fender entities by slot (front left, front right, rear left, rear right); null
    // where the vehicle has none.
    static constexpr Ekr::u32 cWheelSlots = 4;
    Ekr::tEntity* fWheel(Ekr::u32 slot) const noexcept { return mWheels[slot].fGetRawPtr(); }
    Ekr::tEntity* fFender(Ekr::u32 slot) const noexcept { return mFenders[slot].fGetRawPtr(); }
    // The body's wheel of the slot, -1 for none.
    Ekr::s32 fBodyWheel(Ekr::u32 slot) const noexcept { return mBodyWheel[slot]; }
    bool fTracked() const noexcept { return mTracked; }
    const tVehicleTransmission& fTransmission() const noexcept { return mPhysics->mTransmission; }

    // A local player taking a seat gets the vehicle's camera on his stack: a tVehicleCamera for a
    // tracked vehicle, else a tVehicleLagCamera; the seat's camera state first looks along the
    // nose. Leaving, his cameras of that kind go.
    void fOnUserControlBegin(tPlayer& player, Ekr::u32 seat) override;
    void fOnUserControlEnd(tPlayer& player) override;
    // The engine's own start and stop sounds, then the shared ones.
    void fStartup(bool on) override;
    void fShutDown(bool on) override;
    // "brake_lights": Gameplay_Vehicle_BrakesLightsActive while the body brakes (brake input or
    // handbrake), else Gameplay_Vehicle_BrakesLightsDormant; "leftTread" and "rightTread": the
    // treads' scroll offsets; other names as for any unit.
    void fQueryInstanceVector(Ekr::Math::tVector4<Ekr::f32>& out, const Ekr::tStringPtr& name,
                              Ekr::u32 index) override;
    static constexpr Ekr::u32 cAudioStart = 0xFBE4C227;
    static constexpr Ekr::u32 cAudioStop = 0xFCD33BBD;
    static constexpr Ekr::u32 cAudioShift = 0x3EA8E576;
    static constexpr Ekr::u32 cAudioShiftSwitch = 0x1F85DACD;
    static constexpr Ekr::u32 cAudioSpeedParam = 0x26341EDE;
    // The engine's pitch (half the RPM squared) and strain (the gear's ratio, times no shift
    // running, times the throttle), each gliding at Gameplay_Vehicle_Audio_RPMLerp and
    // ..._DriveLerp per 1/30 s.
    static constexpr const char* cAudioRpmParam = "VEHICLE_RPM";
    static constexpr const char* cAudioLoadParam = "VEHICLE_LOAD";
    Ekr::f32 fEngineLoad() const noexcept;
    Ekr::f32 fAudioRpm() const noexcept { return mAudioRpm; }
    Ekr::f32 fAudioLoad() const noexcept { return mAudioLoad; }
    // The surface under the front wheels: a change of either is sent as the "SURFACE_TYPE"
    // switch in the think step (the last one changed wins); the first goes out at the spawn.
    Ekr::s32 fPendingSurface() const noexcept { return mPendingSurface; }
    // The collision test with the body's contacts: the box is the chassis, a contact keeps the
    // shape's normal, what the vehicle runs into is pushed (and pushes back on its next move),
    // and a blocking contact goes to the body.
    void fDoCollisionTest(Ekr::f32 frameTime) override;
    Ekr::Math::tVec3f fCollisionResponse(tUnitLogic* hit, const Ekr::Physics::tContact& contact,
                                         Ekr::f32 impactStrength, bool& handled) override;
    void fOnBlockingContact(Ekr::f32 frameTime, const Ekr::Physics::tContact& contact) override;
    // While a player drives: every enemy soldier the collision test met that no player
    // controls takes 100 times its hit points, any other is thrown clear; "drove_over_infantry"
    // plays when one was met. The number killed.
    Ekr::u32 fRunOver();
    // The velocity a soldier run over but not killed flies off at: the vehicle's velocity plus,
    // scaled by the speed fraction but at least by 0.25, the horizontal direction from the
    // vehicle to him times Gameplay_Vehicle_CharacterLaunchHorz, ..._CharacterLaunchVert
    // upwards, and the random unit spread times ..._CharacterLaunchRand.
    static Ekr::Math::tVec3f fLaunchVelocity(const Ekr::Math::tVec3f& vehicleVelocity,
                                             const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& to,
                                             const Ekr::Math::tVec3f& spread,
                                             Ekr::f32 speedFraction) noexcept;
    // The weapon HUD's "SetWheelStats" for each of the body's two axles: (index, spin rate,
    // gripping, (lateral and lengthwise slip in g, compression), load, slip, temperature).
    void fShowWheelStats(tWeaponUI& hud) const;
    // Debug_Vehicle_ShowWheelBounds: the front-left wheel's box where the wheel stands (alpha
    // 0.25). Gameplay_Vehicle_Debug_RenderPrimaryWeaponTrajectory: a line 100 long along the
    // first weapon's horizontal aim, from the body at half the chassis' height.
    void fDrawWheelBounds() const;
    void fDrawTrajectory();
    // The front-left wheel's box (its radius half the height), empty without that wheel.
    const Ekr::Math::tAabbf& fWheelBounds() const noexcept { return mWheelBounds; }
    // 2 + 8 r, r drawn from the objective generator at spawn.
    Ekr::f32 fRandomScale() const noexcept { return mRandomScale; }
    // The shift switch's state for the step (0..5, higher as 5), reverse its own.
    static Ekr::u32 fShiftState(Ekr::s32 step, bool reverse) noexcept;

private:
    void fSetupPhysics();
    void fMoveWheels();
    // The sounds of the transmission and the speed.
    void fUpdateEngineSound(Ekr::f32 dt);
    void fNoteFrontSurfaces() noexcept;
    void fSendPendingSurface();
    void fSpawnWheelDust();
    void fLaunchCharacter(tCharacterLogic& character, const Ekr::tEntity& owner);

    // The body, the driver's state, the seats' cameras and the transmission, made with the
    // logic and kept as long as it is.
    tWheeledVehiclePhysicsPtr mPhysics{new tWheeledVehiclePhysics()};
    Ekr::tRefCounterPtr<Ekr::tEntity> mWheels[cWheelSlots];
    Ekr::tRefCounterPtr<Ekr::tEntity> mFenders[cWheelSlots];
    // The fenders' parent-relative matrices at spawn.
    Ekr::Math::tMat3f mFenderRest[cWheelSlots];
    Ekr::s32 mBodyWheel[cWheelSlots] = {-1, -1, -1, -1};
    bool mTracked = false;
    bool mDrivenByGoal = false;
    bool mDrivenAlongPathByGoal = false;
    tNetVehicleInput mRemoteInput;
    Ekr::f32 mCollideDt = 0.0f;
    bool mCameraAutoCentering = true;
    Ekr::f32 mLagCameraAngle = 0.0f;
    Ekr::f32 mLagCameraSpeedFactor = 0.0f;
    Ekr::f32 mLagCameraRate = 0.0f;
    Ekr::f32 mReverseBlend = 0.0f;
    Ekr::f32 mBurnoutTime = 0.0f;
    bool mBurnout = false;
    Ekr::f32 mImpulseBudget = 0.0f;
    Ekr::f32 mRandomScale = 0.0f;
    Ekr::Math::tAabbf mWheelBounds{Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f), Ekr::Math::tVec3f(0.0f, -1.0f, 0.0f)};
    Ekr::f32 mTrajectoryHeight = 0.0f;
    Ekr::tFilePathPtr mWheelDustPath;
    std::vector<Ekr::tRefCounterPtr<Ekr::Effects::tFxSystem>> mWheelDust;
    Ekr::f32 mAudioRpm = 0.0f;
    Ekr::f32 mAudioLoad = 0.0f;
    Ekr::s32 mFrontWheelSurface[2] = {3, 3};
    Ekr::s32 mPendingSurface = 3;
};
} // namespace Gav
