#pragma once

// The arrow that marks where waves are launched, for one user: while the point is on screen it
// hovers above it, bouncing; while it is off screen (or behind the camera) it sits on the edge
// of the screen's inset rectangle and turns towards it. It fades in, stays for its duration
// (the fade-out taking the last part) and then deletes itself. The entity is placed at the
// marked point; its canvas is a script element in the "ingameui" layer. Main thread only.

#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tWaveLaunchArrowUI : public Ekr::tEntity
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 21;

    tWaveLaunchArrowUI(Ekr::tUser* user, Ekr::f32 duration);
    ~tWaveLaunchArrowUI() override;

    void fOnSpawn() override;
    // Sends the canvas out of its frame, then deletes as an entity.
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fPreRenderST(Ekr::f32 dt) override { fTick(dt); }

    // Starts the arrow's life again: "Show"(1).
    void fShow();
    // Places, turns and fades the arrow ("Set"(screen position, angle, alpha)); once its time
    // has run out it deletes itself instead.
    void fTick(Ekr::f32 dt);

    // Where the line from the rectangle's centre towards the point meets the rectangle's edge.
    static Ekr::Math::tVec2f fClampToRectBorder(const Ekr::Math::tRect& rect, const Ekr::Math::tVec2f& point);

    // The angle moved by whole turns to within half a turn of the target, so that easing towards
    // the target turns the short way round.
    static Ekr::f32 fUnwrapAngle(Ekr::f32 angle, Ekr::f32 target) noexcept;

    Ekr::f32 fRemaining() const noexcept { return mRemaining; }
    Ekr::f32 fAngle() const noexcept { return mAngle; }
    const Ekr::tScriptObjectPtr& fElement() const noexcept { return *mElement; }

    // Script class "WaveLaunchArrowUI" of "Gui".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::f32 mDuration;
    Ekr::f32 mElapsed = 0.0f;
    Ekr::f32 mRemaining = 0.0f;
    Ekr::f32 mAngle = 0.0f;
    Ekr::f32 mBlend = 1.0f;
    Ekr::tRefCounterPtr<Ekr::tScriptObjectPtr> mElement;
};
using tWaveLaunchArrowUIPtr = Ekr::tRefCounterPtr<tWaveLaunchArrowUI>;
} // namespace Gav::Gui
