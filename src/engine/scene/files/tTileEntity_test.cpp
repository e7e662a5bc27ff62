#include "engine/scene/files/tTileEntity.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tTileCanvasEntity.hpp"
#include "engine/scene/files/tTileTestImages_test.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using TileTest::tTileSpec;
using TileTest::tVariantSpec;

// A generator state whose next draw is exactly 0.75 (the inverse of the generator's step,
// worked out by hand): three quarters of a total weight of 4 lands on the third variant.
constexpr u32 cTileSpawnDraw75 = 0x4257a683;

// Records each tile it is given, by name, in the root table's "seen"; "bad" throws first.
constexpr std::string_view cOnTileScript = R"(
//@standard 0 OnTile
function OnTile(tile)
{
    if (!("seen" in getroottable())) ::seen <- [];
    ::seen.append(tile.GetName() + ((tile instanceof TileEntity) && (tile instanceof Entity) ? "" : "?"));
}
)";
constexpr std::string_view cBadTileScript = R"(
//@standard 0 OnTile
function OnTile(tile) { throw "refused"; }
)";
constexpr std::string_view cNoFunctionScript = R"(
x <- 1;
)";

class TileSpawning : public tEntityScriptTestVm, public tTempFolder
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        tTileEntity::fExportScriptInterface(fVm());
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        fSetSceneDepot(&mDepot);

        fWrite("tiles/a.ekrb", TileTest::fNamedSceneImage("a"));
        fWrite("tiles/b.ekrb", TileTest::fNamedSceneImage("b"));
        // Type 0: weights 1, 1, 2, the last two sharing the id "twin"; type 1 has no variants;
        // types 5 and 9 one each.
        const std::vector<tVariantSpec> one{{1.f, nullptr, "tiles\\a.ekrb"}};
        fWrite("tiles/set.tiledb",
               TileTest::fPackageImage({{{1.f, "solo", "tiles\\a.ekrb"},
                                         {1.f, "twin", "tiles\\b.ekrb"},
                                         {2.f, "twin", "tiles\\a.ekrb"}},
                                        {},
                                        {},
                                        {},
                                        {},
                                        one,
                                        {},
                                        {},
                                        {},
                                        one}));
        fWrite("tiles/other.tiledb", TileTest::fPackageImage({{{1.f, nullptr, "tiles\\b.ekrb"}}}));
        fScript("tiles/on.nutb", cOnTileScript);
        fScript("tiles/bad.nutb", cBadTileScript);
        fScript("tiles/none.nutb", cNoFunctionScript);
        fWrite("levels/level.ekrb", TileTest::fCanvasSceneImage(cTiles, "tiles\\set.tiledb").mBytes);
        fWrite("levels/plain.ekrb", TileTest::fCanvasSceneImage(cTiles, "").mBytes);
    }
    void TearDown() override
    {
        fClearFixedTileSeed();
        fSetTilePackageOverride(tResourcePtr());
        mSceneGraph->fClear();
        mSceneGraph.fRelease();
        fSetSceneDepot(nullptr);
        tEntityScriptTestVm::TearDown();
    }

    void fWrite(const std::string& path, const std::vector<u8>& bytes)
    {
        fWriteRaw("data/" + path, std::string(bytes.begin(), bytes.end()));
    }
    void fScript(const std::string& path, std::string_view text)
    {
        std::vector<u8> image;
        std::string error;
        ASSERT_TRUE(Tools::fCompileScriptSource(text, path.c_str(), {}, image, error)) << error;
        fWrite(path, image);
    }
    tResourcePtr fLoaded(Rtti::tClassId type, const char* path)
    {
        return mDepot.fQueryLoadBlock({type, tFilePathPtr(path)}, this);
    }

    // The level's canvas after the scene has spawned below the root; null without one.
    tTileCanvasEntity* fSpawnLevel(const char* path)
    {
        tEntity* level = mSceneGraph->fRootEntity().fSpawnChild(tFilePathPtr(path));
        mSceneGraph->fTick(0.1f);
        if (level == nullptr || level->fChildCount() == 0)
        {
            return nullptr;
        }
        return fLogicCast<tTileCanvasEntity>(level->fChild(level->fChildCount() - 1));
    }
    static tTileEntity* fTile(tEntity& canvas, u32 index) { return fLogicCast<tTileEntity>(canvas.fChild(index)); }
    static const tTileDef& fVariant(const tResourcePtr& package, u32 type, u32 index)
    {
        return fLoadedTilePackage(package.fGetRawPtr())->mTileDefsByType[type].mTileDefs[index];
    }

    // By id; a weighted pick; types 5 and 9 (the last with scripts, one throwing, one with
    // no function); a type without variants; a type beyond the package.
    const std::vector<tTileSpec> cTiles{
        {0, "twin", "byId", {}},
        {0, nullptr, "picked", {}},
        {5, nullptr, nullptr, {}},
        {9, nullptr, "nine", {"tiles\\bad.nutb", "tiles\\none.nutb", "tiles\\on.nutb"}},
        {1, nullptr, nullptr, {}},
        {12, nullptr, nullptr, {}},
    };

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    tRefCounterPtr<tSceneGraph> mSceneGraph{new tSceneGraph(new tLogicThreadPool(0))};
};
} // namespace

