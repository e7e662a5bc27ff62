#pragma once

// The graphics device layer: the Direct3D 11 and DXGI calls the renderer makes, behind one
// interface with two back ends.
// - Recording: devices, contexts and the objects they create live in memory; every call is
//   written to one record ("Name arg arg ...") and to the record of the context that made it,
//   each context keeps the state bound on it, buffers and textures keep CPU storage that maps,
//   updates and copies work on. Tests choose what the machine answers: the creation result
//   (with and without the debug layer), the best feature level (10.x or 11.0), which DXGI links
//   exist, the display modes of the first output, and failures of single create calls. It
//   draws nothing.
// - OpenGL: OpenGL 4.5 core, through EGL without a display or on the program's real window
//   (Mesa's software rasteriser on a machine without a GPU), so that frames become pixels. Shader byte code
//   is GLSL 4.50 text (GlBindings.hpp fixes attribute locations and binding points). Deferred contexts record
//   commands that the immediate context replays; every GL call runs on the thread that made
//   the device.
// The back end is this layer's own setting; tests leave it on recording, the program chooses
// OpenGL. Objects are counted: the creator holds the first reference, and every object keeps
// its device alive.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{
namespace D3d11
{
using tResult = std::int32_t;
constexpr tResult cOk = 0;
constexpr tResult cFalse = 1;
constexpr tResult cFail = static_cast<tResult>(0x80004005u);
constexpr tResult cInvalidArg = static_cast<tResult>(0x80070057u);
constexpr tResult cOutOfMemory = static_cast<tResult>(0x8007000Eu);
constexpr tResult cUnsupported = static_cast<tResult>(0x887A0004u);
constexpr tResult cNotFound = static_cast<tResult>(0x887A0002u);
constexpr tResult cWasStillDrawing = static_cast<tResult>(0x887A000Au);

enum class eBackEnd : std::uint8_t
{
    cRecording,
    cOpenGL,
};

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

// Formats (DXGI_FORMAT values).
constexpr std::uint32_t cFormatUnknown = 0;
constexpr std::uint32_t cFormatR32G32B32A32Float = 2;
constexpr std::uint32_t cFormatR32G32B32Float = 6;
constexpr std::uint32_t cFormatR16G16B16A16Float = 10;
constexpr std::uint32_t cFormatR16G16B16A16Unorm = 11;
constexpr std::uint32_t cFormatR32G32Float = 16;
constexpr std::uint32_t cFormatR10G10B10A2Unorm = 24;
constexpr std::uint32_t cFormatR11G11B10Float = 26;
constexpr std::uint32_t cFormatR8G8B8A8Unorm = 28;
constexpr std::uint32_t cFormatR8G8B8A8UnormSrgb = 29;
constexpr std::uint32_t cFormatR8G8B8A8Uint = 30;
constexpr std::uint32_t cFormatR16G16Float = 34;
constexpr std::uint32_t cFormatR32Typeless = 39;
constexpr std::uint32_t cFormatD32Float = 40;
constexpr std::uint32_t cFormatR32Float = 41;
constexpr std::uint32_t cFormatR32Uint = 42;
constexpr std::uint32_t cFormatR24G8Typeless = 44;
constexpr std::uint32_t cFormatD24UnormS8Uint = 45;
constexpr std::uint32_t cFormatR24UnormX8Typeless = 46;
constexpr std::uint32_t cFormatR8G8Unorm = 49;
constexpr std::uint32_t cFormatR16Float = 54;
constexpr std::uint32_t cFormatD16Unorm = 55;
constexpr std::uint32_t cFormatR16Unorm = 56;
constexpr std::uint32_t cFormatR16Uint = 57;
constexpr std::uint32_t cFormatR8Unorm = 61;
constexpr std::uint32_t cFormatA8Unorm = 65;
constexpr std::uint32_t cFormatBc1Unorm = 71;
constexpr std::uint32_t cFormatBc2Unorm = 74;
constexpr std::uint32_t cFormatBc3Unorm = 77;
constexpr std::uint32_t cFormatB8G8R8A8Unorm = 87;
constexpr std::uint32_t cFormatB8G8R8X8Unorm = 88;

constexpr std::uint32_t cFormatSupportRenderTarget = 0x4000;

constexpr std::uint32_t cScalingUnspecified = 0;
constexpr std::uint32_t cScalingCentered = 1;
constexpr std::uint32_t cScalingStretched = 2;

// Usage, bind flags, CPU access, miscellaneous flags.
constexpr std::uint32_t cUsageDefault = 0;
constexpr std::uint32_t cUsageImmutable = 1;
constexpr std::uint32_t cUsageDynamic = 2;
constexpr std::uint32_t cUsageStaging = 3;
constexpr std::uint32_t cBindVertexBuffer = 0x1;
constexpr std::uint32_t cBindIndexBuffer = 0x2;
constexpr std::uint32_t cBindConstantBuffer = 0x4;
constexpr std::uint32_t cBindShaderResource = 0x8;
constexpr std::uint32_t cBindRenderTarget = 0x20;
constexpr std::uint32_t cBindDepthStencil = 0x40;
constexpr std::uint32_t cBindUnorderedAccess = 0x80;
constexpr std::uint32_t cCpuAccessWrite = 0x10000;
constexpr std::uint32_t cCpuAccessRead = 0x20000;
constexpr std::uint32_t cMiscGenerateMips = 0x1;
constexpr std::uint32_t cMiscTextureCube = 0x4;

// Map types.
constexpr std::uint32_t cMapRead = 1;
constexpr std::uint32_t cMapWrite = 2;
constexpr std::uint32_t cMapReadWrite = 3;
constexpr std::uint32_t cMapWriteDiscard = 4;
constexpr std::uint32_t cMapWriteNoOverwrite = 5;

// Primitive topologies.
constexpr std::uint32_t cTopologyUndefined = 0;
constexpr std::uint32_t cTopologyPointList = 1;
constexpr std::uint32_t cTopologyLineList = 2;
constexpr std::uint32_t cTopologyLineStrip = 3;
constexpr std::uint32_t cTopologyTriangleList = 4;
constexpr std::uint32_t cTopologyTriangleStrip = 5;

// Rasterizer.
constexpr std::uint32_t cFillWireframe = 2;
constexpr std::uint32_t cFillSolid = 3;
constexpr std::uint32_t cCullNone = 1;
constexpr std::uint32_t cCullFront = 2;
constexpr std::uint32_t cCullBack = 3;

// Blend factors and operations.
constexpr std::uint32_t cBlendZero = 1;
constexpr std::uint32_t cBlendOne = 2;
constexpr std::uint32_t cBlendSrcColor = 3;
constexpr std::uint32_t cBlendInvSrcColor = 4;
constexpr std::uint32_t cBlendSrcAlpha = 5;
constexpr std::uint32_t cBlendInvSrcAlpha = 6;
constexpr std::uint32_t cBlendDestAlpha = 7;
constexpr std::uint32_t cBlendInvDestAlpha = 8;
constexpr std::uint32_t cBlendDestColor = 9;
constexpr std::uint32_t cBlendInvDestColor = 10;
constexpr std::uint32_t cBlendSrcAlphaSat = 11;
constexpr std::uint32_t cBlendBlendFactor = 14;
constexpr std::uint32_t cBlendInvBlendFactor = 15;
constexpr std::uint32_t cBlendSrc1Color = 16;
constexpr std::uint32_t cBlendInvSrc1Color = 17;
constexpr std::uint32_t cBlendSrc1Alpha = 18;
constexpr std::uint32_t cBlendInvSrc1Alpha = 19;
constexpr std::uint32_t cBlendOpAdd = 1;
constexpr std::uint32_t cBlendOpSubtract = 2;
constexpr std::uint32_t cBlendOpRevSubtract = 3;
constexpr std::uint32_t cBlendOpMin = 4;
constexpr std::uint32_t cBlendOpMax = 5;
constexpr std::uint8_t cColorWriteAll = 15;

// Comparisons, stencil operations, depth writes, clears.
constexpr std::uint32_t cCompareNever = 1;
constexpr std::uint32_t cCompareLess = 2;
constexpr std::uint32_t cCompareEqual = 3;
constexpr std::uint32_t cCompareLessEqual = 4;
constexpr std::uint32_t cCompareGreater = 5;
constexpr std::uint32_t cCompareNotEqual = 6;
constexpr std::uint32_t cCompareGreaterEqual = 7;
constexpr std::uint32_t cCompareAlways = 8;
constexpr std::uint32_t cStencilKeep = 1;
constexpr std::uint32_t cStencilZero = 2;
constexpr std::uint32_t cStencilReplace = 3;
constexpr std::uint32_t cStencilIncrSat = 4;
constexpr std::uint32_t cStencilDecrSat = 5;
constexpr std::uint32_t cStencilInvert = 6;
constexpr std::uint32_t cStencilIncr = 7;
constexpr std::uint32_t cStencilDecr = 8;
constexpr std::uint32_t cDepthWriteZero = 0;
constexpr std::uint32_t cDepthWriteAll = 1;
constexpr std::uint32_t cClearDepth = 0x1;
constexpr std::uint32_t cClearStencil = 0x2;

// Samplers.
constexpr std::uint32_t cFilterMinMagMipPoint = 0x0;
constexpr std::uint32_t cFilterMinMagMipLinear = 0x15;
constexpr std::uint32_t cFilterAnisotropic = 0x55;
constexpr std::uint32_t cFilterComparisonMinMagMipLinear = 0x95;
constexpr std::uint32_t cAddressWrap = 1;
constexpr std::uint32_t cAddressMirror = 2;
constexpr std::uint32_t cAddressClamp = 3;
constexpr std::uint32_t cAddressBorder = 4;
constexpr std::uint32_t cAddressMirrorOnce = 5;

// Input layouts.
constexpr std::uint32_t cInputPerVertex = 0;
constexpr std::uint32_t cInputPerInstance = 1;
constexpr std::uint32_t cAppendAlignedElement = 0xFFFFFFFFu;

// View dimensions (one numbering for every kind of view).
constexpr std::uint32_t cViewBuffer = 1;
constexpr std::uint32_t cViewTexture2D = 4;
constexpr std::uint32_t cViewTexture2DArray = 5;
constexpr std::uint32_t cViewTexture2DMs = 6;
constexpr std::uint32_t cViewTexture2DMsArray = 7;
constexpr std::uint32_t cViewTextureCube = 9;
// First slice and array size count cubes.
constexpr std::uint32_t cViewTextureCubeArray = 10;

constexpr std::uint32_t cSimultaneousRenderTargets = 8;
constexpr std::uint32_t cInputSlotCount = 16;
constexpr std::uint32_t cConstantBufferSlotCount = 14;
constexpr std::uint32_t cShaderResourceSlotCount = 128;
constexpr std::uint32_t cSamplerSlotCount = 16;
constexpr std::uint32_t cUnorderedAccessSlotCount = 8;
constexpr std::uint32_t cViewportCount = 16;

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

struct tBox
{
    std::uint32_t mLeft = 0;
    std::uint32_t mTop = 0;
    std::uint32_t mFront = 0;
    std::uint32_t mRight = 0;
    std::uint32_t mBottom = 1;
    std::uint32_t mBack = 1;
};

struct tViewport
{
    float mTopLeftX = 0.0f;
    float mTopLeftY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mMinDepth = 0.0f;
    float mMaxDepth = 1.0f;
};

struct tBufferDesc
{
    std::uint32_t mByteWidth = 0;
    std::uint32_t mUsage = cUsageDefault;
    std::uint32_t mBindFlags = 0;
    std::uint32_t mCpuAccessFlags = 0;
    std::uint32_t mMiscFlags = 0;
    std::uint32_t mStructureByteStride = 0;
};

struct tSubresourceData
{
    const void* mSysMem = nullptr;
    std::uint32_t mSysMemPitch = 0;
    std::uint32_t mSysMemSlicePitch = 0;
};

struct tSampleDesc
{
    std::uint32_t mCount = 1;
    std::uint32_t mQuality = 0;
};

struct tTexture2DDesc
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mMipLevels = 1;
    std::uint32_t mArraySize = 1;
    std::uint32_t mFormat = cFormatUnknown;
    tSampleDesc mSampleDesc;
    std::uint32_t mUsage = cUsageDefault;
    std::uint32_t mBindFlags = 0;
    std::uint32_t mCpuAccessFlags = 0;
    std::uint32_t mMiscFlags = 0;
};

