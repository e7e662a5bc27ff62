/*
 * Builds small terrain images in memory, loads them in place and checks the height field, the
 * spawned chunks and the ground cover against numbers worked out by hand. The fixture owns the
 * loaded image and a parent entity; spawned entities refer into that image, so they are cleared
 * before it is unloaded. Later tests damage a definition in one place at a time, or mutate the
 * whole file from fixed seeds, and expect a refusal or harmless queries.
 */
#include "engine/gfxscene/tHeightField.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tEntityDefProperties.hpp"
#include "engine/scene/world/tSceneTestLogics_test.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "scenec/HeightFieldWriter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

// A scene image of one terrain definition; `corrupt` may change the definition's bytes.
std::vector<u8> fTerrainImage(const Tools::tHeightFieldSource& source,
                              const std::function<void(lip::ImageWriter&, u32)>& corrupt = {})
{
    // The classes must be in the class table before an image of them is loaded; doing this for
    // every image costs nothing, as only the first call registers.
    fRegisterHeightFieldEntityDef();
    return Tools::fHeightFieldSceneImage(source, corrupt);
}

// 2 x 2 cells of size 1 over (-1, -1)..(1, 1): logical 3 x 3, one chunk.
Tools::tHeightFieldSource fSmallField()
{
    Tools::tHeightFieldSource source;
    source.mLengthX = source.mLengthZ = 2.f;
    source.mResX = source.mResZ = 2;
    source.mChunkQuadsX = source.mChunkQuadsZ = 2;
    // Rows run along x, one row per z: 0, 1, 1 at z = -1, then 2, 3, 3 at z = 0 and at z = 1. The
    // states have the same layout with one entry per vertex, so cell (1, 1) is entry 1 * 3 + 1 =
    // 4, and entries in the last row and column belong to no cell.
    source.mHeights = {0.f, 1.f, 1.f, 2.f, 3.f, 3.f, 2.f, 3.f, 3.f};
    // Cell (1, 1) is a hole.
    source.mQuadStates = {0, 0, 0, 0, 2, 0, 0, 0, 0};
    return source;
}

// Holds one loaded image at a time, with the pins its load took and the entity that terrains are
// spawned under.
class HeightField : public ::testing::Test
{
protected:
    ~HeightField() override { fUnload(); }
    // The returned definition points into the fixture's image and is valid until the next fLoad or
    // fUnload. Null means that the loader refused the bytes.
    const lip::tHeightFieldMeshEntityDef* fLoad(const std::vector<u8>& bytes)
    {
        // Has to come before the image is replaced, since entities of the last terrain still refer
        // to its bytes.
        fUnload();
        mImage = lip::OwnedImage(bytes);
        if (fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins) !=
            lip::tLoadResult::cOk)
        {
            // A refused load may have taken pins already; mLoaded stays false, so the image is not
            // unloaded as if it had loaded.
            mPins.fReleaseAll();
            return nullptr;
        }
        mLoaded = true;
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(mImage.fData());
        // Takes the first object to be a terrain without looking at its class; tests that mutate
        // the file check the class id themselves.
        return reinterpret_cast<const lip::tHeightFieldMeshEntityDef*>(scene.mObjects[0].get());
    }
    // The order matters: entities first, as they keep references to the definition, then the
    // image, then the pins. Calling it again, or with nothing loaded, is harmless.
    void fUnload()
    {
        if (mRoot)
        {
            mRoot->fClearChildren();
        }
        if (mLoaded)
        {
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
            mLoaded = false;
        }
        mPins.fReleaseAll();
    }
    lip::OwnedImage mImage;
    tPinList mPins;
    bool mLoaded = false;
    // A plain entity outside any scene graph, which is enough to spawn under.
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
};

TEST(HeightFieldRez, ChunksOfQuadsShareTheirBorderVertices)
{
    // 256 quads in chunks of 64 make 4 chunks a side. The logical grid has 256 + 1 = 257 vertices,
    // while each chunk draws its own 65, so the borders are doubled: 4 * 65 = 260.
    const tHeightField::tRez rez = tHeightField::fComputeRez(256.f, 256.f, 256, 256, 64, 64);
    EXPECT_EQ(rez.mLogicalResX, 257u);
    EXPECT_EQ(rez.mVertexResX, 260u);
    EXPECT_EQ(rez.mChunksX, 4u);
    EXPECT_EQ(rez.mChunksZ, 4u);
}

