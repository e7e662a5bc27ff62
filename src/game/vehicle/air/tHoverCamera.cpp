/*
 * Shows a pilot the helicopter's default view, built afresh from its camera state whenever a
 * steady tripod is wanted, so no aim is stored here; the follow rate likewise comes from the
 * helicopter.
 */
#include "game/vehicle/air/tHoverCamera.hpp"

#include "game/vehicle/air/tHoverLogic.hpp"

namespace Gav
{
Ekr::u32 tHoverCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tHoverCamera::tHoverCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tHoverLogic* helicopter)
    : tSmoothedUnitCamera(viewport, player, helicopter), mHelicopter(helicopter)
{
}

tHoverCamera::~tHoverCamera() = default;

Ekr::tCameraController* tHoverCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tSmoothedUnitCamera::fQueryDerived(classId);
}

Ekr::Gfx::tTripod tHoverCamera::fSteady(Ekr::f32)
{
    const tUnitCameraState& state = mHelicopter->fCameraState();
    Ekr::Math::tMat3f frame = state.mLookMatrix;
    // The position goes into a local copy, so the helicopter's look matrix keeps its own
    // translation.
    frame.fSetTranslation(state.mPosition);
    return fDefaultTripod(mHelicopter.fGetRawPtr(), frame, 0.0f);
}

Ekr::f32 tHoverCamera::fFollowRate() const { return mHelicopter->fCameraResponse(); }

} // namespace Gav