// One view description for shader-resource, render-target, depth-stencil and unordered-access
// views: the fields a kind does not use stay 0.
struct tViewDesc
{
    std::uint32_t mFormat = cFormatUnknown;
    std::uint32_t mViewDimension = cViewTexture2D;
    std::uint32_t mMostDetailedMip = 0;
    // Shader-resource views: mips from the most detailed one (all when ~0).
    std::uint32_t mMipLevels = ~0u;
    // Render-target, depth-stencil and unordered-access views.
    std::uint32_t mMipSlice = 0;
    std::uint32_t mFirstArraySlice = 0;
    std::uint32_t mArraySize = 1;
    // Depth-stencil views: read-only depth (1) and stencil (2).
    std::uint32_t mFlags = 0;
};

struct tSamplerDesc
{
    std::uint32_t mFilter = cFilterMinMagMipLinear;
    std::uint32_t mAddressU = cAddressClamp;
    std::uint32_t mAddressV = cAddressClamp;
    std::uint32_t mAddressW = cAddressClamp;
    float mMipLodBias = 0.0f;
    std::uint32_t mMaxAnisotropy = 1;
    std::uint32_t mComparisonFunc = cCompareNever;
    float mBorderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mMinLod = -3.402823466e38f;
    float mMaxLod = 3.402823466e38f;
};

