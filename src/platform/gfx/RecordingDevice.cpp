/*
 * Implements a device that draws nothing: calls on its contexts become lines of text, while bound
 * state and resource bytes are kept in ordinary memory. A context call usually passes a text
 * builder to fRecord, which hands the line to fRecordCall and keeps a copy in the context, and
 * then updates the context's tBoundState or the resource's storage. Draws, dispatches, clears,
 * resolves, region copies and mip generation stop at the text, so they leave resource bytes as
 * they were. Map, UpdateSubresource, CopyResource and ReadBack do work on the bytes, so data
 * uploaded through the device can be read again. The device makes one immediate context when it is
 * constructed and numbers the deferred contexts it hands out later.
 */
#include "platform/gfx/RecordingDevice.hpp"

#include "platform/gfx/BoundState.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace Platform
{
namespace D3d11
{
namespace
{
// Joins the objects with commas and no trailing one, so a count of 3 gives two commas. A null
// array is read as count null entries, which keeps the number of slots visible in the text. A
// count of 0 gives an empty string.
template <typename T>
std::string fList(std::uint32_t count, T* const* objects)
{
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        text += i == 0 ? "" : ",";
        text += fSetOrNull(objects != nullptr ? objects[i] : nullptr);
    }
    return text;
}

// %g keeps six significant digits and drops trailing zeros: 1.0f gives "1", 0.1f gives "0.1" and
// 1234567.0f gives "1.23457e+06". Two values that differ only beyond the sixth digit therefore
// record the same text. The longest such text fits well within 32 characters.
std::string fFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// " l,t,r,b" for each rectangle; nothing for a null list.
std::string fRects(const tRect* rects, std::uint32_t count)
{
    // Each rectangle brings its own leading space, so callers append the result directly after
    // their last field: a single 64 by 32 rectangle at the origin gives " 0,0,64,32".
    std::string text;
    for (std::uint32_t i = 0; i < count && rects != nullptr; ++i)
    {
        text += " " + std::to_string(rects[i].mLeft) + "," + std::to_string(rects[i].mTop) + "," +
                std::to_string(rects[i].mRight) + "," + std::to_string(rects[i].mBottom);
    }
    return text;
}

// One class serves both kinds of context. mDeferred decides where they differ: only a deferred
// context can finish a command list, only an immediate one can read back, and only an immediate
// one may lose its state when it executes a list.
class tRecordingContext final : public tDeviceContext
{
public:
    tRecordingContext(tDevice* device, std::string name, bool deferred)
        : tDeviceContext(device, deferred), mName(std::move(name)), mDeferred(deferred)
    {
    }

    bool fIsDeferred() const noexcept override { return mDeferred; }
    const std::string& fName() const noexcept override { return mName; }
    // Returns a copy made under the lock, so the caller can walk it while further calls are being
    // recorded. The lines carry no context name, unlike those passed to fRecordCall.
    std::vector<std::string> fRecordedCalls() const override
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mCalls;
    }
    // A reference to the live state, not a snapshot: later setters, ClearState or
    // FinishCommandList change what the caller sees through it.
    const tBoundState& fBoundState() const noexcept override { return mState; }

    void IASetInputLayout(tInputLayout* layout) override
    {
        // The builder captures by reference, which is sound because fRecord runs it before
        // returning and never stores it.
        fRecord([&] { return std::string("IASetInputLayout ") + fSetOrNull(layout); });
        mState.mInputLayout = layout;
    }
    void IASetVertexBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets) override
    {
        fRecord(
            [&]
            {
                std::string call = "IASetVertexBuffers " + std::to_string(slot);
                // One group of buffer, stride and offset per slot. A null array counts as null
                // buffers or zeros, so a buffer set with stride 16 and offset 0 ends in ",16,0",
                // and the same buffer without a strides array ends in ",0,0".
                for (std::uint32_t i = 0; i < count; ++i)
                {
                    call += std::string(" ") + fSetOrNull(buffers != nullptr ? buffers[i] : nullptr) + "," +
                            std::to_string(strides != nullptr ? strides[i] : 0) + "," +
                            std::to_string(offsets != nullptr ? offsets[i] : 0);
                }
                return call;
            });
        BoundState::fSetVertexBuffers(mState, slot, count, buffers, strides, offsets);
    }
    void IASetIndexBuffer(tBuffer* buffer, std::uint32_t format, std::uint32_t offset) override
    {
        fRecord(
            [&]
            {
                return std::string("IASetIndexBuffer ") + fSetOrNull(buffer) + " " + std::to_string(format) +
                       " " + std::to_string(offset);
            });
        mState.mIndexBuffer = buffer;
        mState.mIndexFormat = format;
        mState.mIndexOffset = offset;
    }
    void IASetPrimitiveTopology(std::uint32_t topology) override
    {
        fRecord([&] { return "IASetPrimitiveTopology " + std::to_string(topology); });
        mState.mTopology = topology;
    }
    // The stage text and the bindings must name the same stage here and in the setters below: the
    // text becomes the start of the recorded call, as in "VS" plus "SetShader ", while the
    // bindings decide which part of mState changes.
    void VSSetShader(tShader* shader) override { fSetShader("VS", mState.mVertex, shader); }
    void PSSetShader(tShader* shader) override { fSetShader("PS", mState.mPixel, shader); }
    void CSSetShader(tShader* shader) override { fSetShader("CS", mState.mCompute, shader); }
    void VSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override
    {
        fSetConstantBuffers("VS", mState.mVertex, slot, count, buffers);
    }
    void PSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override
    {
        fSetConstantBuffers("PS", mState.mPixel, slot, count, buffers);
    }
    void CSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override
    {
        fSetConstantBuffers("CS", mState.mCompute, slot, count, buffers);
    }
    void VSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override
    {
        fSetShaderResources("VS", mState.mVertex, slot, count, views);
    }
    void PSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override
    {
        fSetShaderResources("PS", mState.mPixel, slot, count, views);
    }
    void CSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override
    {
        fSetShaderResources("CS", mState.mCompute, slot, count, views);
    }
    void VSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override
    {
        fSetSamplers("VS", mState.mVertex, slot, count, states);
    }
    void PSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override
    {
        fSetSamplers("PS", mState.mPixel, slot, count, states);
    }
    void CSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override
    {
        fSetSamplers("CS", mState.mCompute, slot, count, states);
    }
    void CSSetUnorderedAccessViews(std::uint32_t slot, std::uint32_t count,
                                   tUnorderedAccessView* const* views) override
    {
        // Only the compute stage has this setter, so the views go into mState as a whole rather
        // than into one stage's bindings.
        fRecord([&]
                { return "CSSetUnorderedAccessViews " + std::to_string(slot) + " " + fList(count, views); });
        BoundState::fSetUnorderedAccessViews(mState, slot, count, views);
    }
    void RSSetState(tRasterizerState* state) override
    {
        fRecord([&] { return std::string("RSSetState ") + fSetOrNull(state); });
        mState.mRasterizer = state;
    }
    void RSSetViewports(std::uint32_t count, const tViewport* viewports) override
    {
        fRecord(
            [&]
            {
                // The count is written even when the viewport array is null, in which case no
                // viewport follows it. One full 1280 by 720 viewport reads "RSSetViewports 1
                // 0,0,1280,720,0,1".
                std::string call = "RSSetViewports " + std::to_string(count);
                for (std::uint32_t i = 0; i < count && viewports != nullptr; ++i)
                {
                    const tViewport& v = viewports[i];
                    call += " " + fFloat(v.mTopLeftX) + "," + fFloat(v.mTopLeftY) + "," + fFloat(v.mWidth) +
                            "," + fFloat(v.mHeight) + "," + fFloat(v.mMinDepth) + "," + fFloat(v.mMaxDepth);
                }
                return call;
            });
        BoundState::fSetViewports(mState, count, viewports);
    }
    void RSSetScissorRects(std::uint32_t count, const tRect* rects) override
    {
        fRecord([&] { return "RSSetScissorRects " + std::to_string(count) + fRects(rects, count); });
        BoundState::fSetScissorRects(mState, count, rects);
    }
    void OMSetBlendState(tBlendState* state, const float* factor, std::uint32_t sampleMask) override
    {
        fRecord(
            [&]
            {
                // The largest mask, 0xFFFFFFFF, needs ten characters and the terminator, so it
                // fits the 16.
                char mask[16];
                std::snprintf(mask, sizeof(mask), "0x%X", sampleMask);
                // A null factor is recorded as "none", which keeps it distinct from an explicit
                // factor such as "1,1,1,1". When a factor is given, four floats are read from it.
                return std::string("OMSetBlendState ") + fSetOrNull(state) + " " +
                       (factor != nullptr ? fFloat(factor[0]) + "," + fFloat(factor[1]) + "," +
                                                fFloat(factor[2]) + "," + fFloat(factor[3])
                                          : std::string("none")) +
                       " " + mask;
            });
        BoundState::fSetBlendState(mState, state, factor, sampleMask);
    }
    // Answers from the tracked state and records nothing, so saving and restoring blend state adds
    // only the restoring call to the log. state must point to a valid pointer; factor and
    // sampleMask may be null when the caller does not want them.
    void OMGetBlendState(tBlendState** state, float* factor, std::uint32_t* sampleMask) override
    {
        *state = mState.mBlend.fGet();
        // The caller receives a reference of its own and has to release it. With no blend state
        // bound it gets null and owes nothing.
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
    void OMSetDepthStencilState(tDepthStencilState* state, std::uint32_t stencilRef) override
    {
        fRecord(
            [&] {
                return std::string("OMSetDepthStencilState ") + fSetOrNull(state) + " " +
                       std::to_string(stencilRef);
            });
        mState.mDepthStencil = state;
        mState.mStencilRef = stencilRef;
    }
    void OMSetRenderTargets(std::uint32_t count, tRenderTargetView* const* views,
                            tDepthStencilView* depth) override
    {
        fRecord(
            [&]
            {
                // With a count of 0 the list is empty, which leaves two spaces before "depth=".
                // Code that compares recorded lines has to expect both.
                return "OMSetRenderTargets " + std::to_string(count) + " " + fList(count, views) +
                       " depth=" + fSetOrNull(depth);
            });
        BoundState::fSetRenderTargets(mState, count, views, depth);
    }
    void ClearRenderTargetView(tRenderTargetView* view, const float colour[4]) override
    {
        // Only the text is made; the view's texels keep their values. While calls are recorded,
        // four floats are read from colour, so it must not be null.
        fRecord(
            [&]
            {
                return std::string("ClearRenderTargetView ") + fSetOrNull(view) + " " + fFloat(colour[0]) +
                       "," + fFloat(colour[1]) + "," + fFloat(colour[2]) + "," + fFloat(colour[3]);
            });
    }
    void ClearDepthStencilView(tDepthStencilView* view, std::uint32_t flags, float depth,
                               std::uint8_t stencil) override
    {
        fRecord(
            [&]
            {
                // std::to_string promotes the 8-bit stencil to int, so 255 is written as "255" and
                // not as a character.
                return std::string("ClearDepthStencilView ") + fSetOrNull(view) + " " +
                       std::to_string(flags) + " " + fFloat(depth) + " " + std::to_string(stencil);
            });
    }
    void ClearRenderTargetRects(tRenderTargetView* view, const float colour[4], const tRect* rects,
                                std::uint32_t count) override
    {
        fRecord(
            [&]
            {
                // The rectangles follow the colour with no count before them. A null or empty list
                // adds nothing, so only the call's name tells such a line from a full clear.
                return std::string("ClearRenderTargetRects ") + fSetOrNull(view) + " " + fFloat(colour[0]) +
                       "," + fFloat(colour[1]) + "," + fFloat(colour[2]) + "," + fFloat(colour[3]) +
                       fRects(rects, count);
            });
    }
    void ClearDepthStencilRects(tDepthStencilView* view, std::uint32_t flags, float depth,
                                std::uint8_t stencil, const tRect* rects, std::uint32_t count) override
    {
        fRecord(
            [&]
            {
                return std::string("ClearDepthStencilRects ") + fSetOrNull(view) + " " +
                       std::to_string(flags) + " " + fFloat(depth) + " " + std::to_string(stencil) +
                       fRects(rects, count);
            });
    }
    void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) override
    {
        fRecord([&] { return "Draw " + std::to_string(vertexCount) + " " + std::to_string(startVertex); });
    }
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) override
    {
        fRecord(
            [&]
            {
                // baseVertex is signed and may be recorded with a minus sign, for example
                // "DrawIndexed 36 0 -4".
                return "DrawIndexed " + std::to_string(indexCount) + " " + std::to_string(startIndex) + " " +
                       std::to_string(baseVertex);
            });
    }
    void DrawIndexedInstanced(std::uint32_t indexCountPerInstance, std::uint32_t instanceCount,
                              std::uint32_t startIndex, std::int32_t baseVertex,
                              std::uint32_t startInstance) override
    {
        fRecord(
            [&]
            {
                return "DrawIndexedInstanced " + std::to_string(indexCountPerInstance) + " " +
                       std::to_string(instanceCount) + " " + std::to_string(startIndex) + " " +
                       std::to_string(baseVertex) + " " + std::to_string(startInstance);
            });
    }
    void Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) override
    {
        fRecord(
            [&]
            { return "Dispatch " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z); });
    }
    tResult Map(tResource* resource, std::uint32_t subresource, std::uint32_t mapType, std::uint32_t flags,
                tMappedSubresource* mapped) override
    {
        // Recorded before the arguments are checked, so a refused Map appears in the log too. The
        // line holds the subresource, type and flags but does not identify the resource.
        fRecord(
            [&]
            {
                return "Map " + std::to_string(subresource) + " " + std::to_string(mapType) + " " +
                       std::to_string(flags);
            });
        *mapped = tMappedSubresource();
        // The null test has to come first, since the other two tests use the resource. On refusal
        // the caller is left with the value-initialised mapping set just above, not with stale
        // fields.
        if (resource == nullptr || subresource >= resource->fSubresourceCount() ||
            !fMappable(*resource, mapType))
        {
            return cInvalidArg;
        }
        // The pointer leads straight into the resource's storage, so what the caller writes is in
        // place at once and Unmap has nothing to copy back. A discarding map does not clear the
        // old bytes here.
        mapped->mData = resource->fStorage(subresource).data();
        mapped->mRowPitch = resource->fRowPitch(subresource);
        // The depth pitch is the size of the whole subresource, as for a single two-dimensional
        // slice.
        mapped->mDepthPitch = resource->fSubresourceBytes(subresource);
        return cOk;
    }
    void Unmap(tResource* resource, std::uint32_t subresource) override
    {
        (void)resource;
        fRecord([&] { return "Unmap " + std::to_string(subresource); });
    }
    void UpdateSubresource(tResource* resource, std::uint32_t subresource, const tBox* box, const void* data,
                           std::uint32_t rowPitch, std::uint32_t depthPitch) override
    {
        fRecord(
            [&]
            {
                std::string call = "UpdateSubresource " + std::to_string(subresource);
                // A box is written as left, top, front, right, bottom, back: the near corner first
                // and then the far one. "whole" marks a null box.
                if (box != nullptr)
                {
                    call += " " + std::to_string(box->mLeft) + "," + std::to_string(box->mTop) + "," +
                            std::to_string(box->mFront) + "," + std::to_string(box->mRight) + "," +
                            std::to_string(box->mBottom) + "," + std::to_string(box->mBack);
                }
                else
                {
                    call += " whole";
                }
                return call + " " + std::to_string(rowPitch) + " " + std::to_string(depthPitch);
            });
        // Bad arguments are ignored without an error because the call has no result to return; the
        // recorded line is the only trace of them.
        if (resource != nullptr && data != nullptr && subresource < resource->fSubresourceCount())
        {
            // A row pitch of 0 means the source rows are spaced as in the resource itself. The
            // recorded line still shows the 0 the caller passed, and depthPitch is used only in
            // that line.
            resource->fWriteStorage(subresource, box, data,
                                    rowPitch != 0 ? rowPitch : resource->fRowPitch(subresource));
        }
    }
    void CopyResource(tResource* destination, tResource* source) override
    {
        fRecord(
            [&]
            { return std::string("CopyResource ") + fSetOrNull(destination) + " " + fSetOrNull(source); });
        // Copying a resource onto itself would change nothing, so it ends here together with the
        // null cases, after the call has been recorded.
        if (destination == nullptr || source == nullptr || destination == source)
        {
            return;
        }
        // Only subresources that both sides have are visited, and of those only pairs of equal
        // byte size are copied. With one 64-byte subresource in the destination and sizes of 64,
        // 16 and 4 in the source, just the first is copied. Formats are not compared.
        const std::uint32_t count = std::min(destination->fSubresourceCount(), source->fSubresourceCount());
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (destination->fSubresourceBytes(i) == source->fSubresourceBytes(i))
            {
                destination->fStorage(i) = source->fStorage(i);
            }
        }
    }
    void CopySubresourceRegion(tResource* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                               std::uint32_t y, std::uint32_t z, tResource* source,
                               std::uint32_t sourceSubresource, const tBox* box) override
    {
        // The region is not copied in storage, so a later ReadBack of the destination returns the
        // bytes it already had. A box is noted only as present, without its coordinates.
        fRecord(
            [&]
            {
                return std::string("CopySubresourceRegion ") + fSetOrNull(destination) + " " +
                       std::to_string(destinationSubresource) + " " + std::to_string(x) + "," +
                       std::to_string(y) + "," + std::to_string(z) + " " + fSetOrNull(source) + " " +
                       std::to_string(sourceSubresource) + " " + (box != nullptr ? "box" : "whole");
            });
    }
    void ResolveSubresource(tResource* destination, std::uint32_t destinationSubresource, tResource* source,
                            std::uint32_t sourceSubresource, std::uint32_t format) override
    {
        fRecord(
            [&]
            {
                return std::string("ResolveSubresource ") + fSetOrNull(destination) + " " +
                       std::to_string(destinationSubresource) + " " + fSetOrNull(source) + " " +
                       std::to_string(sourceSubresource) + " " + std::to_string(format);
            });
    }
    void GenerateMips(tShaderResourceView* view) override
    {
        fRecord([&] { return std::string("GenerateMips ") + fSetOrNull(view); });
    }
    void ClearState() override
    {
        // Resets the bindings but not the recorded calls, so the log runs on across a ClearState.
        fRecord([&] { return "ClearState"; });
        mState = tBoundState();
    }
    void Flush() override
    {
        fRecord([&] { return "Flush"; });
    }
    void SetMarker(const char* name) override
    {
        // Recorded as "Marker", not under the method's name. A null name gives the same line as an
        // empty one.
        fRecord([&] { return std::string("Marker ") + (name != nullptr ? name : ""); });
    }
    tResult FinishCommandList(std::int32_t restoreDeferredState, tCommandList** list) override
    {
        fRecord([&] { return "FinishCommandList " + std::to_string(restoreDeferredState); });
        *list = nullptr;
        // An immediate context has no list to finish. The caller then gets cFail and a null list,
        // and the bound state is left alone.
        if (!mDeferred)
        {
            return cFail;
        }
        // Zero returns this context to default state for the next list; any other value keeps the
        // current bindings.
        if (restoreDeferredState == 0)
        {
            mState = tBoundState();
        }
        *list = new tCommandList(GetDevice());
        return cOk;
    }
    void ExecuteCommandList(tCommandList* list, std::int32_t restoreState) override
    {
        // Adds a single line for the execution. The calls made on the deferred context are not
        // replayed here: they stay in that context's own log, since the list is built from the
        // device alone.
        fRecord(
            [&] {
                return std::string("ExecuteCommandList ") + fSetOrNull(list) + " " +
                       std::to_string(restoreState);
            });
        if (!mDeferred && restoreState == 0)
        {
            // The list leaves the immediate context in its default state.
            mState = tBoundState();
        }
    }
    tResult ReadBack(tResource* resource, std::uint32_t subresource, std::vector<std::uint8_t>* bytes,
                     std::uint32_t* rowPitch) override
    {
        fRecord([&] { return "ReadBack " + std::to_string(subresource); });
        // Refused on a deferred context, whatever the resource. A refusal leaves bytes and
        // rowPitch untouched; success gives the caller a copy that later writes to the resource do
        // not alter.
        if (mDeferred || resource == nullptr || subresource >= resource->fSubresourceCount())
        {
            return cInvalidArg;
        }
        *bytes = resource->fStorage(subresource);
        *rowPitch = resource->fRowPitch(subresource);
        return cOk;
    }

