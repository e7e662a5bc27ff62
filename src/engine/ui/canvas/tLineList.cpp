/*
 * Turns lists of coloured segments into one batch of line geometry, and draws frame outlines with
 * it. The line, circle and outline builders each fill a vertex array and hand it to fSetLines,
 * which swaps it in and rebuilds the geometry from scratch. The rebuild ends by assigning either
 * the new batch or null, and a canvas with a null batch draws nothing. The allocator set is held
 * by reference and must outlive the list.
 */
#include "engine/ui/canvas/tLineList.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace Ekr::Gui
{
namespace
{
// Both variables are read while an outline is rebuilt, so a change shows only after the frame's
// next transform or colour change.
tDevVarBool gOutlinesTestDepth("Debug_UI_CanvasFrameOutlinesTestHierDepth", false);
tDevVarS32 gOutlinesDepth("Debug_UI_CanvasFrameOutlinesHierDepth", 3);
} // namespace

tLineList::tLineList() : tLineList(Gfx::tDefaultAllocators::fInstance()) {}

tLineList::tLineList(Gfx::tDefaultAllocators& source) : mSource(source)
{
    mGeometry.fSetPrimitiveType(Gfx::cPrimitiveLineList);
    mGeometry.fSetRenderStateOverride(&cCanvasRenderState);
}

// The batch is dropped before the ranges it draws from are released. The base destructor clears it
// too, but runs only after mGeometry is gone.
tLineList::~tLineList()
{
    fAssignRenderBatch(nullptr);
    mGeometry.fReleaseRanges();
}

void tLineList::fSetLines(tGrowableArray<tVertex>& vertices)
{
    mVertices.fSwap(vertices);
    fRebuild();
}

void tLineList::fLine(const Math::tVec3f& start, const Math::tVec3f& end, const Math::tVec4f& rgba)
{
    const u32 color = fPackVertexColor(rgba);
    tGrowableArray<tVertex> vertices;
    vertices.fPushBack({start.x, start.y, start.z, color});
    vertices.fPushBack({end.x, end.y, end.z, color});
    // The local array receives the list's former vertices and frees them on return.
    fSetLines(vertices);
}

// Twenty chords of 18 degrees in the plane of the centre's z. Each joint is stored twice, as the
// end of one segment and the start of the next, which makes 40 vertices.
void tLineList::fCircle(const Math::tVec3f& centre, f32 radius, const Math::tVec4f& rgba)
{
    const u32 color = fPackVertexColor(rgba);
    const f32 step = 2.0f * std::numbers::pi_v<f32> / static_cast<f32>(cCircleSegments);
    tGrowableArray<tVertex> vertices;
    vertices.fReserve(2 * cCircleSegments);
    for (u32 i = 0; i < cCircleSegments; ++i)
    {
        // Angles are multiplied out rather than summed, so one segment's end and the next one's
        // start come from the same product and meet exactly.
        const f32 a = static_cast<f32>(i) * step;
        const f32 b = static_cast<f32>(i + 1) * step;
        vertices.fPushBack({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z, color});
        vertices.fPushBack({centre.x + radius * std::cos(b), centre.y + radius * std::sin(b), centre.z, color});
    }
    fSetLines(vertices);
}

void tLineList::fRebuild()
{
    Gfx::tMaterial* const material = mSource.mSolidColorMaterial.fGetRawPtr();
    mGeometry.fResetDeviceObjects(mSource.mSolidColorVerts.fGetRawPtr(), mSource.mIndices.fGetRawPtr());
    mGeometry.fSetPrimitiveType(Gfx::cPrimitiveLineList);
    const u32 n = mVertices.fCount();
    // An odd vertex at the end belongs to no segment: five vertices give two segments with indices
    // 0 to 3, and the fifth index stays 0.
    const u32 segments = n / 2;
    if (n == 0 || !mGeometry.fAllocateGeometry(material, n, n, segments))
    {
        // Without this the canvas would keep the batch of the lines just replaced.
        fAssignRenderBatch(nullptr);
        return;
    }
    mGeometry.fCopyVertices(mVertices.fBegin(), n);
    // The shared index buffer holds 16-bit triangle indices.
    std::vector<u16> indices(n);
    for (u32 i = 0; i < 2 * segments; ++i)
    {
        indices[i] = static_cast<u16>(i);
    }
    mGeometry.fCopyIndices(indices.data(), n);
    fAssignRenderBatch(mGeometry.fBatch());
}

// Outline -------------------------------------------------------------------------------------

void tCanvasFrameOutline::fRebuildOutline()
{
    const tCanvasFrame* const frame = fParent();
    tGrowableArray<tVertex> vertices;
    bool shown = frame != nullptr;
    if (shown && gOutlinesTestDepth)
    {
        // The frame itself counts 1 and every ancestor adds one, so a frame with two ancestors is
        // at depth 3.
        s32 depth = 1;
        for (const tCanvas* up = frame->fParent(); up != nullptr; up = up->fParent())
        {
            ++depth;
        }
        shown = depth == gOutlinesDepth;
    }
    if (shown)
    {
        const Math::tRect& r = frame->fWorldRect();
        const tVertex corners[4] = {{r.mLeft, r.mTop, 1.0f, 0xFFFFFFFFu},
                                    {r.mRight, r.mTop, 1.0f, 0xFFFFFFFFu},
                                    {r.mRight, r.mBottom, 1.0f, 0xFFFFFFFFu},
                                    {r.mLeft, r.mBottom, 1.0f, 0xFFFFFFFFu}};
        for (u32 i = 0; i < 4; ++i)
        {
            vertices.fPushBack(corners[i]);
            // The remainder closes the outline: the last segment runs from corner 3 back to corner
            // 0.
            vertices.fPushBack(corners[(i + 1) % 4]);
        }
    }
    // Also called with no vertices, which removes an outline drawn earlier.
    fSetLines(vertices);
}

void tCanvasFrameOutline::fOnTransformChanged()
{
    tLineList::fOnTransformChanged();
    fRebuildOutline();
}

// The corners do not depend on the colour, but the rebuild also looks at the debug variables
// again.
void tCanvasFrameOutline::fOnColorChanged()
{
    tLineList::fOnColorChanged();
    fRebuildOutline();
}

void tCanvasFrameOutline::fOnParentTransformChanged()
{
    tLineList::fOnParentTransformChanged();
    fRebuildOutline();
}

void tCanvasFrameOutline::fOnParentColorChanged()
{
    tLineList::fOnParentColorChanged();
    fRebuildOutline();
}

void tLineList::fExportScriptInterface(tScriptVm& vm)
{
    if (!fScriptClassData<tRenderableCanvas>().fIsMade())
    {
        tRenderableCanvas::fExportScriptInterface(vm);
    }
    using T = tLineList;
    tScriptDerivedClass<T, tRenderableCanvas, tScriptCountedAlloc<T>> lines(vm.fVm());
    lines.fFunc("Line", &T::fLine).fFunc("Circle", &T::fCircle);
    vm.fNamespace("Gui").fBind("LineList", lines);
}
} // namespace Ekr::Gui