struct tRasterizerDesc
{
    std::uint32_t mFillMode = cFillSolid;
    std::uint32_t mCullMode = cCullBack;
    std::int32_t mFrontCounterClockwise = 0;
    std::int32_t mDepthBias = 0;
    float mDepthBiasClamp = 0.0f;
    float mSlopeScaledDepthBias = 0.0f;
    std::int32_t mDepthClipEnable = 1;
    std::int32_t mScissorEnable = 0;
    std::int32_t mMultisampleEnable = 0;
    std::int32_t mAntialiasedLineEnable = 0;
};

struct tRenderTargetBlendDesc
{
    std::int32_t mBlendEnable = 0;
    std::uint32_t mSrcBlend = cBlendOne;
    std::uint32_t mDestBlend = cBlendZero;
    std::uint32_t mBlendOp = cBlendOpAdd;
    std::uint32_t mSrcBlendAlpha = cBlendOne;
    std::uint32_t mDestBlendAlpha = cBlendZero;
    std::uint32_t mBlendOpAlpha = cBlendOpAdd;
    std::uint8_t mRenderTargetWriteMask = cColorWriteAll;
};

struct tBlendDesc
{
    std::int32_t mAlphaToCoverageEnable = 0;
    std::int32_t mIndependentBlendEnable = 0;
    tRenderTargetBlendDesc mRenderTarget[cSimultaneousRenderTargets];
};

struct tDepthStencilOpDesc
{
    std::uint32_t mStencilFailOp = cStencilKeep;
    std::uint32_t mStencilDepthFailOp = cStencilKeep;
    std::uint32_t mStencilPassOp = cStencilKeep;
    std::uint32_t mStencilFunc = cCompareAlways;
};