TEST_F(TileSpawning, ACanvasSpawnsEachTileItsPackageCanPlace)
{
    const u32 before = tRandom::fObjectiveRand().fState();
    tTileCanvasEntity* canvas = fSpawnLevel("levels\\level.ekrb");
    ASSERT_NE(canvas, nullptr);
    const tResourcePtr package = fLoaded(Rtti::FixedId::tTilePackage, "tiles\\set.tiledb");
    ASSERT_TRUE(package && package->fIsLoaded()) << "the scene loads its tile package";
    EXPECT_EQ(canvas->fGetNameStr(), tStringPtr("canvas"));
    EXPECT_EQ(canvas->fSceneGraph(), mSceneGraph.fGetRawPtr());

    // A type without variants or beyond the package spawns nothing.
    ASSERT_EQ(canvas->fChildCount(), 4u);
    struct tExpected
    {
        const char* mName;
        const char* mScene;
        f32 mX;
    };
    const tExpected expected[] = {{"byId", "tiles\\b.ekrb", 1.f},
                                  {"picked", nullptr, 2.f},
                                  {"a", "tiles\\a.ekrb", 3.f},
                                  {"nine", "tiles\\a.ekrb", 4.f}};
    for (u32 i = 0; i < 4; ++i)
    {
        tTileEntity* tile = fTile(*canvas, i);
        ASSERT_NE(tile, nullptr) << i;
        EXPECT_EQ(tile->fGetNameStr(), tStringPtr(expected[i].mName)) << i;
        if (expected[i].mScene != nullptr)
        {
            EXPECT_EQ(tile->fResourcePath(), tFilePathPtr(expected[i].mScene)) << i;
        }
        EXPECT_EQ(tile->fGetPosition(), Math::tVec3f(expected[i].mX, 0.f, 0.f)) << i;
        EXPECT_EQ(tile->fDefinition(), &tile->fTileDefinition().base) << i;
        EXPECT_EQ(fLogicCast<tSceneRefEntity>(tile), tile) << i;
    }
    // An id two variants share takes the first of them.
    EXPECT_EQ(&fTile(*canvas, 0)->fVariant(), &fVariant(package, 0, 1));

    // Every tile without an id drew once from the game's generator, the type without variants
    // included; the type beyond the package did not.
    tRandom replay(before);
    for (u32 draw = 0; draw < 4; ++draw)
    {
        replay.fFloatZeroToOne();
    }
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), replay.fState());

    // Types 5, 6 and 9 are kept, type 9 also on its own.
    ASSERT_EQ(canvas->fType569Tiles().fCount(), 2u);
    EXPECT_EQ(canvas->fType569Tiles()[0].fGetRawPtr(), fTile(*canvas, 2));
    EXPECT_EQ(canvas->fType569Tiles()[1].fGetRawPtr(), fTile(*canvas, 3));
    ASSERT_EQ(canvas->fType9Tiles().fCount(), 1u);
    EXPECT_EQ(canvas->fType9Tiles()[0].fGetRawPtr(), fTile(*canvas, 3));

    // The throwing script did not stop the one after it; it saw a "TileEntity".
    EXPECT_EQ(fEval<std::string>("::seen.len() + \":\" + ::seen[0]"), "1:nine");

    // Deleted tiles of those types stay held until the canvas goes.
    tRefCounterPtr<tEntity> nine(fTile(*canvas, 3));
    nine->fDelete();
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(canvas->fChildCount(), 3u);
    EXPECT_EQ(nine->fRefCount(), 3u) << "ours and the canvas's two lists";
}