// Cell (0, 0) is a flat slope, because its opposite corners add up alike (0 + 3 = 1 + 2). Its
// heights and normal are therefore the same whichever diagonal splits it, and the centre lies at
// 1.5 either way.
TEST_F(HeightField, HeightsNormalsAndCellsOfTheGrid)
{
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(fSmallField()));
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(tHeightField::fValidate(def->base));
    const tHeightField field(def->base);
    // Cell (0, 0) has heights 0, 1, 2, 3 at (i, j), (i+1, j), (i, j+1), (i+1, j+1).
    EXPECT_FLOAT_EQ(field.fHeight(-0.5f, -0.5f), 1.5f);
    EXPECT_FLOAT_EQ(field.fHeight(-1.f, -1.f), 0.f);
    // A quarter of the way from height 0 to height 1 along the cell's edge.
    EXPECT_FLOAT_EQ(field.fHeight(-0.75f, -1.f), 0.25f);
    // x = 1 is the far border of the grid. It belongs to the last cell with a fraction of 1, not
    // to a cell 2 that does not exist, while z = 0.25 lies 1.25 cells in: cell 1, fraction 0.25.
    const tHeightField::tCellPoint edge = field.fCellAt(1.f, 0.25f);
    EXPECT_EQ(edge.mI, 1u);
    EXPECT_FLOAT_EQ(edge.mU, 1.f);
    EXPECT_EQ(edge.mJ, 1u);
    EXPECT_FLOAT_EQ(edge.mV, 0.25f);
    // The first triangle of cell (0, 0) rises 1 along x and 2 along z per unit.
    tVec3f normal;
    ASSERT_TRUE(field.fNormal(-0.9f, -0.9f, normal));
    // A surface rising by 1 along x and 2 along z has the upward normal (-1, 1, -2), whose length
    // is the root of 1 + 1 + 4.
    const tVec3f expected = tVec3f(-1.f, 1.f, -2.f) / std::sqrt(6.f);
    EXPECT_NEAR((normal - expected).fLength(), 0.f, 1e-5f);
    EXPECT_FALSE(field.fNormal(0.5f, 0.5f, normal)) << "a hole";
    // The output is written even when the answer is false, so the slope's normal from the call
    // before must be gone.
    EXPECT_EQ(normal, tVec3f(0.f, 1.f, 0.f));
    tGrowableArray<Math::tTrianglef> all;
    field.fAllTriangles(all);
    EXPECT_EQ(all.fCount(), 6u) << "three cells of two triangles";
    tGrowableArray<Math::tTrianglef> some;
    // The box covers a small corner of cell (0, 0), yet both triangles come back: they are chosen
    // by their bounding boxes, and each of those spans the whole cell.
    field.fTrianglesInBox(Math::tAabbf(tVec3f(-0.9f, -5.f, -0.9f), tVec3f(-0.8f, 5.f, -0.8f)), some);
    EXPECT_EQ(some.fCount(), 2u);
}