struct tDepthStencilDesc
{
    std::int32_t mDepthEnable = 1;
    std::uint32_t mDepthWriteMask = cDepthWriteAll;
    std::uint32_t mDepthFunc = cCompareLess;
    std::int32_t mStencilEnable = 0;
    std::uint8_t mStencilReadMask = 0xFF;
    std::uint8_t mStencilWriteMask = 0xFF;
    tDepthStencilOpDesc mFrontFace;
    tDepthStencilOpDesc mBackFace;
};

struct tInputElementDesc
{
    const char* mSemanticName = nullptr;
    std::uint32_t mSemanticIndex = 0;
    std::uint32_t mFormat = cFormatUnknown;
    std::uint32_t mInputSlot = 0;
    std::uint32_t mAlignedByteOffset = 0;
    std::uint32_t mInputSlotClass = cInputPerVertex;
    std::uint32_t mInstanceDataStepRate = 0;
};

struct tMappedSubresource
{
    void* mData = nullptr;
    std::uint32_t mRowPitch = 0;
    std::uint32_t mDepthPitch = 0;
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
    // The answers of swap-chain creation, of resizing its buffers and of full-screen changes.
    tResult mSwapChainResult = cOk;
    tResult mResizeBuffersResult = cOk;
    tResult mFullscreenResult = cOk;
    // Whether the renderer is a software rasteriser: -1 asks the OpenGL back end's display, 0
    // and 1 are a test's answers.
    int mSoftwareRasteriser = -1;
};
tMachine& fMachine() noexcept;
// Whether the program draws on a software rasteriser (Mesa's llvmpipe or softpipe: no graphics
// processor), by the machine's answer; asked once of the display and kept.
bool fRunsOnSoftwareRasteriser() noexcept;
// Restores the machine's answers, clears injected failures and puts the back end back to
// recording.
void fResetMachine();

// The back end that the next device is made with.
void fSetBackEnd(eBackEnd backEnd) noexcept;
eBackEnd fBackEnd() noexcept;

// The create calls whose failures tests can inject.
enum class eCreate : std::uint8_t
{
    cBuffer,
    cTexture2D,
    cShaderResourceView,
    cRenderTargetView,
    cDepthStencilView,
    cUnorderedAccessView,
    cSamplerState,
    cRasterizerState,
    cBlendState,
    cDepthStencilState,
    cVertexShader,
    cPixelShader,
    cComputeShader,
    cInputLayout,
    cDeferredContext,
    cCount,
};
// The next `count` calls of that kind fail (with either back end): the object stays null.
void fInjectCreateFailures(eCreate kind, std::uint32_t count) noexcept;

// Where the layer's own messages go (a shader's info log, an object it cannot make); standard
// error until the engine installs its log. Returns the previous hook.
using tLogHook = void (*)(const char* line);
tLogHook fSetLogHook(tLogHook hook) noexcept;

// Where the layer's lines that the program always shows go (a frame that does not end),
// whatever the log hook's settings: the log hook until a notice hook is set. Returns the
// previous hook (null for none).
tLogHook fSetNoticeHook(tLogHook hook) noexcept;

// For the back ends: a line for the log hook, a line that is always shown, and a line for the
// record.
void fLogLine(const std::string& text);
void fLogNotice(const std::string& text);
void fRecordCall(const std::string& call);
// How records name an object argument: "set" or "null".
const char* fSetOrNull(const void* object) noexcept;

// The record of calls of every context and device, oldest first.
std::vector<std::string> fRecordedCalls();
void fClearRecordedCalls();
// Whether calls are recorded (on at start). While off no line is built and neither this record
// nor any context's own grows; objects, their storage and bound state behave as when on. For
// the program and for test runs that never read the record. Returns the previous setting.
bool fSetRecordingCalls(bool on) noexcept;
bool fRecordingCalls() noexcept;

// Sets whether calls are recorded for its lifetime and then puts back what was set before.
class tRecordingCallsScope
{
public:
    explicit tRecordingCallsScope(bool on) noexcept : mPrevious(fSetRecordingCalls(on)) {}
    ~tRecordingCallsScope() { fSetRecordingCalls(mPrevious); }
    tRecordingCallsScope(const tRecordingCallsScope&) = delete;
    tRecordingCallsScope& operator=(const tRecordingCallsScope&) = delete;

private:
    bool mPrevious;
};
// Objects of this layer not yet released.
std::int32_t fLiveObjectCount() noexcept;
// Bytes of one element (or of one 4 x 4 block for block-compressed formats); 0 for formats
// this layer does not know.
std::uint32_t fFormatBytes(std::uint32_t format) noexcept;
bool fIsBlockCompressed(std::uint32_t format) noexcept;

