#pragma once

// Flies a player's view along one of the level's camera paths. The path's nodes may hold the
// camera at a node until released; the controller reports when the path has ended or was
// skipped. This form keeps the path's name, whether it may be skipped, the node hold and the
// time flown, and flies the flight it is given (the level's way-point camera, which it switches,
// ticks and lets go with itself; a cast to the flight's class finds it). Every path camera
// takes its depth of field from the dev variable Renderer_PostEffects_FollowPathCam_DOF, which
// the script class "FollowPathCamera" sets ("SetDepthOfField"), when it is switched on or off and
// before each step, so a change reaches a running flight at its next update.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/user/tCameraController.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tPlayer;

class tCameraPathController : public Ekr::tCameraController
{
public:
    static Ekr::u32 fClassId() noexcept;

    tCameraPathController(Ekr::Gfx::tViewport* viewport, tPlayer* player, const Ekr::tStringPtr& name,
                          bool skippable, Ekr::tCameraControllerPtr flight = {});

    // Script class "FollowPathCamera" with its static "SetDepthOfField".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // What every path camera takes: (3, 200, 8, 800) until set.
    static Ekr::Math::tVec4f fDepthOfFieldSetting() noexcept;
    static void fSetDepthOfFieldSetting(const Ekr::Math::tVec4f& value) noexcept;

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fSetActive(bool active) override;
    void fOnTick(Ekr::f32 dt) override;
    void fOnRemoved() override;
    Ekr::tCameraController* fFlight() const noexcept { return mFlight.fGetRawPtr(); }

    // The depth of field handed to the post effects with this camera: the row of its viewport
    // takes it when the camera is switched on and at every update.
    const Ekr::Math::tVec4f& fDepthOfField() const noexcept { return mDepthOfField; }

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
    void fRefreshDepthOfField() noexcept { mDepthOfField = fDepthOfFieldSetting(); }
    void fHandDepthOfField() const noexcept;

    tPlayer* mPlayer;
    Ekr::tStringPtr mName;
    Ekr::tCameraControllerPtr mFlight;
    Ekr::Math::tVec4f mDepthOfField{0.0f};
    Ekr::f32 mElapsed = 0.0f;
    bool mSkippable;
    bool mSkipped = false;
    bool mStuckToNode = false;
};
} // namespace Gav
