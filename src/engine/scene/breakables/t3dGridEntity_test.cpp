#include "engine/scene/breakables/t3dGridEntity.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/breakables/tBreakableTestScene_test.hpp"
#include "engine/scene/breakables/tUberBreakableLogic.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "lipwriter/ImageWriter.hpp"

namespace Ekr
{
namespace
{
using Math::tVec3f;
using Math::tVec3u;

// A scene image of grid volumes, each the cube -1..1 under its matrix with its counts.
std::vector<u8> fGridSceneImage(const std::vector<std::pair<Math::tMat3f, tVec3u>>& grids)
{
    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    const u32 objects =
        writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), static_cast<u32>(grids.size()));
    for (u32 i = 0; i < grids.size(); ++i)
    {
        const u32 def = writer.fRecords<t3dGridEntityDef>(1);
        writer.fPoint(objects + 4 * i, def);
        writer.fWrite(def + offsetof(tEntityDef, mBounds), Math::tAabbf(tVec3f(-1.f), tVec3f(1.f)));
        writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), grids[i].first);
        writer.fWrite(def + offsetof(t3dGridEntityDef, mCellCounts), grids[i].second);
    }
    return writer.fFinish();
}

class GridVolume : public BreakableTest::tBreakableScene
{
protected:
    void TearDown() override
    {
        BreakableTest::tBreakableScene::TearDown();
        if (mImage)
        {
            fUnloadInPlaceFile(reinterpret_cast<lip::tSceneGraphFile*>(mImage->fData())->base, mPins);
        }
    }

    // Spawns the scene's volumes below the owner.
    void fSpawnVolumes(const std::vector<std::pair<Math::tMat3f, tVec3u>>& grids)
    {
        mImage = std::make_unique<lip::OwnedImage>(fGridSceneImage(grids));
        ASSERT_EQ(fLoadInPlaceFile(mImage->fData(), mImage->fSize(), lip::cSceneGraphFileType, mPins),
                  lip::tLoadResult::cOk);
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(mImage->fData());
        const tSpawnContext context;
        for (u32 i = 0; i < scene.mObjects.fCount(); ++i)
        {
            fSpawn(*scene.mObjects[i].get(), tSpawnRequest{mOwner, &context, nullptr});
        }
        mSceneGraph->fTick(0.f);
    }

    std::unique_ptr<lip::OwnedImage> mImage;
    tPinList mPins;
};

TEST_F(GridVolume, ComesFromSceneFilesAndCutsTheBreakable)
{
    mOwner->fMoveTo(tVec3f(0.f, 10.f, 0.f));
    Math::tMat3f matrix(tVec3f(2.f, 1.f, 0.5f));
    matrix.fSetTranslation(tVec3f(2.f, 1.f, 0.5f));
    fSpawnVolumes({{matrix, tVec3u(2, 1, 1)}, {Math::tMat3f::cIdentity, tVec3u(4096, 4096, 4096)}});
    ASSERT_EQ(mOwner->fChildCount(), 2u);
    const auto* volume = fLogicCast<t3dGridEntity>(mOwner->fChild(0));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->fCellCounts(), tVec3u(2, 1, 1));
    EXPECT_EQ(volume->fBox().mCenter, tVec3f(2.f, 11.f, 0.5f));
    EXPECT_EQ(volume->fBox().mExtents, tVec3f(2.f, 1.f, 0.5f));
    EXPECT_EQ(volume->fBox().mAxes[2], tVec3f(0.f, 0.f, 1.f));

    // One fragment in each cell of the first volume; the second's counts pass the cell limit.
    BreakableTest::fMesh(*mOwner, BreakableTest::fBox(0, 0, 0, 1, 1, 1), 0x1);
    BreakableTest::fMesh(*mOwner, BreakableTest::fBox(3, 0, 0, 4, 1, 1), 0x1);
    tLogCapture log;
    auto* logic = new tUberBreakableLogic();
    mOwner->fAcquireLogic(logic);
    ASSERT_EQ(logic->fGridCount(), 2u);
    EXPECT_EQ(logic->fGrid(0)->fSlotCount(), 2u);
    EXPECT_EQ(logic->fGrid(1)->fSlotCount(), 0u);
    EXPECT_NE(log.fText().find("over the limit"), std::string::npos);
    // The cells lie in the owner's frame: the second spans x 2..4 at the owner's height.
    const tUberBreakablePiece* second = logic->fGrid(0)->fPiece(1);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR((second->fBox().mCenter - tVec3f(3.f, 11.f, 0.5f)).fLength(), 0.f, 1e-5f);
    // The world box spans both volumes' boxes, -1..4, -1..2, -1..1 in the owner's frame.
    const Math::tObbf world = logic->fWorldBox();
    EXPECT_NEAR((world.mCenter - tVec3f(1.5f, 10.5f, 0.f)).fLength(), 0.f, 1e-5f);
    EXPECT_NEAR((world.mExtents - tVec3f(2.5f, 1.5f, 1.f)).fLength(), 0.f, 1e-5f);
}
} // namespace
} // namespace Ekr

