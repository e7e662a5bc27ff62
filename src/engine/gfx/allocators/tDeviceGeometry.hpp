#pragma once

// Dynamic geometry that belongs to a device and owns the material it is drawn with: the base of
// the renderer's own meshes (light volumes, debug shapes, canvases). One reset binds it to a
// device, a material and the two allocators its ranges come from. A device loss leaves it
// alone; kinds that must rebuild override the restore.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/gfx/device/tDeviceResource.hpp"

namespace Ekr::Gfx
{
class tDeviceGeometry : public tDynamicGeometry, public tDeviceResource
{
public:
    // Sort byte 1: exempt from the debug fill override.
    tDeviceGeometry() noexcept : tDynamicGeometry(tRenderBatchDesc::cSortExemptFromFill) {}
    ~tDeviceGeometry() override;

    // Holds the material, frees the current ranges and takes later ones from the allocators,
    // and joins the device.
    void fReset(tDevice* device, tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                tIndexBufferVRamAllocator* indices);
    // The same set-up as another geometry's: its device, material and allocators.
    void fResetFrom(const tDeviceGeometry& other);

    void fReleaseDeviceObjects() override {}
    void fRestoreDeviceObjects(tDevice&) override {}

    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }

private:
    tRefCounterPtr<tMaterial> mMaterial;
};
} // namespace Ekr::Gfx
