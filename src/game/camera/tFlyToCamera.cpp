/*
 * Moves a viewport's camera along a straight line between two poses, driven only by the time
 * summed up in fOnTick. Each tick copies the current camera, replaces its eye and look-at point
 * and sets it back, so its other settings carry over.
 */
#include "game/camera/tFlyToCamera.hpp"
#include "game/camera/tFlyToCameraServices.hpp"

#include "engine/user/tUser.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// The far end of the look-ahead ray, as a multiple of the flight direction.
constexpr Ekr::f32 cRayLength = 1e10f;
} // namespace

Ekr::u32 tFlyToCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tFlyToCamera::tFlyToCamera(Ekr::tUser& user, const Ekr::Math::tMat3f& from, const Ekr::Math::tMat3f& to,
                           Ekr::f32 duration)
    : tCameraController(user.fViewport()), mFrom(from), mTo(to), mDuration(duration)
{
    fAddUser(&user);
}

Ekr::tCameraController* tFlyToCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

void tFlyToCamera::fOnTick(Ekr::f32 dt)
{
    Ekr::Gfx::tViewport* const viewport = fViewport();
    if (viewport == nullptr)
    {
        // Leaves before the time is added, so the flight stands still while there is no viewport.
        return;
    }
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    mElapsed += dt;
    // A flight of no length is over at once.
    const Ekr::f32 t = mDuration > 0.0f ? std::clamp(mElapsed / mDuration, 0.0f, 1.0f) : 1.0f;
    const auto lerp = [t](const Ekr::Math::tVec3f& a, const Ekr::Math::tVec3f& b)
    { return Ekr::Math::tVec3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t); };
    const Ekr::Math::tVec3f eye = lerp(mFrom.fTranslation(), mTo.fTranslation());
    const Ekr::Math::tVec3f dir = lerp(mFrom.fZAxis(), mTo.fZAxis());
    Ekr::Math::tVec3f lookAt = eye + dir;
    Ekr::f32 hit = 0.0f;
    if (tFlyToCameraServices::fGet().fRayQuery(eye, dir * cRayLength, hit) && hit >= 0.0f && hit <= 1.0f)
    {
        // The hit is a fraction of the long ray: from x = 10 along (1, 0, 0), a hit of 2e-9 gives
        // 10 + 1e10 * 2e-9 = 30.
        lookAt = eye + dir * (cRayLength * hit);
    }
    // Starting from the current tripod keeps its up vector, which the flight doesn't blend.
    Ekr::Gfx::tTripod tripod = camera.fTripod();
    tripod.mEye = eye;
    tripod.mLookAt = lookAt;
    camera.fSetTripod(tripod);
    viewport->fSetCamera(camera);
}
} // namespace Gav
