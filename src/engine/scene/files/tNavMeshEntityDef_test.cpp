#include "engine/scene/files/tNavMeshEntityDef.hpp"

#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "navbake/NavMeshSceneImage.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Pathfinding
{
namespace
{
s32 fTiles(u32 tier)
{
    const tNavMeshTileCache* cache = tNavMeshManager::fInstance().fTileCache(tier);
    s32 count = 0;
    for (s32 i = 0; cache != nullptr && i < cache->fTileCount(); ++i)
    {
        count += cache->fTile(i).mHeader != nullptr ? 1 : 0;
    }
    return count;
}
} // namespace

using NavMeshEntityDef = NavTestLevel;

TEST_F(NavMeshEntityDef, ALoadedDefinitionRebuildsTheTiers)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    const std::vector<u8> bytes = Tools::fNavMeshSceneImage(set);
    tNavMeshManager::fInstance().fFreeTiers();

    lip::OwnedImage image(bytes);
    tPinList pins;
    ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins),
              lip::tLoadResult::cOk);
    auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
    ASSERT_EQ(scene.mObjects.fCount(), 1u);
    const lip::tNavMeshEntityDef* def = fAsNavMeshEntityDef(*scene.mObjects[0].get());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->mNavMeshSetHeader.mMagic, cNavMeshSetMagic);
    ASSERT_TRUE(fAddNavMeshSet(*def));
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_EQ(fTiles(t), 9) << t;
        EXPECT_TRUE(fOnMesh(t, Math::tVec3f(12.f, 0.f, 12.f))) << t;
    }
    EXPECT_TRUE(tNavMeshManager::fInstance().fCrowd().fIsInitialised());
    fUnloadInPlaceFile(scene.base, pins);

    // Another version is refused and leaves nothing loaded.
    tNavMeshStoredSet stale = set;
    stale.mHeader.mVersion = 3;
    const std::vector<u8> staleBytes = Tools::fNavMeshSceneImage(stale);
    lip::OwnedImage staleImage(staleBytes);
    ASSERT_EQ(fLoadInPlaceFile(staleImage.fData(), staleImage.fSize(), lip::cSceneGraphFileType, pins),
              lip::tLoadResult::cOk);
    auto& staleScene = *reinterpret_cast<lip::tSceneGraphFile*>(staleImage.fData());
    EXPECT_FALSE(fAddNavMeshSet(*fAsNavMeshEntityDef(*staleScene.mObjects[0].get())));
    EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh());
    fUnloadInPlaceFile(staleScene.base, pins);
}

TEST_F(NavMeshEntityDef, DamagedImagesFailCleanly)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    // Two tiles a tier keep the image small.
    for (std::vector<tNavMeshStoredTile>& tier : set.mTiers)
    {
        tier.resize(2);
    }
    const std::vector<u8> bytes = Tools::fNavMeshSceneImage(set);
    u32 loaded = 0;
    for (u32 seed = 1; seed <= 200; ++seed)
    {
        lip::OwnedImage image(lip::fMutatedCopy(bytes, seed));
        tPinList pins;
        if (fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins) !=
            lip::tLoadResult::cOk)
        {
            continue;
        }
        auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
        for (const auto& object : scene.mObjects)
        {
            if (const lip::tNavMeshEntityDef* def =
                    object.get() ? fAsNavMeshEntityDef(*object.get()) : nullptr)
            {
                fAddNavMeshSet(*def);
                ++loaded;
            }
        }
        fUnloadInPlaceFile(scene.base, pins);
    }
    EXPECT_GT(loaded, 0u);
}
} // namespace Ekr::Pathfinding
