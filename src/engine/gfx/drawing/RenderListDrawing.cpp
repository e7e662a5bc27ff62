/*
 * Walks a render list in order and passes each run of drawable records to fDrawRun, which returns
 * where the next run starts. The walk remembers the batch and lights drawn last, so that fDrawRun
 * can leave out bindings already in place; forgetting the batch is how it forces everything to be
 * bound and applied again. Per-run variations of the pass are made on local copies, so the
 * caller's pass stays as it was.
 */
#include "engine/gfx/drawing/RenderListDrawing.hpp"

#include "engine/gfx/device/RenderStateApply.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"

namespace Ekr::Gfx
{
namespace
{
void fWalk(tRenderList& list, tDevice& device, const tPassContext& pass, bool count)
{
    const tRenderRecord* const records = list.mRecords.fBegin();
    const u32 total = list.mRecords.fCount();
    const bool overlay = pass.mFillOverride == tRenderState::cFillWireframeOverlay;
    // Exempt batches draw with this copy, whatever fill override the pass carries.
    tPassContext exemptPass = pass;
    exemptPass.mFillOverride = tRenderState::cFillNone;
    const tRenderBatch* previous = nullptr;
    const tLightCombo* previousLights = nullptr;
    // The pass with the lights of the current combination, copied when one is first met.
    tPassContext litPass;
    bool litMade = false;
    u32 i = 0;
    while (i < total)
    {
        const tRenderRecord& record = records[i];
        if (record.mCullCallback != nullptr && record.mInstance != nullptr &&
            !record.mCullCallback(*record.mInstance, &pass, nullptr))
        {
            // Skipped records leave previous alone: they bind nothing, so it still names the batch
            // whose state is on the device.
            ++i;
            continue;
        }
        const tRenderBatch* const batch = record.mBatch.fGetRawPtr();
        const bool exempt =
            batch != nullptr && (batch->fDesc().fSortByte() & tRenderBatchDesc::cSortExemptFromFill) != 0;
        if ((overlay && exempt) || (batch != nullptr && batch->fDesc().mMaterial != nullptr &&
                                    !batch->fDesc().mMaterial->fDrawsPass(pass.mPassKind)))
        {
            ++i;
            continue;
        }
        const tLightCombo* const combo = record.mLightCombo;
        // Combinations are compared by address, so two with equal contents still count as a
        // change.
        if (combo != previousLights)
        {
            // New lights: the next material must write them.
            previous = nullptr;
            if (combo != nullptr && combo->mLightCount != 0)
            {
                if (!litMade)
                {
                    litPass = pass;
                    litMade = true;
                }
                // The copy is reused for later combinations, whose lights are set over the earlier
                // ones. An empty combination draws with the caller's pass instead.
                litPass.fSetLights(combo->mLights, combo->mLightCount, true, true);
            }
        }
        const bool lit = combo != nullptr && combo->mLightCount != 0;
        const u32 end =
            fDrawRun(device, exempt ? exemptPass : (lit ? litPass : pass), records, total, i, previous);
        if (count && !exempt && batch != nullptr)
        {
            // One draw for an instanced run, else one per instance; either way every instance
            // of the run draws its primitives.
            const u32 drawn = device.fInstancing() != 0 ? 1u : end - i;
            const tRenderBatchDesc& desc = batch->fDesc();
            const u32 instances =
                desc.mInstanceBuffer != nullptr ? desc.mInstanceBuffer->fNumInstances() : 1u;
            list.mStats.mRuns += 1;
            list.mStats.mInstances += drawn;
            // mPrimitives is indexed by type, so types from 4 up are left out of it. Two triangles
            // in a run of five add 10.
            if (desc.fPrimitiveType() < 4)
            {
                list.mStats.mPrimitives[desc.fPrimitiveType()] +=
                    desc.fPrimitiveCount() * instances * (end - i);
            }
        }
        previous = batch;
        previousLights = record.mLightCombo;
        i = end;
    }
}
} // namespace

void fRenderList(tRenderList& list, tDevice& device, const tPassContext& pass)
{
    if (pass.mFillOverride == tRenderState::cFillWireframeOverlay)
    {
        // The solid walk goes first so that the wireframe is drawn over it, and it alone counts,
        // or each record would be counted twice.
        tPassContext solid = pass;
        solid.mFillOverride = tRenderState::cFillSolid;
        fWalk(list, device, solid, true);
        fWalk(list, device, pass, false);
        return;
    }
    fWalk(list, device, pass, true);
}

void fRenderAll(tRenderableLists& lists, tDevice& device, const tPassContext& pass)
{
    for (u32 i = 0; i <= tRenderableLists::cOwnList; ++i)
    {
        fRenderList(lists.fList(i), device, pass);
    }
    RenderStateApply::fSetColorWriteMask(device, false);
    fRenderList(lists.fList(tRenderableLists::cDepthVariants), device, pass);
    // The mask stays on the device after the list is drawn, so it must be restored before the
    // blended list, which writes colour.
    RenderStateApply::fSetColorWriteMask(device, true);
    fRenderList(lists.fList(tRenderableLists::cBlendedWithDepth), device, pass);
}

void fRenderOnce(const tRefCounterPtr<tRenderBatch>& batch, tDevice& device, const tPassContext& pass)
{
    // The record only points at this local object, so nothing may keep the record after the call.
    // The statistics are dropped with the list.
    tRenderInstance object;
    tRenderRecord drawn;
    drawn.mInstance = &object;
    drawn.mBatch = batch;
    tRenderList one;
    one.mRecords.fPushBack(drawn);
    fRenderList(one, device, pass);
}
} // namespace Ekr::Gfx
