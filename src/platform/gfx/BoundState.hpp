/*
 * Holds the pipeline state of a context as plain data that owns references. tRef does the
 * counting, so copying, overwriting or destroying a tBoundState keeps the counts right without
 * further code. The functions in the BoundState namespace write the array-like parts and clip slot
 * ranges to the tables; single objects such as shaders or the index buffer are assigned directly
 * to their members.
 */
#pragma once

// The state bound on one device context, with a reference held on every bound object, as
// Direct3D keeps it: cleared, everything is null and the fixed-function states are the
// defaults (a null state object stands for its default description).

#include "platform/gfx/D3d11.hpp"

#include <utility>

namespace Platform
{
namespace D3d11
{
// One counted reference to a layer object.
template <typename T>
class tRef
{
public:
    tRef() noexcept = default;
    // Takes a reference of its own and converts implicitly, so a raw pointer can be assigned to a
    // tRef; the caller keeps its own reference.
    tRef(T* object) noexcept : mObject(object)
    {
        if (mObject != nullptr)
        {
            mObject->AddRef();
        }
    }
    tRef(const tRef& other) noexcept : tRef(other.mObject) {}
    tRef(tRef&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    ~tRef() { fReset(); }
    // The copy is counted before the old object is released, so assigning a tRef to itself cannot
    // drop the last reference.
    tRef& operator=(const tRef& other) noexcept
    {
        tRef copy(other);
        std::swap(mObject, copy.mObject);
        return *this;
    }
    // The old object moves into `other` and is released when that one is reset or destroyed, which
    // for a named source may be later than expected.
    tRef& operator=(tRef&& other) noexcept
    {
        std::swap(mObject, other.mObject);
        return *this;
    }
    // Takes over a reference the caller already holds.
    static tRef fAdopt(T* object) noexcept
    {
        // Sets the pointer directly, since the converting constructor would count the reference a
        // second time and the object would never be freed.
        tRef ref;
        ref.mObject = object;
        return ref;
    }
    void fReset() noexcept
    {
        if (mObject != nullptr)
        {
            // The member is null before Release runs, so code reached from the object's destructor
            // finds no dangling pointer here.
            std::exchange(mObject, nullptr)->Release();
        }
    }
    T* fGet() const noexcept { return mObject; }
    T* operator->() const noexcept { return mObject; }
    T& operator*() const noexcept { return *mObject; }
    explicit operator bool() const noexcept { return mObject != nullptr; }

private:
    T* mObject = nullptr;
};

struct tVertexStream
{
    tRef<tBuffer> mBuffer;
    std::uint32_t mStride = 0;
    std::uint32_t mOffset = 0;
};

// The bindings of one shader stage.
struct tStageBindings
{
    tRef<tShader> mShader;
    tRef<tBuffer> mConstantBuffers[cConstantBufferSlotCount];
    tRef<tShaderResourceView> mShaderResources[cShaderResourceSlotCount];
    tRef<tSamplerState> mSamplers[cSamplerSlotCount];
};

// The member defaults are the cleared state, so assigning a fresh tBoundState unbinds everything
// and releases what was held.
struct tBoundState
{
    tRef<tInputLayout> mInputLayout;
    tVertexStream mVertexStreams[cInputSlotCount];
    tRef<tBuffer> mIndexBuffer;
    std::uint32_t mIndexFormat = cFormatUnknown;
    std::uint32_t mIndexOffset = 0;
    std::uint32_t mTopology = cTopologyUndefined;
    tStageBindings mVertex;
    tStageBindings mPixel;
    tStageBindings mCompute;
    tRef<tUnorderedAccessView> mUnorderedAccess[cUnorderedAccessSlotCount];
    tRef<tRasterizerState> mRasterizer;
    std::uint32_t mViewportCount = 0;
    // Just the first mViewportCount entries are meaningful; mScissors goes with mScissorCount in
    // the same way.
    tViewport mViewports[cViewportCount];
    std::uint32_t mScissorCount = 0;
    tRect mScissors[cViewportCount];
    tRef<tBlendState> mBlend;
    float mBlendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t mSampleMask = 0xFFFFFFFFu;
    tRef<tDepthStencilState> mDepthStencil;
    std::uint32_t mStencilRef = 0;
    tRef<tRenderTargetView> mRenderTargets[cSimultaneousRenderTargets];
    tRef<tDepthStencilView> mDepthTarget;

    tStageBindings& fStage(eShaderStage stage) noexcept
    {
        // Any stage other than vertex and pixel yields the compute bindings.
        return stage == eShaderStage::cVertex ? mVertex : stage == eShaderStage::cPixel ? mPixel : mCompute;
    }
};

// Stores each call's arguments in a bound state, as every back end's context does.
namespace BoundState
{
// Slots outside the given range keep their buffers; a null array of strides or offsets stores
// zeros.
void fSetVertexBuffers(tBoundState& state, std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                       const std::uint32_t* strides, const std::uint32_t* offsets);
void fSetConstantBuffers(tStageBindings& stage, std::uint32_t slot, std::uint32_t count,
                         tBuffer* const* buffers);
void fSetShaderResources(tStageBindings& stage, std::uint32_t slot, std::uint32_t count,
                         tShaderResourceView* const* views);
void fSetSamplers(tStageBindings& stage, std::uint32_t slot, std::uint32_t count,
                  tSamplerState* const* states);
void fSetUnorderedAccessViews(tBoundState& state, std::uint32_t slot, std::uint32_t count,
                              tUnorderedAccessView* const* views);
void fSetViewports(tBoundState& state, std::uint32_t count, const tViewport* viewports);
void fSetScissorRects(tBoundState& state, std::uint32_t count, const tRect* rects);
void fSetBlendState(tBoundState& state, tBlendState* blend, const float* factor, std::uint32_t sampleMask);
// Unlike the slot setters, this replaces the whole set: targets from `count` on become null, and
// so does the depth target if none is given.
void fSetRenderTargets(tBoundState& state, std::uint32_t count, tRenderTargetView* const* views,
                       tDepthStencilView* depth);
} // namespace BoundState
} // namespace D3d11
} // namespace Platform