// Every object of the layer is counted; the last release deletes it. Any thread may take and
// drop references. An object can carry a debug name.
class tObject
{
public:
    tObject() noexcept;
    virtual ~tObject();
    tObject(const tObject&) = delete;
    tObject& operator=(const tObject&) = delete;
    std::uint32_t AddRef() noexcept { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() noexcept;

    // The debug object name (the one private datum the engine gives its objects).
    tResult SetDebugName(const char* name);
    // cNotFound when the object has no name.
    tResult GetDebugName(std::string* name) const;

private:
    std::atomic<std::uint32_t> mRefCount{1};
    std::string mDebugName;
    bool mNamed = false;
};

class tDevice;
// An object a device made; it holds a reference to the device.
class tDeviceChild : public tObject
{
public:
    explicit tDeviceChild(tDevice* device) noexcept;
    ~tDeviceChild() override;
    tDevice* GetDevice() const noexcept { return mDevice; }

protected:
    // For the device's own immediate context, which must not keep its device alive.
    tDeviceChild(tDevice* device, bool holdsDevice) noexcept;

private:
    tDevice* mDevice;
    bool mHoldsDevice;
};

enum class eResourceKind : std::uint8_t
{
    cBuffer,
    cTexture2D,
};

// Buffers and textures: the description and the CPU storage that maps and updates reach.
class tResource : public tDeviceChild
{
public:
    tResource(tDevice* device, eResourceKind kind) noexcept : tDeviceChild(device), mKind(kind) {}
    eResourceKind GetKind() const noexcept { return mKind; }

    // The CPU storage of one subresource; made (zeroed) on first use.
    std::vector<std::uint8_t>& fStorage(std::uint32_t subresource);
    std::uint32_t fSubresourceCount() const noexcept;
    // Bytes of one row, and of the whole, of a subresource.
    std::uint32_t fRowPitch(std::uint32_t subresource) const noexcept;
    std::uint32_t fSubresourceBytes(std::uint32_t subresource) const noexcept;
    std::uint32_t fSubresourceWidth(std::uint32_t subresource) const noexcept;
    std::uint32_t fSubresourceHeight(std::uint32_t subresource) const noexcept;
    // The storage of every subresource made so far.
    bool fHasStorage(std::uint32_t subresource) const noexcept;
    void fDropStorage() noexcept { mStorage.clear(); }
    // Writes rows of `data` (`rowPitch` bytes apart) into the storage of a subresource: the box
    // (bytes for a buffer, texels for a texture) or, when null, all of it. Returns the range of
    // storage bytes touched as [first, last).
    std::pair<std::uint32_t, std::uint32_t> fWriteStorage(std::uint32_t subresource, const tBox* box,
                                                          const void* data, std::uint32_t rowPitch);

private:
    eResourceKind mKind;
    std::vector<std::vector<std::uint8_t>> mStorage;
};

class tBuffer : public tResource
{
public:
    tBuffer(tDevice* device, const tBufferDesc& desc) noexcept
        : tResource(device, eResourceKind::cBuffer), mDesc(desc)
    {
    }
    const tBufferDesc& GetDesc() const noexcept { return mDesc; }

private:
    tBufferDesc mDesc;
};

class tTexture2D : public tResource
{
public:
    tTexture2D(tDevice* device, const tTexture2DDesc& desc) noexcept
        : tResource(device, eResourceKind::cTexture2D), mDesc(desc)
    {
    }
    const tTexture2DDesc& GetDesc() const noexcept { return mDesc; }

private:
    tTexture2DDesc mDesc;
};

enum class eViewKind : std::uint8_t
{
    cShaderResource,
    cRenderTarget,
    cDepthStencil,
    cUnorderedAccess,
};

// A view of a resource; it holds a reference to the resource.
class tView : public tDeviceChild
{
public:
    tView(tDevice* device, eViewKind kind, tResource* resource, const tViewDesc& desc) noexcept;
    ~tView() override;
    eViewKind fKind() const noexcept { return mKind; }
    tResource* GetResource() const noexcept { return mResource; }
    const tViewDesc& GetDesc() const noexcept { return mDesc; }

private:
    eViewKind mKind;
    tResource* mResource;
    tViewDesc mDesc;
};
using tShaderResourceView = tView;
using tRenderTargetView = tView;
using tDepthStencilView = tView;
using tUnorderedAccessView = tView;

class tSamplerState : public tDeviceChild
{
public:
    tSamplerState(tDevice* device, const tSamplerDesc& desc) noexcept : tDeviceChild(device), mDesc(desc) {}
    const tSamplerDesc& GetDesc() const noexcept { return mDesc; }

private:
    tSamplerDesc mDesc;
};

class tRasterizerState : public tDeviceChild
{
public:
    tRasterizerState(tDevice* device, const tRasterizerDesc& desc) noexcept
        : tDeviceChild(device), mDesc(desc)
    {
    }
    const tRasterizerDesc& GetDesc() const noexcept { return mDesc; }

private:
    tRasterizerDesc mDesc;
};

class tBlendState : public tDeviceChild
{
public:
    tBlendState(tDevice* device, const tBlendDesc& desc) noexcept : tDeviceChild(device), mDesc(desc) {}
    const tBlendDesc& GetDesc() const noexcept { return mDesc; }

private:
    tBlendDesc mDesc;
};

class tDepthStencilState : public tDeviceChild
{
public:
    tDepthStencilState(tDevice* device, const tDepthStencilDesc& desc) noexcept
        : tDeviceChild(device), mDesc(desc)
    {
    }
    const tDepthStencilDesc& GetDesc() const noexcept { return mDesc; }

private:
    tDepthStencilDesc mDesc;
};

enum class eShaderStage : std::uint8_t
{
    cVertex,
    cPixel,
    cCompute,
};

class tShader : public tDeviceChild
{
public:
    tShader(tDevice* device, eShaderStage stage) noexcept : tDeviceChild(device), mStage(stage) {}
    eShaderStage fStage() const noexcept { return mStage; }

private:
    eShaderStage mStage;
};

// The elements of a layout, with their names kept by the layout.
class tInputLayout : public tDeviceChild
{
public:
    tInputLayout(tDevice* device, const tInputElementDesc* elements, std::uint32_t count);
    std::uint32_t fCount() const noexcept { return static_cast<std::uint32_t>(mElements.size()); }
    const tInputElementDesc& fElement(std::uint32_t index) const noexcept { return mElements[index]; }

private:
    std::vector<std::string> mNames;
    std::vector<tInputElementDesc> mElements;
};

class tCommandList : public tDeviceChild
{
public:
    using tDeviceChild::tDeviceChild;
};

// What a context has bound; D3D's defaults when cleared.
struct tBoundState;

class tDeviceContext : public tDeviceChild
{
public:
    virtual bool fIsDeferred() const noexcept = 0;
    // "immediate", "deferred0", ...: the prefix of this context's lines in the record.
    virtual const std::string& fName() const noexcept = 0;
    // Lines this context recorded (recording back end; empty otherwise).
    virtual std::vector<std::string> fRecordedCalls() const { return {}; }