TEST_F(HeightField, RaysMeetTheSurfaceFromAbove)
{
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(fSmallField()));
    ASSERT_NE(def, nullptr);
    const tHeightField field(def->base);
    tHeightField::tRayHit hit;
    // Down onto (-0.5, 1.5, -0.5) from 3.5 over a delta of 4.
    ASSERT_TRUE(field.fRayCast(tVec3f(-0.5f, 3.5f, -0.5f), tVec3f(0.f, -4.f, 0.f), hit));
    // The ray falls 2 of its 4 units to reach height 1.5.
    EXPECT_FLOAT_EQ(hit.mT, 0.5f);
    EXPECT_EQ(hit.mCellX, 0);
    // From below, upward: a hit only when the surface lies within the delta.
    EXPECT_TRUE(field.fRayCast(tVec3f(-0.5f, 0.5f, -0.5f), tVec3f(0.f, 2.f, 0.f), hit));
    // From 0.5 upward by 2, height 1.5 is reached halfway; the next ray rises only to 1 and stops
    // short of it.
    EXPECT_FLOAT_EQ(hit.mT, 0.5f);
    EXPECT_FALSE(field.fRayCast(tVec3f(-0.5f, 0.5f, -0.5f), tVec3f(0.f, 0.5f, 0.f), hit));
    EXPECT_FALSE(field.fRayCast(tVec3f(0.5f, 9.f, 0.5f), tVec3f(0.f, -20.f, 0.f), hit)) << "over the hole";
    // A slanted ray through the quad tree against the flat edge cell (1, 0) at height 1..3.
    ASSERT_TRUE(field.fRayCast(tVec3f(0.25f, 10.f, -0.75f), tVec3f(0.5f, -20.f, 0.f), hit));
    // The ray's height at the hit must equal the surface height at the same x. The cell is level
    // along x and lies at 1 + 0.25 * 2 = 1.5 for z = -0.75, so the hit comes at (10 - 1.5) / 20 =
    // 0.425.
    EXPECT_NEAR(tVec3f(0.25f, 10.f, -0.75f).y - 20.f * hit.mT, field.fHeight(0.25f + 0.5f * hit.mT, -0.75f),
                1e-4f);
    // The 0.01 along x stops the ray from being vertical; it still falls inside the hole's cell
    // for its whole length.
    EXPECT_FALSE(field.fRayCast(tVec3f(0.5f, 9.f, 0.5f), tVec3f(0.01f, -20.f, 0.f), hit)) << "slanted, hole";
    // A slanted ray meets only the upper side of the triangles, so this one passes through,
    // although the vertical ray with nearly the same path was a hit.
    EXPECT_FALSE(field.fRayCast(tVec3f(-0.5f, 0.5f, -0.5f), tVec3f(0.01f, 2.f, 0.f), hit)) << "from below";
}

TEST_F(HeightField, ChunksSpawnBelowARootAndFadeWithDistance)
{
    // These values rest on the default range of 75 to 500: 50 is clamped to the near end, 600 to
    // the far end, and 287.5 is the middle.
    EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(50.f), 1.f);
    EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(600.f), 0.f);
    EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(287.5f), 0.5f);
    {
        // Forced only inside this block, so the rest of the test runs with the distance in charge
        // again.
        tScopedDevVar force("Lod_ForceTerrain", "2");
        EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(50.f), 0.5f);
    }
    Tools::tHeightFieldSource source = fSmallField();
    // One quad per chunk makes 2 x 2 = 4 chunks, one of them lying wholly over the hole.
    source.mChunkQuadsX = source.mChunkQuadsZ = 1;
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(source));
    ASSERT_NE(def, nullptr);
    fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
    ASSERT_EQ(mRoot->fChildCount(), 1u);
    auto* root = fLogicCast<tHeightFieldRootEntity>(mRoot->fChild(0));
    ASSERT_NE(root, nullptr);
    // The source has no ground cover, so the chunks are the root's only children.
    ASSERT_EQ(root->fChildCount(), def->mChunks.fCount());
    // Chunk (0, 0) owns cell (0, 0) only; a ray through the chunk reaches the surface.
    auto* chunk = fLogicCast<tHeightFieldChunkEntity>(root->fChild(0));
    ASSERT_NE(chunk, nullptr);
    tGrowableArray<Math::tTrianglef> own;
    chunk->fCollectTriangles(own);
    // Just the chunk's own cell, against the six triangles of the whole field.
    EXPECT_EQ(own.fCount(), 2u);
    tRayCastHit hit;
    // The ray runs from 3.5 down to -0.5 and meets the surface at 1.5, again after 2 of 4 units.
    chunk->fRayCast(Math::tRayf(tVec3f(-0.5f, 3.5f, -0.5f), tVec3f(-0.5f, -0.5f, -0.5f)), hit);
    EXPECT_FLOAT_EQ(hit.mFraction, 0.5f);
    // A frustum of six planes around (-0.5, 1.5, -0.5) sees the field; one below it does not.
    const auto fBoxPlanes = [](const tVec3f& low, const tVec3f& high)
    {
        // The planes face outward, as the field expects: a point is inside where all six values
        // are at most 0. The first, -x + low.x, is that for x >= low.x.
        return tFrustumPlanes{Math::tPlanef(-1.f, 0.f, 0.f, low.x), Math::tPlanef(1.f, 0.f, 0.f, -high.x),
                              Math::tPlanef(0.f, -1.f, 0.f, low.y), Math::tPlanef(0.f, 1.f, 0.f, -high.y),
                              Math::tPlanef(0.f, 0.f, -1.f, low.z), Math::tPlanef(0.f, 0.f, 1.f, -high.z)};
    };
    EXPECT_TRUE(
        chunk->fIntersectsFrustum(fBoxPlanes(tVec3f(-0.6f, 1.4f, -0.6f), tVec3f(-0.4f, 1.6f, -0.4f))));
    // The same column, moved down to heights -9 to -8; the lowest point of the field is 0.
    EXPECT_FALSE(
        chunk->fIntersectsFrustum(fBoxPlanes(tVec3f(-0.6f, -9.f, -0.6f), tVec3f(-0.4f, -8.f, -0.4f))));
}

