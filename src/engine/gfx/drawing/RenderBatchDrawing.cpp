/*
 * Turns runs of alike render records into draws while sending the device as little repeated state
 * as it can. fDrawRun measures a run, chooses between one instanced draw and one draw per record,
 * and stores that choice in the batch's state for the calling thread's context. The binding, the
 * format lookup and the final indexed draw read the choice from there, so it must be stored before
 * fApplyBatch and before the material's fDrawInstance. The device's own instancing flag is set
 * after the draw, because fApplyBatch compares it with the new run's choice.
 */
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/RenderStateApply.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <cmath>
#include <cstring>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gEnableInstancing("Renderer_Settings_EnableInstancing", true);

// The format arrives as void*, so the cast back to its real type is what lets delete run the right
// destructor.
void fFreeInstanceFormat(void* format)
{
    delete static_cast<tVertexFormatVRam*>(format);
}

// The instance-matrix rows followed by the batch's own elements, with its handle.
tVertexFormatVRam* fMakeInstanceFormat(const tRenderBatch& batch)
{
    // Batches free the formats they hold through the renderer; set once, before the first.
    static const bool freeing = (tRenderBatch::sFreeFormat = &fFreeInstanceFormat, true);
    (void)freeing;
    const tVertexFormatVRam* mesh = batch.fDesc().mVertexFormat;
    auto* format = new tVertexFormatVRam();
    format->fSetFormat(VertexFormats::fInstanced(mesh != nullptr ? &mesh->fFormat() : nullptr));
    return format;
}

// The tolerance is absolute: 0.5 and 0.500005 match, 0.5 and 0.5001 do not. A NaN compares false
// and so matches nothing.
bool fNear(f32 a, f32 b) noexcept
{
    return std::fabs(a - b) <= 1e-5f;
}
} // namespace

u32 fBatchContextIndex(const tDevice& device) noexcept
{
    const s32 index = device.fThreadContextIndex();
    // A negative index is replaced before the cast, since -1 as a u32 would be 4294967295 and
    // index far outside the context states.
    return index < 0 ? 0u : static_cast<u32>(index);
}

bool fBatchDrawnInstanced(const tRenderBatch& batch, const tDevice& device) noexcept
{
    return (batch.fDesc().fSortByte() & tRenderBatchDesc::cSortInstanced) != 0 ||
           batch.fContextState(fBatchContextIndex(device)).mInstanced != 0;
}

const tVertexFormatVRam* fBatchVertexFormat(const tRenderBatch& batch, const tDevice& device) noexcept
{
    const tRenderBatch::tRenderBatchContextState& state = batch.fContextState(fBatchContextIndex(device));
    // Both tests are needed: the format stays cached after its run has ended, so only mInstanced
    // tells whether it is in effect now.
    if (state.mInstanced != 0 && state.mInstanceFormat != nullptr)
    {
        return static_cast<const tVertexFormatVRam*>(state.mInstanceFormat);
    }
    return batch.fDesc().mVertexFormat;
}

void fBindBuffers(const tRenderBatch& batch, tDevice& device, const tPassContext& pass,
                  const tRenderBatchDesc* previous)
{
    // A default description takes the place of a missing previous batch, so the comparisons below
    // need no null case.
    static const tRenderBatchDesc cNone;
    const tRenderBatchDesc& desc = batch.fDesc();
    const tRenderBatchDesc& before = previous != nullptr ? *previous : cNone;
    const tRenderBatch::tRenderBatchContextState& state = batch.fContextState(fBatchContextIndex(device));
    if (desc.mState != before.mState && desc.mState != nullptr)
    {
        RenderStateApply::fApplyForPass(device, *desc.mState, pass.mPassKind, pass.mFillOverride);
    }
    // The first vertex is part of the stream binding, so two batches in one buffer still rebind
    // when they start at different vertices.
    if (desc.mVertexBuffer != before.mVertexBuffer || desc.fFirstVertex() != before.fFirstVertex())
    {
        device.fSetVertexStream(desc.mVertexBuffer, 0, desc.fFirstVertex());
    }
    // Two runs of the same batch start at different places in the ring buffer, so comparing
    // descriptions could not show that stream 1 is still right.
    if (state.mInstanced != 0)
    {
        device.fSetVertexStream(device.fCurrentRingBuffer(), 1, state.mFirstInstance);
    }
    else
    {
        device.fSetVertexStream(desc.mInstanceBuffer, 1, 0);
    }
    if (desc.mIndexBuffer != before.mIndexBuffer && desc.mIndexBuffer != nullptr)
    {
        device.fSetIndexBuffer(*desc.mIndexBuffer);
    }
}

void fApplyBatch(tRenderBatch& batch, tDevice& device, const tPassContext& pass, const tRenderBatch* previous)
{
    const tRenderBatchDesc* const before = previous != nullptr ? &previous->fDesc() : nullptr;
    fBindBuffers(batch, device, pass, before);
    const tRenderBatchDesc& desc = batch.fDesc();
    const tRenderBatch::tRenderBatchContextState& state = batch.fContextState(fBatchContextIndex(device));
    tMaterial* const material = desc.mMaterial;
    if (material == nullptr)
    {
        return;
    }
    // The exclusive or keeps the sort bits that differ, and the mask narrows them to the re-apply
    // bit. The device's flag still describes the previous draw here, so going from single to
    // instanced draws applies the material again.
    const bool same = before != nullptr && before->mMaterial == material &&
                      ((before->fSortByte() ^ desc.fSortByte()) & tRenderBatchDesc::cSortReapply) == 0 &&
                      device.fInstancing() == state.mInstanced;
    if (!same)
    {
        material->fApplyForBatch(device, pass, batch);
    }
}

