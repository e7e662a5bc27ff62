#pragma once

// The engine's one graphics device over the Direct3D 11 layer: the device and its immediate
// context, two deferred contexts for the run-list workers, the DXGI adapter, factory and first
// output, and the thin binding operations the renderer uses on the calling thread's context;
// the three per-thread render contexts, the frame counter that drives the per-frame ring
// buffers, the attached device resources and the system unit quad. Hardware below feature level 10.0 is
// refused with a message. `fInstance` hands the device that the application made to everyone else.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/device/tDeviceResource.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "platform/gfx/D3d11.hpp"

#include <string>

namespace Ekr
{
namespace Gfx
{
class tShaderPass;
class tVertexFormatVRam;
} // namespace Gfx

// The render state of one rendering thread: index 0 for the main thread (the immediate
// context), 1 and 2 for the two render workers (their deferred contexts). Everything that
// differs per thread is here or indexed by `mIndex`.
struct tRenderContext
{
    // The state last applied on the thread; all ones makes the first apply differ.
    Gfx::tRenderState mLastRenderState = Gfx::tRenderState::fAllOnes();
    const Gfx::tShaderPass* mBoundPass = nullptr;
    // Non-zero: the next render-state apply rebuilds every state object.
    u32 mStateInvalid = 1;
    s32 mIndex = -1;
    // 1 while the batch being drawn is drawn instanced from the ring.
    u32 mInstancing = 0;
    // Next free vertex of the current ring buffer.
    u32 mRingOffset = 0;
    // The per-frame ring buffers of instance matrices, one per frame parity.
    Gfx::tGeometryBufferVRam* mRingBuffers[2] = {};
    // Vertex streams 0 and 1 bound by fSetVertexStream on this thread.
    u32 mStreamBound[2] = {};
};

// A display mode of the graphics settings.
struct tDisplayMode
{
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mReserved = 0;
};

class tDevice : public tThreadSafeRefCounter
{
public:
    static constexpr u32 cThreadContextCount = 3;
    static constexpr u32 cDeferredContextCount = 2;
    static constexpr u32 cVertexStreamCount = 2;
    // Vertices of each ring buffer.
    static constexpr u32 cRingVertexCount = 90112;

    // The hardware driver, no adapter given.
    tDevice();
    // The reference rasterizer when asked, else the hardware driver.
    explicit tDevice(bool referenceDriver);
    // Wraps a device made elsewhere (one reference taken).
    explicit tDevice(Platform::D3d11::tDevice* external);
    ~tDevice() override;
    tDevice(const tDevice&) = delete;
    tDevice& operator=(const tDevice&) = delete;

    // The engine's device: the application sets it once it made one, and clears it at shutdown.
    static tRefCounterPtr<tDevice>& fInstance() noexcept;

    // False when creation failed or the hardware is below level 10.0: such a device must not
    // be used, whatever the fatal-error handler decided.
    bool fUsable() const noexcept { return mUsable != 0; }
    bool fCreatedWithDefaults() const noexcept { return mCreatedWithDefaults != 0; }
    bool fWrapsExternal() const noexcept { return mWrapsExternal != 0; }
    u32 fCapabilityCount() const noexcept { return mCapabilityCount; }
    u32 fHardwareSkinning() const noexcept { return mHardwareSkinning; }
    // Level 11.0: compute shaders and unordered-access views.
    bool fSupportsComputeShaders() const noexcept { return mComputeShaders != 0; }
    bool fUseSoftwareSkinning() const noexcept;
    // The per-vertex lighting word scripts set through "tDevicePlatformBase.SetPerVertexLighting";
    // the renderer keeps it for the materials that light per vertex.
    u32 fPerVertexLighting() const noexcept { return mPerVertexLighting; }
    void fSetPerVertexLighting(u32 value) noexcept { mPerVertexLighting = value; }

    Platform::D3d11::tDevice* fD3DDevice() const noexcept { return mDevice; }
    Platform::D3d11::tDeviceContext* fImmediateContext() const noexcept { return mContext; }
    Platform::D3d11::tDeviceContext* fDeferredContext(u32 index) const noexcept { return mDeferred[index]; }
    Platform::D3d11::tAdapter* fAdapter() const noexcept { return mAdapter; }
    Platform::D3d11::tFactory* fFactory() const noexcept { return mFactory; }
    Platform::D3d11::tOutput* fOutput() const noexcept { return mOutput; }

    // Per-thread render contexts -----------------------------------------------------------------
    // Binds the calling thread to context `index` (0 to 2); false for another index.
    bool fSetThreadContext(u32 index) noexcept;
    // The calling thread's context; null on a thread never bound.
    tRenderContext* fThreadContext() const noexcept;
    tRenderContext& fRenderContext(u32 index) noexcept { return mContexts[index]; }
    // -1 on a thread never bound.
    s32 fThreadContextIndex() const noexcept;
    const Gfx::tShaderPass* fBoundPass() const noexcept;
    void fSetBoundPass(const Gfx::tShaderPass* pass) noexcept;
    u32 fStateInvalid() const noexcept;
    void fSetStateInvalid(u32 value) noexcept;
    u32 fInstancing() const noexcept;
    void fSetInstancing(u32 value) noexcept;
    // The calling thread's ring buffer of this frame's parity (null before the first frame).
    Gfx::tGeometryBufferVRam* fCurrentRingBuffer() const noexcept;
    // The first of `count` vertices of the calling thread's ring, or -1 (nothing taken) when
    // they do not fit.
    s32 fAllocateRingVertices(u32 count) noexcept;
    // The device context of the calling thread: the immediate one on the main thread, the
    // thread's deferred one on a bound worker, else null.
    Platform::D3d11::tDeviceContext* fContextForThread() const noexcept;
    // On a worker thread: render context k + 1 and deferred context k.
    void fBindWorkerThread(u32 index) noexcept;
    // On a bound worker: finishes its command list, then marks its state invalid and forgets
    // its bound pass (a finished list leaves the deferred context in its default state).
    Platform::D3d11::tCommandList* fFinishWorkerCommandList();
    // On the main thread: runs a worker's list and releases it.
    void fExecuteCommandList(Platform::D3d11::tCommandList* list);

