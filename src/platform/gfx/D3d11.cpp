/*
 * Implements what the back ends of the Direct3D 11 layer share. D3D11CreateDevice chooses an
 * OpenGL or a recording device; the device's public Create methods record the call, let an
 * injected failure answer, check the arguments and then either build the object or hand over to
 * the back end's fCreate methods. Resources keep a copy of their bytes per subresource, and the
 * DXGI objects answer from the tMachine settings. Settings, failure counters, log hooks, recorded
 * calls and the count of live objects are shared by the whole process, so fResetMachine belongs
 * between independent runs.
 */
#include "platform/gfx/D3d11.hpp"

#include "platform/gfx/GlContexts.hpp"
#include "platform/gfx/GlDevice.hpp"
#include "platform/gfx/RecordingDevice.hpp"
#include "platform/kernel/InjectedFailures.hpp"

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
// Guards gCalls alone; the other variables of this group are atomic.
std::mutex gLock;
std::vector<std::string> gCalls;
std::atomic<bool> gRecordingCalls{true};
std::atomic<std::int32_t> gLiveObjects{0};
std::atomic<eBackEnd> gBackEnd{eBackEnd::cRecording};

void fWriteToStandardError(const char* line) noexcept
{
    std::fputs(line, stderr);
}
std::atomic<tLogHook> gLogHook{&fWriteToStandardError};
// Null means that notices go to the log hook.
std::atomic<tLogHook> gNoticeHook{nullptr};

// Built on first use, so it can be called while other static objects are still being set up.
tMachine& fMachineState() noexcept
{
    static tMachine machine;
    return machine;
}

// One counter for each eCreate value. cCount sizes the array, so it has to stay the last
// enumerator and is not a valid kind.
tInjectedFailures& fInjected(eCreate kind) noexcept
{
    static tInjectedFailures failures[static_cast<std::size_t>(eCreate::cCount)];
    return failures[static_cast<std::size_t>(kind)];
}

// The longest result, 0xFFFFFFFF, takes 10 characters and a terminator.
std::string fHex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// mBytes counts one texel, or one 4 x 4 block where mBlock is set.
struct tFormatInfo
{
    std::uint32_t mFormat;
    std::uint32_t mBytes;
    bool mBlock;
};

// The formats the layer knows. One that is not listed has a size of 0, which makes CreateTexture2D
// and CreateInputLayout refuse it, so a new format has to be entered here first.
constexpr tFormatInfo cFormats[] = {
    {cFormatR32G32B32A32Float, 16, false},
    {cFormatR32G32B32Float, 12, false},
    {cFormatR16G16B16A16Float, 8, false},
    {cFormatR16G16B16A16Unorm, 8, false},
    {cFormatR32G32Float, 8, false},
    {cFormatR10G10B10A2Unorm, 4, false},
    {cFormatR11G11B10Float, 4, false},
    {cFormatR8G8B8A8Unorm, 4, false},
    {cFormatR8G8B8A8UnormSrgb, 4, false},
    {cFormatR8G8B8A8Uint, 4, false},
    {cFormatR16G16Float, 4, false},
    {cFormatR32Typeless, 4, false},
    {cFormatD32Float, 4, false},
    {cFormatR32Float, 4, false},
    {cFormatR32Uint, 4, false},
    {cFormatR24G8Typeless, 4, false},
    {cFormatD24UnormS8Uint, 4, false},
    {cFormatR24UnormX8Typeless, 4, false},
    {cFormatR8G8Unorm, 2, false},
    {cFormatR16Float, 2, false},
    {cFormatD16Unorm, 2, false},
    {cFormatR16Unorm, 2, false},
    {cFormatR16Uint, 2, false},
    {cFormatR8Unorm, 1, false},
    {cFormatA8Unorm, 1, false},
    {cFormatBc1Unorm, 8, true},
    {cFormatBc2Unorm, 16, true},
    {cFormatBc3Unorm, 16, true},
    {cFormatB8G8R8A8Unorm, 4, false},
    {cFormatB8G8R8X8Unorm, 4, false},
};

const tFormatInfo* fFindFormat(std::uint32_t format) noexcept
{
    for (const tFormatInfo& info : cFormats)
    {
        if (info.mFormat == format)
        {
            return &info;
        }
    }
    return nullptr;
}

// Adds no reference: the caller receives the one the object was created with.
template <typename T>
void fHandOut(T* object, T** out) noexcept
{
    *out = object;
}
} // namespace

// Settings -----------------------------------------------------------------------------------------

tMachine& fMachine() noexcept
{
    return fMachineState();
}

// A setting of 0 or more is the answer itself; a negative one asks the display.
bool fRunsOnSoftwareRasteriser() noexcept
{
    const int answer = fMachineState().mSoftwareRasteriser;
    if (answer >= 0)
    {
        return answer != 0;
    }
    // The display is asked once and the answer kept for the process, while the setting above is
    // read on each call and can still override it.
    static const bool software = Gl::fDisplayIsSoftware();
    return software;
}

