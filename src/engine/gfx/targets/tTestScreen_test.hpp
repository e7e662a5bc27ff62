#pragma once

// A screen for tests of render-target sets: the device given, nothing else.

#include "engine/gfx/targets/tRenderTargetScreen.hpp"

namespace Ekr::Gfx
{
class tTestScreen final : public tRenderTargetScreen
{
public:
    explicit tTestScreen(tDevice& device) noexcept : mDevice(device) {}
    ~tTestScreen() override { fReleaseTargetSets(); }
    tDevice* fDevice() const noexcept override { return &mDevice; }

private:
    tDevice& mDevice;
};
} // namespace Ekr::Gfx