    // Frames -------------------------------------------------------------------------------------
    // Once per frame on the main thread before anything is drawn: flips the parity, makes the
    // ring buffers once, rewinds every ring and counts the frame.
    void fBeginFrame();
    void fCreateRingBuffers();
    void fDestroyRingBuffers();
    u32 fFrameNumber() const noexcept { return mFrameNumber; }
    u32 fFrameParity() const noexcept { return mFrameParity; }
    // Work for a later frame of the same parity (two frames on, when the device is done with
    // what this frame drew).
    void fQueueFrameCallback(void (*callback)(void*), void* userData);
    // Calls this parity's callbacks in order, then forgets them.
    void fRunFrameCallbacks();

    // System resources and device resources ------------------------------------------------------
    // The unit quad: positions (0,0,0), (0,1,0), (1,1,0), (1,0,0) and indices 0, 2, 1, 0, 3, 2.
    bool fCreateSystemResources();
    const Gfx::tGeometryBufferVRam& fSysGeometry() const noexcept { return mSysGeometry; }
    const Gfx::tIndexBufferVRam& fSysIndices() const noexcept { return mSysIndices; }
    void fAttachResource(tDeviceResource& resource);
    void fDetachResource(tDeviceResource& resource);
    u32 fResourceCount() const noexcept { return mResources.fCount(); }
    // Releases every resource's device objects, or restores them on this device.
    void fReleaseResourceObjects();
    void fRestoreResourceObjects();

    // Binding on the calling thread's context ----------------------------------------------------
    // Binds the pass's shaders with the input layout of the format, or unbinds them for a
    // missing or failed pass (whose error it returns); the pass becomes the thread's bound pass.
    s32 fApplyShaderPass(const Gfx::tShaderPass* pass, const Gfx::tVertexFormatVRam& format);
    // Null turns scissoring off.
    void fSetScissorRect(const Math::tRect* rect);
    void fDispatch(u32 x, u32 y, u32 z);
    bool fSupportsRenderTarget(u32 format);
    bool fOwnsResource(const Platform::D3d11::tDeviceChild& child) const noexcept;
    // A sampler state made from the description (none for null), bound at the slot.
    void fSetSampler(u32 slot, const Platform::D3d11::tSamplerDesc* desc);
    // To the compute stage while the bound pass is a compute pass, else to the pixel and
    // vertex stages.
    void fSetTexture(u32 slot, Platform::D3d11::tShaderResourceView* view);
    // Unbinds texture slots 0-15 of the pixel, then the vertex stage.
    void fClearShaderResources();
    // Binds a vertex buffer from a first vertex; null unbinds a slot this thread bound.
    void fSetVertexStream(const Gfx::tGeometryBufferVRam* buffer, u32 stream, u32 firstVertex);
    void fSetIndexBuffer(const Gfx::tIndexBufferVRam& buffer);
    void fApplyDefaultRasterizerState();
    void fGetDisplayModes(tGrowableArray<tDisplayMode>& modes);

    // The text the fatal-error handler is given when no device could be made.
    static std::string fCreationFailureText(Platform::D3d11::tResult result, const void* device,
                                            const void* context);
    // The text for hardware below level 10.0.
    static std::string fMinimumSpecText(u32 level);

private:
    void fCreate(u32 driverType);
    void fStartRenderContexts();
    // The deferred contexts and the thread-local slot of the workers' contexts.
    void fStartThreadContexts();
    void fFindDxgi();
    bool fCheckMinimumSpec();
    void fBindSampler(u32 slot, Platform::D3d11::tSamplerState* state);

    struct tFrameCallback
    {
        void (*mCallback)(void*);
        void* mUserData;
    };

    u32 mTlsSlot = 0;
    tRenderContext mContexts[cThreadContextCount];
    u32 mNumContexts = cThreadContextCount;
    u8 mCreatedWithDefaults = 0;
    u8 mWrapsExternal = 0;
    u8 mUsable = 0;
    u32 mCapabilityCount = 0;
    u32 mHardwareSkinning = 0;
    u32 mPerVertexLighting = 0;
    u32 mComputeShaders = 0;
    tGrowableArray<tDeviceResource*> mResources;
    u32 mFrameNumber = 0;
    u32 mFrameParity = 0;
    tGrowableArray<tFrameCallback> mFrameCallbacks[2];
    u32 mRingBuffersCreated = 0;
    Gfx::tGeometryBufferVRam mSysGeometry;
    Gfx::tIndexBufferVRam mSysIndices;

    Platform::D3d11::tDevice* mDevice = nullptr;
    Platform::D3d11::tDeviceContext* mContext = nullptr;
    Platform::D3d11::tRasterizerState* mDefaultRasterizer = nullptr;
    Platform::D3d11::tDeviceContext* mDeferred[cDeferredContextCount] = {};
    s32 mContextSlot = -1;
    Platform::D3d11::tFactory* mFactory = nullptr;
    Platform::D3d11::tAdapter* mAdapter = nullptr;
    Platform::D3d11::tOutput* mOutput = nullptr;
};
using tDevicePtr = tRefCounterPtr<tDevice>;
} // namespace Ekr
