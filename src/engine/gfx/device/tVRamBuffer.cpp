/*
 * Makes, maps, fills and drops the device buffer behind vertex and index buffers, with mAllocFlags
 * choosing the path. A mapped buffer is written between lock and unlock; a default-usage one gets
 * its data by fSendBytes, from the CPU copy or straight from the caller's source.
 * mPermaLockAddress serves both: for a mapped buffer it is set just while mapped, otherwise it is
 * the CPU copy, if there is one. Count, size and flags must be set before creation and stay
 * unchanged until fDestroyDeviceBuffer has run.
 */
#include "engine/gfx/device/tVRamBuffer.hpp"

#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/DebugNames.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "platform/gfx/D3d11.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
std::atomic<bool> gCreateFailureLogged{false};

// Lets a device release and restore the device buffer of one lockable buffer.
class tVRamBufferDeviceResource final : public tDeviceResource
{
public:
    explicit tVRamBufferDeviceResource(tVRamBuffer& owner) noexcept : mOwner(owner) {}
    void fReleaseDeviceObjects() override { mOwner.fDestroyDeviceBuffer(); }
    void fRestoreDeviceObjects(tDevice& device) override { mOwner.fRestoreDeviceBuffer(device); }

private:
    tVRamBuffer& mOwner;
};

// Memory from here belongs to tHeap and has to go back through its fFree, as fDestroyDeviceBuffer
// does.
u8* fHeapBytes(u32 bytes)
{
    const tAllocStamp stamp("u8", "src/engine/gfx/device/tVRamBuffer.cpp", __LINE__, "", bytes);
    return static_cast<u8*>(tHeap::fInstance()->fAlloc(bytes, stamp));
}
} // namespace

void tVRamBufferHandle::fRelease() noexcept
{
    if (mBuffer != nullptr)
    {
        mBuffer->Release();
        mBuffer = nullptr;
    }
}

tVRamBuffer::~tVRamBuffer()
{
    // The resource refers to this buffer, so it goes first, before the state it would act on is
    // taken down.
    fReleaseDeviceResource();
    fDestroyDeviceBuffer();
}

namespace
{
std::atomic<bool> gRenderBatchFlag{false};
} // namespace

void tVRamBuffer::fSetRenderBatchFlag(bool raised) noexcept
{
    gRenderBatchFlag.store(raised, std::memory_order_relaxed);
}

bool tVRamBuffer::fRenderBatchFlag() noexcept
{
    return gRenderBatchFlag.load(std::memory_order_relaxed);
}

// Frees nothing: the handle and lock address are just forgotten, so fDestroyDeviceBuffer has to
// come first. That call also needs the count and flags cleared here, since fUnlock returns early
// at a count of 0 and would leave a dynamic buffer mapped.
void tVRamBuffer::fClearMembers() noexcept
{
    mElementCount = 0;
    mElementSize = 0;
    mAllocFlags = 0;
    mPlatformHandle = nullptr;
    mPermaLockAddress = nullptr;
}

bool tVRamBuffer::fCreateDeviceBufferOnly(tDevice& device)
{
    fDestroyDeviceBuffer();
    mDevice = &device;
    const u32 bytes = fSizeInBytes();
    // The handle starts with the current frame number, so a ring buffer locked in the frame of its
    // creation maps without overwriting; the first lock in a later frame discards.
    mPlatformHandle = new tVRamBufferHandle(device.fFrameNumber());
    D3d::tBufferDesc desc;
    desc.mByteWidth = bytes;
    desc.mUsage = fIsDynamic() ? D3d::cUsageDynamic : D3d::cUsageDefault;
    desc.mBindFlags = mBindFlag;
    desc.mCpuAccessFlags = fIsDynamic() ? D3d::cCpuAccessWrite : 0;
    desc.mStructureByteStride = mPassStride ? mElementSize : 0;
    if (device.fD3DDevice() != nullptr)
    {
        device.fD3DDevice()->CreateBuffer(desc, nullptr, &mPlatformHandle->mBuffer);
    }
    if (mPlatformHandle->mBuffer == nullptr && !gCreateFailureLogged.exchange(true))
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "A GPU buffer of %u bytes could not be made; it draws nothing.\n",
                  bytes);
    }
    // Made whether or not the device accepted the buffer, and zeroed so that an unlock before any
    // write sends defined bytes.
    if ((mAllocFlags & cLockable) != 0 && !fIsDynamic() && bytes != 0)
    {
        mPermaLockAddress = fHeapBytes(bytes);
        if (mPermaLockAddress != nullptr)
        {
            std::memset(mPermaLockAddress, 0, bytes);
        }
    }
    return mPlatformHandle->mBuffer != nullptr;
}

void tVRamBuffer::fDestroyDeviceBuffer()
{
    if (mPlatformHandle == nullptr)
    {
        return;
    }
    if (!fIsDynamic())
    {
        tHeap::fInstance()->fFree(mPermaLockAddress);
        mPermaLockAddress = nullptr;
    }
    else if (mPermaLockAddress != nullptr)
    {
        // Unmapping needs the handle, so it precedes the delete.
        fUnlock(0, 0);
    }
    delete mPlatformHandle;
    mPlatformHandle = nullptr;
}

