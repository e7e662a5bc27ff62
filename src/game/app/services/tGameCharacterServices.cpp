/*
 * Forwards questions and requests about seats, vehicle bases and a player's interactions to the
 * application, the player or the vehicle logic on an entity. A vehicle base ride begins by placing
 * the vehicle and handing it the player, and ends by releasing that player; the camera and
 * acceleration queries read the same vehicle logic. A base without vehicle logic is tolerated:
 * changes do nothing and queries return null or false.
 */
#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/vehicle/air/tHoverLogic.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
// Gives the first table of the level's context animation file, or null when the file is absent or
// holds no table.
const Ekr::lip::tDataTable* tGameCharacterServices::fContextTable() const
{
    const Ekr::lip::tDataTableFile* file = mApp.fLevelTable(tGameApp::cContextAnimsTable);
    return file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
}

Ekr::tEntity* tGameCharacterServices::fFindSeat(Ekr::s32 team, const Ekr::Math::tVec3f& point, Ekr::s32& seat)
{
    return tVehicleLogic::fFindSeat(team, point, seat);
}

bool tGameCharacterServices::fOneManArmy() const
{
    // Both values must match: map type 3 with another challenge mode gives false.
    const tLevelLoadInfo& level = mApp.fCurrentLevelLoadInfo();
    return level.mMapType == 3 && level.mChallengeMode == 4;
}

bool tGameCharacterServices::fHostJetpack() const
{
    tPlayer* host = mApp.fNetwork() ? mApp.fNetwork()->fHostPlayer() : nullptr;
    // Player 0 stands in when there is no network or the network reports no host.
    if (host == nullptr)
    {
        host = mApp.fPlayer(0);
    }
    return host != nullptr && host->fJetpackFlag();
}

void tGameCharacterServices::fMarkVehicleBase(Ekr::tEntity& base)
{
    if (tVehicleLogic* vehicle = tVehicleLogic::fFromEntity(&base))
    {
        vehicle->fSetVehicleBaseFlag(true);
    }
}

void tGameCharacterServices::fStartVehicleBaseRide(Ekr::tEntity& base, tPlayer* player,
                                                   const Ekr::Math::tMat3f& placement,
                                                   const Ekr::Math::tMat3f& facing)
{
    tVehicleLogic* const vehicle = tVehicleLogic::fFromEntity(&base);
    if (vehicle == nullptr)
    {
        return;
    }
    vehicle->fSetPlacement(placement);
    // The hover's flight physics takes the placement separately from the vehicle logic, so both
    // are given the same matrix to start the ride in agreement.
    if (tHoverLogic* hover = Ekr::fLogicCast<tHoverLogic>(vehicle))
    {
        hover->fPhysics().fTeleport(placement);
    }
    vehicle->fSetUserPlayer(player, true);
    if (tUnitCameraState* camera = fVehicleBaseCamera(base))
    {
        camera->fSetFromMatrix(facing);
    }
}

void tGameCharacterServices::fEndVehicleBaseRide(Ekr::tEntity& base, tPlayer* player)
{
    if (tVehicleLogic* vehicle = tVehicleLogic::fFromEntity(&base))
    {
        vehicle->fSetUserPlayer(player, false);
    }
}

// A hover answers with its own camera state, other vehicles with the driver's, so callers must
// still check for null.
tUnitCameraState* tGameCharacterServices::fVehicleBaseCamera(Ekr::tEntity& base)
{
    tVehicleLogic* const vehicle = tVehicleLogic::fFromEntity(&base);
    if (tHoverLogic* hover = vehicle != nullptr ? Ekr::fLogicCast<tHoverLogic>(vehicle) : nullptr)
    {
        return &hover->fCameraState();
    }
    return vehicle != nullptr ? vehicle->fDriverCameraState() : nullptr;
}

bool tGameCharacterServices::fVehicleBaseAcceleration(const Ekr::tEntity& base, Ekr::f32 dt,
                                                      Ekr::Math::tVec3f& acceleration)
{
    // Only a hover base has one: the force on its flight over its mass and the frame.
    tVehicleLogic* const vehicle = tVehicleLogic::fFromEntity(&base);
    const tHoverLogic* const hover = vehicle != nullptr ? Ekr::fLogicCast<tHoverLogic>(vehicle) : nullptr;
    if (hover == nullptr)
    {
        return false;
    }
    const Ekr::Physics::tHoverPhysics& flight = hover->fPhysics();
    // With mass 2, a frame of 0.05 and force 10 the scale is 0.1 and the result 100; a zero frame
    // or mass gives a zero vector instead of a division by zero.
    const Ekr::f32 scale = flight.mMass * dt;
    acceleration = scale > 0.0f ? flight.mForce / scale : Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    return true;
}

void tGameCharacterServices::fClearVehicleBaseRequest(Ekr::tEntity& base)
{
    if (tVehicleLogic* vehicle = tVehicleLogic::fFromEntity(&base))
    {
        vehicle->fClearRequestFlag();
    }
}

bool tGameCharacterServices::fUseNearbyBuildSite(tPlayer& player)
{
    return player.fUseNearbyBuildSite();
}

Ekr::tEntity* tGameCharacterServices::fSpawnHeroUnit(tPlayer& player)
{
    return player.fSpawnHeroUnit();
}

bool tGameCharacterServices::fOpenPurchaseMenu(tPlayer& player)
{
    return player.fOpenPurchaseMenu(player.fNearbyBatteryCharger());
}

void tGameCharacterServices::fSetActionPrompt(tPlayer& player, Ekr::s32 state)
{
    player.fSetInteractPrompt(state);
}
} // namespace Gav
