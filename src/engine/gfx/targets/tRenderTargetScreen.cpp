/*
 * Keeps one counted target set per rendering thread and sets the viewport on that thread's
 * context. The setter and getter go through fSlot, which turns the device's thread index into an
 * array index or -1, so on a thread without a slot they do nothing or return null.
 */
#include "engine/gfx/targets/tRenderTargetScreen.hpp"

#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "platform/gfx/D3d11.hpp"

namespace Ekr::Gfx
{
namespace
{
// The slot of the calling thread, or -1.
s32 fSlot(const tDevice* device) noexcept
{
    const s32 index = device != nullptr ? device->fThreadContextIndex() : -1;
    return index >= 0 && index < static_cast<s32>(tDevice::cThreadContextCount) ? index : -1;
}
} // namespace

// Defined here because the counted pointers need the complete tRenderToTexture, which the header
// just declares.
tRenderTargetScreen::tRenderTargetScreen() noexcept = default;

tRenderTargetScreen::~tRenderTargetScreen() = default;

tRenderToTexture* tRenderTargetScreen::fCurrentRenderTargetSet() const noexcept
{
    const s32 slot = fSlot(fDevice());
    return slot >= 0 ? mCurrentSets[slot].fGetRawPtr() : nullptr;
}

void tRenderTargetScreen::fSetCurrentRenderTargetSet(tRenderToTexture* set) noexcept
{
    const s32 slot = fSlot(fDevice());
    if (slot >= 0)
    {
        // Dropping the former set may destroy it if this was its last reference.
        mCurrentSets[slot] = set;
    }
}

void tRenderTargetScreen::fReleaseTargetSets() noexcept
{
    // Covers the slots of all threads, not just the caller's, and takes no lock.
    for (tRefCounterPtr<tRenderToTexture>& set : mCurrentSets)
    {
        set.fRelease();
    }
}

void tRenderTargetScreen::fSetViewport(f32 x, f32 y, f32 width, f32 height)
{
    tDevice* const device = fDevice();
    Platform::D3d11::tDeviceContext* const context =
        device != nullptr ? device->fContextForThread() : nullptr;
    if (context != nullptr)
    {
        const Platform::D3d11::tViewport viewport{x, y, width, height, 0.0f, 1.0f};
        context->RSSetViewports(1, &viewport);
    }
}
} // namespace Ekr::Gfx
