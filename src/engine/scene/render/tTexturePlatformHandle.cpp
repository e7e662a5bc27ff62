/*
 * Gives back the one reference held on the view and on the texture, skipping whichever is null.
 */
#include "engine/scene/render/tTexturePlatformHandle.hpp"

#include "platform/gfx/D3d11.hpp"

namespace Ekr::Gfx
{
tTexturePlatformHandle::~tTexturePlatformHandle()
{
    if (mView != nullptr)
    {
        mView->Release();
    }
    if (mResource != nullptr)
    {
        mResource->Release();
    }
}
} // namespace Ekr::Gfx
