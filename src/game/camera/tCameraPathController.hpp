#pragma once

// Flies a player's view along one of the level's camera paths. The path's nodes may hold the
// camera at a node until released; the controller reports when the path has ended or was
// skipped. This form keeps the path's name, whether it may be skipped, the node hold and the
// time flown; the flight along the nodes comes with the level's camera paths.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/user/tCameraController.hpp"

namespace Gav
{
class tPlayer;

class tCameraPathController : public Ekr::tCameraController
{
public:
    static Ekr::u32 fClassId() noexcept;

    tCameraPathController(Ekr::Gfx::tViewport* viewport, tPlayer* player, const Ekr::tStringPtr& name,
                          bool skippable);

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32 dt) override { mElapsed += dt; }

    tPlayer* fPlayer() const noexcept { return mPlayer; }
    const Ekr::tStringPtr& fName() const noexcept { return mName; }
    bool fSkippable() const noexcept { return mSkippable; }
    bool fWasSkipped() const noexcept { return mSkipped; }
    void fSkip() noexcept { mSkipped = true; }
    Ekr::f32 fElapsed() const noexcept { return mElapsed; }
    // Whether the camera is held at the current node; releasing lets the flight go on.
    bool fStuckToNode() const noexcept { return mStuckToNode; }
    void fStickToNode() noexcept { mStuckToNode = true; }
    void fUnstickFromNode() noexcept { mStuckToNode = false; }

private:
    tPlayer* mPlayer;
    Ekr::tStringPtr mName;
    Ekr::f32 mElapsed = 0.0f;
    bool mSkippable;
    bool mSkipped = false;
    bool mStuckToNode = false;
};
} // namespace Gav