TEST_F(TileSpawning, AFixedSeedRepeatsThePicksAndLeavesTheGameGeneratorAlone)
{
    const u32 before = tRandom::fObjectiveRand().fState();
    fSetFixedTileSeed(cTileSpawnDraw75);
    tTileCanvasEntity* first = fSpawnLevel("levels\\level.ekrb");
    tTileCanvasEntity* second = fSpawnLevel("levels\\level.ekrb");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    ASSERT_NE(first, second);
    const tResourcePtr package = fLoaded(Rtti::FixedId::tTilePackage, "tiles\\set.tiledb");
    EXPECT_EQ(&fTile(*first, 1)->fVariant(), &fVariant(package, 0, 2));
    EXPECT_EQ(&fTile(*second, 1)->fVariant(), &fVariant(package, 0, 2));
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), before);
}

TEST_F(TileSpawning, WithoutAPackageNothingSpawnsAndTheOverrideWorksUnderAnyParent)
{
    // No package in the scene: no canvas at all.
    tEntity* plain = mSceneGraph->fRootEntity().fSpawnChild(tFilePathPtr("levels\\plain.ekrb"));
    mSceneGraph->fTick(0.1f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->fChildCount(), 0u);

    const tResourcePtr level = fLoaded(Rtti::FixedId::tSceneGraphFile, "levels\\plain.ekrb");
    const auto& canvasDef = *fAsTileCanvasEntityDef(
        *level->fFileAs<lip::tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile)->mObjects[0].get());
    tEntity& root = mSceneGraph->fRootEntity();
    EXPECT_EQ(tTileCanvasEntity::fInstantiate(canvasDef, root, {}), nullptr) << "the root places no scene";

    // An override that is not loaded gives nothing either.
    const tResourcePtr other = mDepot.fQuery({Rtti::FixedId::tTilePackage, tFilePathPtr("tiles\\other.tiledb")});
    fSetTilePackageOverride(other);
    EXPECT_EQ(tTileCanvasEntity::fInstantiate(canvasDef, root, {}), nullptr);

    // Loaded, it serves every canvas, under any parent.
    ASSERT_TRUE(fLoaded(Rtti::FixedId::tTilePackage, "tiles\\other.tiledb")->fIsLoaded());
    tTileCanvasEntity* canvas = tTileCanvasEntity::fInstantiate(canvasDef, root, {});
    ASSERT_NE(canvas, nullptr);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(canvas->fParent(), &root);
    // The override has one variant, of type 0, without an id: only the weighted pick finds it.
    ASSERT_EQ(canvas->fChildCount(), 1u);
    EXPECT_EQ(fTile(*canvas, 0)->fResourcePath(), tFilePathPtr("tiles\\b.ekrb"));
}

TEST_F(TileSpawning, WithAnOverrideScenesLeaveTheirOwnPackageUnloaded)
{
    fSetTilePackageOverride(fLoaded(Rtti::FixedId::tTilePackage, "tiles\\other.tiledb"));
    ASSERT_TRUE(fLoaded(Rtti::FixedId::tSceneGraphFile, "levels\\level.ekrb")->fIsLoaded());
    const tResourcePtr own = mDepot.fQuery({Rtti::FixedId::tTilePackage, tFilePathPtr("tiles\\set.tiledb")});
    EXPECT_FALSE(own && own->fIsLoaded());
}
} // namespace Ekr
