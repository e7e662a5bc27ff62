/*
 * Keeps a canvas's tint and matrix in step with its world state and submits its batch for drawing.
 * The change handlers let the base canvas react first, then copy colour and matrix from mWorld, so
 * the drawing code reads only finished values. fAddToRenderList decides whether the canvas shows
 * at all, and fAddRenderItem picks the batch and builds the record.
 */
#include "engine/ui/canvas/tRenderableCanvas.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gui
{
namespace
{
tDevVarBool gShowRenderableCanvases("TrailerControls_RenderableCanvas_Show", true);
} // namespace

// Truncation makes 0.5 the byte 127 (from 127.5), so (1, 0.5, 0, 1) packs to 0xFF007FFF. Clamping
// comes first, so an overbright component cannot spill into its neighbour's bits.
u32 fPackVertexColor(const Math::tVec4f& rgba) noexcept
{
    const auto byte = [](f32 c) { return fTruncateSaturated<u32>(std::clamp(c * 255.0f, 0.0f, 255.0f)); };
    return byte(rgba.x) | byte(rgba.y) << 8 | byte(rgba.z) << 16 | byte(rgba.w) << 24;
}

tRenderableCanvas::tRenderableCanvas() noexcept
{
    // Points at this object's own matrix, so later rebuilds are seen without setting it again.
    mWorldMatrix = &mObjectToWorld;
    mTextSettings.mShadowDx = 2;
    mTextSettings.mShadowDy = 2;
}

tRenderableCanvas::~tRenderableCanvas()
{
    fAssignRenderBatch(nullptr);
}

Gfx::tRenderBatch* tRenderableCanvas::fMakeKeptBatch(Gfx::tMaterial* material)
{
    material->fAddRef();
    Gfx::tRenderBatchDesc desc;
    desc.mMaterial = material;
    tRefCounterPtr<Gfx::tRenderBatch> made = Gfx::tRenderBatch::fCreate(desc);
    // This extra reference is never given back; it keeps the batch alive when the local pointer
    // lets go of its own.
    made->fAddRef();
    return made.fGetRawPtr();
}

void tRenderableCanvas::fRebuildMatrix() noexcept
{
    const f32 angle = mWorld.mAngle;
    const f32 sx = mWorld.mScale.x;
    const f32 sy = mWorld.mScale.y;
    f32 tx = mWorld.mPosition.x;
    f32 ty = mWorld.mPosition.y;
    // Only the plain case is snapped: x 10.4 becomes 10 and 10.5 becomes 11. An angle of a whole
    // turn is not near 0 and is left unsnapped.
    if (std::fabs(angle) <= 1e-5f && std::fabs(sx - 1.0f) <= 1e-5f && std::fabs(sy - 1.0f) <= 1e-5f)
    {
        tx = std::floor(tx + 0.5f);
        ty = std::floor(ty + 0.5f);
    }
    const f32 s = std::sin(angle);
    const f32 c = std::cos(angle);
    // Scales first, then turns: at a quarter turn with x scale 2, the point (1, 0) lands at (0, 2)
    // before the translation. Entries not written here keep their identity values.
    mObjectToWorld(0, 0) = sx * c;
    mObjectToWorld(0, 1) = -(sy * s);
    mObjectToWorld(0, 3) = tx;
    mObjectToWorld(1, 0) = sx * s;
    mObjectToWorld(1, 1) = sy * c;
    mObjectToWorld(1, 3) = ty;
    mObjectToWorld(2, 3) = mWorld.mPosition.z;
}

void tRenderableCanvas::fOnTransformChanged()
{
    tCanvas::fOnTransformChanged();
    fCopyRenderColor();
    fRebuildMatrix();
}

// The matrix does not depend on the colour, so it is not rebuilt here.
void tRenderableCanvas::fOnColorChanged()
{
    tCanvas::fOnColorChanged();
    fCopyRenderColor();
}

void tRenderableCanvas::fOnParentTransformChanged()
{
    tCanvas::fOnParentTransformChanged();
    fCopyRenderColor();
    fRebuildMatrix();
}

void tRenderableCanvas::fOnParentColorChanged()
{
    tCanvas::fOnParentColorChanged();
    fCopyRenderColor();
}

void tRenderableCanvas::fSetScissorRect(const Math::tRect& rect)
{
    tCanvas::fSetScissorRect(rect);
    // The rectangle is kept twice, for fScissorRect and for the text settings, and both must
    // change together.
    mScissorRect = rect;
    mTextSettings.mScissor = true;
    mTextSettings.mScissorRect[0] = rect.mLeft;
    mTextSettings.mScissorRect[1] = rect.mTop;
    mTextSettings.mScissorRect[2] = rect.mRight;
    mTextSettings.mScissorRect[3] = rect.mBottom;
}

void tRenderableCanvas::fAddToRenderList(tCanvasDrawTarget& list) const
{
    if (!gShowRenderableCanvases || fDisabled() || fInvisible() || std::fabs(mTint.w) <= 1e-5f)
    {
        return;
    }
    fAddRenderItem(list);
}

void tRenderableCanvas::fAddRenderItem(tCanvasDrawTarget& list) const
{
    Gfx::tRenderRecord record;
    record.mBatch = fRenderBatch();
    // Has to come before the material is asked for, which goes through the batch.
    if (!record.mBatch)
    {
        return;
    }
    // The list reads the instance; it does not change it.
    record.mInstance = const_cast<tRenderableCanvas*>(this);
    record.mSortDistance = mWorld.mPosition.z;
    const Gfx::tMaterial* material = record.mBatch->fMaterial();
    const bool blends = material != nullptr && material->fIsTransparentOrBlending();
    // A tint alpha of 0.99 is below 254/255 (about 0.996) and takes the variant, while 0.998 keeps
    // the plain batch. A batch without a material counts as not blending.
    if (mTint.w < cOpaqueAlpha && !blends)
    {
        record.mBatch = record.mBatch->fMakeBlendedVariant();
    }
    list.fAddScreenSpaceItem(record);
}

void tRenderableCanvas::fExportScriptInterface(tScriptVm& vm)
{
    if (!fScriptClassData<tCanvas>().fIsMade())
    {
        tCanvas::fExportScriptInterface(vm);
    }
    using T = tRenderableCanvas;
    vm.fNamespace("Gui").fBind("RenderableCanvas", tScriptDerivedClass<T, tCanvas, tScriptCountedAlloc<T>>(vm.fVm()));
}
} // namespace Ekr::Gui