// Restores the machine's defaults, drops pending failures and selects the recording back end. Log
// hooks, recorded calls and the recording switch are left as they are.
void fResetMachine()
{
    fMachineState() = tMachine();
    for (std::size_t i = 0; i < static_cast<std::size_t>(eCreate::cCount); ++i)
    {
        fInjected(static_cast<eCreate>(i)).fSet(0);
    }
    gBackEnd.store(eBackEnd::cRecording);
}

void fSetBackEnd(eBackEnd backEnd) noexcept
{
    gBackEnd.store(backEnd);
}

eBackEnd fBackEnd() noexcept
{
    return gBackEnd.load();
}

void fInjectCreateFailures(eCreate kind, std::uint32_t count) noexcept
{
    fInjected(kind).fSet(count);
}

// Null brings back standard error, so gLogHook is never null and can be called without a test. The
// previous hook is returned for the caller to restore.
tLogHook fSetLogHook(tLogHook hook) noexcept
{
    return gLogHook.exchange(hook != nullptr ? hook : &fWriteToStandardError);
}

// Null is stored as it is here and makes fLogNotice fall back on the log hook.
tLogHook fSetNoticeHook(tLogHook hook) noexcept
{
    return gNoticeHook.exchange(hook);
}

void fLogLine(const std::string& text)
{
    // The hook gets a pointer into this local string, so it has to copy the text if it wants to
    // keep it.
    const std::string line = "D3d11: " + text + "\n";
    gLogHook.load()(line.c_str());
}

void fLogNotice(const std::string& text)
{
    // Loaded once, so that the test and the call below see the same hook even if another thread
    // changes it.
    const tLogHook notice = gNoticeHook.load();
    const std::string line = "D3d11: " + text + "\n";
    (notice != nullptr ? notice : gLogHook.load())(line.c_str());
}

const char* fSetOrNull(const void* object) noexcept
{
    return object != nullptr ? "set" : "null";
}

// Returns the former setting, so that a caller can switch recording off for a while and put it
// back.
bool fSetRecordingCalls(bool on) noexcept
{
    return gRecordingCalls.exchange(on);
}

bool fRecordingCalls() noexcept
{
    // Relaxed order is enough because no other data is published through this flag; the list
    // itself is read and written under gLock.
    return gRecordingCalls.load(std::memory_order_relaxed);
}

void fRecordCall(const std::string& call)
{
    // Tested here for callers that pass a ready text; those that build one test the switch first,
    // to spare the string work.
    if (!fRecordingCalls())
    {
        return;
    }
    std::lock_guard<std::mutex> lock(gLock);
    gCalls.push_back(call);
}

std::vector<std::string> fRecordedCalls()
{
    std::lock_guard<std::mutex> lock(gLock);
    // The copy is made while the lock is held, so the caller can go through it as other threads
    // record.
    return gCalls;
}

void fClearRecordedCalls()
{
    std::lock_guard<std::mutex> lock(gLock);
    gCalls.clear();
}

// Counts every tObject between constructor and destructor, so a value above the one noted earlier
// points to references still held.
std::int32_t fLiveObjectCount() noexcept
{
    return gLiveObjects.load();
}

// Gives bytes per 4 x 4 block for the compressed formats, so 8 for cFormatBc1Unorm, and 0 for an
// unknown format.
std::uint32_t fFormatBytes(std::uint32_t format) noexcept
{
    const tFormatInfo* info = fFindFormat(format);
    return info != nullptr ? info->mBytes : 0;
}

bool fIsBlockCompressed(std::uint32_t format) noexcept
{
    const tFormatInfo* info = fFindFormat(format);
    return info != nullptr && info->mBlock;
}

// Objects ------------------------------------------------------------------------------------------

tObject::tObject() noexcept
{
    gLiveObjects.fetch_add(1);
}

tObject::~tObject()
{
    gLiveObjects.fetch_sub(1);
}

std::uint32_t tObject::Release() noexcept
{
    // fetch_sub returns the value before the subtraction, hence the - 1. The acquire-release order
    // makes what other threads wrote to the object visible before it is deleted. After the delete
    // only the local count may be used.
    const std::uint32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
    {
        delete this;
    }
    return count;
}

tResult tObject::SetDebugName(const char* name)
{
    // Keeps an empty name apart from no name: after "" GetDebugName succeeds with an empty string,
    // after null it answers cNotFound.
    mNamed = name != nullptr;
    mDebugName = name != nullptr ? name : "";
    return cOk;
}

tResult tObject::GetDebugName(std::string* name) const
{
    if (!mNamed)
    {
        return cNotFound;
    }
    *name = mDebugName;
    return cOk;
}

tDeviceChild::tDeviceChild(tDevice* device) noexcept : tDeviceChild(device, true) {}

// A child that the device itself holds must pass false. With each holding a reference to the
// other, neither count would reach zero.
tDeviceChild::tDeviceChild(tDevice* device, bool holdsDevice) noexcept
    : mDevice(device), mHoldsDevice(holdsDevice)
{
    if (mHoldsDevice && mDevice != nullptr)
    {
        mDevice->AddRef();
    }
}

