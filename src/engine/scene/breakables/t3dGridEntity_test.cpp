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