// A placed terrain's chunks stand where its root is: they are drawn with their own matrix, and
// their queries go through it too.
TEST_F(HeightField, ChunksOfAPlacedTerrainStandWhereItIs)
{
    Math::tMat3f placement = Math::tMat3f::cIdentity;
    placement.fSetTranslation(tVec3f(10.f, 2.f, -4.f));
    const lip::tHeightFieldMeshEntityDef* def = fLoad(
        fTerrainImage(fSmallField(),
                      [&](lip::ImageWriter& writer, u32 at)
                      {
                          // The two matrices are inverses and must be written together: the spawn
                          // places the root by the first and hands the second to the damage layer.
                          writer.fWrite(at + offsetof(lip::tEntityDef, mObjectToLocal), placement);
                          writer.fWrite(at + offsetof(lip::tEntityDef, mLocalToObject), placement.fInverse());
                      }));
    ASSERT_NE(def, nullptr);
    fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
    ASSERT_EQ(mRoot->fChildCount(), 1u);
    tEntity* root = mRoot->fChild(0);
    ASSERT_EQ(root->fChildCount(), 1u);
    auto* chunk = fLogicCast<tHeightFieldChunkEntity>(root->fChild(0));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->fGetMatrix().fTranslation(), tVec3f(10.f, 2.f, -4.f));
    // The renderer's matrix pointer must lead to the chunk's own matrix, or the chunk would be
    // drawn in one place and queried in another.
    EXPECT_EQ(chunk->mWorldMatrix, &chunk->fGetMatrix());
    // Straight down onto cell (0, 0)'s centre, whose height is 1.5 above the terrain's 2.
    tRayCastHit hit;
    // In the terrain's space the ray goes down at (-0.5, -0.5). The surface is at 2 + 1.5 = 3.5 in
    // the world, halfway between 5.5 and 1.5.
    chunk->fRayCast(Math::tRayf(tVec3f(9.5f, 5.5f, -4.5f), tVec3f(9.5f, 1.5f, -4.5f)), hit);
    EXPECT_FLOAT_EQ(hit.mFraction, 0.5f);
    // The damage layer lies over the placed terrain: 2 x 2 round (10, 2, -4).
    auto* terrain = fLogicCast<tHeightFieldRootEntity>(root);
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(terrain->fDamageLayer());
    EXPECT_EQ(terrain->fDamageLayer()->fInverseExtents(), Math::tVec2f(0.5f, 0.5f));
    // The centre of the terrain maps to the middle of the layer.
    EXPECT_EQ(terrain->fDamageLayer()->fMapPoint(tVec3f(10.f, 2.f, -4.f)), Math::tVec2f(0.5f, 0.5f));
    // One unit off the centre along x and -1 along z is (1, -1) in the terrain's space; times 0.5
    // and plus 0.5, that is (1, 0). The height of 9 plays no part.
    EXPECT_EQ(terrain->fDamageLayer()->fMapPoint(tVec3f(11.f, 9.f, -5.f)), Math::tVec2f(1.f, 0.f));
}