tDeviceChild::~tDeviceChild()
{
    // The same condition as in the constructor, so each AddRef is matched by one Release.
    if (mHoldsDevice && mDevice != nullptr)
    {
        mDevice->Release();
    }
}

// One for a buffer, otherwise mip levels times array slices: 10 levels and 6 slices make 60. A
// count of 0 is taken as 1.
std::uint32_t tResource::fSubresourceCount() const noexcept
{
    if (mKind == eResourceKind::cBuffer)
    {
        return 1;
    }
    // Whatever is not a buffer is taken to be a tTexture2D; the casts in the methods below rest on
    // this too, so a new resource kind needs its own branch in each.
    const tTexture2DDesc& desc = static_cast<const tTexture2D*>(this)->GetDesc();
    return std::max(desc.mMipLevels, 1u) * std::max(desc.mArraySize, 1u);
}

std::uint32_t tResource::fSubresourceWidth(std::uint32_t subresource) const noexcept
{
    if (mKind == eResourceKind::cBuffer)
    {
        return static_cast<const tBuffer*>(this)->GetDesc().mByteWidth;
    }
    const tTexture2DDesc& desc = static_cast<const tTexture2D*>(this)->GetDesc();
    // Subresources run through all mips of a slice before the next slice: with 10 levels, number
    // 23 is mip 3 of slice 2, and a width of 256 becomes 32.
    const std::uint32_t mip = subresource % std::max(desc.mMipLevels, 1u);
    return std::max(desc.mWidth >> mip, 1u);
}

std::uint32_t tResource::fSubresourceHeight(std::uint32_t subresource) const noexcept
{
    if (mKind == eResourceKind::cBuffer)
    {
        return 1;
    }
    const tTexture2DDesc& desc = static_cast<const tTexture2D*>(this)->GetDesc();
    const std::uint32_t mip = subresource % std::max(desc.mMipLevels, 1u);
    // The smallest mips of a texture that is not square would shift down to 0; a side stays at
    // least 1.
    return std::max(desc.mHeight >> mip, 1u);
}

// Bytes from one stored row to the next, without padding. For a compressed format a row is a row
// of blocks: 10 texels of BC1 take 3 blocks, or 24 bytes, against 40 bytes at 4 bytes a texel.
std::uint32_t tResource::fRowPitch(std::uint32_t subresource) const noexcept
{
    if (mKind == eResourceKind::cBuffer)
    {
        return fSubresourceWidth(0);
    }
    const std::uint32_t format = static_cast<const tTexture2D*>(this)->GetDesc().mFormat;
    const std::uint32_t width = fSubresourceWidth(subresource);
    return fIsBlockCompressed(format) ? (width + 3) / 4 * fFormatBytes(format) : width * fFormatBytes(format);
}

std::uint32_t tResource::fSubresourceBytes(std::uint32_t subresource) const noexcept
{
    if (mKind == eResourceKind::cBuffer)
    {
        return fSubresourceWidth(0);
    }
    const std::uint32_t format = static_cast<const tTexture2D*>(this)->GetDesc().mFormat;
    const std::uint32_t height = fSubresourceHeight(subresource);
    // Height is rounded up to whole blocks as well, so a compressed mip of 1 x 1 still takes one
    // full block.
    const std::uint32_t rows = fIsBlockCompressed(format) ? (height + 3) / 4 : height;
    return rows * fRowPitch(subresource);
}

// Allocates on first use and fills with zeros, so reading a subresource that was never written
// gives zeros. Do not keep the reference across a call for a higher subresource, which may grow
// mStorage.
std::vector<std::uint8_t>& tResource::fStorage(std::uint32_t subresource)
{
    if (mStorage.size() <= subresource)
    {
        mStorage.resize(subresource + 1);
    }
    std::vector<std::uint8_t>& storage = mStorage[subresource];
    if (storage.empty())
    {
        storage.assign(fSubresourceBytes(subresource), 0);
    }
    return storage;
}

