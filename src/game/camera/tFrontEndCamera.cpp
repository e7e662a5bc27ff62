/*
 * Ties a viewport to a player and that player's user, and answers class queries with its own id
 * first, leaving other ids to the base controller.
 */
#include "game/camera/tFrontEndCamera.hpp"

namespace Gav
{
Ekr::u32 tFrontEndCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tFrontEndCamera::tFrontEndCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tUser* user)
    : tCameraController(viewport), mPlayer(player)
{
    fAddUser(user);
}

Ekr::tCameraController* tFrontEndCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}
} // namespace Gav
