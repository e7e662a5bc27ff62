#pragma once

// What characters ask of the game: the context-animation table ("DataTables/ContextAnims.tab")
// it keeps, a fresh hero for a player whose hero was destroyed, the vehicle seats a soldier may
// climb into, and the vehicle's side of a vehicle base a hero carries. The application provides
// it; without it there is no table, so no context box has a row, no hero comes back, no seat is
// offered and a vehicle base is carried and ridden as a plain entity.

#include "game/camera/tUnitCameraState.hpp"

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Ekr::lip
{
struct tDataTable;
}

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tPlayer;

class tCharacterServices : public tService<tCharacterServices>
{
public:
    virtual ~tCharacterServices() = default;

    // The table, null while none is loaded.
    virtual const Ekr::lip::tDataTable* fContextTable() const { return nullptr; }
    // A fresh hero unit for the player whose hero was destroyed; null when none comes.
    virtual Ekr::tEntity* fSpawnHeroUnit(tPlayer& /*player*/) { return nullptr; }
    // The "OneManArmy" mode: a soldier out of bounds goes home instead of away.
    virtual bool fOneManArmy() const { return false; }
    // The host player's jetpack flag: in "OneManArmy" a spawning hero then carries its base.
    virtual bool fHostJetpack() const { return false; }
    // The vehicle side of a hero's vehicle base (the entity spawned from its "VehicleBasePath"):
    // marked as a carried base once spawned; as a ride starts it takes the placement and the
    // player as its user, its camera turned as the hero's entity; as the ride ends it lets the
    // player go. Its velocity is its unit logic's.
    virtual void fMarkVehicleBase(Ekr::tEntity& /*base*/) {}
    virtual void fStartVehicleBaseRide(Ekr::tEntity& /*base*/, tPlayer* /*player*/,
                                       const Ekr::Math::tMat3f& /*placement*/,
                                       const Ekr::Math::tMat3f& /*facing*/)
    {
    }
    virtual void fEndVehicleBaseRide(Ekr::tEntity& /*base*/, tPlayer* /*player*/) {}
    // The base's camera state (its forward axis gives the rider's aim pitch, and the rider's
    // camera takes it when the ride ends); null when the base has none.
    virtual tUnitCameraState* fVehicleBaseCamera(Ekr::tEntity& /*base*/) { return nullptr; }
    // While ridden: the acceleration of a hover base over the frame (world space); false when
    // the base is none.
    virtual bool fVehicleBaseAcceleration(const Ekr::tEntity& /*base*/, Ekr::f32 /*dt*/,
                                          Ekr::Math::tVec3f& /*acceleration*/)
    {
        return false;
    }
    // The base's per-frame request flag, which its rider clears each think step.
    virtual void fClearVehicleBaseRequest(Ekr::tEntity& /*base*/) {}
    // The action prompt of the player shows the cover state (-1 none, 0 cover in reach, 1 in
    // cover, 2 leaving).
    virtual void fSetActionPrompt(tPlayer& /*player*/, Ekr::s32 /*state*/) {}
    // Opens the purchase menu of the player's purchase target; false without one.
    virtual bool fOpenPurchaseMenu(tPlayer& /*player*/) { return false; }
    // Uses the build site next to the player; false without one.
    virtual bool fUseNearbyBuildSite(tPlayer& /*player*/) { return false; }
    // The team's vehicle with a free seat in reach of the point (the last in the level's
    // lists), its seat in `seat`; null and -1 without one. Called from the run-list workers.
    virtual Ekr::tEntity* fFindSeat(Ekr::s32 /*team*/, const Ekr::Math::tVec3f& /*point*/, Ekr::s32& seat)
    {
        seat = -1;
        return nullptr;
    }
};
} // namespace Gav
