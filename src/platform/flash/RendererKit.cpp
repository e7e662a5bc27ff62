#include "platform/flash/RendererKit.hpp"

#include <algorithm>

namespace Platform::Flash
{
tRendererKit* tRendererKit::fCreate(D3d11::tDevice* device, D3d11::tDeviceContext* context, std::int32_t,
                                    std::int32_t)
{
    return device != nullptr ? new tRendererKit(device, context) : nullptr;
}

void tRendererKit::fDestroy(tRendererKit* kit)
{
    if (kit == nullptr)
    {
        return;
    }
    for (tWrapped* wrapped : kit->mWrapped)
    {
        delete wrapped;
    }
    delete kit;
}

bool tRendererKit::fSetResourceLimits(std::uint32_t kind, std::int32_t handles, std::int32_t bytes)
{
    if (kind >= cKindCount || handles < 0 || bytes < 0)
    {
        return false;
    }
    mKinds[kind].mHandleLimit = handles;
    mKinds[kind].mByteLimit = bytes;
    return true;
}

void tRendererKit::fResourceLimits(std::uint32_t kind, std::int32_t& handles, std::int32_t& bytes) const
{
    handles = kind < cKindCount ? mKinds[kind].mHandleLimit : 0;
    bytes = kind < cKindCount ? mKinds[kind].mByteLimit : 0;
}

void tRendererKit::fResourceUsage(std::uint32_t kind, std::int32_t& handles, std::int32_t& bytes) const
{
    handles = kind < cKindCount ? mKinds[kind].mHandles : 0;
    bytes = kind < cKindCount ? mKinds[kind].mBytes : 0;
}

void tRendererKit::fSetRenderTarget(D3d11::tView* colour, D3d11::tView* depth, D3d11::tView*, std::int32_t x,
                                    std::int32_t y)
{
    mColour = colour;
    mDepth = depth;
    mTileX = x;
    mTileY = y;
    mInFrame = true;
}

void tRendererKit::fNoMoreDrawingThisFrame()
{
    mInFrame = false;
    ++mFramesEnded;
}

void* tRendererKit::fWrapTexture(D3d11::tView* view)
{
    tKind& textures = mKinds[cTextures];
    if (view == nullptr || textures.mHandles >= textures.mHandleLimit)
    {
        return nullptr;
    }
    if (mFailWraps != 0)
    {
        --mFailWraps;
        return nullptr;
    }
    tWrapped* const wrapped = new tWrapped{view};
    mWrapped.push_back(wrapped);
    ++textures.mHandles;
    return wrapped;
}

void tRendererKit::fDestroyTexture(void* texture)
{
    const auto found = std::find(mWrapped.begin(), mWrapped.end(), static_cast<tWrapped*>(texture));
    if (texture == nullptr || found == mWrapped.end())
    {
        return;
    }
    delete *found;
    mWrapped.erase(found);
    --mKinds[cTextures].mHandles;
}

void tRendererKit::fSetUsage(std::uint32_t kind, std::int32_t handles, std::int32_t bytes)
{
    if (kind < cKindCount)
    {
        mKinds[kind].mHandles = handles;
        mKinds[kind].mBytes = bytes;
    }
}
} // namespace Platform::Flash
