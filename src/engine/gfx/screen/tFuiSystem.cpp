#include "engine/gfx/screen/tFuiSystem.hpp"

#include "engine/gfx/allocators/tSliceAllocator.hpp"

namespace Ekr
{
tFuiSystem& tFuiSystem::fInstance()
{
    // Never destroyed, like every process-lifetime service.
    static auto* instance = new tFuiSystem;
    return *instance;
}

void tFuiSystem::fStart(tDevice* device, const tFuiSettings& settings)
{
    mDevice = device;
    mSettings = settings;
    mFrames = 0;
    // Geometry written into the shared allocators reaches the device at each frame's begin once
    // the UI is up. Its movies would switch that on as they load, but with no movie player the
    // writes of every frame (particles, text, trails) would never be sent and their ranges would
    // pile up, so the start of the UI layer switches it on.
    Gfx::fEnablePendingUploads();
}

void tFuiSystem::fBeginFrame() noexcept
{
    if (mDevice != nullptr)
    {
        ++mFrames;
    }
}

void tFuiSystem::fShutdown() noexcept
{
    mDevice = nullptr;
}
} // namespace Ekr
