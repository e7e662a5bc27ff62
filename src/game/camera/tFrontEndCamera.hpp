#pragma once

// Holds a player's viewport for the front end: the menus place the view themselves, so the
// controller only keeps its player and the player's user and moves nothing.

#include "engine/user/tCameraController.hpp"

namespace Gav
{
class tPlayer;

class tFrontEndCamera : public Ekr::tCameraController
{
public:
    // Serves the user (none for a player without one).
    tFrontEndCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tUser* user);

    static Ekr::u32 fClassId() noexcept;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32) override {}

    tPlayer* fPlayer() const noexcept { return mPlayer; }

private:
    tPlayer* mPlayer;
};
} // namespace Gav