namespace Ekr
{
namespace
{
// A volume scaled by 4 along x and 2 along y, moved to (10, 0, 0): half extents 4, 2, 1.
tRefCounterPtr<t3dGridEntity> fVolume()
{
    Math::tMat3f m(1.0f);
    m.mRow0 = Math::tVec4f(4.f, 0.f, 0.f, 10.f);
    m.mRow1 = Math::tVec4f(0.f, 2.f, 0.f, 0.f);
    return tRefCounterPtr<t3dGridEntity>(
        new t3dGridEntity(Math::tAabbf(Math::tVec3f(-1.f), Math::tVec3f(1.f)), m, Math::tVec3u(1, 1, 1)));
}

TEST(GridVolumeShape, TheMatrixGivesTheBoxAndTheQueriesTestIt)
{
    const auto volume = fVolume();
    const Math::tObbf& box = volume->fBox();
    EXPECT_EQ(box.mAxes[0], Math::tVec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(box.mExtents, Math::tVec3f(4.f, 2.f, 1.f));
    EXPECT_EQ(box.mCenter, Math::tVec3f(10.f, 0.f, 0.f));

    struct tSphereCase
    {
        Math::tVec3f mCenter;
        f32 mRadius;
        bool mHit;
    };
    const tSphereCase spheres[] = {
        {{10.f, 0.f, 0.f}, 0.f, true},    // the centre inside, any radius
        {{10.f, 0.f, 2.5f}, 1.f, false},  // 1.5 outside the z face
        {{10.f, 0.f, 1.9f}, 1.f, true},   // 0.9 outside it
        {{15.f, 2.5f, 0.f}, 1.2f, true},  // by an edge: 1 and 0.5 outside, 1.25 squared
        {{15.f, 2.5f, 0.f}, 1.1f, false}, // 1.21 squared falls short
        {{10.f, 0.f, 0.f}, 100.f, true},  // holding the box
    };
    for (const tSphereCase& c : spheres)
    {
        EXPECT_EQ(volume->fIntersectsSphere(Math::tSpheref(c.mCenter, c.mRadius)), c.mHit) << c.mCenter.z;
    }

    struct tBoxCase
    {
        Math::tAabbf mBox;
        bool mHit;
    };
    const tBoxCase boxes[] = {
        {{{13.5f, -0.5f, -0.5f}, {14.5f, 0.5f, 0.5f}}, true},
        {{{14.5f, -0.5f, -0.5f}, {15.5f, 0.5f, 0.5f}}, false},
        {{{0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}}, false},
    };
    for (const tBoxCase& c : boxes)
    {
        EXPECT_EQ(volume->fIntersectsBox(c.mBox), c.mHit) << c.mBox.mMin.x;
    }
}

// A turned volume: 45 degrees about y. A box near its corner along x misses, though it lies in
// the volume's world box; the cross-product axes are needed for that.
TEST(GridVolumeShape, ATurnedVolumeMissesBoxesInItsWorldBoxCorners)
{
    const f32 r = std::sqrt(0.5f);
    Math::tMat3f m(1.0f);
    m.mRow0 = Math::tVec4f(r, 0.f, r, 0.f);
    m.mRow2 = Math::tVec4f(-r, 0.f, r, 0.f);
    const t3dGridEntity volume(Math::tAabbf(Math::tVec3f(-1.f), Math::tVec3f(1.f)), m, Math::tVec3u(1, 1, 1));
    EXPECT_TRUE(volume.fIntersectsBox({{1.f, -0.1f, -0.1f}, {1.2f, 0.1f, 0.1f}}));
    EXPECT_FALSE(volume.fIntersectsBox({{1.f, -0.1f, 1.f}, {1.2f, 0.1f, 1.2f}}));
}

TEST(GridVolumeShape, SegmentsReportWhereTheyEnterOrLeave)
{
    const auto volume = fVolume();
    tRayCastHit hit;
    // From x = 0 to 20 at the centre line: in at x = 6, a fraction of 0.3.
    ASSERT_TRUE(volume->fIntersectsSegment(Math::tRayf({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f}), hit));
    EXPECT_FLOAT_EQ(hit.mFraction, 0.3f);
    EXPECT_EQ(hit.mNormal, Math::tVec3f(-1.f, 0.f, 0.f));
    // Starting inside: out at x = 14, a fraction of 0.4 of the way from 10 to 20.
    ASSERT_TRUE(volume->fIntersectsSegment(Math::tRayf({10.f, 0.f, 0.f}, {20.f, 0.f, 0.f}), hit));
    EXPECT_FLOAT_EQ(hit.mFraction, 0.4f);
    EXPECT_EQ(hit.mNormal, Math::tVec3f(1.f, 0.f, 0.f));
    // Beside the box, and one stopping short of it.
    EXPECT_FALSE(volume->fIntersectsSegment(Math::tRayf({0.f, 0.f, 3.f}, {20.f, 0.f, 3.f}), hit));
    EXPECT_FALSE(volume->fIntersectsSegment(Math::tRayf({0.f, 0.f, 0.f}, {5.f, 0.f, 0.f}), hit));
}
} // namespace
} // namespace Ekr