void fDrawBatch(const tRenderBatch& batch, tDevice& device)
{
    const tRenderBatchDesc& desc = batch.fDesc();
    if (desc.mIndexBuffer == nullptr)
    {
        return;
    }
    const tRenderBatch::tRenderBatchContextState& state = batch.fContextState(fBatchContextIndex(device));
    if (state.mInstanced != 0)
    {
        desc.mIndexBuffer->fDrawInstanced(device, desc.mFirstIndex, desc.mPrimitivesAndType,
                                          state.mNumInstances);
    }
    else if ((desc.fSortByte() & tRenderBatchDesc::cSortInstanced) != 0)
    {
        // With the sort bit the batch brings its own instances, so the count comes from its buffer
        // and not from the length of the run.
        const u32 instances = desc.mInstanceBuffer != nullptr ? desc.mInstanceBuffer->fNumInstances() : 0;
        desc.mIndexBuffer->fDrawInstanced(device, desc.mFirstIndex, desc.mPrimitivesAndType, instances);
    }
    else
    {
        desc.mIndexBuffer->fDraw(device, desc.mFirstIndex, desc.mPrimitivesAndType);
    }
}

bool fCanShareDraw(const tRenderRecord& a, const tRenderRecord& b) noexcept
{
    // Two different batch objects can still share a draw if their descriptions compare equal; a
    // null batch matches only another null.
    if (a.mBatch.fGetRawPtr() != b.mBatch.fGetRawPtr() &&
        (!a.mBatch || !b.mBatch || a.mBatch->fDesc().fCompare(b.mBatch->fDesc()) != 0))
    {
        return false;
    }
    if (a.mLightCombo != b.mLightCombo)
    {
        return false;
    }
    const Math::tVec4f x = a.fTint();
    const Math::tVec4f y = b.fTint();
    return fNear(x.x, y.x) && fNear(x.y, y.y) && fNear(x.z, y.z) && fNear(x.w, y.w);
}

// Needs first < count. The result is at least first + 1, even for a record without a batch, so a
// caller's loop moves on.
u32 fDrawRun(tDevice& device, const tPassContext& pass, const tRenderRecord* records, u32 count, u32 first,
             const tRenderBatch* previous)
{
    tRenderBatch* const batch = records[first].mBatch.fGetRawPtr();
    if (batch == nullptr)
    {
        return first + 1;
    }
    const u32 context = fBatchContextIndex(device);
    tRenderBatch::tRenderBatchContextState& state = batch->fContextState(context);
    u32 end = first + 1;
    // Each record is compared with the first of the run, not with its neighbour, so small tint
    // steps cannot add up: reds of 0, 0.000008 and 0.000016 give a run of two, then a new one.
    while (end < count && fCanShareDraw(records[first], records[end]))
    {
        ++end;
    }
    state.mNumInstances = end - first;
    tMaterial* const material = batch->fMaterial();
    // A batch with its own instance buffer is left out because stream 1 can carry only one of the
    // two.
    if (gEnableInstancing && state.mNumInstances >= 2 && batch->fDesc().mInstanceBuffer == nullptr &&
        material != nullptr && material->fSupportsInstancing())
    {
        const s32 ringFirst = device.fAllocateRingVertices(state.mNumInstances);
        tGeometryBufferVRam* const ring = device.fCurrentRingBuffer();
        // If the ring has no room, does not exist or cannot be locked, rows stays null and the run
        // is drawn record by record below.
        u8* const rows = ringFirst >= 0 && ring != nullptr ? ring->fLock() : nullptr;
        if (rows != nullptr)
        {
            state.mFirstInstance = static_cast<u32>(ringFirst);
            if (state.mInstanceFormat == nullptr)
            {
                state.mInstanceFormat = fMakeInstanceFormat(*batch);
            }
            const u32 stride = ring->fStride();
            for (u32 i = first; i < end; ++i)
            {
                const tRenderInstance* object = records[i].mInstance;
                const Math::tMat3f& world = object != nullptr && object->mWorldMatrix != nullptr
                                                ? *object->mWorldMatrix
                                                : Math::tMat3f::cIdentity;
                // The locked pointer is the start of the whole ring, so the run's offset is added
                // here. With mFirstInstance 10 and a stride of 48, the third matrix goes to byte
                // 12 * 48 = 576.
                std::memcpy(rows + (state.mFirstInstance + (i - first)) * stride, &world, 48);
            }
            ring->fUnlock(state.mFirstInstance, state.mNumInstances);
            state.mInstanced = 1;
            fApplyBatch(*batch, device, pass, previous);
            // The first record speaks for the whole run, which has the same lights and nearly the
            // same tint.
            material->fDrawInstance(device, pass, *batch, records[first]);
            device.fSetInstancing(1);
            return end;
        }
    }
    // Clears what an earlier instanced run of this batch may have left, or stream 1 would be bound
    // to the ring again.
    state.mInstanced = 0;
    for (u32 i = first; i < end; ++i)
    {
        if (i == first)
        {
            fApplyBatch(*batch, device, pass, previous);
        }
        if (material != nullptr)
        {
            material->fDrawInstance(device, pass, *batch, records[i]);
        }
        device.fSetInstancing(0);
    }
    return end;
}
} // namespace Ekr::Gfx
