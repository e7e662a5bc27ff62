// The dev level's navigation file damaged as a player could be given it: a fuzzed copy that
// crashed the tile builder while the level spawned, and copies of the sample tree's file with
// one count, size or layer field made to lie. Each is refused when its scene spawns, before the
// navigation library reads a tile, and the warning names the file and why.

#include "engine/app/tProjectFile.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/nav/mesh/NavMeshLayerPolygons.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"
#include "engine/nav/mesh/tNavMeshTileSupport.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tNavMeshEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
std::string fFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
void fPut(std::string& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

template <typename T>
T fGet(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Where the fields a case changes lie in the sample file: its set header, and each tile's size
// and bytes, found from a load of an untouched copy.
struct tSampleLayout
{
    size_t mHeader = 0;
    std::vector<size_t> mDataSize[cNumNavMeshTiers];
    std::vector<size_t> mData[cNumNavMeshTiers];
};

class DamagedDevNav : public ::testing::Test, public tTempFolder
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tProjectFile::fInstance().fLoad(fFileBytes(GAV_SAMPLE_PROJECT)));
        mSample = fFileBytes(std::string(GAV_SAMPLE_DATA_ROOT) + "/levels/dev/dev_nav.ekrb");
        ASSERT_FALSE(mSample.empty());
        lip::OwnedImage image(std::vector<u8>(mSample.begin(), mSample.end()));
        tPinList pins;
        ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins),
                  lip::tLoadResult::cOk);
        auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
        const lip::tNavMeshEntityDef* def = fAsNavMeshEntityDef(*scene.mObjects[0].get());
        ASSERT_NE(def, nullptr);
        const auto at = [&image](const void* field)
        { return static_cast<size_t>(static_cast<const u8*>(field) - image.fData()); };
        mLayout.mHeader = at(&def->mNavMeshSetHeader);
        for (u32 t = 0; t < cNumNavMeshTiers; ++t)
        {
            for (const lip::tNavMeshTile& tile : def->mNavMeshSerializeTierDatas[t].mTiles)
            {
                mLayout.mDataSize[t].push_back(at(&tile.mTileHeader.mDataSize));
                mLayout.mData[t].push_back(tile.mTileData.fCount() != 0 ? at(tile.mTileData.fBegin()) : 0);
            }
        }
        fUnloadInPlaceFile(scene.base, pins);

        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    }
    void TearDown() override
    {
        tNavMeshManager::fInstance().fFreeTiers();
        tProjectFile::fInstance().fReset();
    }

    // Loads the bytes as the scene file `name` (an engine path) and spawns its navigation
    // definition as the level's scene does; what the log said meanwhile.
    std::string fSpawnScene(const std::string& name, const std::string& bytes)
    {
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        fWriteRaw("data/" + relative, bytes);
        const tLogCapture log;
        const tResourcePtr scene = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr(name)), nullptr);
        EXPECT_TRUE(scene && scene->fIsLoaded()) << name;
        if (!scene || !scene->fIsLoaded())
        {
            return log.fText();
        }
        const auto* file = scene->fFileAs<lip::tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile);
        const lip::tNavMeshEntityDef* def = fAsNavMeshEntityDef(*file->mObjects[0].get());
        EXPECT_NE(def, nullptr);
        if (def != nullptr)
        {
            Ekr::fSpawn(def->base, tSpawnRequest{nullptr, nullptr, scene.fGetRawPtr()});
        }
        return log.fText();
    }

    std::string mSample;
    tSampleLayout mLayout;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};
} // namespace

// The fuzzed copy: before the checks the tile builder was handed, among others, a tile of 28 by
// 32 cells whose bytes inflate to 32 by 32, and read its own stack past what it had written.
// Now no tile of a refused set reaches it.
TEST_F(DamagedDevNav, TheFuzzedCopyIsRefusedAndNamedWithoutReachingTheTileBuilder)
{
    const std::string fuzzed = fFileBytes("fixtures/dev_nav-detour-segv.ekrb");
    ASSERT_EQ(fuzzed.size(), 15160u);
    const std::string log = fSpawnScene("levels\\dev\\dev_nav.ekrb", fuzzed);
    // Its first damaged tile in the file's order: a far corner 6e10 away.
    EXPECT_NE(
        log.find("WARNING: navigation file data\\levels\\dev\\dev_nav.ekrb refused: tier 0, tile slot 5: "
                 "layer bounds away from the tile's place"),
        std::string::npos)
        << log;
    EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh());

    // Untouched, the same file spawns its three tiers without a word.
    EXPECT_EQ(fSpawnScene("sound\\dev_nav.ekrb", mSample), "");
    EXPECT_TRUE(tNavMeshManager::fInstance().fHasMesh());
    for (u32 tier = 0; tier < cNumNavMeshTiers; ++tier)
    {
        EXPECT_NE(tNavMeshManager::fInstance().fNavMesh(tier), nullptr) << tier;
    }
}