private:
    static bool fMappable(const tResource& resource, std::uint32_t mapType) noexcept
    {
        // Whatever is not a buffer is cast to tTexture2D, so a further resource kind would need
        // its own branch here before it could be mapped.
        const std::uint32_t usage = resource.GetKind() == eResourceKind::cBuffer
                                        ? static_cast<const tBuffer&>(resource).GetDesc().mUsage
                                        : static_cast<const tTexture2D&>(resource).GetDesc().mUsage;
        // A default-usage resource cannot be mapped; dynamic ones only for writing.
        if (usage == cUsageDynamic)
        {
            return mapType == cMapWriteDiscard || mapType == cMapWriteNoOverwrite;
        }
        // Staging resources accept any map type, reading included; the remaining usages are
        // refused.
        return usage == cUsageStaging;
    }

    // Shared by the three stages. bindings must refer to a part of this context's mState, since
    // the change made through it is what fBoundState shows.
    void fSetShader(const char* stage, tStageBindings& bindings, tShader* shader)
    {
        fRecord([&] { return std::string(stage) + "SetShader " + fSetOrNull(shader); });
        bindings.mShader = shader;
    }
    void fSetConstantBuffers(const char* stage, tStageBindings& bindings, std::uint32_t slot,
                             std::uint32_t count, tBuffer* const* buffers)
    {
        fRecord(
            [&] {
                return std::string(stage) + "SetConstantBuffers " + std::to_string(slot) + " " +
                       fList(count, buffers);
            });
        BoundState::fSetConstantBuffers(bindings, slot, count, buffers);
    }
    void fSetShaderResources(const char* stage, tStageBindings& bindings, std::uint32_t slot,
                             std::uint32_t count, tShaderResourceView* const* views)
    {
        fRecord(
            [&] {
                return std::string(stage) + "SetShaderResources " + std::to_string(slot) + " " +
                       fList(count, views);
            });
        BoundState::fSetShaderResources(bindings, slot, count, views);
    }
    void fSetSamplers(const char* stage, tStageBindings& bindings, std::uint32_t slot, std::uint32_t count,
                      tSamplerState* const* states)
    {
        fRecord(
            [&] {
                return std::string(stage) + "SetSamplers " + std::to_string(slot) + " " +
                       fList(count, states);
            });
        BoundState::fSetSamplers(bindings, slot, count, states);
    }
    // Builds the line only while calls are recorded: making the text is most of what a recorded
    // call costs.
    template <typename tBuild>
    void fRecord(const tBuild& build)
    {
        // While recording is off, nothing is added to mCalls either, so fRecordedCalls holds only
        // what was called while it was on. State and storage changes in the callers still take
        // place.
        if (!fRecordingCalls())
        {
            return;
        }
        std::string call = build();
        // The shared log gets the context's name in front, as in "immediate.Draw 3 0", while
        // mCalls keeps "Draw 3 0". This has to come before the move below, which empties call, and
        // it runs before mLock is taken, so the lock covers only the append.
        fRecordCall(mName + "." + call);
        std::lock_guard<std::mutex> lock(mLock);
        mCalls.push_back(std::move(call));
    }

    std::string mName;
    bool mDeferred;
    // Not covered by mLock, which guards mCalls alone: using one context from several threads
    // needs ordering by the caller.
    tBoundState mState;
    // Mutable so that the const fRecordedCalls can lock it.
    mutable std::mutex mLock;
    std::vector<std::string> mCalls;
};

