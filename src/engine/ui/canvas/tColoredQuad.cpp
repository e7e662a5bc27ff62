/*
 * Keeps a rectangle with one colour per corner as four vertices and six indices, in ranges taken
 * from a shared allocator set. Set-up binds the material and buffers and writes the indices, which
 * stay the same; each setter then stores its rectangle or packed colours and writes all four
 * vertices again. The batch handed to the canvas base follows the vertex allocation: a failed one
 * clears it, a later good one puts it back. A device reset runs the set-up again from the stored
 * values.
 */
#include "engine/ui/canvas/tColoredQuad.hpp"

#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Gui
{
tColoredQuad::tColoredQuad() : tColoredQuad(Gfx::tDefaultAllocators::fInstance()) {}

tColoredQuad::tColoredQuad(Gfx::tDefaultAllocators& source) : mSource(source)
{
    fSetUpGeometry();
}

tColoredQuad::~tColoredQuad()
{
    // The batch comes from mGeometry, so the base lets go of it before the ranges are given back.
    fAssignRenderBatch(nullptr);
    mGeometry.fReleaseRanges();
}

void tColoredQuad::fSetUpGeometry()
{
    mMaterial = mSource.mSolidColorMaterial.fGetRawPtr();
    mGeometry.fSetPrimitiveType(Gfx::cPrimitiveTriangleList);
    mGeometry.fSetRenderStateOverride(&cCanvasRenderState);
    mGeometry.fResetDeviceObjects(mSource.mSolidColorVerts.fGetRawPtr(), mSource.mIndices.fGetRawPtr());
    if (mGeometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 4, 6, 2))
    {
        mGeometry.fCopyIndices(cIndices, 6);
        fAssignRenderBatch(mGeometry.fBatch());
    }
    else
    {
        fAssignRenderBatch(nullptr);
    }
    fRebuild();
}

void tColoredQuad::fOnDeviceReset()
{
    fSetUpGeometry();
}

void tColoredQuad::fBuildVertices(tVertex (&vertices)[4]) const noexcept
{
    const Math::tRect& r = mLocal.mRect;
    const f32 right = r.mLeft + (r.mRight - r.mLeft);
    const f32 bottom = r.mTop + (r.mBottom - r.mTop);
    // The order matches mCorners and cIndices: top-left, top-right, bottom-left, bottom-right.
    // Position (5, 6) with size (30, 20) puts vertex 3 at (35, 26).
    vertices[0] = {r.mLeft, r.mTop, 0.0f, mCorners[0]};
    vertices[1] = {right, r.mTop, 0.0f, mCorners[1]};
    vertices[2] = {r.mLeft, bottom, 0.0f, mCorners[2]};
    vertices[3] = {right, bottom, 0.0f, mCorners[3]};
}

void tColoredQuad::fRebuild()
{
    if (!mGeometry.fAllocateVertices(mMaterial.fGetRawPtr(), 4, true))
    {
        // The rectangle and colours stay stored, so the next setter tries the allocation again
        // with them.
        fAssignRenderBatch(nullptr);
        return;
    }
    tVertex vertices[4];
    fBuildVertices(vertices);
    mGeometry.fCopyVertices(vertices, 4);
    fAssignRenderBatch(mGeometry.fBatch());
}

void tColoredQuad::fSetRect(const Math::tVec2f& position, const Math::tVec2f& size)
{
    fSetLocalRect(Math::tRect(position, size));
    fRebuild();
}

void tColoredQuad::fSetRect(const Math::tVec2f& size)
{
    fSetRect(Math::tVec2f(0.0f, 0.0f), size);
}

void tColoredQuad::fSetLocalRectAndRebuild(const Math::tRect& rect)
{
    fSetLocalRect(rect);
    fRebuild();
}

void tColoredQuad::fSetVertColors(const Math::tVec4f& topLeft, const Math::tVec4f& topRight,
                                  const Math::tVec4f& bottomLeft, const Math::tVec4f& bottomRight)
{
    mCorners[0] = fPackVertexColor(topLeft);
    mCorners[1] = fPackVertexColor(topRight);
    mCorners[2] = fPackVertexColor(bottomLeft);
    mCorners[3] = fPackVertexColor(bottomRight);
    fRebuild();
}

namespace
{
void fColoredSetRectSize(tColoredQuad& quad, const Math::tVec2f& size)
{
    quad.fSetRect(size);
}
void fColoredSetRect(tColoredQuad& quad, const Math::tVec2f& position, const Math::tVec2f& size)
{
    quad.fSetRect(position, size);
}
} // namespace

void tColoredQuad::fExportScriptInterface(tScriptVm& vm)
{
    // The base class must be known to the VM before a class derives from it, and another canvas
    // class may have exported it already.
    if (!fScriptClassData<tRenderableCanvas>().fIsMade())
    {
        tRenderableCanvas::fExportScriptInterface(vm);
    }
    using T = tColoredQuad;
    tScriptDerivedClass<T, tRenderableCanvas, tScriptCountedAlloc<T>> quad(vm.fVm());
    // The script tells the two SetRect forms apart by their argument count.
    quad.fOverload("SetRect", &fColoredSetRectSize, 1)
        .fOverload("SetRect", &fColoredSetRect, 2)
        .fFunc("SetVertColors", &T::fSetVertColors);
    vm.fNamespace("Gui").fBind("ColoredQuad", quad);
}
} // namespace Ekr::Gui
