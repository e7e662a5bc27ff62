#pragma once

// The engine's one graphics device over the Direct3D 11 layer: the device and its immediate
// context, two deferred contexts for the run-list workers, the DXGI adapter, factory and first
// output, and the thin binding operations the renderer uses on the calling thread's context.
// Hardware below feature level 10.0 is refused with a message. `fInstance` hands the device
// that the application made to everyone else.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tRect.hpp"
#include "platform/gfx/D3d11.hpp"

#include <string>

namespace Ekr
{
// The render context of one thread: its compute mode sends sampler and texture bindings to
// the compute stage.
struct tThreadRenderContext
{
    u32 mComputeMode = 0;
};

// A display mode of the graphics settings.
struct tDisplayMode
{
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mReserved = 0;
};

// A range of a vertex buffer.
struct tVertexBufferSlice
{
    Platform::D3d11::tBuffer* mBuffer = nullptr;
    u32 mVertexSize = 0;
};

struct tIndexBufferSlice
{
    Platform::D3d11::tBuffer* mBuffer = nullptr;
    // 0: 16-bit indices, 1: 32-bit indices.
    u32 mIndexSizeCode = 0;
};

class tDevice : public tThreadSafeRefCounter
{
public:
    static constexpr u32 cThreadContextCount = 3;
    static constexpr u32 cDeferredContextCount = 2;
    static constexpr u32 cVertexStreamCount = 2;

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
    bool fSupportsComputeShaders() const noexcept { return mComputeShaders != 0; }
    bool fUseSoftwareSkinning() const noexcept;

    Platform::D3d11::tDevice* fDevice() const noexcept { return mDevice; }
    Platform::D3d11::tDeviceContext* fImmediateContext() const noexcept { return mContext; }
    Platform::D3d11::tDeviceContext* fDeferredContext(u32 index) const noexcept { return mDeferred[index]; }
    Platform::D3d11::tAdapter* fAdapter() const noexcept { return mAdapter; }
    Platform::D3d11::tFactory* fFactory() const noexcept { return mFactory; }
    Platform::D3d11::tOutput* fOutput() const noexcept { return mOutput; }

    // Per-thread render contexts.
    void fSetThreadContext(u32 index) noexcept;
    tThreadRenderContext& fThreadContext(u32 index) noexcept { return mThreadContexts[index]; }
    // This thread's render context; the main thread's when none was set.
    tThreadRenderContext& fCurrentThreadContext() noexcept;
    void fReleaseThreadResources() noexcept;
    // The main thread's immediate context, a worker's deferred context, or null.
    Platform::D3d11::tDeviceContext* fCurrentContext() const noexcept;
    // On a worker: selects thread context index + 1 and deferred context `index` for the thread.
    void fBindDeferredContext(u32 index) noexcept;

    Platform::D3d11::tShader* fCreateVertexShader(const void* code, u32 size);
    Platform::D3d11::tShader* fCreatePixelShader(const void* code, u32 size);
    // Null when compute shaders are not supported.
    Platform::D3d11::tShader* fCreateComputeShader(const void* code, u32 size);
    static void fReleaseShader(Platform::D3d11::tShader*& shader) noexcept;
    void fApplyVertexShader(Platform::D3d11::tShader* shader, Platform::D3d11::tInputLayout* layout);
    void fApplyPixelShader(Platform::D3d11::tShader* shader);
    void fApplyComputeShader(Platform::D3d11::tShader* shader);
    // Null turns scissoring off.
    void fSetScissorRect(const Math::tRect* rect);
    void fDispatch(u32 x, u32 y, u32 z);
    bool fSupportsRenderTarget(u32 format);
    bool fOwnsResource(const Platform::D3d11::tDeviceChild& child) const noexcept;
    void fSetSampler(u32 slot, Platform::D3d11::tSamplerState* state);
    void fSetSamplerDesc(u32 slot, const Platform::D3d11::tSamplerDesc* desc);
    void fSetTexture(u32 slot, Platform::D3d11::tShaderResourceView* view);
    void fSetVertexBuffer(const tVertexBufferSlice* slice, u32 stream, u32 firstVertex);
    void fSetIndexBuffer(const tIndexBufferSlice& buffer);
    void fApplyDefaultRasterizerState();
    void fExecuteCommandList(Platform::D3d11::tCommandList* list);
    void fGetDisplayModes(tGrowableArray<tDisplayMode>& modes);

    // The text the fatal-error handler is given when no device could be made.
    static std::string fCreationFailureText(Platform::D3d11::tResult result, const void* device,
                                            const void* context);
    // The text for hardware below level 10.0.
    static std::string fMinimumSpecText(u32 level);

private:
    void fCreate(u32 driverType);
    void fStartThreadContexts();
    void fFindDxgi();
    bool fCheckMinimumSpec();

    // Base part.
    u32 mThreadSlot = 0;
    tThreadRenderContext mThreadContexts[cThreadContextCount];

    u8 mCreatedWithDefaults = 0;
    u8 mWrapsExternal = 0;
    u8 mUsable = 0;
    u32 mCapabilityCount = 0;
    u32 mHardwareSkinning = 0;
    u32 mComputeShaders = 0;
    Platform::D3d11::tDevice* mDevice = nullptr;
    Platform::D3d11::tDeviceContext* mContext = nullptr;
    Platform::D3d11::tRasterizerState* mDefaultRasterizer = nullptr;
    Platform::D3d11::tDeviceContext* mDeferred[cDeferredContextCount] = {};
    s32 mContextSlot = -1;
    Platform::D3d11::tFactory* mFactory = nullptr;
    Platform::D3d11::tAdapter* mAdapter = nullptr;
    Platform::D3d11::tOutput* mOutput = nullptr;
    u32 mStreamBound[cVertexStreamCount] = {};
};
using tDevicePtr = tRefCounterPtr<tDevice>;
} // namespace Ekr