// Copies `data` into the stored bytes, limited to the box, and returns the changed range as first
// byte and end. `data` points at the first byte of the box, not of the subresource; without a box
// the whole subresource is written.
std::pair<std::uint32_t, std::uint32_t> tResource::fWriteStorage(std::uint32_t subresource, const tBox* box,
                                                                 const void* data, std::uint32_t rowPitch)
{
    std::vector<std::uint8_t>& storage = fStorage(subresource);
    if (mKind == eResourceKind::cBuffer)
    {
        const std::uint32_t size = static_cast<std::uint32_t>(storage.size());
        // For buffers a box counts bytes in mLeft and mRight. 16 to 64 on a 48-byte buffer copies
        // 32 bytes and returns {16, 48}; a box whose right lies before its left becomes empty.
        const std::uint32_t first = box != nullptr ? std::min(box->mLeft, size) : 0;
        const std::uint32_t last = box != nullptr ? std::min(std::max(box->mRight, first), size) : size;
        std::copy_n(static_cast<const std::uint8_t*>(data), last - first, storage.data() + first);
        return {first, last};
    }
    const std::uint32_t format = static_cast<const tTexture2D*>(this)->GetDesc().mFormat;
    // From here on columns and rows are counted in blocks, or in texels when the format has none.
    const std::uint32_t block = fIsBlockCompressed(format) ? 4 : 1;
    const std::uint32_t width = (fSubresourceWidth(subresource) + block - 1) / block;
    const std::uint32_t height = (fSubresourceHeight(subresource) + block - 1) / block;
    // Left and top round down, right and bottom round up, so each block the box touches is written
    // whole: texels 4 to 10 become blocks 1 to 3, the end excluded.
    const std::uint32_t left = box != nullptr ? std::min(box->mLeft / block, width) : 0;
    const std::uint32_t right = box != nullptr ? std::min((box->mRight + block - 1) / block, width) : width;
    const std::uint32_t top = box != nullptr ? std::min(box->mTop / block, height) : 0;
    const std::uint32_t bottom =
        box != nullptr ? std::min((box->mBottom + block - 1) / block, height) : height;
    const std::uint32_t bytes = fFormatBytes(format);
    const std::uint32_t pitch = fRowPitch(subresource);
    // An empty or reversed box leaves here, before the unsigned subtractions below could wrap.
    if (right <= left || bottom <= top)
    {
        return {0, 0};
    }
    // The source advances by the caller's row pitch and the target by the resource's own; the two
    // may differ.
    for (std::uint32_t row = top; row < bottom; ++row)
    {
        std::copy_n(static_cast<const std::uint8_t*>(data) + static_cast<std::size_t>(row - top) * rowPitch,
                    (right - left) * bytes,
                    storage.data() + static_cast<std::size_t>(row) * pitch + left * bytes);
    }
    // The range also spans the untouched bytes between the rows. With a pitch of 32 and 4-byte
    // texels, columns 2 to 4 of rows 1 to 3 give {40, 80}.
    return {top * pitch + left * bytes, (bottom - 1) * pitch + right * bytes};
}

// Asks without allocating, which fStorage would do.
bool tResource::fHasStorage(std::uint32_t subresource) const noexcept
{
    return subresource < mStorage.size() && !mStorage[subresource].empty();
}

tView::tView(tDevice* device, eViewKind kind, tResource* resource, const tViewDesc& desc) noexcept
    : tDeviceChild(device), mKind(kind), mResource(resource), mDesc(desc)
{
    // The view keeps its resource alive until it is destroyed. The pointer must not be null;
    // fCreateViewChecked refuses null before it gets here.
    mResource->AddRef();
}

tView::~tView()
{
    mResource->Release();
}

tInputLayout::tInputLayout(tDevice* device, const tInputElementDesc* elements, std::uint32_t count)
    : tDeviceChild(device)
{
    mNames.reserve(count);
    mElements.assign(elements, elements + count);
    for (tInputElementDesc& element : mElements)
    {
        mNames.emplace_back(element.mSemanticName != nullptr ? element.mSemanticName : "");
    }
    // The pointers are taken in a second pass, once mNames is complete, and replace those of the
    // caller, whose strings may go away after the call. mNames must not change afterwards.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        mElements[i].mSemanticName = mNames[i].c_str();
    }
}

// DXGI -------------------------------------------------------------------------------------------

tResult tOutput::GetDisplayModeList(std::uint32_t format, std::uint32_t flags, std::uint32_t* count,
                                    tModeDesc* modes)
{
    // Works in two calls: without a list it returns the number of matching modes, with one it
    // fills the list and returns how many it wrote.
    if (fRecordingCalls())
    {
        fRecordCall("GetDisplayModeList " + std::to_string(format) + " " + std::to_string(flags) + " " +
                    (modes != nullptr ? "list" : "count"));
    }
    const tMachine& machine = fMachineState();
    if (machine.mModeCountResult != cOk)
    {
        return machine.mModeCountResult;
    }
    std::uint32_t matching = 0;
    for (const tModeDesc& mode : machine.mModes)
    {
        if (mode.mFormat != format)
        {
            continue;
        }
        if (modes != nullptr)
        {
            // With a list, `*count` is its capacity on entry. One match too many fails the call,
            // with the list already filled and the count unchanged.
            if (matching >= *count)
            {
                return cFail;
            }
            modes[matching] = mode;
        }
        ++matching;
    }
    *count = matching;
    return cOk;
}

// Makes a new factory on each call, which the caller has to release; mNoFactory stands for a
// machine where this fails.
tResult tAdapter::GetParent(tFactory** factory)
{
    fRecordCall("IDXGIAdapter.GetParent");
    *factory = fMachineState().mNoFactory ? nullptr : new tFactory;
    return *factory != nullptr ? cOk : cFail;
}

