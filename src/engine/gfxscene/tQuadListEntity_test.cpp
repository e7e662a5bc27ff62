/*
 * Follows quad lists from the vertices the owner writes to the bytes and indices in the buffers,
 * and through the cases where nothing may be drawn. The main test is one long sequence on a single
 * entity: each step starts from the ranges and the count the step before left behind, so its order
 * matters. The rendered sets and the game tag mask are static state outside the entity, which the
 * fixture and the spawn test set and the destructor puts back.
 */
#include "engine/gfxscene/tQuadListEntity.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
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
        // Makes 1 the index of the alternate set, the value the spawn test expects from
        // fSpatialSetIndex.
        tSceneGraph::fSetRenderedSets(0, 1);
        mQuads = new tQuadListEntity();
    }
    // The scene graph goes first: its entities leave the sets their set indices name.
    ~QuadListEntity() override
    {
        mSceneGraph.fRelease();
        // The entity goes before the allocators whose ranges it holds, and those go before the
        // device that made their buffers.
        mQuads.fRelease();
        mVertexAllocator.fRelease();
        mIndexAllocator.fRelease();
        mDevice.fRelease();
        // These two settings are static and would carry over into the next test.
        tSceneGraph::fSetRenderedSets(-1, -1);
        tQuadListEntity::fSetQuadListGameTags(0);
    }
    // Allocators of `maxVertices` vertices and twice as many indices.
    void fSetup(u32 maxVertices)
    {
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        mVertexAllocator = new tGeometryBufferVRamAllocator();
        mVertexAllocator->fAllocate(*mDevice, VertexFormats::fPositionColorTexCoord(), maxVertices,
                                    tVRamBuffer::cLockable);
        mIndexAllocator = new tIndexBufferVRamAllocator();
        // A quad takes 6 indices for 4 vertices, so twice as many indices as vertices means that
        // the vertices run out first.
        mIndexAllocator->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList),
                                   maxVertices * 2, maxVertices * 2 / 3, tVRamBuffer::cLockable);
        tTextureReference texture;
        texture.fSetPlatformHandle(mHandle.fGetRawPtr());
        // Clamped here so that the later check for wrapping shows that the setup sets the mode
        // itself.
        texture.fSetAddressModes(cAddressModeClamp);
        // With no device to join, the entity is not restored through one; the test calls
        // fRestoreDeviceObjects by hand.
        mQuads->fSetup(nullptr, texture, nullptr, mVertexAllocator.fGetRawPtr(),
                       mIndexAllocator.fGetRawPtr());
    }
    // The indices the geometry wrote into its range of the index buffer.
    std::vector<u16> fIndices() const
    {
        const tIndexBufferVRamSlice& slice = mQuads->fGeometry().fIndexSlice();
        // The cast comes before the addition, so mFirst counts 16-bit indices and not bytes.
        const auto* first = reinterpret_cast<const u16*>(mIndexAllocator->fPermaLockAddress()) + slice.mFirst;
        return std::vector<u16>(first, first + slice.mCount);
    }

    tRefCounterPtr<tTexturePlatformHandle> mHandle{new tTexturePlatformHandle()};
    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertexAllocator;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndexAllocator;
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

    // 65,536 vertices are exactly what the largest list needs. The setup also rebuilds, so the two
    // quads counted above get their batch here.
    fSetup(1 << 16);
    const tRefCounterPtr<tRenderBatch> batch = mQuads->fRenderBatch();
    ASSERT_TRUE(batch);
    EXPECT_EQ(fIndices(), (std::vector<u16>{0, 3, 1, 1, 3, 2, 4, 7, 5, 5, 7, 6}));
    const tRenderBatchDesc& desc = batch->fDesc();
    EXPECT_EQ(desc.fPrimitiveCount(), 4u);
    EXPECT_EQ(desc.mVertexCount, 8u);
    EXPECT_EQ(desc.mVertexBuffer, mVertexAllocator.fGetRawPtr());
    EXPECT_EQ(desc.mIndexBuffer, mIndexAllocator.fGetRawPtr());
    const tMaterial* material = batch->fMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mFlags & 0x2, 0x2u);
    EXPECT_EQ(material->mTexture.fPlatformHandle(), mHandle.fGetRawPtr());
    EXPECT_EQ(material->mTexture.fAddressU(), cAddressModeWrap);
    // The second quad's third corner as written.
    mQuads->fVertex(6).mU = 0.25f;
    mQuads->fRebuildGeometry();
    // The lock address counts bytes, so the first vertex is scaled by 24, the size of a vertex:
    // three floats, a 32-bit colour and two more floats.
    const auto* vertices = reinterpret_cast<const tQuadListEntity::tVertex*>(
        mVertexAllocator->fPermaLockAddress() + mQuads->fGeometry().fVertexSlice().mFirst * 24);
    EXPECT_EQ(vertices[6].mU, 0.25f);

    // No quads: an empty geometry.
    mQuads->fSetQuadCount(0);
    mQuads->fRebuildGeometry();
    // The batch is still there and simply has no primitives, unlike the refused cases below, which
    // leave none.
    EXPECT_EQ(mQuads->fGeometry().fBatch()->fDesc().fPrimitiveCount(), 0u);

    // 16,384 quads use every 16-bit index; one more would wrap and draws nothing. (The
    // allocators join the ranges given back at the frame's end.)
    mVertexAllocator->fEndFrame();
    mIndexAllocator->fEndFrame();
    mQuads->fSetQuadCount(tQuadListEntity::cMaxQuads);
    mQuads->fRebuildGeometry();
    ASSERT_TRUE(mQuads->fRenderBatch());
    // The last quad starts at 4 * 16383 = 65,532. Its sixth index adds 2 and its second adds 3,
    // the highest vertex there is.
    EXPECT_EQ(fIndices()[6 * 16383 + 5], 65534);
    EXPECT_EQ(fIndices()[6 * 16383 + 1], 65535);
    {
        const tLogCapture log;
        mQuads->fSetQuadCount(tQuadListEntity::cMaxQuads + 1);
        mQuads->fRebuildGeometry();
        EXPECT_FALSE(mQuads->fRenderBatch());
        EXPECT_NE(log.fText().find("16385 quads"), std::string::npos);
    }

    // Room the allocators cannot give: no batch, and no range held, until a rebuild succeeds.
    mQuads->fSetQuadCount(2);
    mQuads->fRebuildGeometry();
    mVertexAllocator->fEndFrame();
    // Everything the two quads do not hold; three quads then do not fit.
    tGeometryBufferVRamSlice hog = mVertexAllocator->fAllocSlice(mVertexAllocator->fNumVerts() - 8);
    // Were this range not granted, three quads would fit after all and the refusal below would not
    // come about.
    ASSERT_NE(hog.mCount, 0u);
    mQuads->fSetQuadCount(3);
    mQuads->fRebuildGeometry();
    EXPECT_FALSE(mQuads->fRenderBatch());
    // The failed rebuild also gives up the range of the two quads drawn before, instead of holding
    // on to it without a batch.
    EXPECT_EQ(mQuads->fGeometry().fVertexSlice().mCount, 0u);
    EXPECT_EQ(mQuads->fGeometry().fIndexSlice().mCount, 0u);
    mVertexAllocator->fFreeSlice(hog);
    // The freed range has to be joined again before the restore, which rebuilds with the count
    // still at three and needs 12 vertices in one piece.
    mVertexAllocator->fEndFrame();
    mQuads->fRestoreDeviceObjects(*mDevice);
    EXPECT_TRUE(mQuads->fRenderBatch());

    // Vertices of another size would be copied past the quads: refused.
    tRefCounterPtr<tGeometryBufferVRamAllocator> other(new tGeometryBufferVRamAllocator());
    // This format has no texture coordinates, so its stride is not that of the vertices the entity
    // copies.
    other->fAllocate(*mDevice, VertexFormats::fPositionColor(), 64, tVRamBuffer::cLockable);
    mQuads->fSetup(nullptr, tTextureReference(), nullptr, other.fGetRawPtr(), mIndexAllocator.fGetRawPtr());
    EXPECT_FALSE(mQuads->fRenderBatch());
    // Makes the entity let go of the allocators, including the one local to this test.
    mQuads->fSetup(nullptr, tTextureReference(), nullptr, nullptr, nullptr);
}

TEST_F(QuadListEntity, SpawnTagsTheSubtreeAndFilesInTheAlternateSet)
{
    // Has to be set before the spawn, which is when the mask is read.
    tQuadListEntity::fSetQuadListGameTags(4);
    tRefCounterPtr<tEntity> child(new tEntity());
    // Added before the spawn so that the recursive tagging finds the child below the list.
    mQuads->fAddChild(child.fGetRawPtr());
    mQuads->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_EQ(mQuads->fGameTags() & 4, 4u);
    EXPECT_EQ(child->fGameTags() & 4, 4u);
    EXPECT_EQ(mQuads->fSpatialSetIndex(), 1);
    EXPECT_TRUE(mQuads->fSpatialObject().fIsRegistered());
    EXPECT_TRUE(mQuads->fIsPointInBoxes());
}
} // namespace Ekr::Gfx