// The terrain's root is a definition entity: it keeps the definition's properties and, when a
// skeleton comes down, hangs itself on the bone they name before handing the skeleton on.
TEST_F(HeightField, TheRootHangsOnTheBoneItsDefinitionNames)
{
    const lip::tHeightFieldMeshEntityDef* def =
        fLoad(fTerrainImage(fSmallField(),
                            [&](lip::ImageWriter& writer, u32 at)
                            {
                                // Makes the definition's bone name point to a string entry added
                                // to the image.
                                writer.fPoint(at + offsetof(lip::tEntityDef, mProperties) +
                                                  offsetof(lip::tEntityDefProperties, mBoneAttachment),
                                              writer.fStringEntry("hand"));
                            }));
    ASSERT_NE(def, nullptr);
    fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
    ASSERT_EQ(mRoot->fChildCount(), 1u);
    auto* root = fLogicCast<tDefinitionEntity>(mRoot->fChild(0));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(fLogicCast<tHeightFieldRootEntity>(root), nullptr);
    // Compares addresses: the root refers to the definition's own properties, not to a copy.
    EXPECT_EQ(&root->fProperties(), &def->base.base.mProperties);
    // Static, because the hook below captures nothing and can only reach a variable that outlives
    // the call; cleared next, since it would keep its entries if the test ran again in the same
    // process.
    static std::vector<std::pair<const tEntity*, std::string>> attachments;
    attachments.clear();
    lip::fSetBoneAttachHook([](tEntity& entity, tSceneSkeleton&, const tStringPtr& bone, bool)
                            { attachments.emplace_back(&entity, std::string(bone.fView())); });
    const tRefCounterPtr<SceneTest::tStubSkeleton> skeleton(new SceneTest::tStubSkeleton());
    root->fBindToSkeleton(skeleton.fGetRawPtr());
    // The hook is global, so it is taken out before another test can run into it.
    lip::fSetBoneAttachHook(nullptr);
    // Exactly one entry: the root hangs itself on the bone, and the chunk below it does not do so
    // as well.
    EXPECT_EQ(attachments, (std::vector<std::pair<const tEntity*, std::string>>{{root, "hand"}}));
}

// A ground-cover layer's stored colour map reaches its cloud as the depot's texture of that
// path; without a depot (or a path) the cloud has none.
class HeightFieldInADepot : public HeightField, public tTempFolder
{
};

TEST_F(HeightFieldInADepot, GroundCoverTakesItsColourMapFromTheTerrainsDepot)
{
    Tools::tHeightFieldSource source = fSmallField();
    Tools::tGroundCoverSource cover;
    cover.mDimX = cover.mDimZ = 1;
    cover.mColorMap = "levels\\dev\\cover_tint.pngb";
    // The second layer names no colour map, so one spawn covers both cases.
    source.mGroundCover = {cover, Tools::tGroundCoverSource()};
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(source));
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->mGroundCoverDefs.fCount(), 2u);
    // The depot finds both files (it loads neither here).
    fWriteRaw("data/levels/dev/cover_tint.pngb", "-");
    fWriteRaw("data/levels/dev/terrain.ekrb", "-");
    tResourceDepot depot;
    // The provider is given a function that drops the work handed to it, so nothing is read in the
    // background while the test compares references.
    const tRefCounterPtr<tFolderResourceProvider> folder(
        new tFolderResourceProvider([](std::function<void()>) {}));
    folder->fSetRoot(tFilePathPtr("data"));
    depot.fAddProvider(tResourceProviderPtr(folder.fGetRawPtr()));
    const tResourcePtr scene =
        depot.fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("levels\\dev\\terrain.ekrb")});
    ASSERT_TRUE(scene);
    const auto fClouds = [this]
    {
        std::vector<tGroundCoverCloud*> clouds;
        // The newest terrain is the last child; the test spawns twice under the same parent
        // without clearing the first.
        tEntity* root = mRoot->fChild(mRoot->fChildCount() - 1);
        for (u32 i = 0; i < root->fChildCount(); ++i)
        {
            if (auto* cloud = fLogicCast<tGroundCoverCloud>(root->fChild(i)))
            {
                clouds.push_back(cloud);
            }
        }
        return clouds;
    };
    fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, scene.fGetRawPtr()});
    ASSERT_EQ(mRoot->fChildCount(), 1u);
    std::vector<tGroundCoverCloud*> clouds = fClouds();
    ASSERT_EQ(clouds.size(), 2u);
    // Asks the depot for the same path as the layer stores, so both references should lead to the
    // same resource.
    tTextureReference expected;
    expected.fSetResource(
        depot.fQuery({Rtti::FixedId::tTextureFile, tFilePathPtr("levels\\dev\\cover_tint.pngb")})
            .fGetRawPtr());
    // Without this check, two null references would compare equal and the test would pass with no
    // texture at all.
    ASSERT_FALSE(expected.fIsNull());
    EXPECT_TRUE(clouds[0]->fColorMap() == expected);
    EXPECT_TRUE(clouds[1]->fColorMap().fIsNull()) << "a layer without a colour map";

    // The same definition without a resource, and so without a depot to look the path up in.
    fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
    clouds = fClouds();
    ASSERT_EQ(clouds.size(), 2u);
    EXPECT_TRUE(clouds[0]->fColorMap().fIsNull()) << "no depot, no texture";
    // The clouds may still hold textures of the depot, which is a local and is gone before the
    // fixture's destructor would clear them.
    mRoot->fClearChildren();
}