    virtual void IASetInputLayout(tInputLayout* layout) = 0;
    virtual void IASetVertexBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                                    const std::uint32_t* strides, const std::uint32_t* offsets) = 0;
    virtual void IASetIndexBuffer(tBuffer* buffer, std::uint32_t format, std::uint32_t offset) = 0;
    virtual void IASetPrimitiveTopology(std::uint32_t topology) = 0;
    virtual void VSSetShader(tShader* shader) = 0;
    virtual void PSSetShader(tShader* shader) = 0;
    virtual void CSSetShader(tShader* shader) = 0;
    virtual void VSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) = 0;
    virtual void PSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) = 0;
    virtual void CSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) = 0;
    virtual void VSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                      tShaderResourceView* const* views) = 0;
    virtual void PSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                      tShaderResourceView* const* views) = 0;
    virtual void CSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                      tShaderResourceView* const* views) = 0;
    virtual void VSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) = 0;
    virtual void PSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) = 0;
    virtual void CSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) = 0;
    virtual void CSSetUnorderedAccessViews(std::uint32_t slot, std::uint32_t count,
                                           tUnorderedAccessView* const* views) = 0;
    virtual void RSSetState(tRasterizerState* state) = 0;
    virtual void RSSetViewports(std::uint32_t count, const tViewport* viewports) = 0;
    virtual void RSSetScissorRects(std::uint32_t count, const tRect* rects) = 0;
    // A null factor stands for (1, 1, 1, 1).
    virtual void OMSetBlendState(tBlendState* state, const float* factor, std::uint32_t sampleMask) = 0;
    // The bound blend state with a reference for the caller, its factor and sample mask.
    virtual void OMGetBlendState(tBlendState** state, float* factor, std::uint32_t* sampleMask) = 0;
    virtual void OMSetDepthStencilState(tDepthStencilState* state, std::uint32_t stencilRef) = 0;
    virtual void OMSetRenderTargets(std::uint32_t count, tRenderTargetView* const* views,
                                    tDepthStencilView* depth) = 0;
    virtual void ClearRenderTargetView(tRenderTargetView* view, const float colour[4]) = 0;
    virtual void ClearDepthStencilView(tDepthStencilView* view, std::uint32_t flags, float depth,
                                       std::uint8_t stencil) = 0;
    // Clears of the rectangles alone (pixels of the view's mip, as scissor rectangles are),
    // done by the device as one clear each; none clears nothing. Direct3D 11.1 calls it
    // ClearView for colour views.
    virtual void ClearRenderTargetRects(tRenderTargetView* view, const float colour[4], const tRect* rects,
                                        std::uint32_t count) = 0;
    virtual void ClearDepthStencilRects(tDepthStencilView* view, std::uint32_t flags, float depth,
                                        std::uint8_t stencil, const tRect* rects, std::uint32_t count) = 0;
    virtual void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) = 0;
    virtual void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) = 0;
    virtual void DrawIndexedInstanced(std::uint32_t indexCountPerInstance, std::uint32_t instanceCount,
                                      std::uint32_t startIndex, std::int32_t baseVertex,
                                      std::uint32_t startInstance) = 0;
    virtual void Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) = 0;
    virtual tResult Map(tResource* resource, std::uint32_t subresource, std::uint32_t mapType,
                        std::uint32_t flags, tMappedSubresource* mapped) = 0;
    virtual void Unmap(tResource* resource, std::uint32_t subresource) = 0;
    // A null box is the whole subresource; for buffers the box is in bytes.
    virtual void UpdateSubresource(tResource* resource, std::uint32_t subresource, const tBox* box,
                                   const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch) = 0;
    virtual void CopyResource(tResource* destination, tResource* source) = 0;
    virtual void CopySubresourceRegion(tResource* destination, std::uint32_t destinationSubresource,
                                       std::uint32_t x, std::uint32_t y, std::uint32_t z, tResource* source,
                                       std::uint32_t sourceSubresource, const tBox* box) = 0;
    virtual void ResolveSubresource(tResource* destination, std::uint32_t destinationSubresource,
                                    tResource* source, std::uint32_t sourceSubresource,
                                    std::uint32_t format) = 0;
    virtual void GenerateMips(tShaderResourceView* view) = 0;
    virtual void ClearState() = 0;
    virtual void Flush() = 0;
    // A named point in the command stream for debugging tools (the recording back end records
    // it; OpenGL's frame watch names the pass it begins when a frame does not end).
    virtual void SetMarker(const char* name) { (void)name; }
    // Deferred contexts only: the commands since the last finish; the context starts afresh.
    virtual tResult FinishCommandList(std::int32_t restoreDeferredState, tCommandList** list) = 0;
    // Immediate context only.
    virtual void ExecuteCommandList(tCommandList* list, std::int32_t restoreState) = 0;
    // The bytes of one subresource, rows tight (`rowPitch` bytes each), top row first; the
    // immediate context only. Recording gives the CPU storage, OpenGL reads the pixels back.
    virtual tResult ReadBack(tResource* resource, std::uint32_t subresource, std::vector<std::uint8_t>* bytes,
                             std::uint32_t* rowPitch) = 0;

    // What is bound now.
    virtual const tBoundState& fBoundState() const noexcept = 0;