// There is one output, at index 0. Any other index fails, which ends a caller's enumeration after
// the first.
tResult tAdapter::EnumOutputs(std::uint32_t index, tOutput** output)
{
    if (fRecordingCalls())
    {
        fRecordCall("EnumOutputs " + std::to_string(index));
    }
    *output = fMachineState().mNoOutput || index != 0 ? nullptr : new tOutput;
    return *output != nullptr ? cOk : cFail;
}

tResult tDxgiDevice::GetParent(tAdapter** adapter)
{
    fRecordCall("IDXGIDevice.GetParent");
    *adapter = fMachineState().mNoAdapter ? nullptr : new tAdapter;
    return *adapter != nullptr ? cOk : cFail;
}

// The device ---------------------------------------------------------------------------------------

namespace
{
const char* fViewName(eViewKind kind) noexcept
{
    switch (kind)
    {
        case eViewKind::cShaderResource:
            return "ShaderResourceView";
        case eViewKind::cRenderTarget:
            return "RenderTargetView";
        case eViewKind::cDepthStencil:
            return "DepthStencilView";
        default:
            return "UnorderedAccessView";
    }
}

eCreate fViewCreateKind(eViewKind kind) noexcept
{
    switch (kind)
    {
        case eViewKind::cShaderResource:
            return eCreate::cShaderResourceView;
        case eViewKind::cRenderTarget:
            return eCreate::cRenderTargetView;
        case eViewKind::cDepthStencil:
            return eCreate::cDepthStencilView;
        default:
            return eCreate::cUnorderedAccessView;
    }
}

// The bind flag a resource must have been created with before a view of this kind is allowed on
// it.
std::uint32_t fViewBindFlag(eViewKind kind) noexcept
{
    switch (kind)
    {
        case eViewKind::cShaderResource:
            return cBindShaderResource;
        case eViewKind::cRenderTarget:
            return cBindRenderTarget;
        case eViewKind::cDepthStencil:
            return cBindDepthStencil;
        default:
            return cBindUnorderedAccess;
    }
}
} // namespace

tDevice::tDevice(eBackEnd backEnd, std::uint32_t level) noexcept : mBackEnd(backEnd), mLevel(level) {}

tDevice::~tDevice()
{
    fReleaseImmediateContext();
}

// The pointer is cleared before the release, so the destructor's call does nothing if the context
// was let go earlier.
void tDevice::fReleaseImmediateContext() noexcept
{
    if (mImmediate != nullptr)
    {
        std::exchange(mImmediate, nullptr)->Release();
    }
}

// The caller gets a reference of its own to release. The context must already exist, since the
// pointer is not tested.
void tDevice::GetImmediateContext(tDeviceContext** context) noexcept
{
    mImmediate->AddRef();
    *context = mImmediate;
}

tResult tDevice::CreateDeferredContext(std::uint32_t flags, tDeviceContext** context)
{
    if (fRecordingCalls())
    {
        fRecordCall("CreateDeferredContext " + std::to_string(flags));
    }
    *context = nullptr;
    // An injected failure comes after the call is recorded and the result is set to null, so a
    // caller sees the same as with a real failure.
    if (fInjected(eCreate::cDeferredContext).fTake())
    {
        return cFail;
    }
    return fCreateDeferredContext(context);
}

tResult tDevice::QueryDxgiDevice(tDxgiDevice** device)
{
    fRecordCall("QueryInterface IDXGIDevice");
    *device = fMachineState().mNoDxgiDevice ? nullptr : new tDxgiDevice;
    return *device != nullptr ? cOk : cFail;
}

tResult tDevice::CreateBuffer(const tBufferDesc& desc, const tSubresourceData* initial, tBuffer** buffer)
{
    if (fRecording())
    {
        fRecord("CreateBuffer " + std::to_string(desc.mByteWidth) + " usage=" + std::to_string(desc.mUsage) +
                " bind=" + fHex(desc.mBindFlags) + " cpu=" + fHex(desc.mCpuAccessFlags) +
                " stride=" + std::to_string(desc.mStructureByteStride) + " data=" + fSetOrNull(initial));
    }
    *buffer = nullptr;
    if (fInjected(eCreate::cBuffer).fTake())
    {
        return cFail;
    }
    const bool dynamic = desc.mUsage == cUsageDynamic;
    // A dynamic buffer must be writable by the CPU, and an immutable one must bring its data, as
    // it cannot be filled later.
    if (desc.mByteWidth == 0 || (dynamic && (desc.mCpuAccessFlags & cCpuAccessWrite) == 0) ||
        (desc.mUsage == cUsageImmutable && (initial == nullptr || initial->mSysMem == nullptr)))
    {
        return cInvalidArg;
    }
    return fCreateBuffer(desc, initial, buffer);
}

