#include "engine/gfxscene/tQuadListEntity.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Gfx
{
namespace
{
class QuadListEntity : public SceneTest::tSpatialSceneTest
{
protected:
    QuadListEntity()
    {
        tSceneGraph::fSetRenderedSets(0, 1);
        mQuads = new tQuadListEntity();
    }
    // The scene graph goes first: its entities leave the sets their set indices name.
    ~QuadListEntity() override
    {
        mSceneGraph.fRelease();
        tSceneGraph::fSetRenderedSets(-1, -1);
        tQuadListEntity::fSetQuadListGameTags(0);
    }
    void fSetup(u32 maxVertices)
    {
        mVertexAllocator.mMaxElements = maxVertices;
        mIndexAllocator.mMaxElements = maxVertices * 2;
        tTextureReference texture;
        texture.fSetPlatformHandle(mHandle.fGetRawPtr());
        texture.fSetAddressModes(cAddressModeClamp);
        mQuads->fSetup(nullptr, texture, nullptr, &mVertexAllocator, &mIndexAllocator);
    }
    std::vector<u16> fIndices() const
    {
        const tGrowableArray<u16>& indices = mQuads->fGeometry().fIndices();
        return std::vector<u16>(indices.begin(), indices.end());
    }

    tRefCounterPtr<tTexturePlatformHandle> mHandle{new tTexturePlatformHandle()};
    tGeometryBufferAllocator mVertexAllocator;
    tGeometryBufferAllocator mIndexAllocator;
    tRefCounterPtr<tQuadListEntity> mQuads;
};
} // namespace

TEST_F(QuadListEntity, SingleQuadCornersAndBox)
{
    mQuads->fSetSingleQuad(Math::tVec3f(2, 0, 0), Math::tVec3f(0, 0, 3));
    ASSERT_EQ(mQuads->fQuadCount(), 1u);
    EXPECT_EQ(mQuads->fObjectSpaceBox().mMin, Math::tVec3f(-1, 0, -1.5f));
    EXPECT_EQ(mQuads->fObjectSpaceBox().mMax, Math::tVec3f(1, 0, 1.5f));
    const tQuadListEntity::tVertex& third = mQuads->fVertex(2);
    EXPECT_EQ(Math::tVec3f(third.mX, third.mY, third.mZ), Math::tVec3f(1, 0, 1.5f));
    EXPECT_EQ(third.mColour, 0xFFFFFFFFu);
    EXPECT_EQ(third.mU, 1.0f);
    EXPECT_EQ(third.mV, 1.0f);
}

TEST_F(QuadListEntity, GeometryIndicesBatchAndLimits)
{
    // No allocators yet: nothing to draw.
    mQuads->fSetQuadCount(2);
    mQuads->fRebuildGeometry();
    EXPECT_FALSE(mQuads->fRenderBatch());

    fSetup(1 << 20);
    const tRefCounterPtr<tRenderBatch> batch = mQuads->fRenderBatch();
    ASSERT_TRUE(batch);
    EXPECT_EQ(fIndices(), (std::vector<u16>{0, 3, 1, 1, 3, 2, 4, 7, 5, 5, 7, 6}));
    EXPECT_EQ(mQuads->fGeometry().fBatch()->mPrimitiveCount, 4u);
    const tMaterial* material = batch->fMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mFlags & 0x2, 0x2u);
    EXPECT_EQ(material->mTexture.fPlatformHandle(), mHandle.fGetRawPtr());
    EXPECT_EQ(material->mTexture.fAddressU(), cAddressModeWrap);

    // No quads: an empty geometry.
    mQuads->fSetQuadCount(0);
    mQuads->fRebuildGeometry();
    EXPECT_EQ(mQuads->fGeometry().fBatch()->mPrimitiveCount, 0u);

    // 16,384 quads use every 16-bit index; one more would wrap and draws nothing.
    mQuads->fSetQuadCount(tQuadListEntity::cMaxQuads);
    mQuads->fRebuildGeometry();
    ASSERT_TRUE(mQuads->fRenderBatch());
    EXPECT_EQ(mQuads->fGeometry().fIndices()[6 * 16383 + 5], 65534);
    EXPECT_EQ(mQuads->fGeometry().fIndices()[6 * 16383 + 1], 65535);
    {
        const tLogCapture log;
        mQuads->fSetQuadCount(tQuadListEntity::cMaxQuads + 1);
        mQuads->fRebuildGeometry();
        EXPECT_FALSE(mQuads->fRenderBatch());
        EXPECT_NE(log.fText().find("16385 quads"), std::string::npos);
    }

    // Room the allocators cannot give: no batch until a rebuild succeeds.
    mVertexAllocator.mMaxElements = 7;
    mQuads->fSetQuadCount(2);
    mQuads->fRebuildGeometry();
    EXPECT_FALSE(mQuads->fRenderBatch());
    mVertexAllocator.mMaxElements = 8;
    Platform::D3d11::fResetMachine();
    tRefCounterPtr<tDevice> device(new tDevice());
    mQuads->fRestoreDeviceObjects(*device);
    EXPECT_TRUE(mQuads->fRenderBatch());
}

TEST_F(QuadListEntity, SpawnTagsTheSubtreeAndFilesInTheAlternateSet)
{
    tQuadListEntity::fSetQuadListGameTags(4);
    tRefCounterPtr<tEntity> child(new tEntity());
    mQuads->fAddChild(child.fGetRawPtr());
    mQuads->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_EQ(mQuads->fGameTags() & 4, 4u);
    EXPECT_EQ(child->fGameTags() & 4, 4u);
    EXPECT_EQ(mQuads->fSpatialSetIndex(), 1);
    EXPECT_TRUE(mQuads->fSpatialObject().fIsRegistered());
    EXPECT_TRUE(mQuads->fIsPointInBoxes());
}
} // namespace Ekr::Gfx