protected:
    using tDeviceChild::tDeviceChild;
};

class tOutput : public tObject
{
public:
    tResult GetDisplayModeList(std::uint32_t format, std::uint32_t flags, std::uint32_t* count,
                               tModeDesc* modes);
    // The listed mode of the wanted format nearest in size (then in refresh rate); the first
    // listed wins a tie. Fails when no mode of that format is listed.
    tResult FindClosestMatchingMode(const tModeDesc& wanted, tModeDesc* closest, tDevice* device);
};

constexpr std::uint32_t cUsageRenderTargetOutput = 0x20;
constexpr std::uint32_t cSwapEffectDiscard = 0;
constexpr std::uint32_t cSwapChainFlagAllowModeSwitch = 2;
constexpr std::uint32_t cStandardMultisamplePattern = 0xFFFFFFFFu;

struct tSwapChainDesc
{
    tModeDesc mBufferDesc;
    tSampleDesc mSampleDesc;
    std::uint32_t mBufferUsage = 0;
    std::uint32_t mBufferCount = 0;
    void* mOutputWindow = nullptr;
    bool mWindowed = true;
    std::uint32_t mSwapEffect = cSwapEffectDiscard;
    std::uint32_t mFlags = 0;
};

// The chain of back buffers a window is presented from. Its buffer is a texture of the device
// (an off-screen target on OpenGL that tests read back); presenting counts frames and shows the
// buffer where the device draws on the window. On a real window of the window layer the
// window's mode follows the chain: full-screen state and target sizes are the window's.
class tSwapChain : public tObject
{
public:
    tSwapChain(tDevice* device, const tSwapChainDesc& desc);
    ~tSwapChain() override;

    tResult Present(std::uint32_t syncInterval, std::uint32_t flags);
    // The back buffer, with a reference for the caller.
    tResult GetBuffer(std::uint32_t index, tTexture2D** buffer);
    // New buffers of the size (0 keeps the count, the format and the flags when they are 0);
    // fails, keeping the old buffers, when the machine says so or a buffer is still referenced
    // elsewhere.
    tResult ResizeBuffers(std::uint32_t count, std::uint32_t width, std::uint32_t height,
                          std::uint32_t format, std::uint32_t flags);
    // Asks the window to take the mode's size.
    tResult ResizeTarget(const tModeDesc& mode);
    tResult SetFullscreenState(bool fullScreen, tOutput* output);
    tResult GetFullscreenState(bool* fullScreen, tOutput** output);
    tResult GetDesc(tSwapChainDesc* desc) const;

    std::uint32_t fPresentCount() const noexcept { return mPresents; }
    // The mode the window was last asked to take.
    const tModeDesc& fTargetMode() const noexcept { return mTarget; }

private:
    friend class tFactory;
    tResult fMakeBuffer();

    tDevice* mDevice = nullptr;
    tSwapChainDesc mDesc;
    tTexture2D* mBuffer = nullptr;
    bool mFullScreen = false;
    std::uint32_t mPresents = 0;
    tModeDesc mTarget;
};

class tFactory : public tObject
{
public:
    tResult CreateSwapChain(tDevice* device, const tSwapChainDesc& desc, tSwapChain** swapChain);
    tResult MakeWindowAssociation(void* window, std::uint32_t flags);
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

// The device. Create calls fail with a null object (and the failure logged by this layer)
// when a test injected a failure, the arguments are invalid or the back end refuses.
class tDevice : public tObject
{
public:
    ~tDevice() override;
    std::uint32_t GetFeatureLevel() const noexcept { return mLevel; }
    eBackEnd fBackEnd() const noexcept { return mBackEnd; }
    // The device's own immediate context, with a reference for the caller.
    void GetImmediateContext(tDeviceContext** context) noexcept;
    tResult CreateDeferredContext(std::uint32_t flags, tDeviceContext** context);
    // The device's DXGI face (the stand-in for asking the device for its DXGI interface).
    tResult QueryDxgiDevice(tDxgiDevice** device);