tResult tDevice::CreateTexture2D(const tTexture2DDesc& desc, const tSubresourceData* initial,
                                 tTexture2D** texture)
{
    if (fRecording())
    {
        fRecord("CreateTexture2D " + std::to_string(desc.mWidth) + "x" + std::to_string(desc.mHeight) +
                " mips=" + std::to_string(desc.mMipLevels) + " array=" + std::to_string(desc.mArraySize) +
                " format=" + std::to_string(desc.mFormat) + " samples=" +
                std::to_string(desc.mSampleDesc.mCount) + " usage=" + std::to_string(desc.mUsage) +
                " bind=" + fHex(desc.mBindFlags) + " data=" + fSetOrNull(initial));
    }
    *texture = nullptr;
    if (fInjected(eCreate::cTexture2D).fTake())
    {
        return cFail;
    }
    // An unknown format has 0 bytes and is refused together with empty sizes; a mip count of 0 is
    // allowed and resolved below.
    if (desc.mWidth == 0 || desc.mHeight == 0 || desc.mArraySize == 0 || fFormatBytes(desc.mFormat) == 0)
    {
        return cInvalidArg;
    }
    // The back end gets this copy, so the texture's description holds the real number of levels
    // instead of 0.
    tTexture2DDesc filled = desc;
    if (filled.mMipLevels == 0)
    {
        // A full chain.
        std::uint32_t size = std::max(desc.mWidth, desc.mHeight);
        // The larger side decides: 256 x 64 is halved eight times to reach 1, which makes 9
        // levels.
        filled.mMipLevels = 1;
        while (size > 1)
        {
            size >>= 1;
            ++filled.mMipLevels;
        }
    }
    return fCreateTexture2D(filled, initial, texture);
}

namespace
{
// A missing description views the whole resource in its own format.
tViewDesc fFullView(const tResource& resource, const tViewDesc* desc, eViewKind kind) noexcept
{
    // A description that was given is used unchanged; nothing in it is filled in from the
    // resource.
    if (desc != nullptr)
    {
        return *desc;
    }
    tViewDesc view;
    if (resource.GetKind() == eResourceKind::cBuffer)
    {
        view.mViewDimension = cViewBuffer;
        return view;
    }
    const tTexture2DDesc& texture = static_cast<const tTexture2D&>(resource).GetDesc();
    view.mFormat = texture.mFormat;
    view.mArraySize = texture.mArraySize;
    // The order matters: samples come before the cube flag, and the cube before the array. A cube
    // counts as one for shader resources alone; for a render target its six faces are viewed as an
    // array.
    view.mViewDimension = texture.mSampleDesc.mCount > 1 ? cViewTexture2DMs
                          : (texture.mMiscFlags & cMiscTextureCube) != 0 && kind == eViewKind::cShaderResource
                              ? cViewTextureCube
                          : texture.mArraySize > 1 ? cViewTexture2DArray
                                                   : cViewTexture2D;
    return view;
}
} // namespace

tResult tDevice::CreateShaderResourceView(tResource* resource, const tViewDesc* desc,
                                          tShaderResourceView** view)
{
    return fCreateViewChecked(eViewKind::cShaderResource, resource, desc, view);
}

tResult tDevice::CreateRenderTargetView(tResource* resource, const tViewDesc* desc, tRenderTargetView** view)
{
    return fCreateViewChecked(eViewKind::cRenderTarget, resource, desc, view);
}

tResult tDevice::CreateDepthStencilView(tResource* resource, const tViewDesc* desc, tDepthStencilView** view)
{
    return fCreateViewChecked(eViewKind::cDepthStencil, resource, desc, view);
}

tResult tDevice::CreateUnorderedAccessView(tResource* resource, const tViewDesc* desc,
                                           tUnorderedAccessView** view)
{
    // Refused before the shared path, so the call is recorded with its own text and uses up no
    // injected failure.
    if (mLevel < cLevel11_0)
    {
        *view = nullptr;
        if (fRecording())
        {
            fRecord("CreateUnorderedAccessView refused below 11.0");
        }
        return cInvalidArg;
    }
    return fCreateViewChecked(eViewKind::cUnorderedAccess, resource, desc, view);
}

// The common path of the four view methods. The kind selects the recorded name, the failure
// counter and the bind flag, and the back end receives a complete description.
tResult tDevice::fCreateViewChecked(eViewKind kind, tResource* resource, const tViewDesc* desc, tView** view)
{
    if (fRecording())
    {
        fRecord(std::string("Create") + fViewName(kind) + " " + fSetOrNull(resource) +
                (desc != nullptr ? " format=" + std::to_string(desc->mFormat) : std::string(" whole")));
    }
    *view = nullptr;
    if (fInjected(fViewCreateKind(kind)).fTake())
    {
        return cFail;
    }
    if (resource == nullptr)
    {
        return cInvalidArg;
    }
    const std::uint32_t bindFlags = resource->GetKind() == eResourceKind::cBuffer
                                        ? static_cast<tBuffer*>(resource)->GetDesc().mBindFlags
                                        : static_cast<tTexture2D*>(resource)->GetDesc().mBindFlags;
    // A texture created for cBindShaderResource alone, for instance, gets no render target view.
    if ((bindFlags & fViewBindFlag(kind)) == 0)
    {
        return cInvalidArg;
    }
    return fCreateView(kind, resource, fFullView(*resource, desc, kind), view);
}

