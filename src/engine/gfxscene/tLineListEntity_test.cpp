/*
 * Checks the line list entity against real allocators on a reset Direct3D 11 test machine. The
 * fixture builds a device, two small allocators and an entity set up on them; the tests then set
 * points and compare the box, the primitive count and the vertices read back from the buffer. One
 * test also replays a device restore.
 */
#include "engine/gfxscene/tLineListEntity.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Gfx
{
namespace
{
class LineListEntity : public SceneTest::tSpatialSceneTest
{
protected:
    LineListEntity()
    {
        // The machine is reset before the device is made, so each test starts from fresh device
        // state.
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        mVertexAllocator = new tGeometryBufferVRamAllocator();
        // Room for 64 vertices, far more than the few points used here; lockable so that fVertices
        // can read them back.
        mVertexAllocator->fAllocate(*mDevice, VertexFormats::fPositionColor(), 64, tVRamBuffer::cLockable);
        mIndexAllocator = new tIndexBufferVRamAllocator();
        mIndexAllocator->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveLineList), 64, 32,
                                   tVRamBuffer::cLockable);
        mLines = new tLineListEntity();
        // No device and no material file are given: the tests look at geometry and batch contents,
        // not at drawn pixels.
        mLines->fSetup(nullptr, nullptr, mVertexAllocator.fGetRawPtr(), mIndexAllocator.fGetRawPtr());
    }
    ~LineListEntity() override
    {
        // The lines go before the allocators that hold their ranges, and the allocators before the
        // device they were allocated on.
        mSceneGraph.fRelease();
        mLines.fRelease();
        mVertexAllocator.fRelease();
        mIndexAllocator.fRelease();
        mDevice.fRelease();
    }

    static tGrowableArray<tLinePoint> fPoints(std::initializer_list<Math::tVec3f> positions)
    {
        tGrowableArray<tLinePoint> points;
        for (const Math::tVec3f& p : positions)
        {
            // The fourth number is filler, as the renderable copies x, y and z alone.
            points.fPushBack(tLinePoint(p.x, p.y, p.z, 0.0f));
        }
        return points;
    }
    // The positions the lines wrote into their range of the vertex buffer.
    std::vector<Math::tVec3f> fVertices() const
    {
        const tGeometryBufferVRamSlice& slice = mLines->fLines().fGeometry().fVertexSlice();
        // mFirst counts vertices, so it is scaled by the 16-byte vertex size to reach the slice's
        // first byte.
        const auto* first = reinterpret_cast<const tLineRenderable::tVertex*>(
            mVertexAllocator->fPermaLockAddress() + slice.mFirst * sizeof(tLineRenderable::tVertex));
        std::vector<Math::tVec3f> out;
        for (u32 i = 0; i < slice.mCount; ++i)
        {
            out.emplace_back(first[i].mX, first[i].mY, first[i].mZ);
        }
        return out;
    }

    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertexAllocator;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndexAllocator;
    tRefCounterPtr<tLineListEntity> mLines;
};
} // namespace

// No points: the box is the origin alone and no line is drawn.
TEST_F(LineListEntity, NoPointsGiveTheOriginAndNoLine)
{
    tGrowableArray<tLinePoint> none;
    mLines->fSetPoints(none, false);
    EXPECT_EQ(mLines->fObjectSpaceBox().mMin, Math::tVec3f(0, 0, 0));
    EXPECT_EQ(mLines->fObjectSpaceBox().mMax, Math::tVec3f(0, 0, 0));
    // An empty set still leaves a batch in place, one with zero primitives, rather than a null
    // batch.
    ASSERT_TRUE(mLines->fRenderBatch());
    EXPECT_EQ(mLines->fRenderBatch()->fDesc().fPrimitiveCount(), 0u);
}

// Segments take the points two by two (an odd last one is left out); a strip runs through
// them all; the box follows the points; the caller gets the earlier points back.
TEST_F(LineListEntity, SegmentsStripsBoxAndTheExchange)
{
    // The fifth point has no partner: it widens the box to 9, 9, 9 but is missing from the
    // vertices checked below.
    tGrowableArray<tLinePoint> segments = fPoints({{1, 2, 3}, {-1, 0, 5}, {0, 4, 0}, {2, 2, 2}, {9, 9, 9}});
    mLines->fSetPoints(segments, false);
    EXPECT_EQ(segments.fCount(), 0u) << "the entity's earlier (empty) points";
    EXPECT_EQ(mLines->fObjectSpaceBox().mMin, Math::tVec3f(-1, 0, 0));
    EXPECT_EQ(mLines->fObjectSpaceBox().mMax, Math::tVec3f(9, 9, 9)) << "the box holds every point";
    ASSERT_TRUE(mLines->fRenderBatch());
    EXPECT_EQ(mLines->fRenderBatch()->fDesc().fPrimitiveCount(), 2u);
    EXPECT_EQ(fVertices(), (std::vector<Math::tVec3f>{{1, 2, 3}, {-1, 0, 5}, {0, 4, 0}, {2, 2, 2}}));

    tGrowableArray<tLinePoint> strip = fPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    mLines->fSetPoints(strip, true);
    // The count is 5, not 4: the entity keeps the odd point too, and leaves it out only when it
    // writes vertices.
    EXPECT_EQ(strip.fCount(), 5u) << "the first call's points come back";
    EXPECT_TRUE(mLines->fIsStrip());
    EXPECT_EQ(mLines->fRenderBatch()->fDesc().fPrimitiveCount(), 2u);

    // A device reset draws the same lines again from the kept points.
    mVertexAllocator->fEndFrame();
    mIndexAllocator->fEndFrame();
    // The entity was set up without a device, so the test calls the restore by hand. The points
    // come from the entity's own copy, since the caller's array now holds the earlier five.
    mLines->fRestoreDeviceObjects(*mDevice);
    EXPECT_EQ(fVertices(), (std::vector<Math::tVec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(mLines->fRenderBatch()->fDesc().fPrimitiveCount(), 2u);
}
} // namespace Ekr::Gfx
