/*
 * Answers an IK track's request by turning the world frame of a grip, or of the vehicle, into the
 * passenger's model space with the inverse of the passenger's matrix. After fDetach, or without an
 * owner entity, requests are left as they came.
 */
#include "game/vehicle/tPassengerIKTargets.hpp"

#include "game/vehicle/tVehiclePassengerLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <ostream>

namespace Gav
{
void tPassengerIKTargets::fComputeTarget(Ekr::IK::tIKCallbackArgs& args)
{
    const Ekr::tEntity* self = mPassenger != nullptr ? mPassenger->fOwnerEntity() : nullptr;
    if (self == nullptr)
    {
        return;
    }
    const Ekr::Math::tMat3f toModel = self->fGetMatrix().fInverse();
    if (args.mChannel == 0 || args.mChannel == 1)
    {
        const Ekr::tEntity* grip = args.mChannel == 0 ? mPassenger->fLeftHandTarget() : mPassenger->fRightHandTarget();
        if (grip != nullptr)
        {
            args.mTarget = toModel * grip->fGetMatrix();
            args.mHasTarget = 1;
        }
        return;
    }
    const Ekr::tEntity* owner = mPassenger->fOwnerUnitEntity();
    if (args.mChannel != 2 || owner == nullptr)
    {
        return;
    }
    // For the look channel mTarget is input first: its translation is the point asked about, in
    // model space.
    const Ekr::Math::tVec3f point = self->fGetMatrix().fXformPoint(args.mTarget.fTranslation());
    const Ekr::Math::tMat3f& facing = owner->fGetMatrix();
    // Measured along the vehicle's z axis from its origin: a point 2 ahead gives 2 and is taken,
    // one level with the origin gives 0 and is not.
    if ((point - facing.fTranslation()).fDot(facing.fZAxis()) > 0.0f)
    {
        Ekr::Math::tMat3f look = facing;
        look.fSetTranslation(point);
        args.mTarget = toModel * look;
        args.mHasTarget = 1;
    }
}

void tPassengerIKTargets::fDebugText(std::ostream& out, Ekr::u32, Ekr::s32) const { out << '\n'; }
} // namespace Gav
