/*
 * Converts a viewport's rectangle, stored as fractions of the back buffer, into pixels, into
 * fractions of a centred 16:9 frame and into virtual units, and projects world points into the
 * latter. fRelativeRect is the base: fVirtualRect scales and rounds it, and fSafeRect, fProjectBox
 * and fOnScreen build on that result. Without a screen, the virtual size stands in for the back
 * buffer.
 */
#include "engine/scene/render/tViewport.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
constexpr f32 cReferenceAspect = 16.0f / 9.0f;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
f32 fRound(f32 value) noexcept
{
    return std::floor(value + 0.5f);
}

Math::tRect fMakeRect(f32 top, f32 left, f32 bottom, f32 right) noexcept
{
    Math::tRect rect;
    rect.mTop = top;
    rect.mLeft = left;
    rect.mBottom = bottom;
    rect.mRight = right;
    return rect;
}
} // namespace

Math::tRect tViewport::fSafeAreaForAspect(f32 width, f32 height) noexcept
{
    // The height must not be zero. At 2560 by 1080 the aspect is 2.37, so insetX is (1 - 0.75) / 2
    // = 0.125 and the frame spans 0.125 to 0.875 across. At 4:3 the same inset falls on top and
    // bottom instead.
    const f32 aspect = width / height;
    f32 insetX = 0.0f;
    f32 insetY = 0.0f;
    if (aspect > cReferenceAspect)
    {
        insetX = (1.0f - cReferenceAspect / aspect) * 0.5f;
    }
    else
    {
        insetY = (1.0f - aspect / cReferenceAspect) * 0.5f;
    }
    return fMakeRect(insetY, insetX, 1.0f - insetY, 1.0f - insetX);
}

Math::tRect tViewport::fRelativeRect() const noexcept
{
    const f32 width = mScreen != nullptr ? static_cast<f32>(mScreen->fBackBufferWidth()) : cVirtualWidth;
    const f32 height = mScreen != nullptr ? static_cast<f32>(mScreen->fBackBufferHeight()) : cVirtualHeight;
    const Math::tRect frame = fSafeAreaForAspect(width, height);
    const f32 frameHeight = frame.mBottom - frame.mTop;
    const f32 frameWidth = frame.mRight - frame.mLeft;
    // Results may leave 0 to 1: on that 2560 by 1080 buffer a full-width viewport runs from -0.125
    // / 0.75 = -0.167 to 0.875 / 0.75 = 1.167.
    return fMakeRect((mRect.mTop - frame.mTop) / frameHeight, (mRect.mLeft - frame.mLeft) / frameWidth,
                     (mRect.mBottom - frame.mTop) / frameHeight, (mRect.mRight - frame.mLeft) / frameWidth);
}

Math::tRect tViewport::fRectInPixels(f32 width, f32 height) const noexcept
{
    return fMakeRect(fRound(mRect.mTop * height), fRound(mRect.mLeft * width), fRound(mRect.mBottom * height),
                     fRound(mRect.mRight * width));
}

Math::tRect tViewport::fVirtualRect() const noexcept
{
    const Math::tRect r = fRelativeRect();
    return fMakeRect(fRound(r.mTop * cVirtualHeight), fRound(r.mLeft * cVirtualWidth),
                     fRound(r.mBottom * cVirtualHeight), fRound(r.mRight * cVirtualWidth));
}

f32 tViewport::fPixelAspect() const noexcept
{
    const f32 width = mScreen != nullptr ? static_cast<f32>(mScreen->fBackBufferWidth()) : cVirtualWidth;
    const f32 height = mScreen != nullptr ? static_cast<f32>(mScreen->fBackBufferHeight()) : cVirtualHeight;
    const f32 w = (mRect.mRight - mRect.mLeft) * width;
    const f32 h = (mRect.mBottom - mRect.mTop) * height;
    // An empty or inverted rectangle would give a zero, negative or infinite ratio, so it counts
    // as 16:9.
    return w > 0.0f && h > 0.0f ? w / h : cReferenceAspect;
}

void tViewport::fFitLensToAspect(tCamera& camera) const noexcept
{
    tLens lens = camera.fLens();
    const f32 height = lens.mTop - lens.mBottom;
    // Written as a negated comparison so that a NaN height is turned away too.
    if (lens.mKind != tLens::cPerspective || mScreen == nullptr || !(height > 0.0f))
    {
        return;
    }
    // The vertical extent is kept and the width follows: a height of 2 at 16:9 gives a half width
    // of 1.78. Measuring from the centre keeps an off-centre lens off-centre.
    const f32 halfWidth = 0.5f * height * fPixelAspect();
    const f32 centre = 0.5f * (lens.mLeft + lens.mRight);
    // A lens that already fits within a small relative tolerance is left alone, so repeated calls
    // do not set it again.
    if (std::fabs((lens.mRight - lens.mLeft) - 2.0f * halfWidth) <= 1e-5f * halfWidth)
    {
        return;
    }
    lens.mLeft = centre - halfWidth;
    lens.mRight = centre + halfWidth;
    camera.fSetLens(lens);
}