u8* tVRamBuffer::fLock()
{
    // A set address is returned as it is, so locking twice does not map twice, and a CPU copy does
    // not reach Map.
    if (mPlatformHandle == nullptr || mPermaLockAddress != nullptr || mElementCount == 0 ||
        mDevice == nullptr)
    {
        return mPermaLockAddress;
    }
    u32 mapType = D3d::cMapWrite;
    if ((mAllocFlags & cPerFrameRing) != 0)
    {
        const u32 frame = mDevice->fFrameNumber();
        mapType = mPlatformHandle->mFrameNumber == frame ? D3d::cMapWriteNoOverwrite : D3d::cMapWriteDiscard;
        mPlatformHandle->mFrameNumber = frame;
    }
    else if ((mAllocFlags & cDynamic) != 0)
    {
        mapType = D3d::cMapWriteDiscard;
    }
    // The context is the calling thread's, so the unlock has to come from the thread that locked.
    D3d::tDeviceContext* const context = mDevice->fContextForThread();
    D3d::tMappedSubresource mapped;
    if (context != nullptr && mPlatformHandle->mBuffer != nullptr &&
        context->Map(mPlatformHandle->mBuffer, 0, mapType, 0, &mapped) == D3d::cOk)
    {
        mPermaLockAddress = static_cast<u8*>(mapped.mData);
    }
    return mPermaLockAddress;
}

void tVRamBuffer::fSendBytes(const void* source, u32 first, u32 last)
{
    D3d::tDeviceContext* const context = mDevice != nullptr ? mDevice->fContextForThread() : nullptr;
    if (context == nullptr || mPlatformHandle == nullptr || mPlatformHandle->mBuffer == nullptr ||
        first >= last)
    {
        return;
    }
    // A buffer's box counts bytes from left to right. The source must already point at the bytes
    // meant for `first`, as it is not advanced here.
    D3d::tBox box;
    box.mLeft = first;
    box.mRight = last;
    context->UpdateSubresource(mPlatformHandle->mBuffer, 0, &box, source, 0, 0);
}

void tVRamBuffer::fUnlock(u32 first, u32 count)
{
    if (mPlatformHandle == nullptr || mPermaLockAddress == nullptr || mElementCount == 0)
    {
        return;
    }
    if (fIsDynamic())
    {
        D3d::tDeviceContext* const context = mDevice->fContextForThread();
        if (context != nullptr && mPlatformHandle->mBuffer != nullptr)
        {
            context->Unmap(mPlatformHandle->mBuffer, 0);
        }
        mPermaLockAddress = nullptr;
        return;
    }
    // With 10 elements of 16 bytes, first 7 and count 0 give elements 7 to 10, bytes 112 to 160. A
    // first past the end makes both bounds 10, an empty range that fSendBytes drops.
    const u32 begin = std::min(first, mElementCount);
    const u32 end = count == 0 ? mElementCount : std::min(first + count, mElementCount);
    fSendBytes(mPermaLockAddress + begin * mElementSize, begin * mElementSize, end * mElementSize);
}

bool tVRamBuffer::fCopyElements(const void* source, u32 count, u32 first)
{
    if (count == 0 || first >= mElementCount)
    {
        return false;
    }
    // Never past the buffer's end.
    count = std::min(count, mElementCount - first);
    const u32 bytes = count * mElementSize;
    if (fIsDynamic())
    {
        // A caller's own lock is kept, so several copies can share one map.
        const bool wasLocked = mPermaLockAddress != nullptr;
        u8* const base = fLock();
        if (base == nullptr)
        {
            return false;
        }
        std::memcpy(base + first * mElementSize, source, bytes);
        if (!wasLocked)
        {
            fUnlock(0, 0);
        }
        return true;
    }
    if (mPermaLockAddress != nullptr)
    {
        std::memcpy(mPermaLockAddress + first * mElementSize, source, bytes);
    }
    fSendBytes(source, first * mElementSize, first * mElementSize + bytes);
    return true;
}

void tVRamBuffer::fAttachDeviceResource(tDevice& device)
{
    if ((mAllocFlags & cLockable) == 0 || mDeviceResource != nullptr)
    {
        return;
    }
    mDeviceResource = new tVRamBufferDeviceResource(*this);
    mDeviceResource->fSetDevice(&device);
}

void tVRamBuffer::fReleaseDeviceResource()
{
    delete mDeviceResource;
    mDeviceResource = nullptr;
}

void tVRamBuffer::fRestoreDeviceBuffer(tDevice& device)
{
    fCreateDeviceBufferOnly(device);
    fLock();
}

void tVRamBuffer::fSetDebugName(const char* name)
{
    // The Gfx:: prefix is needed, because the member of the same name hides the free function.
    Gfx::fSetDebugName(mPlatformHandle != nullptr ? mPlatformHandle->mBuffer : nullptr, name);
}

std::string tVRamBuffer::fDebugName() const
{
    return Gfx::fDebugName(mPlatformHandle != nullptr ? mPlatformHandle->mBuffer : nullptr);
}
} // namespace Ekr::Gfx