tResult tDevice::CreateSamplerState(const tSamplerDesc& desc, tSamplerState** state)
{
    if (fRecording())
    {
        fRecord("CreateSamplerState " + std::to_string(desc.mFilter));
    }
    *state = nullptr;
    if (fInjected(eCreate::cSamplerState).fTake())
    {
        return cFail;
    }
    // Samplers are made by the back end, whereas the rasterizer, blend and depth-stencil states
    // below are built here from their descriptions.
    return fCreateSamplerState(desc, state);
}

tResult tDevice::CreateRasterizerState(const tRasterizerDesc& desc, tRasterizerState** state)
{
    if (fRecording())
    {
        fRecord("CreateRasterizerState fill=" + std::to_string(desc.mFillMode) + " cull=" +
                std::to_string(desc.mCullMode) + " ccw=" + std::to_string(desc.mFrontCounterClockwise) +
                " clip=" + std::to_string(desc.mDepthClipEnable) + " scissor=" +
                std::to_string(desc.mScissorEnable) + " msaa=" + std::to_string(desc.mMultisampleEnable) +
                " aaline=" + std::to_string(desc.mAntialiasedLineEnable));
    }
    *state = nullptr;
    if (fInjected(eCreate::cRasterizerState).fTake())
    {
        return cFail;
    }
    fHandOut(new tRasterizerState(this, desc), state);
    return cOk;
}

tResult tDevice::CreateBlendState(const tBlendDesc& desc, tBlendState** state)
{
    if (fRecording())
    {
        // The record shows the first target's settings; the state object gets the whole
        // description.
        const tRenderTargetBlendDesc& target = desc.mRenderTarget[0];
        fRecord("CreateBlendState enable=" + std::to_string(target.mBlendEnable) +
                " src=" + std::to_string(target.mSrcBlend) + " dst=" + std::to_string(target.mDestBlend) +
                " op=" + std::to_string(target.mBlendOp) + " srcA=" + std::to_string(target.mSrcBlendAlpha) +
                " dstA=" + std::to_string(target.mDestBlendAlpha) +
                " opA=" + std::to_string(target.mBlendOpAlpha) +
                " mask=" + std::to_string(target.mRenderTargetWriteMask));
    }
    *state = nullptr;
    if (fInjected(eCreate::cBlendState).fTake())
    {
        return cFail;
    }
    fHandOut(new tBlendState(this, desc), state);
    return cOk;
}

tResult tDevice::CreateDepthStencilState(const tDepthStencilDesc& desc, tDepthStencilState** state)
{
    if (fRecording())
    {
        fRecord("CreateDepthStencilState depth=" + std::to_string(desc.mDepthEnable) + " write=" +
                std::to_string(desc.mDepthWriteMask) + " func=" + std::to_string(desc.mDepthFunc) +
                " stencil=" + std::to_string(desc.mStencilEnable));
    }
    *state = nullptr;
    if (fInjected(eCreate::cDepthStencilState).fTake())
    {
        return cFail;
    }
    fHandOut(new tDepthStencilState(this, desc), state);
    return cOk;
}

tResult tDevice::fCreateShaderChecked(eShaderStage stage, const void* code, std::size_t size,
                                      tShader** shader)
{
    // Both tables are indexed by eShaderStage and rely on the order vertex, pixel, compute; a new
    // stage needs an entry in each.
    static const char* const cNames[] = {"Vertex", "Pixel", "Compute"};
    static const eCreate cKinds[] = {eCreate::cVertexShader, eCreate::cPixelShader, eCreate::cComputeShader};
    const auto index = static_cast<std::size_t>(stage);
    if (fRecording())
    {
        fRecord(std::string("Create") + cNames[index] + "Shader " + std::to_string(size));
    }
    *shader = nullptr;
    if (fInjected(cKinds[index]).fTake())
    {
        return cFail;
    }
    // Checked after the injected failure, so a pending failure is used up even by a call with no
    // code.
    if (code == nullptr || size == 0)
    {
        return cInvalidArg;
    }
    return fCreateShader(stage, code, size, shader);
}

tResult tDevice::CreateVertexShader(const void* code, std::size_t size, tShader** shader)
{
    return fCreateShaderChecked(eShaderStage::cVertex, code, size, shader);
}

tResult tDevice::CreatePixelShader(const void* code, std::size_t size, tShader** shader)
{
    return fCreateShaderChecked(eShaderStage::cPixel, code, size, shader);
}

tResult tDevice::CreateComputeShader(const void* code, std::size_t size, tShader** shader)
{
    // Leaves before fCreateShaderChecked, so a compute shader refused for its level is not
    // recorded.
    if (mLevel < cLevel11_0)
    {
        *shader = nullptr;
        return cInvalidArg;
    }
    return fCreateShaderChecked(eShaderStage::cCompute, code, size, shader);
}

