#include "game/objects/tWheeledVehicleLogic.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"

#include <iterator>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;

const Ekr::tLogicClassToken tWheeledVehicleLogic::cClassToken{"tWheeledVehicleLogic"};


Ekr::tLogic* tWheeledVehicleLogic::fQueryDerived(const Ekr::tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tVehicleLogic::fQueryDerived(token);
}

tWheeledVehicleLogic* tWheeledVehicleLogic::fFromEntity(Ekr::tEntity* entity) noexcept
{
    return static_cast<tWheeledVehicleLogic*>(
        Ekr::fLogicCast<tWheeledVehicleLogic>(tUnitLogic::fFromEntity(entity)));
}

Ekr::tScriptObject tWheeledVehicleLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    return Ekr::fScriptClassData<tWheeledVehicleLogic>().fIsMade()
               ? Ekr::fMakeScriptInstance<tWheeledVehicleLogic>(vm, this)
               : tUnitLogic::fMakeOwnScriptInstance(vm);
}

void tWheeledVehicleLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cDriveRunLists, static_cast<u32>(std::size(cDriveRunLists)), pauseMask != 0);
    tVehicleLogic::fOnPause(pauseMask);
}

void tWheeledVehicleLogic::fOnSpawn()
{
    tVehicleLogic::fOnSpawn();
    Ekr::tEntity* owner = fOwnerEntity();
    mPhysics.fTeleport(owner->fGetMatrix());
}

void tWheeledVehicleLogic::fOnDelete()
{
    tVehicleLogic::fOnDelete();
}

void tWheeledVehicleLogic::fDrive(f32 dt)
{
    Ekr::Physics::tVehicleDriveInput controls;
    if (fPath().fRingCount() > 0)
    {
        mDriveState.fDriveAlongPath(controls, mPhysics, *this, fPath(), dt);
    }
    else if (dt > 0.0f)
    {
        mPhysics.fComputeThrottleBrake(0.0f, mPhysics.fForwardSpeed(), dt, controls, 0.0f);
    }
    mPhysics.fSetDriveInput(controls);
}

void tWheeledVehicleLogic::fPhysicsMT(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    fDrive(dt);
    mPhysics.fStep(*this, dt);
    tVehicleLogic::fPhysicsMT(frameTime);
}

void tWheeledVehicleLogic::fMoveST(f32 frameTime)
{
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(mPhysics.mTransform);
    }
    tVehicleLogic::fMoveST(fScaledFrameTime(frameTime));
}

void tWheeledVehicleLogic::fThinkST(f32 frameTime)
{
    tVehicleLogic::fThinkST(frameTime);
}
} // namespace Gav
