#pragma once

// The graphics device layer: a recording stand-in for Direct3D 11 and DXGI. Devices, contexts,
// adapters, factories, outputs and the objects they create live in memory; every call the
// engine makes is written to one record ("Name arg arg ...") that tests read back. Tests also
// choose what the machine answers: the creation result (with and without the debug layer),
// the best feature level, which DXGI links exist and the display modes of the first output.
// Nothing here draws.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
namespace D3d11
{
using tResult = std::int32_t;
constexpr tResult cOk = 0;
constexpr tResult cFail = static_cast<tResult>(0x80004005u);
constexpr tResult cInvalidArg = static_cast<tResult>(0x80070057u);
constexpr tResult cUnsupported = static_cast<tResult>(0x887A0004u);

constexpr std::uint32_t cDriverHardware = 1;
constexpr std::uint32_t cDriverReference = 2;
constexpr std::uint32_t cCreateDebug = 0x2;
constexpr std::uint32_t cSdkVersion = 7;

constexpr std::uint32_t cLevel9_1 = 0x9100;
constexpr std::uint32_t cLevel9_2 = 0x9200;
constexpr std::uint32_t cLevel9_3 = 0x9300;
constexpr std::uint32_t cLevel10_0 = 0xA000;
constexpr std::uint32_t cLevel10_1 = 0xA100;
constexpr std::uint32_t cLevel11_0 = 0xB000;

constexpr std::uint32_t cFormatUnknown = 0;
constexpr std::uint32_t cFormatR8G8B8A8Unorm = 28;
constexpr std::uint32_t cFormatR32Uint = 42;
constexpr std::uint32_t cFormatR16Uint = 57;
constexpr std::uint32_t cFormatSupportRenderTarget = 0x4000;

constexpr std::uint32_t cScalingUnspecified = 0;
constexpr std::uint32_t cScalingCentered = 1;
constexpr std::uint32_t cScalingStretched = 2;

struct tModeDesc
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mRefreshNumerator = 60;
    std::uint32_t mRefreshDenominator = 1;
    std::uint32_t mFormat = cFormatR8G8B8A8Unorm;
    std::uint32_t mScanlineOrdering = 0;
    std::uint32_t mScaling = cScalingUnspecified;
};

struct tRect
{
    std::int32_t mLeft = 0;
    std::int32_t mTop = 0;
    std::int32_t mRight = 0;
    std::int32_t mBottom = 0;
};

struct tRasterizerDesc
{
    std::uint32_t mFillMode = 3;
    std::uint32_t mCullMode = 3;
    std::int32_t mFrontCounterClockwise = 0;
    std::int32_t mDepthBias = 0;
    float mDepthBiasClamp = 0.0f;
    float mSlopeScaledDepthBias = 0.0f;
    std::int32_t mDepthClipEnable = 1;
    std::int32_t mScissorEnable = 0;
    std::int32_t mMultisampleEnable = 0;
    std::int32_t mAntialiasedLineEnable = 0;
};
constexpr std::uint32_t cFillSolid = 3;
constexpr std::uint32_t cCullNone = 1;

struct tSamplerDesc
{
    std::uint32_t mFilter = 0;
    std::uint32_t mAddressU = 1;
    std::uint32_t mAddressV = 1;
    std::uint32_t mAddressW = 1;
};

// What the machine answers; tests change it, `fResetMachine` restores the defaults.
struct tMachine
{
    tResult mCreateResult = cOk;
    // The answer when the debug layer is asked for.
    tResult mDebugCreateResult = cOk;
    // The device is reported as made but comes back null.
    bool mNullDevice = false;
    // The best level the hardware offers; a request gets the first of its levels at or below
    // it, or this level itself when none is.
    std::uint32_t mBestLevel = cLevel11_0;
    bool mNoDxgiDevice = false;
    bool mNoAdapter = false;
    bool mNoFactory = false;
    bool mNoOutput = false;
    tResult mModeCountResult = cOk;
    std::vector<tModeDesc> mModes{tModeDesc{1280, 720}};
};
tMachine& fMachine() noexcept;
void fResetMachine();

// The record of calls, oldest first.
std::vector<std::string> fRecordedCalls();
void fClearRecordedCalls();
// Objects of this layer not yet released.
std::int32_t fLiveObjectCount() noexcept;

// Every object of the layer is counted; the last release deletes it.
class tObject
{
public:
    tObject() noexcept;
    virtual ~tObject();
    tObject(const tObject&) = delete;
    tObject& operator=(const tObject&) = delete;
    std::uint32_t AddRef() noexcept { return ++mRefCount; }
    std::uint32_t Release() noexcept;

private:
    std::uint32_t mRefCount = 1;
};

