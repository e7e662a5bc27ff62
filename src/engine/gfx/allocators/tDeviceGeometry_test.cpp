#include "engine/gfx/allocators/tDeviceGeometry.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
class DeviceGeometry : public ::testing::Test
{
protected:
    DeviceGeometry()
    {
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        for (auto& vertices : mVertices)
        {
            vertices = new tGeometryBufferVRamAllocator();
            vertices->fAllocate(*mDevice, VertexFormats::fPosition(), 64, tVRamBuffer::cLockable);
        }
        mIndices = new tIndexBufferVRamAllocator();
        mIndices->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 96, 32,
                            tVRamBuffer::cLockable);
    }
    ~DeviceGeometry() override
    {
        mVertices[0].fRelease();
        mVertices[1].fRelease();
        mIndices.fRelease();
        mDevice.fRelease();
        Platform::D3d11::fResetMachine();
    }

    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertices[2];
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndices;
};

TEST_F(DeviceGeometry, ResetBindsDeviceMaterialAndAllocators)
{
    const u32 resourcesBefore = mDevice->fResourceCount();
    tRefCounterPtr<tMaterial> material(new tMaterial());
    {
        tRefCounterPtr<tDeviceGeometry> geometry(new tDeviceGeometry());
        EXPECT_EQ(geometry->fSortByte(), 1u);
        geometry->fReset(mDevice.fGetRawPtr(), material.fGetRawPtr(), mVertices[0].fGetRawPtr(),
                         mIndices.fGetRawPtr());
        EXPECT_EQ(mDevice->fResourceCount(), resourcesBefore + 1);
        // Held once by the test and once by the geometry; the same material again keeps that.
        EXPECT_EQ(material->fRefCount(), 2);
        geometry->fReset(mDevice.fGetRawPtr(), material.fGetRawPtr(), mVertices[0].fGetRawPtr(),
                         mIndices.fGetRawPtr());
        EXPECT_EQ(material->fRefCount(), 2);
        EXPECT_EQ(mDevice->fResourceCount(), resourcesBefore + 1);

        ASSERT_TRUE(geometry->fAllocateGeometry(material.fGetRawPtr(), 3, 3, 1));
        const tRenderBatch* batch = geometry->fBatch();
        EXPECT_EQ(batch->fDesc().fSortByte(), 1u);
        // A device loss and restore leave the geometry as it was.
        mDevice->fReleaseResourceObjects();
        mDevice->fRestoreResourceObjects();
        EXPECT_EQ(geometry->fBatch(), batch);
        EXPECT_EQ(geometry->fVertexSlice().mCount, 3u);

        // Moving to other allocators frees the current ranges first.
        geometry->fReset(mDevice.fGetRawPtr(), material.fGetRawPtr(), mVertices[1].fGetRawPtr(),
                         mIndices.fGetRawPtr());
        EXPECT_EQ(mVertices[0]->fBytesInUse(), 0u);
        EXPECT_EQ(mIndices->fBytesInUse(), 0u);
        EXPECT_EQ(geometry->fBatch(), nullptr);

        // A copy of the set-up takes the same device, material and allocators.
        tDeviceGeometry copy;
        copy.fResetFrom(*geometry);
        EXPECT_EQ(copy.fDevice(), mDevice.fGetRawPtr());
        EXPECT_EQ(copy.fMaterial(), material.fGetRawPtr());
        ASSERT_TRUE(copy.fAllocateGeometry(copy.fMaterial(), 2, 3, 1));
        EXPECT_EQ(copy.fBatch()->fDesc().mVertexBuffer, mVertices[1].fGetRawPtr());
        EXPECT_EQ(mVertices[1]->fBytesInUse(), 2u * 12u);
    }
    // Gone: the device forgot it, the material and the ranges are back.
    EXPECT_EQ(mDevice->fResourceCount(), resourcesBefore);
    EXPECT_EQ(material->fRefCount(), 1);
    EXPECT_EQ(mVertices[1]->fBytesInUse(), 0u);

    // Never reset: nothing to give back.
    tDeviceGeometry idle;
    EXPECT_EQ(idle.fDevice(), nullptr);
    EXPECT_EQ(idle.fMaterial(), nullptr);
}
} // namespace
} // namespace Ekr::Gfx
