#pragma once

// The wheeled vehicle logic (script class "WheeledVehicleLogic"): a tank's or car's unit with its
// drive physics and its unit path. An AI-driven one drives its path every physics step (the
// drive input of tVehicleDriveState, or the brakes while it has no point to go to), the body is
// stepped, the entity follows the body, and the path is updated in the think step; a vehicle
// whose route ended inside an enemy goal box's zone reaches that goal.

#include "engine/scene/vehicles/tVehicle.hpp"
#include "game/objects/tUnitPath.hpp"
#include "game/objects/tVehicleDriveState.hpp"
#include "game/objects/tVehicleLogic.hpp"

namespace Gav
{
class tWheeledVehicleLogic : public tVehicleLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // Act, physics, move and think.
    static constexpr Ekr::u32 cDriveRunLists[] = {3, 4, 6};


    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    static tWheeledVehicleLogic* fFromEntity(Ekr::tEntity* entity) noexcept;

    Ekr::Physics::tVehicle& fDrivePhysics() noexcept { return mPhysics; }
    const Ekr::Physics::tVehicle& fDrivePhysics() const noexcept { return mPhysics; }
    Ekr::tPhysical* fPhysical() override { return &mPhysics; }
    const tVehicleDriveState& fDriveState() const noexcept { return mDriveState; }
    Ekr::Math::tVec3f fVelocity() const override { return mPhysics.mVelocity; }
    Ekr::Math::tVec3f fVelocityAtPoint(const Ekr::Math::tVec3f& point) const override
    {
        return mPhysics.fVelocityAt(point);
    }
    Ekr::Math::tMat3f fPhysicsXForm() const override { return mPhysics.mTransform; }
    Ekr::f32 fTopSpeed() const override { return mPhysics.fMaxSpeed(); }

    // An instance of "WheeledVehicleLogic" where the VM made that class, else the unit's.
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fPhysicsMT(Ekr::f32 frameTime) override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fThinkST(Ekr::f32 frameTime) override;

    // The per-frame drive: along the path while it has a point, else braking to a stop; the
    // input goes to the body.
    void fDrive(Ekr::f32 dt);

private:
    Ekr::Physics::tVehicle mPhysics;
    tVehicleDriveState mDriveState;
};
} // namespace Gav
