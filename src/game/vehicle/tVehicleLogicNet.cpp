// A vehicle's network replicator: its turret children, the events it records, the smoothing of
// a vehicle another machine drives.

#include "game/vehicle/tVehicleLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
namespace
{
void fAddTurretDescendants(tUnitNetSync& sync, Ekr::tEntity& entity)
{
    for (Ekr::u32 i = 0; i < entity.fChildCount(); ++i)
    {
        Ekr::tEntity* child = entity.fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        if (const tUnitLogic* unit = tUnitLogic::fFromEntity(child); unit != nullptr && unit->fIsTurret())
        {
            sync.fAddChild(child);
        }
        fAddTurretDescendants(sync, *child);
    }
}
} // namespace

void tVehicleLogic::fSetupNetSync()
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (!mNetSync || owner == nullptr)
    {
        return;
    }
    fAddTurretDescendants(*mNetSync, *owner);
    mNetSync->fInterpolator().fReset(mHomeXForm.fTranslation(), Ekr::Math::tQuatf(mHomeXForm));
}

bool tVehicleLogic::fHasNetAuthority() const noexcept
{
    for (Ekr::tEntity* e = fOwnerEntity(); e != nullptr; e = e->fParent())
    {
        const tVehicleLogic* vehicle = tVehicleLogic::fFromEntity(e);
        if (vehicle != nullptr && vehicle->mNetSync)
        {
            return vehicle->mNetSync->fIsAuthority();
        }
    }
    return true;
}

void tVehicleLogic::fTickNetSmoothing(Ekr::f32 frameTime)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (!mNetSync || owner == nullptr)
    {
        return;
    }
    // Driven by a player of this machine, or undriven here on the authority: its own transform.
    const tPlayer* driver = fControllingSeatPlayer();
    const bool drivenHere = driver != nullptr ? driver->fIsLocalUser() : mNetSync->fIsAuthority();
    if (drivenHere)
    {
        return;
    }
    mNetSync->fInterpolator().fUpdate(frameTime);
    owner->fMoveToXForm(mNetSync->fInterpolator().fXForm());
}
} // namespace Gav
