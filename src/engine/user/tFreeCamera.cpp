#include "engine/user/tFreeCamera.hpp"

#include "engine/user/tUser.hpp"

namespace Ekr
{
u32 tFreeCamera::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tFreeCamera::tFreeCamera(tUser& user) : tCameraController(user.fViewport())
{
    fAddUser(&user);
}

tCameraController* tFreeCamera::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

void tFreeCamera::fSetActive(bool active)
{
    if (active && fViewport() != nullptr)
    {
        mCamera.fCopy(fViewport()->fCamera());
    }
}

void tFreeCamera::fOnTick(f32)
{
    if (fViewport() != nullptr)
    {
        fViewport()->fSetCamera(mCamera);
    }
}
} // namespace Ekr
