#include "engine/gfxscene/tHeightField.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "scenec/HeightFieldWriter.hpp"

#include <gtest/gtest.h>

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
    source.mHeights = {0.f, 1.f, 1.f, 2.f, 3.f, 3.f, 2.f, 3.f, 3.f};
    // Cell (1, 1) is a hole.
    source.mQuadStates = {0, 0, 0, 0, 2, 0, 0, 0, 0};
    return source;
}

class HeightField : public ::testing::Test
{
protected:
    ~HeightField() override { fUnload(); }
    const lip::tHeightFieldMeshEntityDef* fLoad(const std::vector<u8>& bytes)
    {
        fUnload();
        mImage = lip::OwnedImage(bytes);
        if (fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins) !=
            lip::tLoadResult::cOk)
        {
            mPins.fReleaseAll();
            return nullptr;
        }
        mLoaded = true;
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(mImage.fData());
        return reinterpret_cast<const lip::tHeightFieldMeshEntityDef*>(scene.mObjects[0].get());
    }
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
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
};

TEST(HeightFieldRez, ChunksOfQuadsShareTheirBorderVertices)
{
    const tHeightField::tRez rez = tHeightField::fComputeRez(256.f, 256.f, 256, 256, 64, 64);
    EXPECT_EQ(rez.mLogicalResX, 257u);
    EXPECT_EQ(rez.mVertexResX, 260u);
    EXPECT_EQ(rez.mChunksX, 4u);
    EXPECT_EQ(rez.mChunksZ, 4u);
}

TEST_F(HeightField, HeightsNormalsAndCellsOfTheGrid)
{
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(fSmallField()));
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(tHeightField::fValidate(def->base));
    const tHeightField field(def->base);
    // Cell (0, 0) has heights 0, 1, 2, 3 at (i, j), (i+1, j), (i, j+1), (i+1, j+1).
    EXPECT_FLOAT_EQ(field.fHeight(-0.5f, -0.5f), 1.5f);
    EXPECT_FLOAT_EQ(field.fHeight(-1.f, -1.f), 0.f);
    EXPECT_FLOAT_EQ(field.fHeight(-0.75f, -1.f), 0.25f);
    const tHeightField::tCellPoint edge = field.fCellAt(1.f, 0.25f);
    EXPECT_EQ(edge.mI, 1u);
    EXPECT_FLOAT_EQ(edge.mU, 1.f);
    EXPECT_EQ(edge.mJ, 1u);
    EXPECT_FLOAT_EQ(edge.mV, 0.25f);
    // The first triangle of cell (0, 0) rises 1 along x and 2 along z per unit.
    tVec3f normal;
    ASSERT_TRUE(field.fNormal(-0.9f, -0.9f, normal));
    const tVec3f expected = tVec3f(-1.f, 1.f, -2.f) / std::sqrt(6.f);
    EXPECT_NEAR((normal - expected).fLength(), 0.f, 1e-5f);
    EXPECT_FALSE(field.fNormal(0.5f, 0.5f, normal)) << "a hole";
    EXPECT_EQ(normal, tVec3f(0.f, 1.f, 0.f));
    tGrowableArray<Math::tTrianglef> all;
    field.fAllTriangles(all);
    EXPECT_EQ(all.fCount(), 6u) << "three cells of two triangles";
    tGrowableArray<Math::tTrianglef> some;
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
    EXPECT_FLOAT_EQ(hit.mT, 0.5f);
    EXPECT_EQ(hit.mCellX, 0);
    // From below, upward: a hit only when the surface lies within the delta.
    EXPECT_TRUE(field.fRayCast(tVec3f(-0.5f, 0.5f, -0.5f), tVec3f(0.f, 2.f, 0.f), hit));
    EXPECT_FLOAT_EQ(hit.mT, 0.5f);
    EXPECT_FALSE(field.fRayCast(tVec3f(-0.5f, 0.5f, -0.5f), tVec3f(0.f, 0.5f, 0.f), hit));
    EXPECT_FALSE(field.fRayCast(tVec3f(0.5f, 9.f, 0.5f), tVec3f(0.f, -20.f, 0.f), hit)) << "over the hole";
    // A slanted ray through the quad tree against the flat edge cell (1, 0) at height 1..3.
    ASSERT_TRUE(field.fRayCast(tVec3f(0.25f, 10.f, -0.75f), tVec3f(0.5f, -20.f, 0.f), hit));
    EXPECT_NEAR(tVec3f(0.25f, 10.f, -0.75f).y - 20.f * hit.mT, field.fHeight(0.25f + 0.5f * hit.mT, -0.75f),
                1e-4f);
    EXPECT_FALSE(field.fRayCast(tVec3f(0.5f, 9.f, 0.5f), tVec3f(0.01f, -20.f, 0.f), hit)) << "slanted, hole";
    EXPECT_FALSE(field.fRayCast(tVec3f(-0.5f, 0.5f, -0.5f), tVec3f(0.01f, 2.f, 0.f), hit)) << "from below";
}