class tRecordingDevice final : public tDevice
{
public:
    explicit tRecordingDevice(std::uint32_t level) : tDevice(eBackEnd::cRecording, level)
    {
        // The name given here becomes the prefix of the immediate context's lines in the shared
        // log.
        fSetImmediateContext(new tRecordingContext(this, "immediate", false));
    }

protected:
    tResult fCreateDeferredContext(tDeviceContext** context) override
    {
        *context = new tRecordingContext(this, "deferred" + std::to_string(mDeferredCount++), true);
        return cOk;
    }
    // A buffer is written as subresource 0 in a single row, so its row pitch is the full byte
    // width. With no initial data, the storage stays as the tBuffer constructor left it.
    tResult fCreateBuffer(const tBufferDesc& desc, const tSubresourceData* initial, tBuffer** buffer) override
    {
        auto* made = new tBuffer(this, desc);
        if (initial != nullptr && initial->mSysMem != nullptr)
        {
            made->fWriteStorage(0, nullptr, initial->mSysMem, desc.mByteWidth);
        }
        *buffer = made;
        return cOk;
    }
    tResult fCreateTexture2D(const tTexture2DDesc& desc, const tSubresourceData* initial,
                             tTexture2D** texture) override
    {
        auto* made = new tTexture2D(this, desc);
        // A non-null initial is an array with one entry per subresource, and all of them are read:
        // a texture with 4 mip levels and 2 array slices needs 8 entries. An entry whose memory is
        // null leaves that subresource unwritten.
        for (std::uint32_t i = 0; initial != nullptr && i < made->fSubresourceCount(); ++i)
        {
            if (initial[i].mSysMem != nullptr)
            {
                made->fWriteStorage(i, nullptr, initial[i].mSysMem,
                                    initial[i].mSysMemPitch != 0 ? initial[i].mSysMemPitch
                                                                 : made->fRowPitch(i));
            }
        }
        *texture = made;
        return cOk;
    }
    tResult fCreateView(eViewKind kind, tResource* resource, const tViewDesc& desc, tView** view) override
    {
        *view = new tView(this, kind, resource, desc);
        return cOk;
    }
    tResult fCreateSamplerState(const tSamplerDesc& desc, tSamplerState** state) override
    {
        *state = new tSamplerState(this, desc);
        return cOk;
    }
    // The code is neither read nor checked, so creation succeeds for any bytes and the shader
    // knows only its stage.
    tResult fCreateShader(eShaderStage stage, const void* code, std::size_t size, tShader** shader) override
    {
        (void)code;
        (void)size;
        *shader = new tShader(this, stage);
        return cOk;
    }
    tResult fCreateInputLayout(const tInputElementDesc* elements, std::uint32_t count,
                               tInputLayout** layout) override
    {
        *layout = new tInputLayout(this, elements, count);
        return cOk;
    }
    // Lines from the device itself go to the shared log without a context name and do not appear
    // in any context's fRecordedCalls.
    void fRecord(const std::string& line) override { fRecordCall(line); }

private:
    // Atomic so that contexts created on several threads still get distinct names. The old value
    // is used, so the first is "deferred0"; numbers are not reused when a context goes away.
    std::atomic<std::uint32_t> mDeferredCount{0};
};
} // namespace

// The only way to reach the class from outside, as it sits in an unnamed namespace. The caller
// receives a plain pointer from new and has to manage its lifetime.
tDevice* fCreateRecordingDevice(std::uint32_t level)
{
    return new tRecordingDevice(level);
}
} // namespace D3d11
} // namespace Platform
