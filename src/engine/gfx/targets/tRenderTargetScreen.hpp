#pragma once

// What render-target sets are bound through: the screen's device, the target set each
// rendering thread has bound (a counted reference per render context), and the viewport. The
// screen is one; tests make their own.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/device/tDevice.hpp"

namespace Ekr::Gfx
{
class tRenderToTexture;

class tRenderTargetScreen
{
public:
    tRenderTargetScreen() noexcept;
    virtual ~tRenderTargetScreen();
    tRenderTargetScreen(const tRenderTargetScreen&) = delete;
    tRenderTargetScreen& operator=(const tRenderTargetScreen&) = delete;

    virtual tDevice* fDevice() const noexcept = 0;

    // The calling thread's current set (null on a thread without a render context).
    tRenderToTexture* fCurrentRenderTargetSet() const noexcept;
    // Holds the set (or none) as the calling thread's current one, releasing the one before.
    void fSetCurrentRenderTargetSet(tRenderToTexture* set) noexcept;
    // Lets go of every thread's current set.
    void fReleaseTargetSets() noexcept;
    // One viewport in pixels, depth from 0 to 1, on the calling thread's context.
    void fSetViewport(f32 x, f32 y, f32 width, f32 height);

private:
    tRefCounterPtr<tRenderToTexture> mCurrentSets[tDevice::cThreadContextCount];
};
} // namespace Ekr::Gfx
