/*
 * Gives a turret the unit id, team and country of the nearest unit at or above it when it spawns,
 * then tilts its weapons with the view of the player controlling the vehicle. That view comes
 * through tMobileTurretServices; when none is given, the weapons keep the pitch they had.
 */
#include "game/vehicle/tMobileTurretLogic.hpp"
#include "game/vehicle/tMobileTurretServices.hpp"

#include "game/vehicle/tVehicleLogic.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tMobileTurretLogic::cClassToken{"tMobileTurretLogic"};

bool tMobileTurretLogic::fPlayerCamera(s32 player, Math::tMat3f& camera)
{
    // A negative player never reaches the services.
    return player >= 0 && tMobileTurretServices::fGet().fPlayerCamera(player, camera);
}

void tMobileTurretLogic::fOnSpawn()
{
    tUnitLogic* platform = nullptr;
    for (tEntity* e = fOwnerEntity(); e != nullptr && platform == nullptr; e = e->fParent())
    {
        platform = tUnitLogic::fFromEntity(e);
    }
    mHasPlatform = platform != nullptr;
    // The base class spawns before the identity is copied, so the platform's values replace any it
    // may set.
    tAnimatedBreakableLogic::fOnSpawn();
    if (platform != nullptr)
    {
        // Copies first: the platform may be this turret.
        const tStringPtr unitId = platform->fUnitId();
        const s32 team = platform->fTeam();
        const tStringPtr country = platform->fCountry();
        fSetUnitID(unitId);
        fSetTeam(team);
        fSetCountry(country);
    }
}

// The height of the view axis is the sine of the pitch, so 0.5 gives 30 degrees. The clamp matters
// because rounding can push a unit axis just past 1, where asin yields NaN.
f32 tMobileTurretLogic::fCameraPitch(const Math::tMat3f& camera) noexcept
{
    return std::asin(std::clamp(camera.fZAxis().y, -1.0f, 1.0f)) * 57.295776f;
}

void tMobileTurretLogic::fMoveST(f32)
{
    tVehicleLogic* vehicle = tVehicleLogic::fFromEntityOrAncestor(fOwnerEntity());
    if (vehicle == nullptr)
    {
        return;
    }
    const s32 player = vehicle->fControllingPlayer();
    Math::tMat3f camera = Math::tMat3f::cIdentity;
    if (!fPlayerCamera(player, camera))
    {
        return;
    }
    const f32 pitch = fCameraPitch(camera);
    for (tVehicleSeat& seat : vehicle->fSeats())
    {
        // Seats of the vehicle that belong to other entities are passed over, so one turret does
        // not tilt another's weapons.
        if (fFromEntity(seat.mEntity.fGetEntity()) != this)
        {
            continue;
        }
        for (const tWeaponPtr& weapon : seat.mWeapons)
        {
            weapon->fSetPitchClamped(pitch);
        }
    }
}

void tMobileTurretLogic::fDebugText(std::ostream& out)
{
    out << "tMobileTurretLogic:\n";
    out << "My Team: " << fTeam() << "\n";
    if (mHasPlatform)
    {
        out << "Platform: \n";
    }
    if (const tVehicleLogic* vehicle = tVehicleLogic::fFromEntityOrAncestor(fOwnerEntity()))
    {
        out << "Owner Vehicle Team: " << vehicle->fTeam() << "\n";
    }
    tUnitLogic::fDebugText(out);
}

void tMobileTurretLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind("MobileTurretLogic",
                          tScriptDerivedClass<tMobileTurretLogic, tAnimatedBreakableLogic,
                                              tScriptCountedAlloc<tMobileTurretLogic>>(vm.fVm()));
}
} // namespace Gav