Math::tRect tViewport::fDrawnPart(const Math::tRect& rect) noexcept
{
    return fMakeRect(std::clamp(rect.mTop, 0.0f, cVirtualHeight), std::clamp(rect.mLeft, 0.0f, cVirtualWidth),
                     std::clamp(rect.mBottom, 0.0f, cVirtualHeight),
                     std::clamp(rect.mRight, 0.0f, cVirtualWidth));
}

Math::tRect tViewport::fSafeRect() const noexcept
{
    const Math::tRect relative = fRelativeRect();
    // Clamped before the margins are scaled, otherwise an edge at -0.167 would be given more than
    // a whole margin.
    const Math::tRect r =
        fMakeRect(std::clamp(relative.mTop, 0.0f, 1.0f), std::clamp(relative.mLeft, 0.0f, 1.0f),
                  std::clamp(relative.mBottom, 0.0f, 1.0f), std::clamp(relative.mRight, 0.0f, 1.0f));
    Math::tRect safe = fDrawnPart(fVirtualRect());
    // Each edge gets margin in proportion to its nearness to that side of the frame. A viewport
    // over the left half has a whole margin at left 0 and half a margin at right 0.5.
    safe.mLeft += (1.0f - r.mLeft) * cSafeMarginX;
    safe.mTop += (1.0f - r.mTop) * cSafeMarginY;
    safe.mRight -= r.mRight * cSafeMarginX;
    safe.mBottom -= r.mBottom * cSafeMarginY;
    return safe;
}

Math::tVec3f tViewport::fProject(const Math::tVec3f& world, const tCamera& camera,
                                 const Math::tRect& rect) noexcept
{
    const Math::tVec3f p = camera.fProject(world);
    // The camera's x and y act as fractions of the rectangle. Only the offset is rounded, so the
    // result is whole when the rectangle's origin is; depth passes through unchanged.
    return Math::tVec3f(fRound((rect.mRight - rect.mLeft) * p.x) + rect.mLeft,
                        fRound((rect.mBottom - rect.mTop) * p.y) + rect.mTop, p.z);
}

Math::tRect tViewport::fProjectBox(const Math::tAabbf& box, bool& allBehind) const noexcept
{
    const Math::tRect rect = fVirtualRect();
    // Starts inside out, so the first corner replaces all four edges.
    Math::tRect out = fMakeRect(1e10f, 1e10f, -1e10f, -1e10f);
    allBehind = true;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The bits of corner pick the maximum for x, y and z: corner 5 is max x, min y, max z.
        const Math::tVec3f world((corner & 1) != 0 ? box.mMax.x : box.mMin.x,
                                 (corner & 2) != 0 ? box.mMax.y : box.mMin.y,
                                 (corner & 4) != 0 ? box.mMax.z : box.mMin.z);
        const Math::tVec3f p = fProject(world, mRenderCamera, rect);
        // One corner with a depth in 0 to 1 clears allBehind; corners outside that range still
        // widen the rectangle.
        if (p.z >= 0.0f && p.z <= 1.0f)
        {
            allBehind = false;
        }
        out.mTop = std::min(out.mTop, p.y);
        out.mBottom = std::max(out.mBottom, p.y);
        out.mLeft = std::min(out.mLeft, p.x);
        out.mRight = std::max(out.mRight, p.x);
    }
    return out;
}

bool tViewport::fOnScreen(const Math::tVec3f& world, Math::tVec3f& point) const noexcept
{
    const Math::tRect rect = fVirtualRect();
    const Math::tVec3f p = fProject(world, mRenderCamera, rect);
    // Depth alone decides the result; x and y may lie outside the viewport.
    if (p.z >= 0.0f && p.z <= 1.0f)
    {
        point = Math::tVec3f(p.x, p.y, 0.0f);
        return true;
    }
    // The point is flipped in x and y and keeps its raw depth, where an accepted one gets 0. In a
    // rectangle from 0 to 1280, x 300 becomes 980.
    point = Math::tVec3f((rect.mRight - rect.mLeft) - p.x, (rect.mBottom - rect.mTop) - p.y, p.z);
    return false;
}
} // namespace Ekr::Gfx