    tResult CreateBuffer(const tBufferDesc& desc, const tSubresourceData* initial, tBuffer** buffer);
    // `initial`, when given, holds one entry per subresource (mip-major within each slice).
    tResult CreateTexture2D(const tTexture2DDesc& desc, const tSubresourceData* initial,
                            tTexture2D** texture);
    // A null description views the whole resource in its own format.
    tResult CreateShaderResourceView(tResource* resource, const tViewDesc* desc, tShaderResourceView** view);
    tResult CreateRenderTargetView(tResource* resource, const tViewDesc* desc, tRenderTargetView** view);
    tResult CreateDepthStencilView(tResource* resource, const tViewDesc* desc, tDepthStencilView** view);
    tResult CreateUnorderedAccessView(tResource* resource, const tViewDesc* desc,
                                      tUnorderedAccessView** view);
    tResult CreateSamplerState(const tSamplerDesc& desc, tSamplerState** state);
    tResult CreateRasterizerState(const tRasterizerDesc& desc, tRasterizerState** state);
    tResult CreateBlendState(const tBlendDesc& desc, tBlendState** state);
    tResult CreateDepthStencilState(const tDepthStencilDesc& desc, tDepthStencilState** state);
    tResult CreateVertexShader(const void* code, std::size_t size, tShader** shader);
    tResult CreatePixelShader(const void* code, std::size_t size, tShader** shader);
    // Needs level 11.0.
    tResult CreateComputeShader(const void* code, std::size_t size, tShader** shader);
    // `code` is the vertex shader (or its input signature) the layout is made for.
    tResult CreateInputLayout(const tInputElementDesc* elements, std::uint32_t count, const void* code,
                              std::size_t size, tInputLayout** layout);
    tResult CheckFormatSupport(std::uint32_t format, std::uint32_t* support);
    // A swap chain's present: shows its back buffer in the window (a Platform::tWindow) when
    // the device draws on that real window; the recording back end and a device without a
    // window show nothing.
    virtual tResult fPresent(tTexture2D* buffer, void* window, std::uint32_t syncInterval)
    {
        (void)buffer;
        (void)window;
        (void)syncInterval;
        return cOk;
    }
    // Lets go of what the back end keeps of a resource for itself (a GL framebuffer holding its
    // views), so that only the callers' references count when a swap chain resizes its buffers.
    virtual void fForgetCachedUses(tResource* resource) { (void)resource; }

protected:
    tDevice(eBackEnd backEnd, std::uint32_t level) noexcept;
    // The back end's immediate context, made by its constructor.
    void fSetImmediateContext(tDeviceContext* context) noexcept { mImmediate = context; }
    // Lets go of the immediate context before a back end's own teardown.
    void fReleaseImmediateContext() noexcept;

    virtual tResult fCreateDeferredContext(tDeviceContext** context) = 0;
    virtual tResult fCreateBuffer(const tBufferDesc& desc, const tSubresourceData* initial,
                                  tBuffer** buffer) = 0;
    virtual tResult fCreateTexture2D(const tTexture2DDesc& desc, const tSubresourceData* initial,
                                     tTexture2D** texture) = 0;
    virtual tResult fCreateView(eViewKind kind, tResource* resource, const tViewDesc& desc, tView** view) = 0;
    virtual tResult fCreateSamplerState(const tSamplerDesc& desc, tSamplerState** state) = 0;
    virtual tResult fCreateShader(eShaderStage stage, const void* code, std::size_t size,
                                  tShader** shader) = 0;
    virtual tResult fCreateInputLayout(const tInputElementDesc* elements, std::uint32_t count,
                                       tInputLayout** layout) = 0;
    // Appends a line to the device's record (recording back end only).
    virtual void fRecord(const std::string& line) { (void)line; }

private:
    // Whether a line for the device's record is wanted: it is only built then.
    bool fRecording() const noexcept { return mBackEnd == eBackEnd::cRecording && fRecordingCalls(); }
    tResult fCreateViewChecked(eViewKind kind, tResource* resource, const tViewDesc* desc, tView** view);
    tResult fCreateShaderChecked(eShaderStage stage, const void* code, std::size_t size, tShader** shader);

    eBackEnd mBackEnd;
    std::uint32_t mLevel;
    tDeviceContext* mImmediate = nullptr;
};

// Makes a device and its immediate context as the machine allows, with the back end set now.
// With OpenGL, a GL start that fails is a failed creation (cUnsupported).
tResult D3D11CreateDevice(tAdapter* adapter, std::uint32_t driverType, void* software, std::uint32_t flags,
                          const std::uint32_t* levels, std::uint32_t levelCount, std::uint32_t sdkVersion,
                          tDevice** device, std::uint32_t* obtainedLevel, tDeviceContext** context);
} // namespace D3d11
} // namespace Platform
