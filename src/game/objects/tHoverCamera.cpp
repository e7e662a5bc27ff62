/*
 * Follows a helicopter with the player's view: each tick builds a target view from the
 * helicopter's camera state, moves the smoothed view toward it and writes that to the viewport.
 * mFirstFrame is raised on activation, so the view does not glide in from where it was last used.
 */
#include "game/objects/tHoverCamera.hpp"

#include "game/objects/tHoverLogic.hpp"
#include "game/objects/tVehicleCamera.hpp"

namespace Gav
{
Ekr::u32 tHoverCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tHoverCamera::tHoverCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tHoverLogic* helicopter)
    : tUseUnitCamera(viewport, player), mHelicopter(helicopter)
{
}

tHoverCamera::~tHoverCamera() = default;

Ekr::tCameraController* tHoverCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tHoverCamera::fSetActive(bool active)
{
    // Tested before the base call changes the state; activating an already active camera must not
    // restart the smoothing.
    if (active && !fIsActive())
    {
        mFirstFrame = true;
    }
    tUseUnitCamera::fSetActive(active);
}

void tHoverCamera::fOnTick(Ekr::f32 dt)
{
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!fIsActive() || fViewport() == nullptr || !(dt > 0.0f))
    {
        return;
    }
    const tUnitCameraState& state = mHelicopter->fCameraState();
    Ekr::Math::tMat3f frame = state.mLookMatrix;
    frame.fSetTranslation(state.mPosition);
    const Ekr::Gfx::tTripod target = tVehicleCamera::fDefaultTripod(mHelicopter.fGetRawPtr(), frame, 0.0f);
    tVehicleCamera::fSmooth(mSmoothed, mFirstFrame, target, dt, mHelicopter->fCameraResponse());
    tVehicleCamera::fWriteView(*this, mSmoothed, mFov, dt);
}
} // namespace Gav
