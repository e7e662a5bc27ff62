// The dev level's navigation file damaged as a player could be given it: a fuzzed copy that
// crashed the tile builder while the level spawned, and copies of the sample tree's file with
// one count, size or layer field made to lie. Each is refused when its scene spawns, before the
// navigation library reads a tile, and the warning names the file and why.

#include "engine/app/tProjectFile.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tNavMeshEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <recastnavigation/DetourTileCacheBuilder.h>

#include <gtest/gtest.h>

#include <algorithm>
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
} // namespace Ekr::Pathfinding
