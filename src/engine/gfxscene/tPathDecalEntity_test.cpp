/*
 * Runs a path decal through setup, distance changes and depth-bias changes on a device built anew
 * for each test. The fixture makes the device, both allocators, a material and four corner
 * vertices, and its fSetup wraps them round a fresh decal. The tests then read the results back
 * from the decal's geometry, its batch and its render state. Setup comes first in each test,
 * because the decal pointer is empty until then.
 */
#include "engine/gfxscene/tPathDecalEntity.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/tDecalMaterial.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Gfx
{
namespace
{
// A decal over the box (0, 0, 0)..(10, 0, 10): four vertices, two triangles.
class PathDecalEntity : public ::testing::Test
{
protected:
    PathDecalEntity()
    {
        // The reset comes before the device is made, so the device starts from a machine that an
        // earlier test has not changed.
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        mVertexAllocator = new tGeometryBufferVRamAllocator();
        mVertexAllocator->fAllocate(*mDevice, VertexFormats::fDecal(), 64, tVRamBuffer::cLockable);
        mIndexAllocator = new tIndexBufferVRamAllocator();
        mIndexAllocator->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 96,
                                   32, tVRamBuffer::cLockable);
        // The corners run round the square, so 0, 1, 2 and 0, 2, 3 are its two halves, sharing the
        // edge from 0 to 2.
        const f32 corners[4][2] = {{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}};
        for (const auto& corner : corners)
        {
            tDecalRenderVertex vertex{};
            vertex.mP = Math::tVec3f(corner[0], 0.f, corner[1]);
            vertex.mColor = 0xFFFFFFFF;
            mVertices.push_back(vertex);
        }
    }
    ~PathDecalEntity() override
    {
        // The decal goes before the allocators its ranges come from, and the device last, since
        // both allocators were set up with it.
        mDecal.fRelease();
        mVertexAllocator.fRelease();
        mIndexAllocator.fRelease();
        mDevice.fRelease();
    }
    // Each call replaces the fixture's decal with a new one, so a test can try several index lists
    // in turn. Without allocators both pointers are null while the rest stays valid, which leaves
    // the lack of ranges as the cause of the failure.
    bool fSetup(const std::vector<u16>& indices, bool withAllocators = true)
    {
        mDecal =
            new tPathDecalEntity(Math::tAabbf(Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(10.f, 0.f, 10.f)));
        return mDecal->fSetup(indices.data(), static_cast<u32>(indices.size()), mVertices.data(),
                              static_cast<u32>(mVertices.size()), mMaterial.fGetRawPtr(),
                              withAllocators ? mVertexAllocator.fGetRawPtr() : nullptr,
                              withAllocators ? mIndexAllocator.fGetRawPtr() : nullptr);
    }

    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertexAllocator;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndexAllocator;
    tRefCounterPtr<tDecalMaterial> mMaterial{new tDecalMaterial()};
    std::vector<tDecalRenderVertex> mVertices;
    tRefCounterPtr<tPathDecalEntity> mDecal;
};

TEST_F(PathDecalEntity, TheSortByteFollowsTheViewersDistance)
{
    ASSERT_TRUE(fSetup({0, 1, 2, 0, 2, 3}));
    ASSERT_NE(mDecal->fGeometry().fBatch(), nullptr);
    EXPECT_EQ(mDecal->fGeometry().fSortByte(), 2u);
    struct tCase
    {
        Math::tVec3f mEye;
        u32 mSortByte;
    };
    // 100 above the box is exactly 100 away; 100.01 is just beyond.
    const tCase cases[] = {{{5.f, 0.f, 5.f}, 2u}, {{5.f, 100.f, 5.f}, 2u}, {{5.f, 100.01f, 5.f}, 4u}};
    // With the limits in force here both changes fall between 100 and 100.01: the 2 goes as the 4
    // comes, so the byte is never 6 in these cases.
    for (const tCase& c : cases)
    {
        mDecal->fUpdateLod(c.mEye);
        EXPECT_EQ(mDecal->fGeometry().fSortByte(), c.mSortByte) << c.mEye.y;
        EXPECT_EQ(mDecal->fGeometry().fBatch(), mDecal->fRenderBatch());
    }
    tScopedDevVar shadow("Lod_DecalShadowDrop", "50.0");
    tScopedDevVar normal("Lod_DecalNormalDrop", "20.0");
    // The eye at x = 40 is 30 from the box's side at x = 10. That is within 50, which keeps the 2,
    // and beyond 20, which adds the 4, giving 6.
    mDecal->fUpdateLod(Math::tVec3f(40.f, 0.f, 5.f));
    EXPECT_EQ(mDecal->fGeometry().fSortByte(), 6u);
}

TEST_F(PathDecalEntity, DecalsThatCannotBeDrawnHaveNoBatch)
{
    EXPECT_FALSE(fSetup({0, 1, 2}, false)) << "no ranges to be had";
    EXPECT_EQ(mDecal->fRenderBatch(), nullptr);
    // A distance update on a decal without a batch must be harmless and must not bring a batch
    // into being.
    mDecal->fUpdateLod(Math::tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(mDecal->fRenderBatch(), nullptr);
    EXPECT_FALSE(fSetup({0, 1, 4})) << "an index past the vertices";
    EXPECT_EQ(mDecal->fRenderBatch(), nullptr);
    EXPECT_FALSE(fSetup({0, 1})) << "not whole triangles";
    // The same allocators still serve a good decal after the refused ones.
    EXPECT_TRUE(fSetup({0, 1, 2}));
    EXPECT_NE(mDecal->fRenderBatch(), nullptr);
}

TEST_F(PathDecalEntity, TheDepthBiasBytesGoIntoTheDecalsOwnState)
{
    ASSERT_TRUE(fSetup({0, 1, 2}));
    // The state starts as the engine's default: colour written, depth tested and written
    // (0x70), factors one and zero (0x10); the batch draws with it.
    EXPECT_EQ(mDecal->fDecalState().mFlags, 0x70u);
    EXPECT_EQ(mDecal->fDecalState().mSrcDstBlend, 0x10);
    // The addresses are compared: the batch refers to the decal's own state, so a bias set after
    // fSetup reaches it without another setup.
    EXPECT_EQ(mDecal->fRenderBatch()->fState(), &mDecal->fDecalState());
    mDecal->fSetDepthBias(-1, 3);
    EXPECT_EQ(mDecal->fDecalState().mDepthBias, -1);
    EXPECT_EQ(mDecal->fDecalState().mSlopeScaleBias, 3);
    // Lit only when the decal accepts lights (then it joins the G-buffer of deferred frames).
    EXPECT_FALSE(mMaterial->fIsLit());
    // fIsLit follows the flag's present value, so changing it after fSetup is enough.
    mMaterial->mAcceptsLights = 1;
    EXPECT_TRUE(mMaterial->fIsLit());
    EXPECT_TRUE(mMaterial->mNormalMap.fIsNull());
    EXPECT_EQ(mMaterial->fVertexFormat(), &VertexFormats::fDecal());
}
} // namespace
} // namespace Ekr::Gfx
