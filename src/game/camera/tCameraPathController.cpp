#include "game/camera/tCameraPathController.hpp"

namespace Gav
{
Ekr::u32 tCameraPathController::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tCameraPathController::tCameraPathController(Ekr::Gfx::tViewport* viewport, tPlayer* player,
                                             const Ekr::tStringPtr& name, bool skippable)
    : tCameraController(viewport), mPlayer(player), mName(name), mSkippable(skippable)
{
}

Ekr::tCameraController* tCameraPathController::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}
} // namespace Gav
