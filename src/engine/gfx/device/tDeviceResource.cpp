/*
 * Keeps an object's device pointer and the device's resource list in step: joining a device first
 * leaves the old one, and null only leaves.
 */
#include "engine/gfx/device/tDeviceResource.hpp"

#include "engine/gfx/device/tDevice.hpp"

namespace Ekr
{
void tDeviceResource::fSetDevice(tDevice* device)
{
    fDetach();
    mDevice = device;
    if (mDevice != nullptr)
    {
        mDevice->fAttachResource(*this);
    }
}

void tDeviceResource::fDetach()
{
    if (mDevice != nullptr)
    {
        mDevice->fDetachResource(*this);
        mDevice = nullptr;
    }
}
} // namespace Ekr
