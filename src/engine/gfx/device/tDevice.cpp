#include "engine/gfx/device/tDevice.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tThread.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace Ekr
{
namespace D3d = Platform::D3d11;

namespace
{
tDevVarBool gDebugRuntimes("Renderer_Device_DebugRuntimes_Enable", false);
tDevVarBool gSoftwareSkinning("Renderer_Settings_SoftwareSkinning", false);

// Levels asked for, best first.
constexpr u32 cRequestedLevels[] = {D3d::cLevel11_0, D3d::cLevel10_0};

template <typename T>
void fReleaseObject(T*& object) noexcept
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

s32 fRoundToInt(f32 value) noexcept
{
    return static_cast<s32>(std::floor(value + 0.5f));
}
} // namespace

tRefCounterPtr<tDevice>& tDevice::fInstance() noexcept
{
    // Never destroyed: nothing may release through it after it is gone.
    static auto* instance = new tRefCounterPtr<tDevice>();
    return *instance;
}

tDevice::tDevice() : tDevice(false)
{
    mCreatedWithDefaults = 1;
}

tDevice::tDevice(bool referenceDriver)
{
    mThreadSlot = fTlsAlloc();
    fCreate(referenceDriver ? D3d::cDriverReference : D3d::cDriverHardware);
}

tDevice::tDevice(D3d::tDevice* external)
{
    mThreadSlot = fTlsAlloc();
    mWrapsExternal = 1;
    if (external == nullptr)
    {
        return;
    }
    external->AddRef();
    mDevice = external;
    mDevice->GetImmediateContext(&mContext);
    fStartThreadContexts();
    fFindDxgi();
    mUsable = fCheckMinimumSpec() ? 1 : 0;
}

tDevice::~tDevice()
{
    fReleaseThreadResources();
    // What the contexts hold bound keeps the layer's device alive.
    if (mContext != nullptr)
    {
        mContext->ClearState();
    }
    for (D3d::tDeviceContext* deferred : mDeferred)
    {
        if (deferred != nullptr)
        {
            deferred->ClearState();
        }
    }
    fReleaseObject(mDefaultRasterizer);
    fReleaseObject(mContext);
    for (D3d::tDeviceContext*& deferred : mDeferred)
    {
        fReleaseObject(deferred);
    }
    fReleaseObject(mDevice);
    fReleaseObject(mOutput);
    fReleaseObject(mAdapter);
    fReleaseObject(mFactory);
    if (mContextSlot >= 0)
    {
        fTlsFree(static_cast<u32>(mContextSlot));
    }
    fTlsFree(mThreadSlot);
}

void tDevice::fCreate(u32 driverType)
{
    const u32 flags = gDebugRuntimes ? D3d::cCreateDebug : 0u;
    u32 level = 0;
    D3d::tResult result = D3d::D3D11CreateDevice(nullptr, driverType, nullptr, flags, cRequestedLevels, 2,
                                                 D3d::cSdkVersion, &mDevice, &level, &mContext);
    if (result != D3d::cOk)
    {
        // The debug layer may be missing: once more without it.
        result = D3d::D3D11CreateDevice(nullptr, driverType, nullptr, flags & ~D3d::cCreateDebug,
                                        cRequestedLevels, 2, D3d::cSdkVersion, &mDevice, &level, &mContext);
    }
    if (result != D3d::cOk || mDevice == nullptr || mContext == nullptr)
    {
        fFatalError(fCreationFailureText(result, mDevice, mContext).c_str());
        // Whatever the handler chose, there is no device to go on with.
        return;
    }
    fStartThreadContexts();
    fFindDxgi();
    if (!fCheckMinimumSpec())
    {
        return;
    }
    fApplyDefaultRasterizerState();
    mStreamBound[0] = 0;
    mStreamBound[1] = 0;
    mUsable = 1;
}

void tDevice::fStartThreadContexts()
{
    mContextSlot = static_cast<s32>(fTlsAlloc());
    if (mDevice == nullptr)
    {
        return;
    }
    for (D3d::tDeviceContext*& deferred : mDeferred)
    {
        mDevice->CreateDeferredContext(0, &deferred);
    }
}

void tDevice::fFindDxgi()
{
    // Any missing link ends the search quietly; the display modes then fall back.
    D3d::tDxgiDevice* dxgiDevice = nullptr;
    if (mDevice->QueryDxgiDevice(&dxgiDevice) != D3d::cOk || dxgiDevice == nullptr)
    {
        return;
    }
    dxgiDevice->GetParent(&mAdapter);
    dxgiDevice->Release();
    if (mAdapter == nullptr)
    {
        return;
    }
    mAdapter->GetParent(&mFactory);
    if (mFactory != nullptr)
    {
        mAdapter->EnumOutputs(0, &mOutput);
    }
}

bool tDevice::fCheckMinimumSpec()
{
    const u32 level = mDevice->GetFeatureLevel();
    if (level <= 0x9FFF)
    {
        fFatalError(fMinimumSpecText(level).c_str());
        return false;
    }
    mCapabilityCount = 16;
    mHardwareSkinning = 1;
    mComputeShaders = level > 0xAFFF ? 1 : 0;
    return true;
}

std::string tDevice::fCreationFailureText(D3d::tResult result, const void* device, const void* context)
{
    char codes[160];
    std::snprintf(
        codes, sizeof(codes),
        "D3D11CreateDevice returned 0x%08X\ndevice=0x%016" PRIXPTR "\nimmediateContext=0x%016" PRIXPTR "\n",
        static_cast<u32>(result), reinterpret_cast<uintptr_t>(device), reinterpret_cast<uintptr_t>(context));
    return std::string("Gavrolt: Dellquist requires Direct3D 10 or above, but couldn't use it.\n"
                       "If your graphics card supports Direct3D 10 or above, you may need to install or "
                       "update your drivers.\n") +
           codes;
}

std::string tDevice::fMinimumSpecText(u32 level)
{
    const char* version = "unknown).\n";
    switch (level)
    {
        case D3d::cLevel9_1:
            version = "9.1).\n";
            break;
        case D3d::cLevel9_2:
            version = "9.2).\n";
            break;
        case D3d::cLevel9_3:
            version = "9.3).\n";
            break;
        default:
            break;
    }
    return std::string("Your graphics card or drivers don't meet the minimum requirement of Direct3D feature "
                       "level 10.0 (your version is ") +
           version +
           "Your graphics card does not meet the minimum specs. The application will now abort, sorry.\n";
}

bool tDevice::fUseSoftwareSkinning() const noexcept
{
    return mHardwareSkinning == 0 || gSoftwareSkinning;
}

// Thread contexts ----------------------------------------------------------------------------------

void tDevice::fSetThreadContext(u32 index) noexcept
{
    fTlsSetValue(mThreadSlot, &mThreadContexts[index]);
}

tThreadRenderContext& tDevice::fCurrentThreadContext() noexcept
{
    auto* const context = static_cast<tThreadRenderContext*>(fTlsGetValue(mThreadSlot));
    return context != nullptr ? *context : mThreadContexts[0];
}

void tDevice::fReleaseThreadResources() noexcept
{
    for (tThreadRenderContext& context : mThreadContexts)
    {
        context = tThreadRenderContext();
    }
}

D3d::tDeviceContext* tDevice::fCurrentContext() const noexcept
{
    if (fCurrentThreadId() == fMainThreadId())
    {
        return mContext;
    }
    if (mContextSlot < 0)
    {
        return nullptr;
    }
    return static_cast<D3d::tDeviceContext*>(fTlsGetValue(static_cast<u32>(mContextSlot)));
}

void tDevice::fBindDeferredContext(u32 index) noexcept
{
    if (fCurrentThreadId() == fMainThreadId() || index >= cDeferredContextCount || mContextSlot < 0)
    {
        return;
    }
    fSetThreadContext(index + 1);
    fTlsSetValue(static_cast<u32>(mContextSlot), mDeferred[index]);
}

// Shaders ------------------------------------------------------------------------------------------

D3d::tShader* tDevice::fCreateVertexShader(const void* code, u32 size)
{
    D3d::tShader* shader = nullptr;
    return mDevice != nullptr && mDevice->CreateVertexShader(code, size, &shader) == D3d::cOk ? shader
                                                                                              : nullptr;
}

D3d::tShader* tDevice::fCreatePixelShader(const void* code, u32 size)
{
    D3d::tShader* shader = nullptr;
    return mDevice != nullptr && mDevice->CreatePixelShader(code, size, &shader) == D3d::cOk ? shader
                                                                                             : nullptr;
}

D3d::tShader* tDevice::fCreateComputeShader(const void* code, u32 size)
{
    if (mComputeShaders == 0 || mDevice == nullptr)
    {
        return nullptr;
    }
    D3d::tShader* shader = nullptr;
    return mDevice->CreateComputeShader(code, size, &shader) == D3d::cOk ? shader : nullptr;
}

void tDevice::fReleaseShader(D3d::tShader*& shader) noexcept
{
    fReleaseObject(shader);
}

void tDevice::fApplyVertexShader(D3d::tShader* shader, D3d::tInputLayout* layout)
{
    if (D3d::tDeviceContext* const context = fCurrentContext())
    {
        context->IASetInputLayout(layout);
        context->VSSetShader(shader);
    }
}

void tDevice::fApplyPixelShader(D3d::tShader* shader)
{
    if (D3d::tDeviceContext* const context = fCurrentContext())
    {
        context->PSSetShader(shader);
    }
}

void tDevice::fApplyComputeShader(D3d::tShader* shader)
{
    if (D3d::tDeviceContext* const context = fCurrentContext())
    {
        context->CSSetShader(shader);
    }
}

// Bindings -----------------------------------------------------------------------------------------

void tDevice::fSetScissorRect(const Math::tRect* rect)
{
    D3d::tDeviceContext* const context = fCurrentContext();
    if (context == nullptr)
    {
        return;
    }
    if (rect == nullptr)
    {
        context->RSSetScissorRects(0, nullptr);
        return;
    }
    const D3d::tRect scissor{fRoundToInt(rect->mLeft), fRoundToInt(rect->mTop), fRoundToInt(rect->mRight),
                             fRoundToInt(rect->mBottom)};
    context->RSSetScissorRects(1, &scissor);
}

void tDevice::fDispatch(u32 x, u32 y, u32 z)
{
    if (D3d::tDeviceContext* const context = fCurrentContext())
    {
        context->Dispatch(x, y, z);
    }
}

bool tDevice::fSupportsRenderTarget(u32 format)
{
    u32 support = 0;
    return mDevice != nullptr && mDevice->CheckFormatSupport(format, &support) == D3d::cOk &&
           (support & D3d::cFormatSupportRenderTarget) != 0;
}

bool tDevice::fOwnsResource(const D3d::tDeviceChild& child) const noexcept
{
    return child.GetDevice() == mDevice;
}

void tDevice::fSetSampler(u32 slot, D3d::tSamplerState* state)
{
    D3d::tDeviceContext* const context = fCurrentContext();
    if (context == nullptr)
    {
        return;
    }
    if (fCurrentThreadContext().mComputeMode != 0)
    {
        context->CSSetSamplers(slot, 1, &state);
        return;
    }
    context->PSSetSamplers(slot, 1, &state);
    context->VSSetSamplers(slot, 1, &state);
}

void tDevice::fSetSamplerDesc(u32 slot, const D3d::tSamplerDesc* desc)
{
    D3d::tSamplerState* state = nullptr;
    if (desc != nullptr && mDevice != nullptr)
    {
        mDevice->CreateSamplerState(*desc, &state);
    }
    fSetSampler(slot, state);
    fReleaseObject(state);
}

void tDevice::fSetTexture(u32 slot, D3d::tShaderResourceView* view)
{
    D3d::tDeviceContext* const context = fCurrentContext();
    if (context == nullptr)
    {
        return;
    }
    if (fCurrentThreadContext().mComputeMode != 0)
    {
        context->CSSetShaderResources(slot, 1, &view);
        return;
    }
    context->PSSetShaderResources(slot, 1, &view);
    context->VSSetShaderResources(slot, 1, &view);
}

void tDevice::fSetVertexBuffer(const tVertexBufferSlice* slice, u32 stream, u32 firstVertex)
{
    D3d::tDeviceContext* const context = fCurrentContext();
    if (context == nullptr || stream >= cVertexStreamCount)
    {
        return;
    }
    if (slice != nullptr)
    {
        const u32 stride = slice->mVertexSize;
        const u32 offset = slice->mVertexSize * firstVertex;
        context->IASetVertexBuffers(stream, 1, &slice->mBuffer, &stride, &offset);
        mStreamBound[stream] = 1;
        return;
    }
    if (mStreamBound[stream] == 0)
    {
        return;
    }
    D3d::tBuffer* const none = nullptr;
    const u32 zero = 0;
    context->IASetVertexBuffers(stream, 1, &none, &zero, &zero);
    mStreamBound[stream] = 0;
}

void tDevice::fSetIndexBuffer(const tIndexBufferSlice& buffer)
{
    D3d::tDeviceContext* const context = fCurrentContext();
    if (context == nullptr)
    {
        return;
    }
    const u32 format = buffer.mIndexSizeCode == 0   ? D3d::cFormatR16Uint
                       : buffer.mIndexSizeCode == 1 ? D3d::cFormatR32Uint
                                                    : D3d::cFormatUnknown;
    context->IASetIndexBuffer(buffer.mBuffer, format, 0);
}

void tDevice::fApplyDefaultRasterizerState()
{
    if (mDefaultRasterizer == nullptr && mDevice != nullptr)
    {
        D3d::tRasterizerDesc desc;
        desc.mFillMode = D3d::cFillSolid;
        desc.mCullMode = D3d::cCullNone;
        desc.mFrontCounterClockwise = 0;
        desc.mDepthBias = 0;
        desc.mDepthBiasClamp = 0.0f;
        desc.mSlopeScaledDepthBias = 0.0f;
        desc.mDepthClipEnable = 1;
        desc.mScissorEnable = 0;
        desc.mMultisampleEnable = 1;
        desc.mAntialiasedLineEnable = 0;
        mDevice->CreateRasterizerState(desc, &mDefaultRasterizer);
    }
    if (D3d::tDeviceContext* const context = fCurrentContext())
    {
        context->RSSetState(mDefaultRasterizer);
    }
}

void tDevice::fExecuteCommandList(D3d::tCommandList* list)
{
    if (mContext != nullptr)
    {
        mContext->ExecuteCommandList(list, 0);
    }
    fReleaseObject(list);
}

void tDevice::fGetDisplayModes(tGrowableArray<tDisplayMode>& modes)
{
    u32 count = 0;
    // Without an output the list cannot be read: the fallback mode stands in.
    if (mOutput == nullptr ||
        mOutput->GetDisplayModeList(D3d::cFormatR8G8B8A8Unorm, 0, &count, nullptr) != D3d::cOk)
    {
        modes.fPushBack(tDisplayMode{1280, 720, 0});
        return;
    }
    std::vector<D3d::tModeDesc> list(count);
    if (count != 0 &&
        mOutput->GetDisplayModeList(D3d::cFormatR8G8B8A8Unorm, 0, &count, list.data()) != D3d::cOk)
    {
        return;
    }
    list.resize(count);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const D3d::tModeDesc& mode = list[i];
        if (mode.mScaling == D3d::cScalingCentered)
        {
            continue;
        }
        if (mode.mScaling == D3d::cScalingUnspecified && i + 1 < list.size())
        {
            const D3d::tModeDesc& next = list[i + 1];
            if (next.mScaling == D3d::cScalingCentered && next.mWidth == mode.mWidth &&
                next.mHeight == mode.mHeight && next.mRefreshNumerator == mode.mRefreshNumerator &&
                next.mRefreshDenominator == mode.mRefreshDenominator &&
                next.mScanlineOrdering == mode.mScanlineOrdering)
            {
                ++i;
                continue;
            }
        }
        modes.fPushBack(tDisplayMode{mode.mWidth, mode.mHeight, 0});
    }
}
} // namespace Ekr
