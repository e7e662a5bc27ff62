/*
 * Each active tick rebuilds the aircraft's default tripod in a roll-free frame, eases the kept
 * tripod toward it and writes that to the view.
 */
#include "game/objects/tAirborneCamera.hpp"

#include "game/objects/tAirborneLogic.hpp"
#include "game/objects/tVehicleCamera.hpp"

namespace Gav
{
Ekr::u32 tAirborneCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tAirborneCamera::tAirborneCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tAirborneLogic* aircraft)
    : tUseUnitCamera(viewport, player), mAircraft(aircraft)
{
}

tAirborneCamera::~tAirborneCamera() = default;

Ekr::tCameraController* tAirborneCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tAirborneCamera::fSetActive(bool active)
{
    // Only the step from inactive to active re-arms the first frame, and the old state must be
    // read before the base call; activating twice does not restart the easing.
    if (active && !fIsActive())
    {
        mFirstFrame = true;
    }
    tUseUnitCamera::fSetActive(active);
}

Ekr::Math::tMat3f tAirborneCamera::fLevelFrame(const Ekr::Math::tMat3f& aircraft) noexcept
{
    Ekr::Math::tMat3f frame = aircraft;
    frame.fSetOrientation(aircraft.fZAxis(), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    return frame;
}

void tAirborneCamera::fOnTick(Ekr::f32 dt)
{
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (!fIsActive() || fViewport() == nullptr || !(dt > 0.0f))
    {
        return;
    }
    const Ekr::Gfx::tTripod target =
        tVehicleCamera::fDefaultTripod(mAircraft.fGetRawPtr(), fLevelFrame(mAircraft->fPhysicsXForm()), 0.0f);
    tVehicleCamera::fSmooth(mSmoothed, mFirstFrame, target, dt, 0.3f);
    tVehicleCamera::fWriteView(*this, mSmoothed, mFov, dt);
}
} // namespace Gav
