/*
 * Records Direct3D-style context calls as closures to be replayed later on a tGlImmediateContext.
 * Calls that set state also update mState, which answers state queries and can seed the next list,
 * while draws, clears and copies are only recorded. Arguments passed by pointer are copied or held
 * by reference at recording time, because the caller's arrays may be gone by the replay. Mapped
 * writes go to memory blocks owned by this context, and each Unmap records the sending of its
 * block. FinishCommandList moves the recorded commands into a list and prepares the context for
 * the next one.
 */
#include "platform/gfx/GlDevice.hpp"

#include <algorithm>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
namespace
{
// References to the objects of a call, so that they live until the list is replayed.
template <typename T>
std::vector<tRef<T>> fRefs(std::uint32_t count, T* const* objects)
{
    // A null array stands for count empty slots: a count of 3 yields three null references, so the
    // replay still unbinds all three slots.
    std::vector<tRef<T>> refs;
    refs.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        refs.emplace_back(objects != nullptr ? objects[i] : nullptr);
    }
    return refs;
}

// Rebuilds the plain pointer array that the immediate context's methods take. The pointers are
// borrowed, so they are good only while the references they came from exist, which inside a
// command means for the length of the call.
template <typename T>
std::vector<T*> fRaw(const std::vector<tRef<T>>& refs)
{
    std::vector<T*> raw;
    raw.reserve(refs.size());
    for (const tRef<T>& ref : refs)
    {
        raw.push_back(ref.fGet());
    }
    return raw;
}

std::vector<std::uint32_t> fCopy(std::uint32_t count, const std::uint32_t* values)
{
    // A missing array becomes count zeros, so the replay can pass a valid pointer with one entry
    // for each buffer.
    return values != nullptr ? std::vector<std::uint32_t>(values, values + count)
                             : std::vector<std::uint32_t>(count, 0);
}
} // namespace

tGlDeferredContext::tGlDeferredContext(tGlDevice* device, std::string name)
    : tDeviceContext(device, true), mName(std::move(name))
{
}

void tGlDeferredContext::IASetInputLayout(tInputLayout* layout)
{
    // The mirror is updated at once and the call is recorded for later. Both steps are needed:
    // without the first, a state restored after FinishCommandList would miss this layout, and
    // without the second the replay would never bind it.
    mState.mInputLayout = layout;
    fPush([ref = tRef<tInputLayout>(layout)](tGlImmediateContext& c) { c.IASetInputLayout(ref.fGet()); });
}

void tGlDeferredContext::IASetVertexBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                                            const std::uint32_t* strides, const std::uint32_t* offsets)
{
    // The mirror is given the caller's original arrays, nulls included, while the command below
    // gets its own copies.
    BoundState::fSetVertexBuffers(mState, slot, count, buffers, strides, offsets);
    fPush(
        [slot, refs = fRefs(count, buffers), s = fCopy(count, strides),
         o = fCopy(count, offsets)](tGlImmediateContext& c)
        {
            // The count is not captured separately, since fRefs makes one entry for each slot. The
            // vector returned by fRaw is a temporary that lives until the end of the full call, so
            // its data pointer stays valid for the callee.
            c.IASetVertexBuffers(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data(), s.data(),
                                 o.data());
        });
}

void tGlDeferredContext::IASetIndexBuffer(tBuffer* buffer, std::uint32_t format, std::uint32_t offset)
{
    // The buffer, format and offset form one binding and change together, in the mirror as in the
    // command.
    mState.mIndexBuffer = buffer;
    mState.mIndexFormat = format;
    mState.mIndexOffset = offset;
    fPush([ref = tRef<tBuffer>(buffer), format, offset](tGlImmediateContext& c)
          { c.IASetIndexBuffer(ref.fGet(), format, offset); });
}

void tGlDeferredContext::IASetPrimitiveTopology(std::uint32_t topology)
{
    mState.mTopology = topology;
    fPush([topology](tGlImmediateContext& c) { c.IASetPrimitiveTopology(topology); });
}

void tGlDeferredContext::VSSetShader(tShader* shader)
{
    // The vertex, pixel and compute stages each have their own part of mState, so setting one
    // shader leaves the other stages as they were.
    mState.mVertex.mShader = shader;
    fPush([ref = tRef<tShader>(shader)](tGlImmediateContext& c) { c.VSSetShader(ref.fGet()); });
}

