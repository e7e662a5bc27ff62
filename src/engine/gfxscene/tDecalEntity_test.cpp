/*
 * Checks the decal's projection, its single collection, its fade and its rebuild after a device
 * restore. The fixture sets up a scene graph, a device and small vertex and index allocators, and
 * the tests call fCoRenderMT and fActST by hand, so the order of the two steps and the time that
 * passes are exact. Stub receivers supply one known triangle each, which lets counts, texture
 * coordinates and bounds be worked out on paper. The expected bias, tint and times rest on the
 * default values of the decal variables.
 */
#include "engine/gfxscene/tDecalEntity.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDecalMaterial.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

// A receiver in the first rendered set that lends one triangle at its box's minimum corner.
class tReceiver : public tSpatialEntity
{
public:
    tReceiver(const Math::tAabbf& box, u32 flags) : tSpatialEntity(box, 0xFFFF)
    {
        // The flags are what the decal's receiver mask is compared with, so this argument decides
        // whether the object is collected.
        fSpatialObject().mFlags = flags;
    }
    // Has to be a set inside the range the fixture passes to fSetRenderedSets.
    s32 fSpatialSetIndex() const override { return 0; }
    // The query box is ignored and one triangle is always added, so the number of triangles equals
    // the number of receivers that the query let through. The triangle lies flat in x and z, the
    // two directions the test boxes project onto.
    void fCollectTrianglesInObb(const Math::tObbf&, tGrowableArray<Math::tTrianglef>& out) override
    {
        const tVec3f p = fWorldSpaceBox().mMin;
        out.fPushBack(Math::tTrianglef(p, p + tVec3f(1, 0, 0), p + tVec3f(0, 0, 1)));
    }
};

class DecalEntity : public ::testing::Test
{
protected:
    DecalEntity() : mSceneGraph(new tSceneGraph(new tLogicThreadPool(0)))
    {
        // The platform state is reset before the device is made, so that nothing from an earlier
        // test carries over into it.
        Platform::D3d11::fResetMachine();
        mSceneGraph->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 6);
        tSceneGraph::fSetRenderedSets(0, 0);
        mDevice = new tDevice();
        mVertexAllocator = new tGeometryBufferVRamAllocator();
        // The vertex format has to match the layout of tDecalVertex: position, colour, texture
        // coordinates.
        mVertexAllocator->fAllocate(*mDevice, VertexFormats::fPositionColorTexCoord(), 64,
                                    tVRamBuffer::cLockable);
        mIndexAllocator = new tIndexBufferVRamAllocator();
        mIndexAllocator->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 96,
                                   32, tVRamBuffer::cLockable);
    }
    // The rendered sets are static and outlive the fixture, so they are put back for the tests
    // that follow.
    ~DecalEntity() override { tSceneGraph::fSetRenderedSets(-1, -1); }

    // Returns a plain pointer once the local reference is gone; from then on the scene graph keeps
    // the decal alive. A test that lets the decal delete itself must hold its own reference.
    tDecalEntity* fSpawnDecal(const Math::tObbf& box, u32 mask)
    {
        tRefCounterPtr<tDecalEntity> decal(new tDecalEntity(
            mMaterial.fGetRawPtr(), box, mVertexAllocator.fGetRawPtr(), mIndexAllocator.fGetRawPtr(), mask));
        decal->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return decal.fGetRawPtr();
    }
    void fSpawnReceiver(const Math::tAabbf& box, u32 flags)
    {
        tRefCounterPtr<tReceiver> receiver(new tReceiver(box, flags));
        receiver->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    }

    // Only the axes are unit length, along the world's x, y and z; the extents are the caller's.
    static Math::tObbf fUnitBox(const tVec3f& center, const tVec3f& extents)
    {
        return Math::tObbf(center, tVec3f(1, 0, 0), tVec3f(0, 1, 0), tVec3f(0, 0, 1), extents);
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertexAllocator;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndexAllocator;
    tRefCounterPtr<tDecalMaterial> mMaterial{new tDecalMaterial()};
};
} // namespace

