/*
 * Stores the arguments of binding calls in a tBoundState or one of its stages. Calls on a range of
 * slots are first cut to the table's size, then each slot is assigned through tRef, which counts
 * the new object and releases the old one. A null array clears the slots of the range. Render
 * targets, viewports and scissor rectangles are replaced as a set instead.
 */
#include "platform/gfx/BoundState.hpp"

#include <algorithm>

namespace Platform
{
namespace D3d11
{
namespace BoundState
{
namespace
{
// The slots of a call that lie inside the table; the rest are ignored.
std::uint32_t fUsable(std::uint32_t slot, std::uint32_t count, std::uint32_t slots) noexcept
{
    // Slot 14 with a count of 4 in a table of 16 gives 2. Testing the slot first keeps the
    // subtraction from wrapping.
    return slot >= slots ? 0 : std::min(count, slots - slot);
}

template <typename T, std::uint32_t N>
void fSetRefs(tRef<T> (&table)[N], std::uint32_t slot, std::uint32_t count, T* const* objects)
{
    const std::uint32_t usable = fUsable(slot, count, N);
    for (std::uint32_t i = 0; i < usable; ++i)
    {
        // The raw pointer becomes a temporary tRef that takes a reference; the old object is
        // released when that temporary goes.
        table[slot + i] = objects != nullptr ? objects[i] : nullptr;
    }
}
} // namespace

void fSetVertexBuffers(tBoundState& state, std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                       const std::uint32_t* strides, const std::uint32_t* offsets)
{
    const std::uint32_t usable = fUsable(slot, count, cInputSlotCount);
    for (std::uint32_t i = 0; i < usable; ++i)
    {
        tVertexStream& stream = state.mVertexStreams[slot + i];
        stream.mBuffer = buffers != nullptr ? buffers[i] : nullptr;
        stream.mStride = strides != nullptr ? strides[i] : 0;
        stream.mOffset = offsets != nullptr ? offsets[i] : 0;
    }
}

void fSetConstantBuffers(tStageBindings& stage, std::uint32_t slot, std::uint32_t count,
                         tBuffer* const* buffers)
{
    fSetRefs(stage.mConstantBuffers, slot, count, buffers);
}

void fSetShaderResources(tStageBindings& stage, std::uint32_t slot, std::uint32_t count,
                         tShaderResourceView* const* views)
{
    fSetRefs(stage.mShaderResources, slot, count, views);
}

void fSetSamplers(tStageBindings& stage, std::uint32_t slot, std::uint32_t count,
                  tSamplerState* const* states)
{
    fSetRefs(stage.mSamplers, slot, count, states);
}

void fSetUnorderedAccessViews(tBoundState& state, std::uint32_t slot, std::uint32_t count,
                              tUnorderedAccessView* const* views)
{
    fSetRefs(state.mUnorderedAccess, slot, count, views);
}

void fSetViewports(tBoundState& state, std::uint32_t count, const tViewport* viewports)
{
    // The count alone says which entries hold; those beyond it keep old values.
    state.mViewportCount = viewports != nullptr ? std::min(count, cViewportCount) : 0;
    std::copy_n(viewports, state.mViewportCount, state.mViewports);
}

void fSetScissorRects(tBoundState& state, std::uint32_t count, const tRect* rects)
{
    state.mScissorCount = rects != nullptr ? std::min(count, cViewportCount) : 0;
    std::copy_n(rects, state.mScissorCount, state.mScissors);
}

void fSetBlendState(tBoundState& state, tBlendState* blend, const float* factor, std::uint32_t sampleMask)
{
    state.mBlend = blend;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // No factor means 1 in all four channels, the same as the default.
        state.mBlendFactor[i] = factor != nullptr ? factor[i] : 1.0f;
    }
    state.mSampleMask = sampleMask;
}

void fSetRenderTargets(tBoundState& state, std::uint32_t count, tRenderTargetView* const* views,
                       tDepthStencilView* depth)
{
    // Walks every target, not just the first `count`, so targets the call does not name are
    // unbound.
    for (std::uint32_t i = 0; i < cSimultaneousRenderTargets; ++i)
    {
        state.mRenderTargets[i] = i < count && views != nullptr ? views[i] : nullptr;
    }
    state.mDepthTarget = depth;
}
} // namespace BoundState
} // namespace D3d11
} // namespace Platform
