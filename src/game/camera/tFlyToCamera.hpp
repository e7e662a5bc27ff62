#pragma once

// A camera controller that carries a view from one pose to another over a fixed time. While it
// runs the view looks along the interpolated forward axis, at the first surface met in that
// direction when the scene answers a ray query. It never removes itself: after the flight it
// keeps the end pose until its owner pops it.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/user/tCameraController.hpp"

namespace Gav
{
class tFlyToCamera : public Ekr::tCameraController
{
public:
    // The surface ahead comes from tFlyToCameraServices.
    static Ekr::u32 fClassId() noexcept;

    // Flies the user's viewport camera; the poses hold rotation columns and the position.
    tFlyToCamera(Ekr::tUser& user, const Ekr::Math::tMat3f& from, const Ekr::Math::tMat3f& to,
                 Ekr::f32 duration);

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32 dt) override;

    Ekr::f32 fElapsed() const noexcept { return mElapsed; }

private:
    Ekr::Math::tMat3f mFrom;
    Ekr::Math::tMat3f mTo;
    Ekr::f32 mDuration;
    Ekr::f32 mElapsed = 0.0f;
};
} // namespace Gav
