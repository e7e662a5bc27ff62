#pragma once

// The base of objects that own device objects and belong to a device: the device knows them,
// so that it can release and restore their device objects, and a device that goes first
// clears their pointer to it.

namespace Ekr
{
class tDevice;

class tDeviceResource
{
public:
    tDeviceResource() noexcept = default;
    tDeviceResource(const tDeviceResource&) = delete;
    tDeviceResource& operator=(const tDeviceResource&) = delete;
    virtual ~tDeviceResource() { fDetach(); }

    // Leaves the old device and joins the new one (null joins none).
    void fSetDevice(tDevice* device);
    void fDetach();
    tDevice* fDevice() const noexcept { return mDevice; }

    virtual void fReleaseDeviceObjects() = 0;
    virtual void fRestoreDeviceObjects(tDevice& device) = 0;

private:
    friend class tDevice;
    tDevice* mDevice = nullptr;
};
} // namespace Ekr