TEST_F(DamagedDevNav, ACopyWithALyingCountSizeOrLayerIsRefusedAndNamed)
{
    ASSERT_GT(mLayout.mData[2].size(), 9u);
    ASSERT_NE(mLayout.mData[2][9], 0u);
    const size_t header = mLayout.mHeader;
    const size_t layerWidth = mLayout.mData[2][9] + offsetof(dtTileCacheLayerHeader, width);
    ASSERT_EQ(fGet<u8>(mSample, layerWidth), 32u);
    const size_t size0 = mLayout.mDataSize[0][3];
    const s32 sound0 = fGet<s32>(mSample, size0);
    struct tCase
    {
        const char* mWhat;
        size_t mAt;
        s32 mValue;
        u32 mWidth;
        const char* mRefusal;
    };
    const tCase cases[] = {
        {"a layer of 28 cells across (the fuzzed copy's)", layerWidth, 28, 1,
         "tier 2, tile slot 9: a layer grid other than the tile size"},
        {"a tile a byte longer than its bytes", size0, sound0 + 1, 4,
         "tier 0, tile slot 3: a tile claiming more bytes than it holds"},
        {"a tile of 2 GB", size0, 0x7FFFFFFF, 4,
         "tier 0, tile slot 3: a tile claiming more bytes than it holds"},
        {"a tile cut short", size0, sound0 - 10, 4,
         "tier 0, tile slot 3: layer cells that do not inflate to the grid"},
        {"tier 0 counted one tile more", header + offsetof(tNavMeshSetHeader, mNumTiles), 26, 4,
         "a tile count that is not tier 0's"},
        {"a tile budget of 2^20", header + offsetof(tNavMeshSetHeader, mMaxTiles), 1 << 20, 4,
         "set header values out of range"},
        {"a tile budget below the slots stored", header + offsetof(tNavMeshSetHeader, mMaxTiles), 64, 4,
         "more tile slots than the set header's budget"},
    };
    ASSERT_EQ(fGet<s32>(mSample, header + offsetof(tNavMeshSetHeader, mNumTiles)), 25);
    ASSERT_EQ(fGet<s32>(mSample, header + offsetof(tNavMeshSetHeader, mMaxTiles)), 128);
    u32 index = 0;
    for (const tCase& c : cases)
    {
        std::string bytes = mSample;
        if (c.mWidth == 1)
        {
            fPut<u8>(bytes, c.mAt, static_cast<u8>(c.mValue));
        }
        else
        {
            fPut<s32>(bytes, c.mAt, c.mValue);
        }
        const std::string name = "case" + std::to_string(index++) + "\\dev_nav.ekrb";
        const std::string log = fSpawnScene(name, bytes);
        EXPECT_NE(log.find("WARNING: navigation file data\\" + name + " refused: " + c.mRefusal),
                  std::string::npos)
            << c.mWhat << "\n"
            << log;
        EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh()) << c.mWhat;
    }
}

