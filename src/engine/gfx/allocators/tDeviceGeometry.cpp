/*
 * Ties dynamic geometry to a device and a material, taking the new material first, then swapping
 * the allocators, then joining the device.
 */
#include "engine/gfx/allocators/tDeviceGeometry.hpp"

#include "engine/gfx/device/tDevice.hpp"

namespace Ekr::Gfx
{
tDeviceGeometry::~tDeviceGeometry()
{
    mMaterial.fRelease();
    fDetach();
}

void tDeviceGeometry::fReset(tDevice* device, tMaterial* material, tGeometryBufferVRamAllocator* vertices,
                             tIndexBufferVRamAllocator* indices)
{
    mMaterial = material;
    fResetDeviceObjects(vertices, indices);
    fSetDevice(device);
}

void tDeviceGeometry::fResetFrom(const tDeviceGeometry& other)
{
    // The other geometry may be this one, or go with the last reference to its device.
    const tRefCounterPtr<tDevice> device(other.fDevice());
    const tRefCounterPtr<tMaterial> material(other.mMaterial);
    // The reset clears both slices before it stores the new allocators. When the other geometry is
    // this one, those slices may hold the last references, so these locals keep the allocators
    // alive across the call.
    const tRefCounterPtr<tGeometryBufferVRamAllocator> vertices(other.fVertexSlice().mAllocator);
    const tRefCounterPtr<tIndexBufferVRamAllocator> indices(other.fIndexSlice().mAllocator);
    fReset(device.fGetRawPtr(), material.fGetRawPtr(), vertices.fGetRawPtr(), indices.fGetRawPtr());
}
} // namespace Ekr::Gfx
