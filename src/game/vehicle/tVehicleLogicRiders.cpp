// The riders of a vehicle: gathered at spawn, stepped with the body, thrown off by hits.

#include "game/vehicle/tVehicleLogic.hpp"

#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptObject.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;

namespace VehicleDevVars
{
// Half-width of the random sideways throw: x and z are each drawn between minus this and plus
// this.
Ekr::tDevVarFloat gPassengersEjectHorz("Gameplay_Vehicle_Passengers_CharacterEjectHorz", 4.0f);
// Upper limit of the random upward throw, which starts at 0 and so does not push a rider down.
Ekr::tDevVarFloat gPassengersEjectVert("Gameplay_Vehicle_Passengers_CharacterEjectVert", 4.0f);
} // namespace VehicleDevVars

// Rebuilds the list from the owner's direct children; passengers deeper in the hierarchy are not
// found. Without an owner the list ends up empty.
void tVehicleLogic::fGatherRiders()
{
    mRiders.clear();
    Ekr::tEntity* owner = fOwnerEntity();
    for (u32 i = 0; owner != nullptr && i < owner->fChildCount(); ++i)
    {
        Ekr::tEntity* child = owner->fChild(i);
        if (child != nullptr && tVehiclePassengerLogic::fFromEntity(child) != nullptr)
        {
            fTakeRider(*child);
        }
    }
}

// Seats a passenger at the nearest bounce point among the owner's children and adds it to mRiders.
// A rider already listed is ignored, so repeated calls do not attach it twice.
void tVehicleLogic::fTakeRider(Ekr::tEntity& rider)
{
    Ekr::tEntity* owner = fOwnerEntity();
    tVehiclePassengerLogic* passenger = tVehiclePassengerLogic::fFromEntity(&rider);
    if (owner == nullptr || passenger == nullptr ||
        std::any_of(mRiders.begin(), mRiders.end(),
                    [&](const tSeatEntityRef& taken) { return taken.fGetRawPtr() == &rider; }))
    {
        return;
    }
    static const Ekr::tStringPtr cBouncy("bouncy");
    static const Ekr::tStringPtr cBouncyDriver("bouncyDriver");
    static const Ekr::tStringPtr cDriverLeftHand("driverLeftHand");
    static const Ekr::tStringPtr cDriverRightHand("driverRightHand");
    std::vector<tVec3f> points;
    std::size_t driverPoint = SIZE_MAX;
    Ekr::tEntity* leftHand = nullptr;
    Ekr::tEntity* rightHand = nullptr;
    for (u32 i = 0; i < owner->fChildCount(); ++i)
    {
        Ekr::tEntity* child = owner->fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        const Ekr::tStringPtr& name = child->fGetNameStr();
        if (name == cBouncyDriver || name == cBouncy)
        {
            if (name == cBouncyDriver)
            {
                // Taken before the push, so it is the index the driver's point is about to
                // receive. If several children carry this name, the last one counts.
                driverPoint = points.size();
            }
            points.push_back(child->fGetPosition());
        }
        else if (name == cDriverLeftHand)
        {
            leftHand = child;
        }
        else if (name == cDriverRightHand)
        {
            rightHand = child;
        }
    }
    std::size_t chosen = SIZE_MAX;
    f32 best = 1e10f;
    for (std::size_t p = 0; p < points.size(); ++p)
    {
        const f32 d = (points[p] - rider.fGetPosition()).fLength();
        // The strict comparison keeps the earlier child on a tie: distances 1.5, 0.4 and 0.4
        // choose index 1.
        if (d < best)
        {
            best = d;
            chosen = p;
        }
    }
    // An owner without bounce points seats its riders at the origin.
    const tVec3f at = chosen != SIZE_MAX ? points[chosen] : tVec3f(0.0f, 0.0f, 0.0f);
    passenger->fSetRandomAnims(true);
    passenger->fAttachToSeat(at, rider.fParentRelativeXForm(), owner->fGetMatrix());
    // Both indices are SIZE_MAX when there are no points, so equality alone would hand the
    // driver's targets to a rider without a seat. Either hand may still be null if the owner has
    // no such child.
    if (chosen != SIZE_MAX && chosen == driverPoint)
    {
        passenger->fSetHandTargets(leftHand, rightHand);
    }
    mRiders.emplace_back(&rider);
}

// The body transform is read once, so all riders are stepped against the same pose.
void tVehicleLogic::fUpdateRiders(f32 frameTime)
{
    const Ekr::Math::tMat3f body = fPhysicsXForm();
    for (const tSeatEntityRef& rider : mRiders)
    {
        if (tVehiclePassengerLogic* passenger = tVehiclePassengerLogic::fFromEntity(rider.fGetRawPtr()))
        {
            passenger->fStepSprungMass(body, frameTime);
        }
    }
}

// Throws each rider with the given velocity plus a random part, then forgets them all, so a second
// call throws nobody. With limits of 4, a velocity of (10, 0, 0) and draws of z -1, y 3 and x 2
// give (12, 3, -1).
void tVehicleLogic::fEjectRiders(const tVec3f& velocity)
{
    const f32 h = VehicleDevVars::gPassengersEjectHorz.mValue;
    const f32 v = VehicleDevVars::gPassengersEjectVert.mValue;
    Ekr::tRandom& random = fRandom();
    for (const tSeatEntityRef& rider : mRiders)
    {
        // Drawn one by one so that every machine throws alike: z, y, then x.
        const f32 dz = random.fFloat(-h, h);
        const f32 dy = random.fFloat(0.0f, v);
        const f32 dx = random.fFloat(-h, h);
        // Looked up only after the three draws, so an entry without passenger logic still uses up
        // its share of the random sequence and the later riders' throws do not shift.
        if (tVehiclePassengerLogic* passenger = tVehiclePassengerLogic::fFromEntity(rider.fGetRawPtr()))
        {
            passenger->fEject(velocity + tVec3f(dx, dy, dz));
        }
    }
    mRiders.clear();
}

void tVehicleLogic::fEjectRidersOnHit(const tHitRecord& hit)
{
    // A record without a hit position holds none: its position is not finite.
    if (std::isfinite(hit.mPosition.x) && std::isfinite(hit.mPosition.y) && std::isfinite(hit.mPosition.z))
    {
        fEjectRiders(fVelocity() + hit.mImpulse);
    }
}

// Runs the motion state on each rider that has an animatable, with a new empty script table as its
// parameters.
void tVehicleLogic::fApplyMotionStateToSoldiers(const Ekr::tStringPtr& state)
{
    HSQUIRRELVM vm = Ekr::fCurrentScriptVm();
    for (const tSeatEntityRef& rider : mRiders)
    {
        Ekr::tLogic* logic = rider ? rider->fLogic() : nullptr;
        Ekr::tAnimatable* animatable = logic != nullptr ? logic->fAnimatable() : nullptr;
        if (animatable == nullptr || vm == nullptr)
        {
            continue;
        }
        sq_newtable(vm);
        const Ekr::tScriptObject parameters(vm, static_cast<SQInteger>(-1));
        // The table is popped only after the script object has read it at index -1. Without the
        // pop the script stack would grow by one entry per rider.
        sq_pop(vm, 1);
        animatable->fExecuteMotionState(state, parameters);
    }
}
} // namespace Gav