// Fuzzed copies whose one damaged tile passed every earlier check of the file (header, grid,
// place, inflated size, area ids) with cells connected one way, or toward cells without an area,
// where the layer builder connects none: they led the library's polygon pass to triangulate a hole
// from words it never wrote (the hole one) and to polygons on which its ray cast never returned
// (the ray-cast one). Each is refused when its scene spawns, naming the file, tier and slot. The
// same cells with their connections held as the tile builder holds them build, and the library's
// queries walk the level: a ray cast from every polygon's centre toward every other and eight
// ways across the level, and a path between each two, all end (the asan and valgrind runs see no
// fault).
TEST_F(DamagedDevNav, ALayerWithConnectionsNoBuilderWritesIsRefusedAndItsHeldCellsBuildSoundly)
{
    const char* const files[] = {"fixtures/dev_nav-detour-hole.ekrb", "fixtures/dev_nav-raycast-loop.ekrb"};
    u32 index = 0;
    for (const char* fixture : files)
    {
        SCOPED_TRACE(fixture);
        const std::string bytes = fFileBytes(fixture);
        ASSERT_GT(bytes.size(), 15000u);
        const std::string name = "fuzzed" + std::to_string(index++) + "\\dev_nav.ekrb";
        const std::string log = fSpawnScene(name, bytes);
        EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh());

        // The damaged tile (the one whose bytes are not the sample's) named, and its cells held.
        lip::OwnedImage image(std::vector<u8>(bytes.begin(), bytes.end()));
        tPinList pins;
        ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins),
                  lip::tLoadResult::cOk);
        auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
        const lip::tNavMeshEntityDef& def = *fAsNavMeshEntityDef(*scene.mObjects[0].get());
        std::vector<tNavMeshTileView> tiers[cNumNavMeshTiers];
        std::vector<u8> held;
        dtTileCacheLayerHeader damaged{};
        u32 damagedTier = cNumNavMeshTiers;
        for (u32 t = 0; t < cNumNavMeshTiers; ++t)
        {
            const auto& tiles = def.mNavMeshSerializeTierDatas[t].mTiles;
            ASSERT_EQ(tiles.fCount(), mLayout.mData[t].size());
            for (u32 j = 0; j < tiles.fCount(); ++j)
            {
                const lip::tNavMeshTile& tile = tiles[j];
                tiers[t].push_back({tile.mTileHeader.mTileRef, tile.mTileHeader.mDataSize,
                                    tile.mTileData.fBegin(), tile.mTileData.fCount()});
                const s32 size = fGet<s32>(mSample, mLayout.mDataSize[t][j]);
                if (tile.mTileData.fCount() == 0 ||
                    (tile.mTileHeader.mDataSize == size &&
                     std::memcmp(tile.mTileData.fBegin(), mSample.data() + mLayout.mData[t][j],
                                 static_cast<size_t>(size)) == 0))
                {
                    continue;
                }
                EXPECT_NE(log.find("WARNING: navigation file data\\" + name + " refused: tier " +
                                   std::to_string(t) + ", tile slot " + std::to_string(j) +
                                   ": layer cells connected where the layer builder connects none"),
                          std::string::npos)
                    << log;
                tNavMeshLinearAllocator allocator;
                tNavMeshTileCompressor compressor;
                dtTileCacheLayer* layer = nullptr;
                ASSERT_TRUE(dtStatusSucceed(dtDecompressTileCacheLayer(
                    &allocator, &compressor, tile.mTileData.fBegin(), tile.mTileHeader.mDataSize, &layer)));
                fHoldLayerConnections(*layer);
                damaged = *layer->header;
                u8* data = nullptr;
                int dataSize = 0;
                ASSERT_TRUE(dtStatusSucceed(dtBuildTileCacheLayer(
                    &compressor, &damaged, layer->heights, layer->areas, layer->cons, &data, &dataSize)));
                held.assign(data, data + dataSize);
                dtFree(data);
                dtFreeTileCacheLayer(&allocator, layer);
                tiers[t].back() = {tile.mTileHeader.mTileRef, dataSize, held.data(),
                                   static_cast<u32>(held.size())};
                damagedTier = t;
            }
        }
        ASSERT_LT(damagedTier, cNumNavMeshTiers) << "a tile not the sample's";
        tNavMeshManager& manager = tNavMeshManager::fInstance();
        std::string refusal;
        ASSERT_TRUE(fLoadFromTiles(manager, def.mNavMeshSetHeader, tiers, &refusal)) << refusal;
        EXPECT_EQ(refusal, "");
        fUnloadInPlaceFile(scene.base, pins);
        EXPECT_NE(manager.fNavMesh(damagedTier)->getTileAt(damaged.tx, damaged.ty, damaged.tlayer), nullptr);
        dtQueryFilter filter;
        for (u32 tier = 0; tier < cNumNavMeshTiers; ++tier)
        {
            const dtNavMesh* mesh = manager.fNavMesh(tier);
            dtNavMeshQuery* query = manager.fQuery(tier);
            ASSERT_NE(mesh, nullptr);
            ASSERT_NE(query, nullptr);
            std::vector<std::pair<dtPolyRef, std::array<f32, 3>>> centres;
            for (s32 t = 0; t < mesh->getMaxTiles(); ++t)
            {
                const dtMeshTile* tile = mesh->getTile(t);
                for (s32 p = 0; tile->header != nullptr && p < tile->header->polyCount; ++p)
                {
                    const dtPoly& poly = tile->polys[p];
                    std::array<f32, 3> centre{};
                    for (u32 v = 0; v < poly.vertCount; ++v)
                    {
                        for (u32 axis = 0; axis < 3; ++axis)
                        {
                            centre[axis] +=
                                tile->verts[poly.verts[v] * 3 + axis] / static_cast<f32>(poly.vertCount);
                        }
                    }
                    centres.emplace_back(mesh->getPolyRefBase(tile) | static_cast<dtPolyRef>(p), centre);
                }
            }
            ASSERT_FALSE(centres.empty()) << tier;
            for (const auto& [ref, from] : centres)
            {
                std::vector<std::array<f32, 3>> ends;
                for (u32 d = 0; d < 8; ++d)
                {
                    const f32 angle = static_cast<f32>(d) * 0.785398f + 0.1f;
                    ends.push_back(
                        {from[0] + 60.f * std::cos(angle), from[1], from[2] + 60.f * std::sin(angle)});
                }
                for (const auto& [otherRef, to] : centres)
                {
                    ends.push_back(to);
                    dtPolyRef path[256];
                    int count = 0;
                    query->findPath(ref, otherRef, from.data(), to.data(), &filter, path, &count, 256);
                }
                for (const std::array<f32, 3>& to : ends)
                {
                    f32 t = 0.f;
                    f32 normal[3];
                    dtPolyRef path[64];
                    int count = 0;
                    query->raycast(ref, from.data(), to.data(), &filter, &t, normal, path, &count, 64);
                }
            }
        }
    }
}
} // namespace Ekr::Pathfinding
