/*
 * Lets script set single texture coordinates of a quad and lay it out as one quarter of a radial
 * wipe. The wipe turns its angle into an empty shape, a triangle, a quadrilateral or the full
 * rectangle. The full one goes through the base class's rectangle and texture calls; the other
 * shapes are written to mVertices and must end in fCopyIntoAllocation to reach the geometry.
 */
#include "engine/ui/canvas/tMutableTexturedQuad.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>
#include <numbers>

namespace Ekr::Gui
{
void tMutableTexturedQuad::fSetVertexUV(s32 index, const Math::tVec2f& uv)
{
    if (index < 0 || index > 3)
    {
        return;
    }
    mVertices[index].mU = uv.x;
    mVertices[index].mV = uv.y;
    fCopyIntoAllocation();
}

// The hand turns about the corner whose vertex number equals the quarter. Angle 0 points right and
// grows clockwise with y running down: quarter 0 sweeps from right to down about its top left
// corner, 1 from down to left about the top right, 3 from left to up about the bottom right, and 2
// from up to right about the bottom left.
void tMutableTexturedQuad::fSetAngleLayout(s32 quarter, f32 angle, const Math::tRect& texture,
                                           const Math::tRect& position, s32 direction)
{
    if (quarter < 0 || quarter > 3)
    {
        return;
    }
    constexpr f32 cPi = std::numbers::pi_v<f32>;
    constexpr f32 cTwoPi = 2.0f * cPi;
    // Start and end of each quarter, clockwise; counter-clockwise runs them the other way.
    static constexpr f32 cRanges[4][2] = {{0.0f, cPi / 2.0f}, {cPi / 2.0f, cPi}, {1.5f * cPi, cTwoPi}, {cPi, 1.5f * cPi}};
    const bool clockwise = direction != cCounterClockwise;
    const f32 start = clockwise ? cRanges[quarter][0] : cRanges[quarter][1];
    const f32 end = clockwise ? cRanges[quarter][1] : cRanges[quarter][0];
    const f32 middle = start + (end - start) / 2.0f;
    // The remainder keeps the sign of its operand, so a negative one is moved up by a turn to
    // compare with the ranges.
    f32 theta = std::fmod(clockwise ? angle : -angle, cTwoPi);
    if (theta < 0.0f)
    {
        theta += cTwoPi;
    }
    // Vertices are numbered row by row, not around the rectangle: clockwise from the top left they
    // are 0, 1, 3, 2.
    static constexpr u32 cOpposite[4] = {3, 2, 1, 0};
    static constexpr u32 cNextClockwise[4] = {1, 3, 0, 2};
    static constexpr u32 cPreviousClockwise[4] = {2, 0, 3, 1};
    const u32* const next = clockwise ? cNextClockwise : cPreviousClockwise;
    const u32* const previous = clockwise ? cPreviousClockwise : cNextClockwise;
    // The corners of the position and texture rectangles, in vertex order.
    struct tCorner
    {
        f32 mX, mY, mU, mV;
    };
    const tCorner corners[4] = {{position.mLeft, position.mTop, texture.mLeft, texture.mTop},
                                {position.mRight, position.mTop, texture.mRight, texture.mTop},
                                {position.mLeft, position.mBottom, texture.mLeft, texture.mBottom},
                                {position.mRight, position.mBottom, texture.mRight, texture.mBottom}};
    const auto place = [this](u32 vertex, const tCorner& corner)
    {
        mVertices[vertex].mX = corner.mX;
        mVertices[vertex].mY = corner.mY;
        mVertices[vertex].mZ = 0.0f;
        mVertices[vertex].mU = corner.mU;
        mVertices[vertex].mV = corner.mV;
    };
    // Position and texture move by the same fraction, so the picture is uncovered in place instead
    // of being stretched.
    const auto between = [](const tCorner& a, const tCorner& b, f32 x)
    {
        return tCorner{a.mX + (b.mX - a.mX) * x, a.mY + (b.mY - a.mY) * x, a.mU + (b.mU - a.mU) * x,
                       a.mV + (b.mV - a.mV) * x};
    };
    const u32 i = static_cast<u32>(quarter);
    const bool notReached = clockwise ? theta < start : theta > start;
    const bool full = clockwise ? theta > end : theta < end;
    if (notReached)
    {
        // All four vertices share the pivot corner, which leaves no area to draw.
        const tCorner empty{corners[i].mX, corners[i].mY, corners[next[i]].mU, corners[next[i]].mV};
        for (u32 v = 0; v < 4; ++v)
        {
            place(v, empty);
        }
        fCopyIntoAllocation();
        return;
    }
    if (full)
    {
        fRebuild(position);
        // The texture call takes a corner and a size, hence the differences.
        fSetTextureRect(Math::tVec2f(texture.mLeft, texture.mTop),
                        Math::tVec2f(texture.mRight - texture.mLeft, texture.mBottom - texture.mTop));
        return;
    }
    const bool beforeMiddle = clockwise ? theta < middle : theta > middle;
    // The tangent gives how far along an edge the hand points. For clockwise quarter 0, a tangent
    // of 0.5 lies before the middle and gives x = 0.5, half way down the right edge; a tangent of
    // 2 lies after it and gives 1 - 1/2 = 0.5, half way along the bottom edge. Steep angles use
    // the reciprocal, since the tangent itself grows without bound there.
    const f32 t = std::sin(theta) / std::cos(theta);
    f32 x = std::fabs(t) > 1.0f ? (beforeMiddle ? -1.0f / t : 1.0f - 1.0f / t) : (beforeMiddle ? t : 1.0f + t);
    if (!clockwise)
    {
        x = 1.0f - x;
    }
    // Every vertex is reset first, because the branches below move only one or two and an earlier
    // angle may have moved others.
    for (u32 v = 0; v < 4; ++v)
    {
        place(v, corners[v]);
    }
    if (beforeMiddle)
    {
        const tCorner point = between(corners[next[i]], corners[cOpposite[i]], x);
        // Two vertices on one point fold the quad into a triangle of pivot, next corner and point.
        place(cOpposite[i], point);
        place(previous[i], point);
    }
    else
    {
        place(previous[i], between(corners[cOpposite[i]], corners[previous[i]], x));
    }
    fCopyIntoAllocation();
}

void tMutableTexturedQuad::fExportScriptInterface(tScriptVm& vm)
{
    // The base class has to be registered before a class can be derived from it.
    if (!fScriptClassData<tTexturedQuad>().fIsMade())
    {
        tTexturedQuad::fExportScriptInterface(vm);
    }
    using T = tMutableTexturedQuad;
    tScriptDerivedClass<T, tTexturedQuad, tScriptCountedAlloc<T>> quad(vm.fVm());
    quad.fFunc("SetVertexPos", &T::fSetVertexPos)
        .fFunc("SetVertexUV", &T::fSetVertexUV)
        .fFunc("SetAngleLayout", &T::fSetAngleLayout);
    tScriptTable& gui = vm.fNamespace("Gui");
    gui.fBind("MutableTexturedQuad", quad);
    gui.fSetInt("DIRECTION_CLOCKWISE", cClockwise);
    gui.fSetInt("DIRECTION_COUNTERCLOCKWISE", cCounterClockwise);
}
} // namespace Ekr::Gui
