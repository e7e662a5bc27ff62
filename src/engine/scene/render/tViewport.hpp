#pragma once

// One view of the screen: a rectangle in normalised screen coordinates, the camera that game
// code writes and the camera the renderer draws with, and conversions between world points and
// the 1280 x 720 virtual coordinates the user interface is laid out in. Rectangles are laid out
// relative to the largest centred 16:9 frame of the back buffer.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tViewportScreen.hpp"

namespace Ekr::Gfx
{
class tViewport : public tRefCounter
{
public:
    static constexpr f32 cVirtualWidth = 1280.0f;
    static constexpr f32 cVirtualHeight = 720.0f;
    static constexpr f32 cSafeMarginX = 64.0f;
    static constexpr f32 cSafeMarginY = 36.0f;
    // The horizontal and vertical margins of the 1280 x 720 safe frame.
    static Math::tVec2f fSafeFrameMargins() noexcept { return Math::tVec2f(cSafeMarginX, cSafeMarginY); }

    tViewport(s32 index, const tViewportScreen* screen) noexcept : mIndex(index), mScreen(screen) {}

    // Writes both cameras. A perspective lens is widened or narrowed about its centre to the
    // viewport's own width over height in the back buffer's pixels (its vertical extent kept),
    // so that the picture is not stretched on a screen of another aspect.
    void fSetCamera(const tCamera& camera) noexcept
    {
        mCamera.fCopy(camera);
        fFitLensToAspect(mCamera);
        mRenderCamera.fCopy(mCamera);
    }
    // Fits both cameras' perspective lenses to the viewport's aspect as `fSetCamera` does: the
    // screen does it each frame, for a camera nobody set and after the back buffer's size
    // changed.
    void fFitCamerasToScreen() noexcept
    {
        fFitLensToAspect(mCamera);
        fFitLensToAspect(mRenderCamera);
    }
    const tCamera& fCamera() const noexcept { return mCamera; }
    tCamera& fCamera() noexcept { return mCamera; }
    const tCamera& fRenderCamera() const noexcept { return mRenderCamera; }

    // The largest centred 16:9 area of a width and height, normalised.
    static Math::tRect fSafeAreaForAspect(f32 width, f32 height) noexcept;
    // The rectangle scaled to the size (the back buffer's: the scissor rectangle), edges
    // rounded: a full-screen viewport covers the whole size at every aspect.
    Math::tRect fRectInPixels(f32 width, f32 height) const noexcept;
    // The rectangle relative to the screen's 16:9 frame in the 1280 x 720 virtual coordinates
    // the user interface is laid out in (beyond them where the screen is wider or taller).
    Math::tRect fVirtualRect() const noexcept;
    // The viewport's width over its height in the back buffer's pixels (16:9 without a screen).
    f32 fPixelAspect() const noexcept;
    // The part of a virtual rectangle the user interface is drawn in: the 1280 x 720 frame cuts
    // off what lies beyond it where the screen is wider or taller than 16:9.
    static Math::tRect fDrawnPart(const Math::tRect& rect) noexcept;
    // The drawn part of the virtual rectangle moved in by the safe-area margins on the sides at
    // the frame's edge (by part of them for edges inside the frame).
    Math::tRect fSafeRect() const noexcept;

    // x and y in the rectangle's pixels, z the camera's depth.
    Math::tVec3f fProject(const Math::tVec3f& world) const noexcept
    {
        return fProject(world, mRenderCamera, fVirtualRect());
    }
    static Math::tVec3f fProject(const Math::tVec3f& world, const tCamera& camera,
                                 const Math::tRect& rect) noexcept;
    // The rectangle enclosing the box's projected corners; `allBehind` when no corner has a
    // depth in [0, 1].
    Math::tRect fProjectBox(const Math::tAabbf& box, bool& allBehind) const noexcept;
    // True with the projected point (z 0) when its depth lies in [0, 1]; otherwise false with the
    // point mirrored through the rectangle, so that off-screen markers point the right way.
    bool fOnScreen(const Math::tVec3f& world, Math::tVec3f& point) const noexcept;

    void fSetRect(const Math::tRect& rect) noexcept { mRect = rect; }
    const Math::tRect& fRect() const noexcept { return mRect; }
    s32 fIndex() const noexcept { return mIndex; }
    bool fIsVirtual() const noexcept { return mVirtual != 0; }
    // A hidden viewport is not drawn (its lists are kept).
    bool fIsHidden() const noexcept { return mHidden != 0; }
    void fSetHidden(bool hidden) noexcept { mHidden = hidden ? 1 : 0; }
    void fSetVirtual(bool isVirtual) noexcept { mVirtual = isVirtual ? 1 : 0; }
    const tStringPtr& fName() const noexcept { return mName; }
    void fSetName(const tStringPtr& name) { mName = name; }

private:
    // The viewport's edges relative to the 16:9 frame of the back buffer.
    Math::tRect fRelativeRect() const noexcept;
    void fFitLensToAspect(tCamera& camera) const noexcept;

    tCamera mCamera;
    tCamera mRenderCamera;
    tStringPtr mName;
    Math::tRect mRect{fFullRect()};
    s32 mIndex;
    s32 mVirtual = 0;
    s32 mHidden = 0;
    const tViewportScreen* mScreen;

    static constexpr Math::tRect fFullRect() noexcept
    {
        Math::tRect rect;
        rect.mBottom = 1.0f;
        rect.mRight = 1.0f;
        return rect;
    }
};
} // namespace Ekr::Gfx
