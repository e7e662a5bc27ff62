/*
 * Checks debug shapes and debug lines against values worked out by hand. The shape tests call
 * fBuild first, then read back vertices, indices and baked colours, or cast rays and test frustum
 * planes against the result. The line tests share a fixture that makes a device and two small
 * buffer allocators, feeds points to one line entity, and reads the written indices straight from
 * the index buffer's memory.
 */
#include "engine/gfxscene/DebugPrimitives.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfxscene/tDebugLineEntity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// The field order is the byte order of a vertex colour in memory, so r is the byte at the lowest
// address.
struct tRgba
{
    u8 r, g, b, a;
};
tRgba fBytes(u32 colour)
{
    tRgba bytes;
    std::memcpy(&bytes, &colour, 4);
    return bytes;
}

Math::tVec3f fPosition(const tDebugVertex& v)
{
    return Math::tVec3f(v.mX, v.mY, v.mZ);
}

// A frustum of six planes, the first one given and the others far away.
Math::tFrustumf fFrustumWith(const Math::tPlanef& plane)
{
    // A point is inside a plane when normal · point + d <= 0, so normals point out of the frustum.
    // The filler planes accept everything with z <= 1000, which leaves plane 0 to decide each
    // result.
    Math::tFrustumf frustum;
    frustum.mPlanes[0] = plane;
    for (u32 i = 1; i < 6; ++i)
    {
        frustum.mPlanes[i] = Math::tPlanef(0.0f, 0.0f, 1.0f, -1000.0f);
    }
    return frustum;
}

TEST(DebugPrimitives, BoxFacesPointOutAndAreLitByTheirNormal)
{
    tDebugBox box;
    box.fBuild(1.0f);
    // These sizes are asserted, not just expected, because the loop below reads up to vertex 4 x 5
    // + 3 = 23.
    ASSERT_EQ(box.fVertices().size(), 24u);
    ASSERT_EQ(box.fIndices().size(), 36u);
    // The top face's shade works out as 0.5 / 2.2913 + 0.5 = 0.7182, times 255 = 183.1, truncated
    // to 183.
    const u8 top = static_cast<u8>(std::min(0.5f / std::sqrt(5.25f) + 0.5f, 1.0f) * 255.0f);
    for (u32 face = 0; face < 6; ++face)
    {
        const tDebugVertex* v = &box.fVertices()[4 * face];
        // The cross product of two edges gives the direction the winding faces. The box is centred
        // on the origin, so an outward face has a positive dot product with its own centre.
        const Math::tVec3f normal =
            (fPosition(v[1]) - fPosition(v[0])).fCross(fPosition(v[2]) - fPosition(v[0]));
        const Math::tVec3f centre = (fPosition(v[0]) + fPosition(v[2])) * 0.5f;
        EXPECT_GT(normal.fDot(centre), 0.0f) << face;
        const tRgba colour = fBytes(v[0].mColour);
        EXPECT_EQ(colour.r, colour.g);
        EXPECT_EQ(colour.a, 255);
        // Face centres lie at y = 1, 0 or -1 here, so the 0.5 thresholds pick out exactly the top
        // and the bottom.
        if (centre.y > 0.5f)
        {
            EXPECT_EQ(colour.r, top) << "the top face";
        }
        if (centre.y < -0.5f)
        {
            EXPECT_EQ(colour.r, 127) << "the bottom face: 127.5 truncated";
        }
    }
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<u16>(box.fIndices().begin(), box.fIndices().begin() + 6)),
              (std::vector<u16>{0, 1, 2, 2, 3, 0}));
}