TEST_F(HeightField, ChunksSpawnBelowARootAndFadeWithDistance)
{
    EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(50.f), 1.f);
    EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(600.f), 0.f);
    EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(287.5f), 0.5f);
    {
        tScopedDevVar force("Lod_ForceTerrain", "2");
        EXPECT_FLOAT_EQ(tHeightFieldChunkEntity::fLodFade(50.f), 0.5f);
    }
    Tools::tHeightFieldSource source = fSmallField();
    source.mChunkQuadsX = source.mChunkQuadsZ = 1;
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(source));
    ASSERT_NE(def, nullptr);
    fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
    ASSERT_EQ(mRoot->fChildCount(), 1u);
    auto* root = fLogicCast<tHeightFieldRootEntity>(mRoot->fChild(0));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->fChildCount(), def->mChunks.fCount());
    // Chunk (0, 0) owns cell (0, 0) only; a ray through the chunk reaches the surface.
    auto* chunk = fLogicCast<tHeightFieldChunkEntity>(root->fChild(0));
    ASSERT_NE(chunk, nullptr);
    tGrowableArray<Math::tTrianglef> own;
    chunk->fCollectTriangles(own);
    EXPECT_EQ(own.fCount(), 2u);
    tRayCastHit hit;
    chunk->fRayCast(Math::tRayf(tVec3f(-0.5f, 3.5f, -0.5f), tVec3f(-0.5f, -0.5f, -0.5f)), hit);
    EXPECT_FLOAT_EQ(hit.mFraction, 0.5f);
    // A frustum of six planes around (-0.5, 1.5, -0.5) sees the field; one below it does not.
    const auto fBoxPlanes = [](const tVec3f& low, const tVec3f& high)
    {
        return tFrustumPlanes{Math::tPlanef(-1.f, 0.f, 0.f, low.x), Math::tPlanef(1.f, 0.f, 0.f, -high.x),
                              Math::tPlanef(0.f, -1.f, 0.f, low.y), Math::tPlanef(0.f, 1.f, 0.f, -high.y),
                              Math::tPlanef(0.f, 0.f, -1.f, low.z), Math::tPlanef(0.f, 0.f, 1.f, -high.z)};
    };
    EXPECT_TRUE(
        chunk->fIntersectsFrustum(fBoxPlanes(tVec3f(-0.6f, 1.4f, -0.6f), tVec3f(-0.4f, 1.6f, -0.4f))));
    EXPECT_FALSE(
        chunk->fIntersectsFrustum(fBoxPlanes(tVec3f(-0.6f, -9.f, -0.6f), tVec3f(-0.4f, -8.f, -0.4f))));
}

// A placed terrain's chunks stand where its root is: they are drawn with their own matrix, and
// their queries go through it too.
TEST_F(HeightField, ChunksOfAPlacedTerrainStandWhereItIs)
{
    Math::tMat3f placement = Math::tMat3f::cIdentity;
    placement.fSetTranslation(tVec3f(10.f, 2.f, -4.f));
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(
        fSmallField(), [&](lip::ImageWriter& writer, u32 at)
        {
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
    EXPECT_EQ(chunk->mWorldMatrix, &chunk->fGetMatrix());
    // Straight down onto cell (0, 0)'s centre, whose height is 1.5 above the terrain's 2.
    tRayCastHit hit;
    chunk->fRayCast(Math::tRayf(tVec3f(9.5f, 5.5f, -4.5f), tVec3f(9.5f, 1.5f, -4.5f)), hit);
    EXPECT_FLOAT_EQ(hit.mFraction, 0.5f);
}

// One refusal reason per case: the file loads, but its terrain is not spawned.
TEST_F(HeightField, TerrainsThatLieAboutTheirSizesDoNotSpawn)
{
    using lip::tHeightFieldRez;
    const u32 rez = offsetof(lip::tHeightFieldMesh, mRez);
    const u32 root = offsetof(lip::tHeightFieldMesh, mQuadTree);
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
        EXPECT_FALSE(tHeightField::fValidate(def->base) &&
                     u64(def->base.mRez.mNumChunksX) * def->base.mRez.mNumChunksZ == def->mChunks.fCount())
            << i;
        fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        EXPECT_EQ(mRoot->fChildCount(), 0u) << i;
    }
    // A bad cell state, written into the first vertex.
    const lip::tHeightFieldMeshEntityDef* def = fLoad(fTerrainImage(fSmallField()));
    ASSERT_NE(def, nullptr);
    const_cast<lip::tLogicalVertex&>(def->base.mLogicalVerts[0]).mQuadState = 7;
    EXPECT_FALSE(tHeightField::fValidate(def->base));
}

// Fixed-seed mutations of a sound file: refused at load, or spawned and queried without harm.
TEST_F(HeightField, MutatedTerrainFilesFailCleanly)
{
    Tools::tHeightFieldSource source = fSmallField();
    source.mChunkQuadsX = source.mChunkQuadsZ = 1;
    const std::vector<u8> good = fTerrainImage(source);
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        const lip::tHeightFieldMeshEntityDef* def = fLoad(lip::fMutatedCopy(good, seed));
        if (def == nullptr || def->base.base.mClassId != Rtti::FixedId::tHeightFieldMeshEntityDef)
        {
            continue;
        }
        fSpawn(def->base.base, tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        for (u32 i = 0; i < mRoot->fChildCount(); ++i)
        {
            tEntity* terrain = mRoot->fChild(i);
            for (u32 c = 0; c < terrain->fChildCount(); ++c)
            {
                if (auto* chunk = fLogicCast<tHeightFieldChunkEntity>(terrain->fChild(c)))
                {
                    tRayCastHit hit;
                    chunk->fRayCast(Math::tRayf(tVec3f(-0.3f, 5.f, -0.2f), tVec3f(0.1f, -5.f, 0.2f)), hit);
                    tGrowableArray<Math::tTrianglef> all;
                    chunk->fCollectTrianglesInBox(Math::tAabbf(tVec3f(-9.f), tVec3f(9.f)), all);
                    chunk->fField().fHeight(0.7f, -0.3f);
                }
            }
        }
        fUnload();
    }
}
} // namespace
} // namespace Ekr::Gfx
