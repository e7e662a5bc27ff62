/*
 * Drives one arrow canvas from a world point projected through the user's viewport. fShow sets the
 * time left and fTick lowers it, while a separate elapsed time drives the bounce. Each live tick
 * picks a place at the point or on the inset border, eases the angle, applies bounce and fade, and
 * hands the result to the script in one call. Spawning enters the entity in the pre-render run
 * list, whose callback leads to fTick.
 */
#include "game/hud/world/tWaveLaunchArrowUI.hpp"

#include "game/hud/base/HudScriptClass.hpp"
#include "game/hud/base/tHudServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <cmath>
#include <numbers>

namespace Gav::Gui
{
namespace
{
// The magnitude, border and offset are in the units of the screen position, the frequency in sine
// periods per second and the fades in seconds.
Ekr::tDevVarFloat gBounceMag("Gameplay_Gui_WaveLaunchArrow_BounceMag", 25.0f);
Ekr::tDevVarFloat gBounceFreq("Gameplay_Gui_WaveLaunchArrow_BounceFreq", 0.5f);
Ekr::tDevVarFloat gScreenBorder("Gameplay_Gui_WaveLaunchArrow_ScreenBorder", 30.0f);
Ekr::tDevVarFloat gOffset("Gameplay_Gui_WaveLaunchArrow_Offset", 0.0f);
Ekr::tDevVarFloat gFadeIn("Gameplay_Gui_WaveLaunchArrow_FadeIn", 0.5f);
Ekr::tDevVarFloat gFadeOut("Gameplay_Gui_WaveLaunchArrow_FadeOut", 1.0f);

constexpr Ekr::f32 cPi = std::numbers::pi_v<Ekr::f32>;
} // namespace

tWaveLaunchArrowUI::tWaveLaunchArrowUI(Ekr::tUser* user, Ekr::f32 duration)
    : mUser(user), mDuration(duration),
      mElement(new Ekr::tScriptObjectPtr(tHudServices::fGet().fHudScript(cHudScriptSlot)))
{
    mElement->fCreateCanvas(Ekr::tStringPtr("CanvasCreateWaveLaunchArrowUI"), this);
    if (Ekr::Gui::tCanvasFrame* const layer = tHudServices::fGet().fHudLayer(tHudServices::cInGameLayer))
    {
        mElement->fAddToFrame(*layer);
    }
    // Comes after the canvas is created, since it calls into the element's script.
    fShow();
    if (mUser && mUser->fIsViewportVirtual())
    {
        if (Ekr::Gui::tCanvas* const canvas = mElement->fCanvas().fNative())
        {
            canvas->fSetInvisible(true);
        }
    }
}

tWaveLaunchArrowUI::~tWaveLaunchArrowUI() = default;

void tWaveLaunchArrowUI::fOnSpawn()
{
    tEntity::fOnSpawn();
    fRunListInsert(Ekr::cRunListPreRenderST);
}

void tWaveLaunchArrowUI::fOnDelete()
{
    if (Ekr::Gui::tCanvas* const canvas = mElement->fCanvas().fNative())
    {
        canvas->fDeleteSelf();
    }
    tEntity::fOnDelete();
}

void tWaveLaunchArrowUI::fOnPause(Ekr::u32 pauseMask)
{
    fRunListInsertOrRemove(Ekr::cRunListPreRenderST, pauseMask != 0);
}

void tWaveLaunchArrowUI::fShow()
{
    mElapsed = 0.0f;
    // The fade-in is added to the duration, while the fade-out lies within it. The angle and blend
    // are not reset, so an arrow shown again turns on from where it was.
    mRemaining = mDuration + gFadeIn.fValue();
    mElement->fCallMethod("Show", 1);
}

Ekr::Math::tVec2f tWaveLaunchArrowUI::fClampToRectBorder(const Ekr::Math::tRect& rect,
                                                         const Ekr::Math::tVec2f& point)
{
    const Ekr::f32 cx = (rect.mLeft + rect.mRight) * 0.5f;
    const Ekr::f32 cy = (rect.mTop + rect.mBottom) * 0.5f;
    const Ekr::f32 halfWidth = (rect.mRight - rect.mLeft) * 0.5f;
    const Ekr::f32 halfHeight = (rect.mBottom - rect.mTop) * 0.5f;
    const Ekr::f32 dx = point.x - cx;
    const Ekr::f32 dy = point.y - cy;
    // The larger ratio belongs to the edge the line meets first. With half sizes 100 by 50 and an
    // offset of (50, 100) it is max(0.5, 2) = 2, which gives (25, 50) on the bottom edge. A point
    // inside has a ratio below 1 and is pushed outwards.
    const Ekr::f32 scale = std::fmax(std::fabs(dx / halfWidth), std::fabs(dy / halfHeight));
    // Written as a negation so that NaN is caught along with 0; the centre itself has no direction
    // to follow.
    if (!(scale > 0.0f))
    {
        return Ekr::Math::tVec2f(cx, cy);
    }
    return Ekr::Math::tVec2f(cx + dx / scale, cy + dy / scale);
}

Ekr::f32 tWaveLaunchArrowUI::fUnwrapAngle(Ekr::f32 angle, Ekr::f32 target) noexcept
{
    Ekr::f32 delta = target - angle;
    while (delta > cPi)
    {
        delta -= 2.0f * cPi;
    }
    while (delta < -cPi)
    {
        delta += 2.0f * cPi;
    }
    // From 170 to -170 degrees the difference of -340 becomes 20, so the result is -190: the same
    // direction as 170, but a short turn from the target.
    return target - delta;
}

void tWaveLaunchArrowUI::fTick(Ekr::f32 dt)
{
    if (!(mRemaining > 0.0f))
    {
        return;
    }
    const Ekr::Math::tVec3f point = fGetPosition();
    mElapsed += dt;

    Ekr::Math::tRect inset;
    Ekr::Math::tVec2f screen(0.0f, 0.0f);
    // Stays false without a user or viewport, which places the arrow by the off-screen branch.
    bool inFront = false;
    if (mUser)
    {
        const Ekr::f32 border = gScreenBorder.fValue();
        inset = mUser->fComputeViewportSafeRect();
        inset.mTop += border;
        inset.mLeft += border;
        inset.mBottom -= border;
        inset.mRight -= border;
        if (const Ekr::Gfx::tViewport* const viewport = mUser->fViewport())
        {
            Ekr::Math::tVec3f projected;
            inFront = viewport->fOnScreen(point, projected);
            screen = Ekr::Math::tVec2f(projected.x, projected.y);
        }
    }
    // The inFront test is needed because a point behind the camera still gets screen coordinates,
    // and these may fall inside the inset.
    const bool onScreen = inFront && screen.x >= inset.mLeft && screen.x <= inset.mRight &&
                          screen.y >= inset.mTop && screen.y <= inset.mBottom;

    // Screen y grows downwards, so this points down. It makes the target angle pi/2 - pi/2 = 0,
    // and the bounce, subtracted along it, lifts the arrow above the point.
    Ekr::Math::tVec2f direction(0.0f, 1.0f);
    Ekr::f32 blendTarget = 0.2f;
    if (onScreen)
    {
        // Set outright, so an arrow back on screen turns gently at once. Off screen the blend
        // climbs from 0.2 to 0.36, then 0.488, towards 1. A new arrow starts at 1 and, if off
        // screen, takes its target angle in the first tick.
        mBlend = 0.2f;
    }
    else
    {
        screen = fClampToRectBorder(inset, screen);
        direction = Ekr::Math::tVec2f(screen.x - (inset.mLeft + inset.mRight) * 0.5f,
                                      screen.y - (inset.mTop + inset.mBottom) * 0.5f);
        blendTarget = 1.0f;
    }

    // The angle turns the short way round to its target.
    const Ekr::f32 target = std::atan2(direction.y, direction.x) - cPi * 0.5f;
    mAngle = fUnwrapAngle(mAngle, target);
    mBlend += (blendTarget - mBlend) * 0.2f;
    mAngle += (target - mAngle) * mBlend;

    const Ekr::f32 length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // The border point can be the centre itself; a zero direction then avoids the division and
    // leaves the arrow without a bounce.
    if (std::fabs(length) <= 0.000001f)
    {
        direction = Ekr::Math::tVec2f(0.0f, 0.0f);
    }
    else
    {
        direction = Ekr::Math::tVec2f(direction.x / length, direction.y / length);
    }
    // Squared below, so the arrow moves only one way from its place. With the defaults, 0.25 s
    // gives a square of 0.5 and a shift of 12.5. On the border the shift goes inwards.
    const Ekr::f32 b = std::fabs(std::sin(2.0f * cPi * mElapsed * gBounceFreq.fValue()));
    const Ekr::f32 k = b * b * gBounceMag.fValue() + gOffset.fValue();
    const Ekr::Math::tVec2f position(screen.x - k * direction.x, screen.y - k * direction.y);

    mRemaining -= dt;
    Ekr::f32 alpha = 1.0f;
    // More than the duration is left only during the fade-in: with 8 and 0.5, 8.25 left gives 1 -
    // 0.25 / 0.5 = 0.5.
    if (mRemaining > mDuration)
    {
        alpha = 1.0f - (mRemaining - mDuration) / gFadeIn.fValue();
    }
    else if (mRemaining < gFadeOut.fValue())
    {
        alpha = mRemaining / gFadeOut.fValue();
    }
    // Checked before the script call, so an alpha of 0 or less from a spent time is never sent.
    if (!(mRemaining > 0.0f))
    {
        fDelete();
        return;
    }
    mElement->fCallMethod("Set", position, mAngle, alpha);
}

void tWaveLaunchArrowUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind("WaveLaunchArrowUI", tHudScriptClass<tWaveLaunchArrowUI>(vm.fVm()));
}
} // namespace Gav::Gui