TEST(DebugPrimitives, MeshSizes)
{
    tDebugCylinder cylinder;
    cylinder.fBuild(1.0f, 1.0f);
    EXPECT_EQ(cylinder.fVertices().size(), 52u);
    EXPECT_EQ(cylinder.fIndices().size(), 300u);
    EXPECT_EQ(cylinder.fVertices()[50].mY, 1.0f);
    EXPECT_EQ(cylinder.fVertices()[51].mY, -1.0f);
    tDebugSphere sphere;
    sphere.fBuild(1.0f);
    // The counts agree with a grid of 24 x 24 = 576 vertices whose 23 x 23 cells take two
    // triangles each: 23 x 23 x 6 = 3174.
    EXPECT_EQ(sphere.fVertices().size(), 576u);
    EXPECT_EQ(sphere.fIndices().size(), 3174u);
    // The first vertex is the top pole: grey ((0 + 1 + 0) / sqrt(3) x 0.5 + 0.5) x 255.
    EXPECT_EQ(fBytes(sphere.fVertices()[0].mColour).g,
              static_cast<u8>((1.0f / std::sqrt(3.0f) * 0.5f + 0.5f) * 255.0f));
    tDebugCone cone;
    cone.fBuild(1.0f, 0.5f);
    EXPECT_EQ(cone.fVertices().size(), 27u);
    EXPECT_EQ(cone.fIndices().size(), 150u);
}