// One refusal reason per case: the file loads, but its terrain is not spawned.
TEST_F(HeightField, TerrainsThatLieAboutTheirSizesDoNotSpawn)
{
    using lip::tHeightFieldRez;
    // The mesh record lies at the start of the definition, so its offsets can be added straight to
    // the definition's position.
    const u32 rez = offsetof(lip::tHeightFieldMesh, mRez);
    const u32 root = offsetof(lip::tHeightFieldMesh, mQuadTree);
    // The sound grid has 3 x 3 logical vertices and one chunk. In order, the cases claim a width
    // that does not match the vertex count, a depth below two vertices, a length of zero, nine
    // chunks, a root node reaching past the grid along x (4 bytes on is the upper bound), and one
    // starting past it along z.
    const std::vector<std::function<void(lip::ImageWriter&, u32)>> corruptions = {
        [&](lip::ImageWriter& w, u32 def)
        { w.fWrite<u32>(def + rez + offsetof(tHeightFieldRez, mLogicalVertResX), 4); },
        [&](lip::ImageWriter& w, u32 def)
        { w.fWrite<u32>(def + rez + offsetof(tHeightFieldRez, mLogicalVertResZ), 1); },
        [&](lip::ImageWriter& w, u32 def)
        { w.fWrite<f32>(def + rez + offsetof(tHeightFieldRez, mWorldSpaceLengthX), 0.f); },
        [&](lip::ImageWriter& w, u32 def)
        { w.fWrite<u32>(def + rez + offsetof(tHeightFieldRez, mNumChunksX), 9); },
        [&](lip::ImageWriter& w, u32 def)
        { w.fWrite<u32>(def + root + offsetof(lip::tHeightFieldQuadTree, mMinMaxLogicalX) + 4, 3); },
        [&](lip::ImageWriter& w, u32 def)
        { w.fWrite<u32>(def + root + offsetof(lip::tHeightFieldQuadTree, mMinMaxLogicalZ), 3); },
    };
    for (std::size_t i = 0; i < corruptions.size(); ++i)
    {
        const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(fSmallField(), corruptions[i]));
        ASSERT_NE(def, nullptr) << i;
        // The same two conditions as in the spawn. They are joined because a wrong chunk count is
        // caught by the second one, outside fValidate.
        EXPECT_FALSE(tHeightField::fValidate(def->base) &&
                     u64(def->base.mRez.mNumChunksX) * def->base.mRez.mNumChunksZ == def->mChunks.fCount())
            << i;
        fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        EXPECT_EQ(mRoot->fChildCount(), 0u) << i;
    }
    // A bad cell state, written into the first vertex.
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(fSmallField()));
    ASSERT_NE(def, nullptr);
    // 7 is none of the known cell states. The change goes into the loaded record itself, after a
    // sound load.
    const_cast<lip::tLogicalVertex&>(def->base.mLogicalVerts[0]).mQuadState = 7;
    EXPECT_FALSE(tHeightField::fValidate(def->base));
}