tResult tDevice::CreateInputLayout(const tInputElementDesc* elements, std::uint32_t count, const void* code,
                                   std::size_t size, tInputLayout** layout)
{
    if (fRecording())
    {
        std::string line = "CreateInputLayout " + std::to_string(count);
        // The call is recorded before its arguments are checked, so a null array or a null name
        // has to be tolerated here.
        for (std::uint32_t i = 0; i < count && elements != nullptr; ++i)
        {
            const tInputElementDesc& element = elements[i];
            line += std::string(" ") + (element.mSemanticName != nullptr ? element.mSemanticName : "?") +
                    std::to_string(element.mSemanticIndex) + ":" + std::to_string(element.mFormat) + ":" +
                    std::to_string(element.mInputSlot) + ":" + std::to_string(element.mAlignedByteOffset) +
                    ":" + std::to_string(element.mInputSlotClass) + ":" +
                    std::to_string(element.mInstanceDataStepRate);
        }
        fRecord(line);
    }
    *layout = nullptr;
    if (fInjected(eCreate::cInputLayout).fTake())
    {
        return cFail;
    }
    // No elements at all is a valid layout, and then the array may be null. The shader code must
    // be given although the back end is not passed it.
    if ((count != 0 && elements == nullptr) || count > cInputSlotCount * 2 || code == nullptr || size == 0)
    {
        return cInvalidArg;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Each element needs a name, a slot inside the vertex stream table and a format of known
        // size.
        if (elements[i].mSemanticName == nullptr || elements[i].mInputSlot >= cInputSlotCount ||
            fFormatBytes(elements[i].mFormat) == 0)
        {
            return cInvalidArg;
        }
    }
    return fCreateInputLayout(elements, count, layout);
}

// Succeeds for any format and puts the answer in `*support`: known uncompressed formats can be
// render targets, the others get 0.
tResult tDevice::CheckFormatSupport(std::uint32_t format, std::uint32_t* support)
{
    if (fRecording())
    {
        fRecord("CheckFormatSupport " + std::to_string(format));
    }
    *support = format == cFormatUnknown || fFormatBytes(format) == 0 || fIsBlockCompressed(format)
                   ? 0
                   : cFormatSupportRenderTarget;
    return cOk;
}

// On success the caller owns a reference to the device and one to its immediate context. Both out
// pointers are required and are null after a failure; obtainedLevel may be null.
tResult D3D11CreateDevice(tAdapter* adapter, std::uint32_t driverType, void* software, std::uint32_t flags,
                          const std::uint32_t* levels, std::uint32_t levelCount, std::uint32_t sdkVersion,
                          tDevice** device, std::uint32_t* obtainedLevel, tDeviceContext** context)
{
    if (fRecordingCalls())
    {
        std::string call = std::string("D3D11CreateDevice adapter=") + fSetOrNull(adapter) +
                           " driver=" + std::to_string(driverType) + " software=" + fSetOrNull(software) +
                           " flags=" + fHex(flags) + " levels=";
        for (std::uint32_t i = 0; i < levelCount; ++i)
        {
            call += (i == 0 ? "" : ",") + fHex(levels[i]);
        }
        call += " sdk=" + std::to_string(sdkVersion);
        fRecordCall(call);
    }

    *device = nullptr;
    *context = nullptr;
    if (fBackEnd() == eBackEnd::cOpenGL)
    {
        // The real thing answers: OpenGL 4.5 offers everything level 11.0 asks for.
        std::uint32_t level = cLevel11_0;
        // The first entry that is not above 11.0 wins, so the caller's order is its preference:
        // 11.1, 11.0, 10.0 gives 11.0. An empty list, or one with higher levels alone, leaves
        // 11.0.
        for (std::uint32_t i = 0; i < levelCount; ++i)
        {
            if (levels[i] <= cLevel11_0)
            {
                level = levels[i];
                break;
            }
        }
        const tResult result = fCreateGlDevice(level, device);
        if (result != cOk)
        {
            return result;
        }
        (*device)->GetImmediateContext(context);
        if (obtainedLevel != nullptr)
        {
            *obtainedLevel = level;
        }
        return cOk;
    }

    const tMachine& machine = fMachineState();
    // A debug result other than cOk applies just when the debug flag is set. This lets a machine
    // refuse a debug device and accept the same call repeated without the flag.
    const tResult result = (flags & cCreateDebug) != 0 && machine.mDebugCreateResult != cOk
                               ? machine.mDebugCreateResult
                               : machine.mCreateResult;
    if (result != cOk)
    {
        return result;
    }
    // Reports success with device and context still null and without writing the level, so that a
    // caller's handling of such an answer can be exercised.
    if (machine.mNullDevice)
    {
        return cOk;
    }
    std::uint32_t level = machine.mBestLevel;
    for (std::uint32_t i = 0; i < levelCount; ++i)
    {
        // The same choice as for OpenGL, with the machine's best level as the limit and as the
        // answer when no entry fits.
        if (levels[i] <= machine.mBestLevel)
        {
            level = levels[i];
            break;
        }
    }
    *device = fCreateRecordingDevice(level);
    (*device)->GetImmediateContext(context);
    if (obtainedLevel != nullptr)
    {
        *obtainedLevel = level;
    }
    return cOk;
}
} // namespace D3d11
} // namespace Platform
