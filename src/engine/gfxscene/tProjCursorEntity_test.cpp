/*
 * Drives the cursor volume on a device with small buffers and reads back the material values and
 * the object-space box. The fixture initialises the cursor with its default shape, so each test
 * starts from a box that is built but has no size. The tests then follow when a change arrives: a
 * sector at once, a new size at the next act run or device restore, and the remaining shape values
 * at the next build.
 */
#include "engine/gfxscene/tProjCursorEntity.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

class ProjCursorEntity : public ::testing::Test
{
protected:
    ProjCursorEntity()
    {
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        mVertexAllocator = new tGeometryBufferVRamAllocator();
        // Holds four boxes of 8 vertices, while the 72 indices below hold two of 36. A third box
        // would not fit unless earlier ranges were reused or given back.
        mVertexAllocator->fAllocate(*mDevice, VertexFormats::fPosition(), 32, tVRamBuffer::cLockable);
        mIndexAllocator = new tIndexBufferVRamAllocator();
        mIndexAllocator->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 72,
                                   24, tVRamBuffer::cLockable);
        mCursor = new tProjCursorEntity();
        mCursor->fInit(mDevice.fGetRawPtr(), nullptr, nullptr, nullptr, mVertexAllocator.fGetRawPtr(),
                       mIndexAllocator.fGetRawPtr());
    }
    // Members are destroyed from the last to the first, so the cursor's reference goes before
    // those to the allocators and the device it draws from.
    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertexAllocator;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndexAllocator;
    tRefCounterPtr<tProjCursorEntity> mCursor;
};
} // namespace

TEST_F(ProjCursorEntity, SectorsAndTheFullRing)
{
    const f32 pi = 3.14159265f;
    // A reference to the material the cursor keeps, so each later fSetSector shows through it.
    const tProjCursorMaterial& m = *mCursor->fMaterial();
    EXPECT_FALSE(mCursor->fHasSector());
    EXPECT_EQ(m.mPassFlags & 0x2201u, 0x2201u);
    EXPECT_EQ(m.fLimitAxis1(), Math::tVec4f(1.0f, 0.0f, -1.0f, 0.0f));
    EXPECT_EQ(m.fLimitAxis2(), Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m.mColorMap.fAddressU(), 0);
    EXPECT_EQ(m.mDepthBuffer.fFilterMode(), 2);
    EXPECT_EQ(m.mDepthBuffer.fAddressW(), 1);

    // A quarter from angle 0: middle pi/4, half arc pi/4, end pi/2.
    mCursor->fSetSector(0.0f, pi / 2);
    EXPECT_TRUE(mCursor->fHasSector());
    const f32 r = std::sqrt(0.5f);
    // Sine and cosine of pi/4 are both the root of 0.5, about 0.7071. The start at angle 0 gives 0
    // and 1, the end at pi/2 gives 1 and 0.
    const f32 expected[] = {r, r, r, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    const f32 got[] = {m.mMiddleSin, m.mMiddleCos, m.mHalfArcCos, m.mZero,
                       m.mStartSin,  m.mStartCos,  m.mEndSin,     m.mEndCos};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
    }

    for (const f32 arc : {0.0f, -1.0f})
    {
        // A real sector is set first, so the checks below show that an arc of zero or less clears
        // it, and not just that the starting values were still there.
        mCursor->fSetSector(1.0f, pi / 3);
        mCursor->fSetSector(0.7f, arc);
        EXPECT_FALSE(mCursor->fHasSector()) << arc;
        EXPECT_EQ(m.mMiddleSin, 1.0f);
        EXPECT_EQ(m.mMiddleCos, 0.0f);
        // A half arc with cosine -1 is pi, the whole way round, which is how the full ring is
        // expressed.
        EXPECT_EQ(m.mHalfArcCos, -1.0f);
    }
}

TEST_F(ProjCursorEntity, TheBoxFollowsTheShapeAtTheNextUpdate)
{
    // Built at the start from the empty shape: eight coincident corners.
    EXPECT_FALSE(mCursor->fIsDirty());
    // A box without size still gets its ranges and a batch.
    ASSERT_NE(mCursor->fGeometry().fBatch(), nullptr);
    EXPECT_EQ(mCursor->fObjectSpaceBox().mMin, tVec3f(0, 0, 0));

    mCursor->fSetShape(7, 2.0f, 3.0f, 0.5f);
    EXPECT_TRUE(mCursor->fIsDirty());
    mCursor->fActST(0.0f);
    EXPECT_FALSE(mCursor->fIsDirty());
    EXPECT_EQ(mCursor->fObjectSpaceBox().mMin, tVec3f(-2, -3, -2));
    EXPECT_EQ(mCursor->fObjectSpaceBox().mMax, tVec3f(2, 3, 2));
    EXPECT_EQ(mCursor->fMaterial()->mFirstValue, 7u);
    EXPECT_EQ(mCursor->fMaterial()->mHalfWidth, 2.0f);
    EXPECT_EQ(mCursor->fMaterial()->mLastValue, 0.5f);

    // The first and last values alone leave the box, and reach the material at the next build.
    mCursor->fSetShape(9, 2.0f, 3.0f, 0.25f);
    EXPECT_FALSE(mCursor->fIsDirty());
    EXPECT_EQ(mCursor->fMaterial()->mFirstValue, 7u);
    mCursor->fBuildBox();
    EXPECT_EQ(mCursor->fMaterial()->mFirstValue, 9u);
    EXPECT_EQ(mCursor->fMaterial()->mLastValue, 0.25f);

    // Spelled out by hand rather than computed, as the triangle indices depend on exactly this
    // order.
    const tVec3f corners[8] = {{-2, 3, 2},  {2, 3, 2},  {2, 3, -2},  {-2, 3, -2},
                               {-2, -3, 2}, {2, -3, 2}, {2, -3, -2}, {-2, -3, -2}};
    for (u32 i = 0; i < 8; ++i)
    {
        EXPECT_EQ(tProjCursorEntity::fCorner(i, 2.0f, 3.0f), corners[i]) << i;
    }
}
TEST_F(ProjCursorEntity, ARestoredDeviceBuildsTheBoxAgain)
{
    EXPECT_EQ(mCursor->fDevice(), mDevice.fGetRawPtr());
    mCursor->fSetShape(0, 1.0f, 1.0f, 1.0f);
    // No act run happens in this test, so the cleared mark and the new size can only come from the
    // restore. It reaches the cursor because fInit joined it to the device.
    mDevice->fRestoreResourceObjects();
    EXPECT_FALSE(mCursor->fIsDirty());
    EXPECT_EQ(mCursor->fObjectSpaceBox().mMax, tVec3f(1, 1, 1));
    // The entity must hold the batch of the new build; one left from before would draw the earlier
    // ranges.
    EXPECT_EQ(mCursor->fRenderBatch().fGetRawPtr(), mCursor->fGeometry().fBatch());
}
} // namespace Ekr::Gfx