// Fixed-seed mutations of a sound file: refused at load, or spawned and queried without harm.
TEST_F(HeightField, MutatedTerrainFilesFailCleanly)
{
    // One quad per chunk gives four chunks, so more of the file is chunk data that a mutation can
    // hit.
    Tools::tHeightFieldSource source = fSmallField();
    source.mChunkQuadsX = source.mChunkQuadsZ = 1;
    const std::vector<u8> good = fTerrainImage(source);
    u32 queried = 0;
    // The seeds are fixed, so a failure repeats, and the message below names the seed to run
    // again.
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        const lip::tHeightFieldMeshEntityDef* def = fLoad(lip::fMutatedCopy(good, seed));
        // A mutation can also change the class of the first object, and then the pointer is no
        // terrain definition to spawn from. The image skipped here is unloaded by the next fLoad.
        if (def == nullptr || def->base.base.mClassId != Rtti::FixedId::tHeightFieldMeshEntityDef)
        {
            continue;
        }
        fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        // Runs zero times when the spawn refused the terrain.
        for (u32 i = 0; i < mRoot->fChildCount(); ++i)
        {
            tEntity* terrain = mRoot->fChild(i);
            for (u32 c = 0; c < terrain->fChildCount(); ++c)
            {
                if (auto* chunk = fLogicCast<tHeightFieldChunkEntity>(terrain->fChild(c)))
                {
                    ++queried;
                    tRayCastHit hit;
                    chunk->fRayCast(Math::tRayf(tVec3f(-0.3f, 5.f, -0.2f), tVec3f(0.1f, -5.f, 0.2f)), hit);
                    // A hit lies on the ray's segment; none leaves the fraction as it was.
                    EXPECT_TRUE(hit.mFraction == tRayCastHit().mFraction ||
                                (hit.mFraction >= 0.f && hit.mFraction <= 1.f))
                        << seed << ": " << hit.mFraction;
                    tGrowableArray<Math::tTrianglef> all;
                    // The box reaches far beyond the sound 2 x 2 field, so it asks for all of the
                    // chunk's triangles.
                    chunk->fCollectTrianglesInBox(Math::tAabbf(tVec3f(-9.f), tVec3f(9.f)), all);
                    // The value does not matter, as a mutated height can be anything; the query
                    // only has to return.
                    chunk->fField().fHeight(0.7f, -0.3f);
                }
            }
        }
        fUnload();
    }
    // Guards against a test that passes because every mutation was refused and nothing was
    // queried.
    EXPECT_GT(queried, 0u) << "some mutations leave chunks to query";
}

// The first ground-cover cloud under the newest terrain, built as a spawn in a scene builds it.
tGroundCoverCloud* fSpawnedCloud(tEntity& parent)
{
    if (parent.fChildCount() == 0)
    {
        return nullptr;
    }
    tEntity* terrain = parent.fChild(parent.fChildCount() - 1);
    for (u32 i = 0; i < terrain->fChildCount(); ++i)
    {
        if (auto* cloud = fLogicCast<tGroundCoverCloud>(terrain->fChild(i)))
        {
            // The parent is in no scene, so nothing else calls this, and the cloud's cells would
            // not be built.
            cloud->fOnSpawn();
            return cloud;
        }
    }
    return nullptr;
}

// 2 x 1 cells of one element, one instance in each.
Tools::tGroundCoverSource fSmallCover()
{
    // The number of instance lists has to be cells times elements: 2 * 1 * 1 = 2.
    Tools::tGroundCoverSource cover;
    cover.mDimX = 2;
    cover.mDimZ = 1;
    cover.mFadeDist = 10.f;
    cover.mElements = {"levels\\props\\grass.ekrb"};
    cover.mInstances = {{Math::tMat3f::cIdentity}, {Math::tMat3f::cIdentity}};
    return cover;
}