TEST_F(DecalEntity, ProjectsTextureCoordinatesAlongTheBoxAxes)
{
    // Turned a quarter about y: axis 0 is world -z, axis 2 world +x; extents 2 (x) and 4 (z).
    const Math::tObbf box(tVec3f(5, 1, 5), tVec3f(0, 0, -1), tVec3f(0, 1, 0), tVec3f(1, 0, 0),
                          tVec3f(2, 3, 4));
    // Null allocators are enough here because only the projection is called and no geometry is
    // ever built.
    tRefCounterPtr<tDecalEntity> decal(new tDecalEntity(mMaterial.fGetRawPtr(), box, nullptr, nullptr, 1));
    const struct
    {
        tVec3f mPoint;
        f32 mU, mV;
    } cases[] = {
        {{5, 1, 5}, 0.5f, 0.5f},  // the centre
        {{5, 1, 3}, 1.0f, 0.5f},  // centre + extent x along axis 0
        {{9, 1, 5}, 0.5f, 1.0f},  // centre + extent z along axis 2
        {{1, -2, 7}, 0.0f, 0.0f}, // the opposite corner, any height
        {{5, 30, 5}, 0.5f, 0.5f}, // projected along axis 1
    };
    for (const auto& c : cases)
    {
        // For the corner (1, -2, 7) the offset from the centre is (-4, -3, 2). Along axis 0 that
        // is -2 over an extent of 2, along axis 2 it is -4 over 4; both ratios are -1 and map to
        // 0, and the -3 in height plays no part.
        const Math::tVec2f uv = decal->fProjectUV(c.mPoint);
        EXPECT_NEAR(uv.x, c.mU, 1e-6f);
        EXPECT_NEAR(uv.y, c.mV, 1e-6f);
    }
}

TEST_F(DecalEntity, CollectsReceiversOnceAndBuildsOnlyWhatItFound)
{
    fSpawnReceiver(Math::tAabbf(tVec3f(0, 0, 0), tVec3f(2, 1, 2)), tSpatialObject::cFlagDecalReceiver);
    // Inside the box but not a decal receiver.
    fSpawnReceiver(Math::tAabbf(tVec3f(-1, 0, -1), tVec3f(1, 1, 1)), 0);

    // This box spans 29 to 31 in x and z, far from both receivers, so its query comes back empty.
    tDecalEntity* missing = fSpawnDecal(fUnitBox(tVec3f(30, 0, 30), tVec3f(1, 1, 1)), 1);
    // Spans -1 to 3 in x and z and overlaps both receivers, so only the mask can keep the second
    // one out.
    tDecalEntity* decal = fSpawnDecal(fUnitBox(tVec3f(1, 0, 1), tVec3f(2, 1, 2)), 1);
    // The act list runs before the co-render list: nothing collected yet, nothing built.
    decal->fActST(0.0f);
    EXPECT_FALSE(decal->fGeometryBuilt());
    decal->fCoRenderMT(0.0f);
    missing->fCoRenderMT(0.0f);
    ASSERT_EQ(decal->fTriangles().fCount(), 1u) << "only the receiver in the mask";
    ASSERT_EQ(decal->fVertices().fCount(), 3u);
    EXPECT_EQ(decal->fVertices()[0].mColor, 0xFFFFFFFFu);
    // (0, 0, 0) in the box about (1, 0, 1) with extents 2: u = v = 0.25.
    EXPECT_NEAR(decal->fVertices()[0].mUv.x, 0.25f, 1e-6f);
    EXPECT_NEAR(decal->fVertices()[0].mUv.y, 0.25f, 1e-6f);
    // The filled triangle array ends this call early; a second query would have appended the same
    // triangle again.
    decal->fCoRenderMT(0.0f);
    EXPECT_EQ(decal->fTriangles().fCount(), 1u) << "collected once";

    decal->fActST(0.0f);
    EXPECT_TRUE(decal->fGeometryBuilt());
    EXPECT_EQ(decal->fRenderBatch().fGetRawPtr(), decal->fGeometry().fBatch());
    // The bounds come from the triangle's corners (0, 0, 0), (1, 0, 0) and (0, 0, 1), not from the
    // receiver's larger box or the placeholder box of the constructor.
    EXPECT_EQ(decal->fObjectSpaceBox().mMin, tVec3f(0, 0, 0));
    EXPECT_EQ(decal->fObjectSpaceBox().mMax, tVec3f(1, 0, 1));
    EXPECT_EQ(decal->fDecalState().mDepthBias, -2);

    missing->fActST(0.0f);
    EXPECT_EQ(missing->fTriangles().fCount(), 0u);
    EXPECT_FALSE(missing->fGeometryBuilt()) << "never built empty";
}