TEST(DebugPrimitives, RayTests)
{
    tDebugBox box;
    box.fBuild(1.0f);
    tDebugSphere sphere;
    sphere.fBuild(1.0f);
    // Fractions are measured along mDelta: from x = -2 with a delta of 4, the face at x = -1 is
    // met at 1 / 4 = 0.25. The last ray points at the shapes but ends at x = -2, short of both.
    // For a miss the expected 7 is the starting value, so a miss must leave the output alone.
    const struct
    {
        Math::tVec3f mStart, mDelta;
        bool mHits;
        f32 mBoxFraction;
        f32 mSphereFraction;
    } cases[] = {
        {{-2.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, true, 0.25f, 0.25f},
        // Starting inside: where it leaves.
        {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, true, 0.25f, 0.25f},
        // Zero components, the start between those faces; the sphere is met at x = -sqrt(0.75).
        {{-2.0f, 0.5f, 0.0f}, {4.0f, 0.0f, 0.0f}, true, 0.25f, (2.0f - std::sqrt(0.75f)) / 4.0f},
        {{-2.0f, 2.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, false, 7.0f, 7.0f},
        {{-4.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, false, 7.0f, 7.0f},
    };
    for (const auto& c : cases)
    {
        const Math::tRayf ray(c.mStart, c.mStart + c.mDelta);
        f32 fraction = 7.0f;
        EXPECT_EQ(box.fRayCast(ray, fraction), c.mHits) << c.mStart.x << " " << c.mStart.y;
        EXPECT_NEAR(fraction, c.mBoxFraction, 1e-6f) << c.mStart.x << " " << c.mStart.y;
        // Set again because the box's hit has overwritten it; otherwise a sphere cast that wrote
        // nothing could pass on the box's result.
        fraction = 7.0f;
        EXPECT_EQ(sphere.fRayCast(ray, fraction), c.mHits) << c.mStart.x << " " << c.mStart.y;
        EXPECT_NEAR(fraction, c.mSphereFraction, 1e-6f) << c.mStart.x << " " << c.mStart.y;
    }
}

TEST(DebugPrimitives, FrustumTests)
{
    const Math::tAabbf box(Math::tVec3f(-1.0f, -1.0f, -1.0f), Math::tVec3f(1.0f, 1.0f, 1.0f));
    const struct
    {
        Math::tPlanef mPlane;
        u32 mInside, mVisible;
    } cases[] = {
        {Math::tPlanef(1.0f, 0.0f, 0.0f, 0.0f), 0, 1},  // cuts the box
        {Math::tPlanef(1.0f, 0.0f, 0.0f, -5.0f), 1, 1}, // the box wholly inside
        {Math::tPlanef(1.0f, 0.0f, 0.0f, 5.0f), 0, 0},  // the box wholly outside
    };
    // Box and sphere both reach 1 from the origin along x, so one table serves both. With d = -5
    // the inside is x <= 5, which holds them whole; with d = 5 it is x <= -5, which excludes them.
    for (const auto& c : cases)
    {
        const tFrustumClass aabb = fClassifyAabbInFrustum(fFrustumWith(c.mPlane), box);
        EXPECT_EQ(aabb.mInside, c.mInside) << c.mPlane.d;
        EXPECT_EQ(aabb.mVisible, c.mVisible) << c.mPlane.d;
        const tFrustumClass sphere = fClassifySphereInFrustum(
            fFrustumWith(c.mPlane), Math::tSpheref(Math::tVec3f(0.0f, 0.0f, 0.0f), 1.0f));
        EXPECT_EQ(sphere.mInside, c.mInside) << c.mPlane.d;
        EXPECT_EQ(sphere.mVisible, c.mVisible) << c.mPlane.d;
    }

    // The cone's bounds start at y = 0.
    tDebugCone cone;
    cone.fBuild(1.0f, 0.5f);
    tDebugCylinder cylinder;
    cylinder.fBuild(1.0f, 1.0f);
    // Inside means y <= -0.1. The cone has nothing below 0 and is rejected, while the cylinder
    // reaches down to -1 and is kept.
    const Math::tFrustumf above = fFrustumWith(Math::tPlanef(0.0f, 1.0f, 0.0f, 0.1f));
    EXPECT_FALSE(cone.fTestFrustum(above));
    EXPECT_TRUE(cylinder.fTestFrustum(above));
}

class DebugLineEntity : public ::testing::Test
{
protected:
    DebugLineEntity()
    {
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        mVertices = new tGeometryBufferVRamAllocator();
        // Room for 16 vertices, fewer than the 20 entries of mPoints, so a test can ask for more
        // points than fit.
        mVertices->fAllocate(*mDevice, VertexFormats::fPositionColor(), 16, tVRamBuffer::cLockable);
        mIndices = new tIndexBufferVRamAllocator();
        mIndices->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 30, 10,
                            tVRamBuffer::cLockable);
        mLines = new tDebugLineEntity();
        mLines->fReset(mMaterial.fGetRawPtr(), mVertices.fGetRawPtr(), mIndices.fGetRawPtr(), nullptr);
    }
    ~DebugLineEntity() override
    {
        // Released by hand because members are destroyed only after this body, which would be
        // after the machine is reset. The entity goes first since it was given raw pointers to the
        // allocators, and the device goes last.
        mLines.fRelease();
        mVertices.fRelease();
        mIndices.fRelease();
        mDevice.fRelease();
        Platform::D3d11::fResetMachine();
    }
    // Copies out the indices the entity's current slice covers. The slice's start is counted in
    // indices, so it is added after the cast to u16.
    std::vector<u16> fIndices() const
    {
        const auto& slice = mLines->fLines().fGeometry().fIndexSlice();
        const auto* first = reinterpret_cast<const u16*>(mIndices->fPermaLockAddress()) + slice.mFirst;
        return std::vector<u16>(first, first + slice.mCount);
    }

    tRefCounterPtr<tMaterial> mMaterial{new tMaterial()};
    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertices;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndices;
    tRefCounterPtr<tDebugLineEntity> mLines;
    tDebugVertex mPoints[20] = {};
};

TEST_F(DebugLineEntity, ListsPairPointsAndStripsVisitThemInOrder)
{
    mLines->fSetLines(mPoints, 5, false);
    // Asserted because the next line dereferences the batch.
    ASSERT_TRUE(mLines->fRenderBatch());
    EXPECT_EQ(mLines->fRenderBatch()->fDesc().fPrimitiveCount(), 2u) << "the odd last point is left out";
    EXPECT_EQ(fIndices(), (std::vector<u16>{0, 1, 2, 3}));

    // The index list equals the one before, so only the primitive count tells the modes apart:
    // four points make 4 / 2 = 2 separate lines but 4 - 1 = 3 joined ones.
    mLines->fSetLines(mPoints, 4, true);
    EXPECT_EQ(mLines->fRenderBatch()->fDesc().fPrimitiveCount(), 3u);
    EXPECT_EQ(fIndices(), (std::vector<u16>{0, 1, 2, 3}));

    mLines->fSetLines(mPoints, 20, false);
    EXPECT_FALSE(mLines->fRenderBatch()) << "more points than the buffer holds: nothing drawn";
}
} // namespace
} // namespace Ekr::Gfx