class tDevice;
class tDeviceChild : public tObject
{
public:
    explicit tDeviceChild(tDevice* device) noexcept : mDevice(device) {}
    tDevice* GetDevice() const noexcept { return mDevice; }

private:
    tDevice* mDevice;
};

class tShader : public tDeviceChild
{
public:
    tShader(tDevice* device, const char* kind) : tDeviceChild(device), mKind(kind) {}
    const char* mKind;
};
class tRasterizerState : public tDeviceChild
{
public:
    tRasterizerState(tDevice* device, const tRasterizerDesc& desc) : tDeviceChild(device), mDesc(desc) {}
    tRasterizerDesc mDesc;
};
class tSamplerState : public tDeviceChild
{
public:
    using tDeviceChild::tDeviceChild;
};
class tBuffer : public tDeviceChild
{
public:
    using tDeviceChild::tDeviceChild;
};
class tInputLayout : public tDeviceChild
{
public:
    using tDeviceChild::tDeviceChild;
};
class tShaderResourceView : public tDeviceChild
{
public:
    using tDeviceChild::tDeviceChild;
};
class tCommandList : public tDeviceChild
{
public:
    using tDeviceChild::tDeviceChild;
};

class tDeviceContext : public tDeviceChild
{
public:
    tDeviceContext(tDevice* device, std::string name) : tDeviceChild(device), mName(std::move(name)) {}
    const std::string& fName() const noexcept { return mName; }

    void IASetInputLayout(tInputLayout* layout);
    void VSSetShader(tShader* shader);
    void PSSetShader(tShader* shader);
    void CSSetShader(tShader* shader);
    void RSSetScissorRects(std::uint32_t count, const tRect* rects);
    void RSSetState(tRasterizerState* state);
    void Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    void PSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states);
    void VSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states);
    void CSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states);
    void PSSetShaderResources(std::uint32_t slot, std::uint32_t count, tShaderResourceView* const* views);
    void VSSetShaderResources(std::uint32_t slot, std::uint32_t count, tShaderResourceView* const* views);
    void CSSetShaderResources(std::uint32_t slot, std::uint32_t count, tShaderResourceView* const* views);
    void IASetVertexBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets);
    void IASetIndexBuffer(tBuffer* buffer, std::uint32_t format, std::uint32_t offset);
    void ExecuteCommandList(tCommandList* list, std::int32_t restoreState);

private:
    void fRecord(const std::string& call);
    std::string mName;
};

class tOutput : public tObject
{
public:
    tResult GetDisplayModeList(std::uint32_t format, std::uint32_t flags, std::uint32_t* count,
                               tModeDesc* modes);
};

class tFactory : public tObject
{
};

class tAdapter : public tObject
{
public:
    // Null with a failure when the machine has no factory.
    tResult GetParent(tFactory** factory);
    tResult EnumOutputs(std::uint32_t index, tOutput** output);
};

class tDxgiDevice : public tObject
{
public:
    tResult GetParent(tAdapter** adapter);
};

class tDevice : public tObject
{
public:
    explicit tDevice(std::uint32_t level);
    ~tDevice() override;
    std::uint32_t GetFeatureLevel() const noexcept { return mLevel; }
    // The device's own immediate context, with a reference for the caller.
    void GetImmediateContext(tDeviceContext** context) noexcept;
    tResult CreateDeferredContext(std::uint32_t flags, tDeviceContext** context);
    // The device's DXGI face (the stand-in for asking the device for its DXGI interface).
    tResult QueryDxgiDevice(tDxgiDevice** device);
    tResult CreateVertexShader(const void* code, std::size_t size, tShader** shader);
    tResult CreatePixelShader(const void* code, std::size_t size, tShader** shader);
    tResult CreateComputeShader(const void* code, std::size_t size, tShader** shader);
    tResult CreateRasterizerState(const tRasterizerDesc& desc, tRasterizerState** state);
    tResult CreateSamplerState(const tSamplerDesc& desc, tSamplerState** state);
    tResult CheckFormatSupport(std::uint32_t format, std::uint32_t* support);

private:
    tResult fCreateShader(const char* kind, const void* code, std::size_t size, tShader** shader);
    std::uint32_t mLevel;
    std::uint32_t mDeferredCount = 0;
    tDeviceContext* mImmediate = nullptr;
};

// Makes a device and its immediate context as the machine allows.
tResult D3D11CreateDevice(tAdapter* adapter, std::uint32_t driverType, void* software, std::uint32_t flags,
                          const std::uint32_t* levels, std::uint32_t levelCount, std::uint32_t sdkVersion,
                          tDevice** device, std::uint32_t* obtainedLevel, tDeviceContext** context);
} // namespace D3d11
} // namespace Platform