// One refusal reason per case: the terrain spawns, its cloud builds no cells and draws nothing.
TEST_F(HeightField, GroundCoverLayersThatLieAboutTheirSizesBuildNothing)
{
    Tools::tHeightFieldSource source = fSmallField();
    source.mGroundCover = {fSmallCover()};
    // Applied to the loaded record rather than to the file, one field each. The NaN cases matter
    // beside the zero one, since a NaN makes every ordered comparison false and slips past a plain
    // test for too small a value. The large depth claims 2 * 65536 cells for two lists.
    const std::vector<std::function<void(lip::tGroundCoverCloudDef&)>> corruptions = {
        [](lip::tGroundCoverCloudDef& d) { d.mUnitSize = 0.f; },
        [](lip::tGroundCoverCloudDef& d) { d.mUnitSize = std::nanf(""); },
        [](lip::tGroundCoverCloudDef& d) { d.mWorldLengthX = INFINITY; },
        [](lip::tGroundCoverCloudDef& d) { d.mFadeDist = std::nanf(""); },
        // Three cells of one element, but two instance lists.
        [](lip::tGroundCoverCloudDef& d) { d.mDimX = 3; },
        [](lip::tGroundCoverCloudDef& d) { d.mDimZ = 0x10000u; },
    };
    // One round more than there are corruptions: the last leaves the layer alone and shows that
    // the zero counts of the others come from the damage.
    for (std::size_t i = 0; i <= corruptions.size(); ++i)
    {
        // Loaded afresh each time, so the damage of one case does not carry over into the next.
        const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(source));
        ASSERT_NE(def, nullptr) << i;
        ASSERT_EQ(def->mGroundCoverDefs.fCount(), 1u);
        if (i < corruptions.size())
        {
            corruptions[i](const_cast<lip::tGroundCoverCloudDef&>(def->mGroundCoverDefs[0]));
        }
        fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        tGroundCoverCloud* cloud = fSpawnedCloud(*mRoot);
        ASSERT_NE(cloud, nullptr) << i;
        cloud->fSetWindow(0, 0, 3, 1);
        // The sound file (the last case) builds its two cells.
        EXPECT_EQ(cloud->fCellCount(), i < corruptions.size() ? 0u : 2u) << i;
        // Holds for the sound layer too, which is spawned here without a depot.
        EXPECT_EQ(cloud->fRenderInstances().fCount(), 0u) << i;
    }
    // A grid of more than 4,194,304 cells without instance lists is refused as well.
    Tools::tGroundCoverSource bare;
    // 4096 * 1025 = 4,198,400, one row above the limit of 4096 * 1024. With no instance lists to
    // count, the number of cells is what is left to refuse.
    bare.mDimX = 4096;
    bare.mDimZ = 1025;
    source.mGroundCover = {bare};
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(source));
    ASSERT_NE(def, nullptr);
    fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
    tGroundCoverCloud* cloud = fSpawnedCloud(*mRoot);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->fCellCount(), 0u);
}

// Fixed-seed mutations of a terrain with a ground-cover layer: refused at load, or spawned, its
// cells built and windowed round a camera, without harm.
TEST_F(HeightField, MutatedGroundCoverFilesFailCleanly)
{
    Tools::tHeightFieldSource source = fSmallField();
    Tools::tGroundCoverSource cover = fSmallCover();
    // Gives the mutations a stored path to hit, beside the sizes and the instance lists.
    cover.mColorMap = "levels\\dev\\cover_tint.pngb";
    source.mGroundCover = {cover};
    const std::vector<u8> good = fTerrainImage(source);
    Gfx::tTripod tripod;
    tripod.mLookAt = tVec3f(0.f, 0.f, 1.f);
    const tCamera camera(tLens(), tripod);
    u32 built = 0;
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        const lip::tHeightFieldMeshEntityDef* def = fLoad(lip::fMutatedCopy(good, seed));
        if (def == nullptr || def->base.base.mClassId != Rtti::FixedId::tHeightFieldMeshEntityDef)
        {
            continue;
        }
        fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        // Null when the load was sound but the terrain was refused, or when a mutation removed its
        // only layer.
        if (tGroundCoverCloud* cloud = fSpawnedCloud(*mRoot))
        {
            // Builds the window round the camera and then takes it down again, so both directions
            // run on the mutated layer.
            cloud->fPrepareForCamera(camera);
            cloud->fDeactivateAll();
            built += cloud->fCellCount() != 0 ? 1u : 0u;
        }
        fUnload();
    }
    // As with the chunks, at least one seed must leave a layer that builds cells, or the loop has
    // tested nothing.
    EXPECT_GT(built, 0u) << "some mutations leave the layer sound";
}
} // namespace
} // namespace Ekr::Gfx
