/*
 * Checks the sphere's vertices and indices on the CPU, then builds it through real allocators and
 * takes the device through a release and restore. The nested scopes of the second test set the
 * order of destruction, so that the sphere is gone before the final memory check and the device
 * before the last machine reset.
 */
#include "engine/gfx/lights/tLightVolumeSphere.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
TEST(LightVolumeSphere, UnitMesh)
{
    tGrowableArray<Math::tVec3f> positions;
    tGrowableArray<u16> indices;
    fBuildSphereMesh(positions, indices, 1.0f, 0.0f);
    ASSERT_EQ(positions.fCount(), 576u);
    ASSERT_EQ(indices.fCount(), 3174u);
    for (const Math::tVec3f& p : positions)
    {
        // With no half length every vertex lies exactly one radius from the origin, apart from
        // rounding.
        EXPECT_NEAR(p.fLength(), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(positions[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(positions[575].y, -1.0f, 1e-6f);
    EXPECT_NEAR(positions[575].x, 0.0f, 1e-5f);
    EXPECT_NEAR((positions[23] - positions[0]).fLength(), 0.0f, 1e-6f) << "the seam and pole repeat";
    EXPECT_NEAR((positions[24 + 23] - positions[24]).fLength(), 0.0f, 1e-5f);
    // The last quad starts at ring 22, segment 22: 22 * 24 + 22 = 550. It is quad 528 counted from
    // zero, hence the index offset 528 * 6 = 3168.
    const u16 first[6] = {0, 1, 25, 25, 24, 0};
    const u16 last[6] = {550, 551, 575, 575, 574, 550};
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(indices[i], first[i]);
        EXPECT_EQ(indices[3168 + i], last[i]);
    }
}

TEST(LightVolumeSphere, BuildsIntoTheAllocatorsAndRebuildsOnRestore)
{
    Platform::D3d11::fResetMachine();
    {
        tRefCounterPtr<tDevice> device(new tDevice());
        tRefCounterPtr<tGeometryBufferVRamAllocator> vertices(new tGeometryBufferVRamAllocator());
        vertices->fAllocate(*device, VertexFormats::fPosition(), 1024, tVRamBuffer::cLockable);
        tRefCounterPtr<tIndexBufferVRamAllocator> indices(new tIndexBufferVRamAllocator());
        indices->fAllocate(*device, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 4096, 2048,
                           tVRamBuffer::cLockable);
        tRefCounterPtr<tMaterial> material(new tMaterial());
        {
            tRefCounterPtr<tLightVolumeSphere> sphere(new tLightVolumeSphere());
            sphere->fReset(device.fGetRawPtr(), material.fGetRawPtr(), vertices.fGetRawPtr(),
                           indices.fGetRawPtr());
            // Differs from the default radius of 1, so a restore that lost the radius would be
            // noticed.
            sphere->fBuild(2.0f);
            ASSERT_NE(sphere->fBatch(), nullptr);
            EXPECT_EQ(sphere->fVertexSlice().mCount, 576u);
            // 3174 indices make 1058 triangles.
            EXPECT_EQ(sphere->fBatch()->fDesc().fPrimitiveCount(), 1058u);
            // Taken before the restore as the baseline: slices that were not returned would make
            // the later figures larger.
            const u32 vertexBytes = vertices->fBytesInUse();
            const u32 indexBytes = indices->fBytesInUse();
            device->fReleaseResourceObjects();
            device->fRestoreResourceObjects();
            EXPECT_EQ(sphere->fRadius(), 2.0f);
            EXPECT_EQ(sphere->fVertexSlice().mCount, 576u);
            EXPECT_EQ(vertices->fBytesInUse(), vertexBytes) << "a rebuild gives its old ranges back";
            EXPECT_EQ(indices->fBytesInUse(), indexBytes);
        }
        // The sphere's scope has ended, so its vertex slice must be back with the allocator.
        EXPECT_EQ(vertices->fBytesInUse(), 0u);
    }
    Platform::D3d11::fResetMachine();
}
} // namespace
} // namespace Ekr::Gfx
