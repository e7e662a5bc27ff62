/*
 * Gives the smoothed unit camera its steady view of an aircraft. fSteady takes the physics
 * transform, passes it through fLevelFrame to remove the roll and builds the default tripod from
 * the result.
 */
#include "game/vehicle/air/tAirborneCamera.hpp"

#include "game/vehicle/air/tAirborneLogic.hpp"

namespace Gav
{
Ekr::u32 tAirborneCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tAirborneCamera::tAirborneCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tAirborneLogic* aircraft)
    : tSmoothedUnitCamera(viewport, player, aircraft), mAircraft(aircraft)
{
}

tAirborneCamera::~tAirborneCamera() = default;

Ekr::tCameraController* tAirborneCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    // Other ids go on to the base class, so the camera is also found under its parents' ids.
    return classId == fClassId() ? this : tSmoothedUnitCamera::fQueryDerived(classId);
}

Ekr::Math::tMat3f tAirborneCamera::fLevelFrame(const Ekr::Math::tMat3f& aircraft) noexcept
{
    Ekr::Math::tMat3f frame = aircraft;
    frame.fSetOrientation(aircraft.fZAxis(), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    return frame;
}

Ekr::Gfx::tTripod tAirborneCamera::fSteady(Ekr::f32)
{
    return fDefaultTripod(mAircraft.fGetRawPtr(), fLevelFrame(mAircraft->fPhysicsXForm()), 0.0f);
}

} // namespace Gav