void tGlDeferredContext::PSSetShader(tShader* shader)
{
    mState.mPixel.mShader = shader;
    fPush([ref = tRef<tShader>(shader)](tGlImmediateContext& c) { c.PSSetShader(ref.fGet()); });
}

void tGlDeferredContext::CSSetShader(tShader* shader)
{
    mState.mCompute.mShader = shader;
    fPush([ref = tRef<tShader>(shader)](tGlImmediateContext& c) { c.CSSetShader(ref.fGet()); });
}

void tGlDeferredContext::VSSetConstantBuffers(std::uint32_t slot, std::uint32_t count,
                                              tBuffer* const* buffers)
{
    // The slot range goes into this stage's part of the mirror. The recorded call names the same
    // stage, and the two must stay paired when a method is copied for another stage.
    BoundState::fSetConstantBuffers(mState.mVertex, slot, count, buffers);
    fPush([slot, refs = fRefs(count, buffers)](tGlImmediateContext& c)
          { c.VSSetConstantBuffers(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::PSSetConstantBuffers(std::uint32_t slot, std::uint32_t count,
                                              tBuffer* const* buffers)
{
    BoundState::fSetConstantBuffers(mState.mPixel, slot, count, buffers);
    fPush([slot, refs = fRefs(count, buffers)](tGlImmediateContext& c)
          { c.PSSetConstantBuffers(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::CSSetConstantBuffers(std::uint32_t slot, std::uint32_t count,
                                              tBuffer* const* buffers)
{
    BoundState::fSetConstantBuffers(mState.mCompute, slot, count, buffers);
    fPush([slot, refs = fRefs(count, buffers)](tGlImmediateContext& c)
          { c.CSSetConstantBuffers(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::VSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                              tShaderResourceView* const* views)
{
    // The command's references keep the views alive until the replay, even if the caller releases
    // its own right after this call.
    BoundState::fSetShaderResources(mState.mVertex, slot, count, views);
    fPush([slot, refs = fRefs(count, views)](tGlImmediateContext& c)
          { c.VSSetShaderResources(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::PSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                              tShaderResourceView* const* views)
{
    BoundState::fSetShaderResources(mState.mPixel, slot, count, views);
    fPush([slot, refs = fRefs(count, views)](tGlImmediateContext& c)
          { c.PSSetShaderResources(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::CSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                              tShaderResourceView* const* views)
{
    BoundState::fSetShaderResources(mState.mCompute, slot, count, views);
    fPush([slot, refs = fRefs(count, views)](tGlImmediateContext& c)
          { c.CSSetShaderResources(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::VSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states)
{
    // As with the other slot arrays, a null states pointer is replayed as count null samplers
    // rather than as a null array.
    BoundState::fSetSamplers(mState.mVertex, slot, count, states);
    fPush([slot, refs = fRefs(count, states)](tGlImmediateContext& c)
          { c.VSSetSamplers(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::PSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states)
{
    BoundState::fSetSamplers(mState.mPixel, slot, count, states);
    fPush([slot, refs = fRefs(count, states)](tGlImmediateContext& c)
          { c.PSSetSamplers(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::CSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states)
{
    BoundState::fSetSamplers(mState.mCompute, slot, count, states);
    fPush([slot, refs = fRefs(count, states)](tGlImmediateContext& c)
          { c.CSSetSamplers(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::CSSetUnorderedAccessViews(std::uint32_t slot, std::uint32_t count,
                                                   tUnorderedAccessView* const* views)
{
    // Unordered-access views are kept on the whole bound state rather than in a stage's part, so
    // this helper takes mState itself.
    BoundState::fSetUnorderedAccessViews(mState, slot, count, views);
    fPush([slot, refs = fRefs(count, views)](tGlImmediateContext& c)
          { c.CSSetUnorderedAccessViews(slot, static_cast<std::uint32_t>(refs.size()), fRaw(refs).data()); });
}

void tGlDeferredContext::RSSetState(tRasterizerState* state)
{
    mState.mRasterizer = state;
    fPush([ref = tRef<tRasterizerState>(state)](tGlImmediateContext& c) { c.RSSetState(ref.fGet()); });
}

void tGlDeferredContext::RSSetViewports(std::uint32_t count, const tViewport* viewports)
{
    BoundState::fSetViewports(mState, count, viewports);
    // A null array gives an empty copy whatever the count says, so the replay then passes a count
    // of 0. With two viewports, both structures are copied and the replay passes 2.
    std::vector<tViewport> copy(viewports, viewports + (viewports != nullptr ? count : 0));
    fPush([copy](tGlImmediateContext& c)
          { c.RSSetViewports(static_cast<std::uint32_t>(copy.size()), copy.data()); });
}

void tGlDeferredContext::RSSetScissorRects(std::uint32_t count, const tRect* rects)
{
    BoundState::fSetScissorRects(mState, count, rects);
    // The same rule as for viewports: null means an empty list, and the count is taken from the
    // copy.
    std::vector<tRect> copy(rects, rects + (rects != nullptr ? count : 0));
    fPush([copy](tGlImmediateContext& c)
          { c.RSSetScissorRects(static_cast<std::uint32_t>(copy.size()), copy.data()); });
}

void tGlDeferredContext::OMSetBlendState(tBlendState* state, const float* factor, std::uint32_t sampleMask)
{
    BoundState::fSetBlendState(mState, state, factor, sampleMask);
    // The factor is read back from the mirror after fSetBlendState has stored it, not from the
    // caller's pointer, which may be null. The order of these two lines matters: copying first
    // would record the previous factor.
    std::vector<float> copy(mState.mBlendFactor, mState.mBlendFactor + 4);
    fPush([ref = tRef<tBlendState>(state), copy, sampleMask](tGlImmediateContext& c)
          { c.OMSetBlendState(ref.fGet(), copy.data(), sampleMask); });
}

// Answers from the mirror, since the recorded calls have not run yet, and records nothing. A state
// that is returned gets an extra reference, which the caller has to release. The factor and mask
// pointers may be null, but the state pointer must be valid.
void tGlDeferredContext::OMGetBlendState(tBlendState** state, float* factor, std::uint32_t* sampleMask)
{
    *state = mState.mBlend.fGet();
    if (*state != nullptr)
    {
        (*state)->AddRef();
    }
    if (factor != nullptr)
    {
        std::copy_n(mState.mBlendFactor, 4, factor);
    }
    if (sampleMask != nullptr)
    {
        *sampleMask = mState.mSampleMask;
    }
}

void tGlDeferredContext::OMSetDepthStencilState(tDepthStencilState* state, std::uint32_t stencilRef)
{
    mState.mDepthStencil = state;
    mState.mStencilRef = stencilRef;
    fPush([ref = tRef<tDepthStencilState>(state), stencilRef](tGlImmediateContext& c)
          { c.OMSetDepthStencilState(ref.fGet(), stencilRef); });
}

void tGlDeferredContext::OMSetRenderTargets(std::uint32_t count, tRenderTargetView* const* views,
                                            tDepthStencilView* depth)
{
    // The depth view is part of the same call, so a null depth is recorded too and unbinds it at
    // the replay.
    BoundState::fSetRenderTargets(mState, count, views, depth);
    fPush([refs = fRefs(count, views), ref = tRef<tDepthStencilView>(depth)](tGlImmediateContext& c)
          { c.OMSetRenderTargets(static_cast<std::uint32_t>(refs.size()), fRaw(refs).data(), ref.fGet()); });
}

void tGlDeferredContext::ClearRenderTargetView(tRenderTargetView* view, const float colour[4])
{
    // Exactly four floats are read from colour now, so it must not be null. A clear changes no
    // binding, so mState is left alone.
    fPush([ref = tRef<tRenderTargetView>(view), copy = std::vector<float>(colour, colour + 4)](
              tGlImmediateContext& c) { c.ClearRenderTargetView(ref.fGet(), copy.data()); });
}

void tGlDeferredContext::ClearDepthStencilView(tDepthStencilView* view, std::uint32_t flags, float depth,
                                               std::uint8_t stencil)
{
    fPush([ref = tRef<tDepthStencilView>(view), flags, depth, stencil](tGlImmediateContext& c)
          { c.ClearDepthStencilView(ref.fGet(), flags, depth, stencil); });
}

void tGlDeferredContext::ClearRenderTargetRects(tRenderTargetView* view, const float colour[4],
                                                const tRect* rects, std::uint32_t count)
{
    // The rectangles are copied by count with no test for null, so a null list is acceptable only
    // with a count of 0.
    fPush(
        [ref = tRef<tRenderTargetView>(view), copy = std::vector<float>(colour, colour + 4),
         list = std::vector<tRect>(rects, rects + count)](tGlImmediateContext& c) {
            c.ClearRenderTargetRects(ref.fGet(), copy.data(), list.data(),
                                     static_cast<std::uint32_t>(list.size()));
        });
}

void tGlDeferredContext::ClearDepthStencilRects(tDepthStencilView* view, std::uint32_t flags, float depth,
                                                std::uint8_t stencil, const tRect* rects, std::uint32_t count)
{
    fPush(
        [ref = tRef<tDepthStencilView>(view), flags, depth, stencil,
         list = std::vector<tRect>(rects, rects + count)](tGlImmediateContext& c)
        {
            c.ClearDepthStencilRects(ref.fGet(), flags, depth, stencil, list.data(),
                                     static_cast<std::uint32_t>(list.size()));
        });
}

void tGlDeferredContext::Draw(std::uint32_t vertexCount, std::uint32_t startVertex)
{
    // The capture takes the plain numbers by value. What is drawn depends on the state commands
    // recorded before this one, so the order of the commands has to be kept.
    fPush([=](tGlImmediateContext& c) { c.Draw(vertexCount, startVertex); });
}

void tGlDeferredContext::DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex,
                                     std::int32_t baseVertex)
{
    fPush([=](tGlImmediateContext& c) { c.DrawIndexed(indexCount, startIndex, baseVertex); });
}

void tGlDeferredContext::DrawIndexedInstanced(std::uint32_t indexCountPerInstance,
                                              std::uint32_t instanceCount, std::uint32_t startIndex,
                                              std::int32_t baseVertex, std::uint32_t startInstance)
{
    // All five numbers are passed on unchanged and none is checked here. A draw with zero
    // instances is recorded like any other.
    fPush(
        [=](tGlImmediateContext& c) {
            c.DrawIndexedInstanced(indexCountPerInstance, instanceCount, startIndex, baseVertex,
                                   startInstance);
        });
}

void tGlDeferredContext::Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    fPush([=](tGlImmediateContext& c) { c.Dispatch(x, y, z); });
}

// Gives the caller memory of this context to write into instead of the resource's own storage,
// which earlier commands may still need at the replay. Only the two write-only map types on
// dynamic resources are accepted. The output is emptied first, so a refused call leaves no stale
// pointer behind.
tResult tGlDeferredContext::Map(tResource* resource, std::uint32_t subresource, std::uint32_t mapType,
                                std::uint32_t flags, tMappedSubresource* mapped)
{
    (void)flags;
    *mapped = tMappedSubresource();
    if (resource == nullptr || subresource >= resource->fSubresourceCount() ||
        (mapType != cMapWriteDiscard && mapType != cMapWriteNoOverwrite))
    {
        return cInvalidArg;
    }
    // The kind decides the cast: whatever is not a buffer is treated as a 2D texture.
    const std::uint32_t usage = resource->GetKind() == eResourceKind::cBuffer
                                    ? static_cast<tBuffer*>(resource)->GetDesc().mUsage
                                    : static_cast<tTexture2D*>(resource)->GetDesc().mUsage;
    if (usage != cUsageDynamic)
    {
        return cInvalidArg;
    }
    // A block is identified by resource and subresource together, so two mip levels of one texture
    // have separate blocks.
    auto found = std::find_if(mBlocks.begin(), mBlocks.end(),
                              [&](const tMappedBlock& block)
                              { return block.mResource == resource && block.mSubresource == subresource; });
    if (mapType == cMapWriteDiscard)
    {
        // A discard takes fresh zeroed memory even when a block exists. Earlier Unmap commands
        // share the old vector and must still send its bytes, so reusing it would change what they
        // deliver.
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(resource->fSubresourceBytes(subresource), 0);
        if (found != mBlocks.end())
        {
            // Only this context's hold on the old vector is dropped; commands that captured it
            // keep it alive.
            found->mBytes = bytes;
        }
        else
        {
            mBlocks.push_back(tMappedBlock{resource, subresource, bytes});
            // Adding an element may move the list's storage and leave the old iterator invalid, so
            // it is pointed at the new last entry.
            found = mBlocks.end() - 1;
        }
    }
    else if (found == mBlocks.end())
    {
        // A deferred context writes behind data only after it discarded the resource itself.
        return cInvalidArg;
    }
    // The pointer leads straight into the shared block, so what the caller writes is what the
    // recorded Unmap sends. The depth pitch is the size of the whole subresource, as a single
    // slice.
    mapped->mData = found->mBytes->data();
    mapped->mRowPitch = resource->fRowPitch(subresource);
    mapped->mDepthPitch = resource->fSubresourceBytes(subresource);
    return cOk;
}

void tGlDeferredContext::Unmap(tResource* resource, std::uint32_t subresource)
{
    const auto found =
        std::find_if(mBlocks.begin(), mBlocks.end(),
                     [&](const tMappedBlock& block)
                     { return block.mResource == resource && block.mSubresource == subresource; });
    // An Unmap with no block behind it is ignored and records nothing. A block that is found stays
    // in mBlocks afterwards, which is what allows a later no-overwrite map of the same resource.
    if (found == mBlocks.end())
    {
        return;
    }
    // The replay sends the block as the list left it: writes behind the data (no-overwrite maps)
    // never touch bytes that earlier commands use, and a discard starts a new block.
    std::shared_ptr<const std::vector<std::uint8_t>> sent = found->mBytes;
    // The command shares the block and does not copy it. A discard, an Unmap, a no-overwrite map
    // and another Unmap give two commands with the same vector, and both send its final contents.
    fPush([ref = tRef<tResource>(resource), subresource, sent](tGlImmediateContext& c)
          { c.fUnmapBlock(ref.fGet(), subresource, *sent); });
}

// The data is copied during the call because the caller may free or reuse it as soon as this
// returns. Most of the work is finding how many bytes to copy, which differs between buffers and
// textures. A null resource, null data or a subresource out of range records nothing.
void tGlDeferredContext::UpdateSubresource(tResource* resource, std::uint32_t subresource, const tBox* box,
                                           const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch)
{
    (void)depthPitch;
    if (resource == nullptr || data == nullptr || subresource >= resource->fSubresourceCount())
    {
        return;
    }
    std::uint32_t bytes = 0;
    std::uint32_t pitch = rowPitch;
    if (resource->GetKind() == eResourceKind::cBuffer)
    {
        // For a buffer the box counts bytes along x: left 16 and right 80 give 64 bytes. The min
        // turns a reversed box into 0 bytes instead of letting the unsigned subtraction wrap round
        // to a huge size. Without a box, the whole buffer is copied.
        bytes =
            box != nullptr ? box->mRight - std::min(box->mLeft, box->mRight) : resource->fSubresourceBytes(0);
        pitch = bytes;
    }
    else
    {
        const std::uint32_t format = static_cast<tTexture2D*>(resource)->GetDesc().mFormat;
        // Box heights are protected from wrapping in the same way: top 4 and bottom 12 give 8
        // rows, and top 12 with bottom 4 gives 0.
        const std::uint32_t rows = box != nullptr ? box->mBottom - std::min(box->mTop, box->mBottom)
                                                  : resource->fSubresourceHeight(subresource);
        if (pitch == 0)
        {
            pitch = box != nullptr ? (box->mRight - box->mLeft) * fFormatBytes(format)
                                   : resource->fRowPitch(subresource);
        }
        // Block-compressed formats store four pixel rows in one row of blocks, rounded up: 10 rows
        // make (10 + 3) / 4 = 3 block rows, so a pitch of 64 gives 192 bytes.
        bytes = (fIsBlockCompressed(format) ? (rows + 3) / 4 : rows) * pitch;
    }
    auto copy = std::make_shared<const std::vector<std::uint8_t>>(
        static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + bytes);
    const bool hasBox = box != nullptr;
    // The box is kept by value next to a flag, because the caller's pointer may be dead by the
    // replay. The flag keeps a missing box apart from an empty one.
    const tBox region = hasBox ? *box : tBox();
    fPush(
        [ref = tRef<tResource>(resource), subresource, hasBox, region, copy, pitch](tGlImmediateContext& c) {
            // The pitch passed on is the one the copy was measured with, which can differ from the
            // caller's rowPitch. The null box is restored from the flag.
            c.UpdateSubresource(ref.fGet(), subresource, hasBox ? &region : nullptr, copy->data(), pitch, 0);
        });
}

void tGlDeferredContext::CopyResource(tResource* destination, tResource* source)
{
    // Both resources are held until the replay, and the source is read only then, so the copy sees
    // whatever the earlier commands have left in it.
    fPush([to = tRef<tResource>(destination), from = tRef<tResource>(source)](tGlImmediateContext& c)
          { c.CopyResource(to.fGet(), from.fGet()); });
}

void tGlDeferredContext::CopySubresourceRegion(tResource* destination, std::uint32_t destinationSubresource,
                                               std::uint32_t x, std::uint32_t y, std::uint32_t z,
                                               tResource* source, std::uint32_t sourceSubresource,
                                               const tBox* box)
{
    // The optional source box is carried as a flag and a value, as in UpdateSubresource, since a
    // closure must not keep the caller's pointer.
    const bool hasBox = box != nullptr;
    const tBox region = hasBox ? *box : tBox();
    fPush(
        [to = tRef<tResource>(destination), from = tRef<tResource>(source), destinationSubresource, x, y, z,
         sourceSubresource, hasBox, region](tGlImmediateContext& c)
        {
            c.CopySubresourceRegion(to.fGet(), destinationSubresource, x, y, z, from.fGet(),
                                    sourceSubresource, hasBox ? &region : nullptr);
        });
}

void tGlDeferredContext::ResolveSubresource(tResource* destination, std::uint32_t destinationSubresource,
                                            tResource* source, std::uint32_t sourceSubresource,
                                            std::uint32_t format)
{
    // The format is recorded as given; no check of the formats or sample counts is made at this
    // point.
    fPush(
        [to = tRef<tResource>(destination), from = tRef<tResource>(source), destinationSubresource,
         sourceSubresource, format](tGlImmediateContext& c)
        { c.ResolveSubresource(to.fGet(), destinationSubresource, from.fGet(), sourceSubresource, format); });
}

void tGlDeferredContext::GenerateMips(tShaderResourceView* view)
{
    fPush([ref = tRef<tShaderResourceView>(view)](tGlImmediateContext& c) { c.GenerateMips(ref.fGet()); });
}

void tGlDeferredContext::SetMarker(const char* name)
{
    // The text is copied into the command, and a null name is replaced first because std::string
    // cannot be built from a null pointer.
    fPush([text = std::string(name != nullptr ? name : "")](tGlImmediateContext& c)
          { c.SetMarker(text.c_str()); });
}

void tGlDeferredContext::ClearState()
{
    // Resets the mirror as well as recording the call, so that a later restore does not bring back
    // bindings the list has cleared. Mapped blocks are not bindings and are kept.
    mState = tBoundState();
    fPush([](tGlImmediateContext& c) { c.ClearState(); });
}

// Closes the current recording and gives the caller a new list that holds its commands. The list
// is built before any restoring command is pushed, so that command becomes the first of the next
// list and not the last of this one.
tResult tGlDeferredContext::FinishCommandList(std::int32_t restoreDeferredState, tCommandList** list)
{
    *list = new tGlCommandList(GetDevice(), std::move(mCommands));
    // A moved-from container may hold anything valid, so it is cleared explicitly to start the
    // next recording empty.
    mCommands.clear();
    // Dropping the blocks means that each resource must be mapped with discard again in the next
    // list before a no-overwrite map is accepted. Vectors captured by the finished commands live
    // on with them.
    mBlocks.clear();
    if (restoreDeferredState != 0)
    {
        // The next list begins with what is bound now.
        fPush([saved = mState](tGlImmediateContext& c) { c.fSetBoundState(saved); });
    }
    else
    {
        // Without a restore, the mirror goes back to its defaults and nothing is pushed, so the
        // next list starts with no commands.
        mState = tBoundState();
    }
    return cOk;
}

void tGlDeferredContext::ExecuteCommandList(tCommandList* list, std::int32_t restoreState)
{
    // The nested list is only referenced here and runs when this command is replayed, so the
    // caller may release it after recording.
    fPush([ref = tRef<tCommandList>(list), restoreState](tGlImmediateContext& c)
          { c.ExecuteCommandList(ref.fGet(), restoreState); });
}

tResult tGlDeferredContext::ReadBack(tResource* resource, std::uint32_t subresource,
                                     std::vector<std::uint8_t>* bytes, std::uint32_t* rowPitch)
{
    (void)resource;
    (void)subresource;
    (void)bytes;
    (void)rowPitch;
    // Reading back is refused in every case: the recorded commands have not run yet, so there is
    // no result to give. Neither output is touched.
    return cInvalidArg;
}
} // namespace Gl
} // namespace D3d11
} // namespace Platform
