#pragma once

// The per-user platform service: one process-wide object that the game makes at start-up
// and that lives until the process ends. It holds the handle the platform's user service gave
// when it opened, and four user slots (an active flag, a mask and a pending count each). On
// this platform the service has no back end (platform/userservice), so nothing changes it
// once made. Main thread only.

#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tUserPlatformService : public tRefCounter
{
public:
    static constexpr u32 cSlotCount = 4;

    struct tSlot
    {
        u32 mActive = 0;
        u32 mMask = 0;
        u32 mPending = 0;
    };

    // Makes the process-wide service with the platform handle that opening with `value`
    // gives; true at once when it exists already, false (and nothing made) when the platform
    // refuses to open.
    static bool fCreate(u32 value);
    // The process-wide service; null before it is made.
    static tUserPlatformService* fInstance() noexcept;
    // Drops the process-wide reference (done by itself at process exit); the service closes
    // once no other reference holds it.
    static void fShutdown() noexcept;

    tUserPlatformService(const tUserPlatformService&) = delete;
    tUserPlatformService& operator=(const tUserPlatformService&) = delete;
    // Closes the platform's service, then frees the slots.
    ~tUserPlatformService() override;

    u32 fHandle() const noexcept { return mHandle; }
    u32 fDirty() const noexcept { return mDirty; }
    f32 fTime() const noexcept { return mTime; }
    u32 fSlotCount() const noexcept { return mSlots.fCount(); }
    const tSlot& fSlot(u32 index) const noexcept { return mSlots[index]; }

private:
    explicit tUserPlatformService(u32 handle);

    u32 mHandle;
    u32 mDirty = 0;
    f32 mTime = 0.0f;
    tDynamicArray<tSlot> mSlots;
};
using tUserPlatformServicePtr = tRefCounterPtr<tUserPlatformService>;
} // namespace Ekr
