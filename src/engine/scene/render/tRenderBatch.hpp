#pragma once

// One drawable unit: the description of one draw (its material, render state, buffers and
// ranges) in a counted object that renderables hand to the render lists. Batches made from
// equal descriptions through fFindOrCreate are one shared batch, registered in a process-wide
// table while they live. A batch carries two variants that differ only in render state: the
// translucent one (alpha blended, no depth writes) for objects fading out, and the depth one
// (no blending, depth writes) that render lists draw for blended instances of materials that
// ask for it. Either is made once, on any thread, and lives at least as long as the batch.
//
// What a render thread keeps of the batch between runs (whether the run is drawn instanced,
// where its instance matrices lie, the instancing vertex format) is one slot per render
// context, so that drawing takes no lock; the drawing itself is the renderer's.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tRenderBatchDesc.hpp"
#include "engine/scene/render/tRenderState.hpp"

#include <atomic>

namespace Ekr::Gfx
{
class tRenderBatch : public tThreadSafeRefCounter
{
public:
    static constexpr u32 cContextCount = 3;

    // Per render context: the latest run drawn on that context.
    struct tRenderBatchContextState
    {
        u32 mInstanced = 0;
        u32 mFirstInstance = 0;
        u32 mNumInstances = 0;
        // The instancing vertex format of this context, made by the renderer on the first
        // instanced run and freed with the batch through mFreeFormat.
        void* mInstanceFormat = nullptr;
    };

    // An empty description: draws nothing until a producer fills it (dynamic geometry).
    tRenderBatch() noexcept = default;
    explicit tRenderBatch(const tRenderBatchDesc& desc) noexcept;
    ~tRenderBatch() override;
    tRenderBatch(const tRenderBatch&) = delete;
    tRenderBatch& operator=(const tRenderBatch&) = delete;

    // The registered batch of an equal description, else a new one registered for it; the
    // depth variant is made when the material asks for it.
    static tRefCounterPtr<tRenderBatch> fFindOrCreate(const tRenderBatchDesc& desc);
    // A new batch, not registered.
    static tRefCounterPtr<tRenderBatch> fCreate(const tRenderBatchDesc& desc);
    // The number of registered batches (for tests and statistics).
    static u32 fRegisteredCount();

    const tRenderBatchDesc& fDesc() const noexcept { return mDesc; }
    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }
    const tRenderState* fState() const noexcept { return mDesc.mState; }

    // The translucent variant, made on first request: depth writes off, blending on with source
    // alpha over inverse source alpha, cut-out threshold 1. The batch itself while it has no
    // render state.
    tRenderBatch* fMakeBlendedVariant();
    // Made when the material wants one; null otherwise.
    tRenderBatch* fDepthVariant() const noexcept { return mDepthVariant.load(std::memory_order_acquire); }
    tRenderBatch* fMakeDepthVariant();

    // The calling render context's slot (0-2).
    tRenderBatchContextState& fContextState(u32 context) noexcept { return mContexts[context]; }
    const tRenderBatchContextState& fContextState(u32 context) const noexcept { return mContexts[context]; }
    // How the renderer frees an instancing format it stored in a slot.
    static void (*sFreeFormat)(void* format);

    // The state a variant owns; exposed for the renderer's tests of the variant rules.
    static tRenderState fTranslucentState(const tRenderState& state) noexcept;
    static tRenderState fDepthState(const tRenderState& state) noexcept;

    tRefCounterPtr<tMaterial> mMaterial;

private:
    tRenderBatch* fMakeVariant(std::atomic<tRenderBatch*>& slot, const tRenderState& state);

    tRenderBatchDesc mDesc;
    // The render state of a variant, which its description points at.
    tRenderState mOwnState;
    bool mRegistered = false;
    std::atomic<tRenderBatch*> mTranslucentVariant{nullptr};
    std::atomic<tRenderBatch*> mDepthVariant{nullptr};
    tRenderBatchContextState mContexts[cContextCount];
};
} // namespace Ekr::Gfx
