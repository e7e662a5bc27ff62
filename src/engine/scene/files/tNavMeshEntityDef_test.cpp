/*
 * Writes a scene image in memory around a navigation-mesh definition and checks what the
 * navigation manager makes of it. The test level is built and stored into a set, the set goes into
 * an image, and the image is loaded in place, so the definition handed to fAddNavMeshSet lies in
 * the image's own bytes. One test rebuilds the tiers and then tries a set of another version; the
 * other feeds in two hundred mutated copies. The manager is one shared instance, so what an
 * earlier step left in it affects the next.
 */
#include "engine/scene/files/tNavMeshEntityDef.hpp"

#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Pathfinding
{
namespace
{
// A scene whose one object is a navigation-mesh definition holding the stored set.
std::vector<u8> fNavSceneImage(const tNavMeshStoredSet& set)
{
    using namespace lip;
    // The writer hands out u32 offsets into the image, not pointers, which is why a field is
    // addressed as its record's offset plus offsetof.
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    const u32 objects = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), 1);
    const u32 def = writer.fRecords<tNavMeshEntityDef>(1);
    writer.fPoint(objects, def);
    writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), Math::tMat3f::cIdentity);
    writer.fWrite(def + offsetof(tNavMeshEntityDef, mNavMeshSetHeader), set.mHeader);
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        const std::vector<tNavMeshStoredTile>& stored = set.mTiers[t];
        // The tier table starts 264 bytes into the definition and a tier takes 8, so for t = 2 the
        // field lies at def + 280.
        const u32 field = def + offsetof(tNavMeshEntityDef, mNavMeshSerializeTierDatas) +
                          t * sizeof(tNavMeshTierSerializeData) + offsetof(tNavMeshTierSerializeData, mTiles);
        const u32 tiles = writer.fArray<tNavMeshTile>(field, static_cast<u32>(stored.size()));
        for (u32 i = 0; i < stored.size(); ++i)
        {
            // Tile records take 16 bytes, so slot 3 starts 48 bytes into the array.
            const u32 tile = tiles + i * static_cast<u32>(sizeof(tNavMeshTile));
            writer.fWrite(tile + offsetof(tNavMeshTile, mTileHeader),
                          tNavMeshTileHeader{stored[i].mTileRef, stored[i].mDataSize});
            // A slot without data still gets its header, so the slots after it keep their index;
            // its data array is simply left unwritten.
            if (stored[i].mData.empty())
            {
                continue;
            }
            const u32 bytes = writer.fArray<u8>(tile + offsetof(tNavMeshTile, mTileData),
                                                static_cast<u32>(stored[i].mData.size()));
            for (u32 b = 0; b < stored[i].mData.size(); ++b)
            {
                writer.fWrite<u8>(bytes + b, stored[i].mData[b]);
            }
        }
    }
    return writer.fFinish();
}

// Counts the slots of a tier that hold a tile, a null header marking one that does not. A tier
// without a cache counts as zero, since the loop condition tests the pointer before using it.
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
    const std::vector<u8> bytes = fNavSceneImage(set);
    // Without this the tiers from fBuild would still be there, and the counts below would prove
    // nothing about the definition.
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
        // A count of nine shows that the tiles arrived; the lookup of a position shows that the
        // tier can also be queried.
        EXPECT_EQ(fTiles(t), 9) << t;
        EXPECT_TRUE(fOnMesh(t, Math::tVec3f(12.f, 0.f, 12.f))) << t;
    }
    EXPECT_TRUE(tNavMeshManager::fInstance().fCrowd().fIsInitialised());
    fUnloadInPlaceFile(scene.base, pins);

    // Another version is refused and leaves nothing loaded.
    tNavMeshStoredSet stale = set;
    // The header's version is the one difference from the set accepted above, so the refusal can
    // come from nothing else. The image itself still loads: the set's version is judged by
    // fAddNavMeshSet.
    stale.mHeader.mVersion = 3;
    const std::vector<u8> staleBytes = fNavSceneImage(stale);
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
    const std::vector<u8> bytes = fNavSceneImage(set);
    // Counts the definitions that got past the loader. Were every mutated copy refused there, the
    // manager would never be tried, and the check at the end catches that.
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
            // A mutation may have cleared the object pointer or changed its class id, so both are
            // tested before the definition is used.
            if (const lip::tNavMeshEntityDef* def =
                    object.get() ? fAsNavMeshEntityDef(*object.get()) : nullptr)
            {
                // The result is left unchecked because a mutated set may be accepted or refused;
                // the test asks only that the call returns.
                fAddNavMeshSet(*def);
                ++loaded;
            }
        }
        fUnloadInPlaceFile(scene.base, pins);
    }
    EXPECT_GT(loaded, 0u);
}
} // namespace Ekr::Pathfinding
