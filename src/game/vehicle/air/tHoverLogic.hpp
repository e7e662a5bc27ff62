#pragma once

// The hover vehicle logic (script class "HoverLogic"): a helicopter with its hover flight body.
// An AI helicopter flies its unit path on autopilot: the look-ahead point on the path is its
// target, the climb command holds the target's height, the heading faces the target (or the
// path's own facing at points flagged for it) and the move command is the wanted velocity less
// the current one, cut to length 1. Its description comes from the unit's "HELICOPTER" row. A
// probe child named "collisionProbe" that meets the ground sends GAME_EVENT_LAND. Player flight
// and its camera come with the vehicle's player control.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/vehicles/tHoverPhysics.hpp"
#include "game/camera/tUnitCameraState.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
namespace HoverDevVars
{
extern Ekr::tDevVarFloat gLookAheadMin;
extern Ekr::tDevVarFloat gLookAheadMax;
extern Ekr::tDevVarFloat gNetSpeedUpDistSqu;
extern Ekr::tDevVarFloat gNetSpeedDownDistSqu;
extern Ekr::tDevVarFloat gFlightBoxDamper;
extern Ekr::tDevVarFloat gFlightBoxSpring;
} // namespace HoverDevVars

class tHoverLogic : public tDerivedLogic<tHoverLogic, tVehicleLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // Physics, move, think and the ground test.
    static constexpr Ekr::u32 cFlightRunLists[] = {3, 4, 6, 10};
    static constexpr Ekr::u32 GAME_EVENT_LAND = 3;
    // The path point flag that makes the helicopter face along the path.
    static constexpr Ekr::u32 cTagFacePath = 0x2000;
    static constexpr const char* cTableName = "HELICOPTER";
    // The think step's sound: the speed over the top speed, the strain (gliding at
    // Gameplay_Vehicle_Audio_DriveLerp per 1/30 s) and the two tilts; the driver's gauges.
    static constexpr Ekr::u32 cAudioSpeedParam = 0x26341EDE;
    static constexpr Ekr::u32 cAudioStrainParam = 0x8B3F6EE7;
    static constexpr Ekr::u32 cAudioTiltXParam = 0x2F72B47B;
    static constexpr Ekr::u32 cAudioTiltZParam = 0x326644C4;
    Ekr::f32 fAudioStrain() const noexcept { return mAudioStrain; }

    tHoverLogic();

    Ekr::Physics::tHoverPhysics& fPhysics() noexcept { return mFlight; }
    const Ekr::Physics::tHoverPhysics& fPhysics() const noexcept { return mFlight; }
    Ekr::tPhysical* fPhysical() override { return &mFlight; }
    Ekr::Math::tVec3f fVelocity() const override { return mFlight.mVelocity; }
    Ekr::Math::tVec3f fVelocityAtPoint(const Ekr::Math::tVec3f& point) const override
    {
        return mFlight.fVelocityAt(point);
    }
    Ekr::Math::tMat3f fPhysicsXForm() const override { return mFlight.mTransform; }
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override;
    // Script class "HoverLogic", after "VehicleLogic".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // The description from the table, the body at the entity, the probe child; the path's
    // distance tolerance becomes 2.
    // A hit with a hit position throws the riders off first.
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fPhysicsMT(Ekr::f32 frameTime) override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fThinkST(Ekr::f32 frameTime) override;
    // The ground ray from 100 above the probe down to it.
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // A destroyed helicopter's body falls.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;

    // The floats of the description from the unit's "HELICOPTER" row (missing cells read 0);
    // column 3 is the unit's throttle blend rate.
    void fReadDescription(Ekr::Physics::tHoverDescription& description);
    // The autopilot's input for the frame (flag 2 alone without path points).
    Ekr::Physics::tHoverInput fAutopilotInput() const;
    // A local pilot's input: his aim stick turns the camera state (and with it the heading),
    // the movement stick is a motion in the camera's view (its x along the camera's side, its y
    // forward), climbing and descending are the actions 33 (down) and 34 (up) of the flight
    // controls (both held: neither). A motion that would leave the team's flight box within
    // Gameplay_Hover_FlightBoxDamper x dt is pushed back by Gameplay_Hover_FlightBoxSpring times
    // the distance and made of length 1, and no climb is let through above the box's top.
    Ekr::Physics::tHoverInput fPilotInput(const tPlayer& pilot, Ekr::f32 dt);
    // The motion of the flight-box rule for a motion m at the point the body will reach.
    static Ekr::Math::tVec3f fBoxedMotion(const Ekr::Math::tVec3f& motion, const Ekr::Math::tVec3f& clamped,
                                          const Ekr::Math::tVec3f& point) noexcept;
    static constexpr Ekr::u32 cFlightInputSet = 3;
    tUnitCameraState& fCameraState() noexcept { return mCameraState; }
    const tUnitCameraState& fCameraState() const noexcept { return mCameraState; }
    // Column 15: how fast the helicopter camera follows.
    Ekr::f32 fCameraResponse() const noexcept { return mCameraResponse; }
    // A local player taking the controls gets the hover camera; leaving, his hover cameras go.
    // Handed to the flight body.
    void fSetPhysicsParameter(const void* parameter, Ekr::f32 value) override
    {
        mFlight.fSetPhysicsParameter(parameter, value);
    }
    void fOnUserControlBegin(tPlayer& player, Ekr::u32 seat) override;
    void fOnUserControlEnd(tPlayer& player) override;
    // The move command cut to length 1; zero when it is within 1e-6 of zero.
    static Ekr::Math::tVec3f fLimitMove(const Ekr::Math::tVec3f& move) noexcept;
    // The wanted speed on a replicated path at the squared distance from its target: the top
    // speed far off, 0 close by.
    static Ekr::f32 fNetSpeed(Ekr::f32 speed, Ekr::f32 topSpeed, Ekr::f32 distanceSquared) noexcept;

private:
    Ekr::Physics::tHoverPhysics mFlight;
    Ekr::tRefCounterPtr<Ekr::tEntity> mGroundProbe;
    Ekr::u32 mLanded = 0;
    tUnitCameraState mCameraState;
    Ekr::f32 mCameraResponse = 0.0f;
    Ekr::f32 mAudioStrain = 0.0f;
};
} // namespace Gav