TEST_F(DecalEntity, FadesFromHalfItsLifeAndGoesAfterIt)
{
    tDecalEntity* decal = fSpawnDecal(fUnitBox(tVec3f(0, 0, 0), tVec3f(1, 1, 1)), 1);
    // The last step deletes the decal, and the loop still reads its age, tint and state
    // afterwards; this reference keeps the object valid for that.
    tRefCounterPtr<tDecalEntity> keep(decal);
    // Defaults: life 30 s, fading from 15 s; the tint's alpha starts at 0.5.
    const struct
    {
        f32 mStep;
        f32 mAlpha;
        bool mDeleted;
    } steps[] = {
        {10.0f, 0.5f, false}, // 10 s
        {4.75f, 0.5f, false}, // 14.75 s
        {0.25f, 0.5f, false}, // 15 s: the fade starts at full
        {7.5f, 0.25f, false}, // 22.5 s
        {7.5f, 0.0f, false},  // 30 s: gone from sight, not yet deleted
        {0.25f, 0.0f, true},  // past 30 s
    };
    for (const auto& s : steps)
    {
        decal->fActST(s.mStep);
        SCOPED_TRACE(decal->fAge());
        EXPECT_NEAR(decal->mTint.w, s.mAlpha, 1e-4f);
        EXPECT_EQ(decal->fIsDeletedOrQueued(), s.mDeleted);
    }
}
TEST_F(DecalEntity, OwnMaterialAndRebuildOnARestoredDevice)
{
    // The engine's full-bright ranges; put back afterwards.
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    const tRefCounterPtr<tGeometryBufferVRamAllocator> keptVerts = defaults.mFullBrightVerts;
    const tRefCounterPtr<tIndexBufferVRamAllocator> keptIndices = defaults.mIndices;
    // The device constructor takes its allocators from these defaults, so they must be swapped
    // before the decal is created.
    defaults.mFullBrightVerts = mVertexAllocator;
    defaults.mIndices = mIndexAllocator;

    fSpawnReceiver(Math::tAabbf(tVec3f(0, 0, 0), tVec3f(2, 1, 2)), tSpatialObject::cFlagDecalReceiver);
    // No texture is needed: the checks look at the sampler settings, the device and the geometry,
    // not at what is drawn.
    tRefCounterPtr<tDecalEntity> decal(
        new tDecalEntity(nullptr, fUnitBox(tVec3f(1, 0, 1), tVec3f(2, 1, 2)), mDevice.fGetRawPtr(), 1));
    decal->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    const auto* material = dynamic_cast<const tFullBrightMaterial*>(decal->fMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mColorMap.fFilterMode(), 0);
    EXPECT_EQ(material->mColorMap.fAddressU(), 1);
    EXPECT_EQ(material->mColorMap.fAddressW(), 1);
    EXPECT_EQ(decal->fDevice(), mDevice.fGetRawPtr());
    EXPECT_EQ(decal->mTint.w, 0.5f);

    decal->fCoRenderMT(0.0f);
    decal->fActST(0.0f);
    ASSERT_TRUE(decal->fGeometryBuilt());
    // A restored device has the decal build again from the vertices it kept.
    mDevice->fRestoreResourceObjects();
    EXPECT_FALSE(decal->fGeometryBuilt());
    decal->fActST(0.0f);
    EXPECT_TRUE(decal->fGeometryBuilt());
    // Still one triangle, as the rebuild used the kept vertices and no collection ran in between.
    EXPECT_EQ(decal->fTriangles().fCount(), 1u);
    EXPECT_EQ(decal->fGeometry().fBatch(), decal->fRenderBatch().fGetRawPtr());

    decal->fDelete();
    decal.fRelease();
    defaults.mFullBrightVerts = keptVerts;
    defaults.mIndices = keptIndices;
}
} // namespace Ekr::Gfx
