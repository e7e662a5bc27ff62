#pragma once

// What vertex and index buffers share: a device buffer of whole elements whose allocation
// flags decide, once and for all at creation, how the CPU writes it.
// - 0: default usage, written only by copies (sub-resource updates straight from the source);
// - 1 (lockable): default usage with a CPU copy; the lock is the copy, unlocks send ranges;
// - 3 (lockable, dynamic): mapped, every lock discards;
// - 5 (lockable, per-frame ring): mapped without overwriting, except the first lock after the
//   device's frame number changed, which discards.
// Maps, unmaps and updates go to the calling thread's device context. Failures are not
// reported: a failed creation leaves a handle without a device buffer (logged once), a failed
// map a null lock address, which callers test.

#include "engine/base/core/Types.hpp"
#include "engine/gfx/device/tDeviceResource.hpp"

#include <string>

namespace Platform::D3d11
{
class tBuffer;
} // namespace Platform::D3d11

namespace Ekr::Gfx
{
// The device buffer of a vertex or index buffer and the device frame number of its last
// discard.
struct tVRamBufferHandle
{
    Platform::D3d11::tBuffer* mBuffer = nullptr;
    u32 mFrameNumber = 0;

    explicit tVRamBufferHandle(u32 frameNumber) noexcept : mFrameNumber(frameNumber) {}
    ~tVRamBufferHandle() { fRelease(); }
    tVRamBufferHandle(const tVRamBufferHandle&) = delete;
    tVRamBufferHandle& operator=(const tVRamBufferHandle&) = delete;
    // Drops the device buffer; a handle without one stays as it is.
    void fRelease() noexcept;
};

class tVRamBuffer
{
public:
    static constexpr u32 cLockable = 0x1;
    static constexpr u32 cDynamic = 0x2;
    static constexpr u32 cPerFrameRing = 0x4;

    tVRamBuffer(const tVRamBuffer&) = delete;
    tVRamBuffer& operator=(const tVRamBuffer&) = delete;

    u32 fAllocFlags() const noexcept { return mAllocFlags; }
    // Lockable and dynamic or ring: the buffer is mapped.
    bool fIsDynamic() const noexcept
    {
        return (mAllocFlags & cLockable) != 0 && (mAllocFlags & (cDynamic | cPerFrameRing)) != 0;
    }
    tVRamBufferHandle* fPlatformHandle() const noexcept { return mPlatformHandle; }
    u8* fPermaLockAddress() const noexcept { return mPermaLockAddress; }
    tDeviceResource* fDeviceResource() const noexcept { return mDeviceResource; }
    tDevice* fDevice() const noexcept { return mDevice; }
    bool fLocked() const noexcept { return mPermaLockAddress != nullptr; }

    // The lock address: maps a dynamic buffer on the calling thread's context; a CPU copy is
    // its own lock address. Null without a device buffer or elements, or when the map fails.
    u8* fLock();
    // Unmaps a dynamic buffer (first and count ignored), or sends elements [first, first +
    // count) of the CPU copy (count 0: to the last element).
    void fUnlock(u32 first, u32 count);
    // Drops the device buffer and the CPU copy (unmapping first).
    void fDestroyDeviceBuffer();
    // Gives a lockable buffer a device resource, so that the device can release and restore
    // its device buffer.
    void fAttachDeviceResource(tDevice& device);
    void fReleaseDeviceResource();

    // The device buffer's debug name; nothing without a device buffer.
    void fSetDebugName(const char* name);
    // "Null" without a device buffer, "Unnamed" when it has no name, "Unknown Name" when the
    // name cannot be read.
    std::string fDebugName() const;
    // Bytes of the device buffer.
    u32 fSizeInBytes() const noexcept { return mElementCount * mElementSize; }

    // Makes the device buffer again, without data, and locks it (device restore).
    void fRestoreDeviceBuffer(tDevice& device);

    // The buffers' render-batch flag, raised while a level switch loads (from the start of the
    // load-level state until its new level has started). Kept for the renderer; this renderer
    // batches the same either way.
    static void fSetRenderBatchFlag(bool raised) noexcept;
    static bool fRenderBatchFlag() noexcept;

protected:
    tVRamBuffer(u32 bindFlag, bool passStride) noexcept : mBindFlag(bindFlag), mPassStride(passStride) {}
    ~tVRamBuffer();

    // Makes the device buffer of the current count, size and flags (and the CPU copy of a
    // lockable, non-dynamic buffer); false when the device refused it.
    bool fCreateDeviceBufferOnly(tDevice& device);
    // Copies `count` elements from `first`: into a dynamic buffer through a lock (unlocked
    // again when it was not locked before), else into the CPU copy and with an update from
    // the source. Count 0 does nothing.
    bool fCopyElements(const void* source, u32 count, u32 first);
    // Sends bytes [first, last) of `source` to the device buffer with an update.
    void fSendBytes(const void* source, u32 first, u32 last);
    void fClearMembers() noexcept;

    tDevice* mDevice = nullptr;
    u32 mElementCount = 0;
    u32 mElementSize = 0;
    u32 mAllocFlags = 0;
    tVRamBufferHandle* mPlatformHandle = nullptr;
    tDeviceResource* mDeviceResource = nullptr;
    u8* mPermaLockAddress = nullptr;

private:
    u32 mBindFlag;
    bool mPassStride;
};
} // namespace Ekr::Gfx
