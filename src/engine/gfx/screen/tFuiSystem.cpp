#include "engine/gfx/screen/tFuiSystem.hpp"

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
