/*
 * Loads a scene image that holds one tile canvas, reads the canvas and its tiles back through the
 * class casts, and checks how the tile-package override counts its references. The definitions are
 * views into the image's own bytes, so they are used only between the load and the unload. The
 * override is one value for the whole process, so its test expects it empty at the start and
 * empties it again at the end.
 */
#include "engine/scene/files/tTileEntityDef.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/files/tTilePackage.hpp"
#include "engine/scene/files/tTileTestImages_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using lip::tTileCanvasEntityDef;
using lip::tTileEntityDef;

} // namespace

TEST(TileEntityDef, ScenesCarryCanvasesAndTheirTiles)
{
    lip::OwnedImage image(TileTest::fTileDefTestImage().mBytes);
    tPinList pins;
    ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins), lip::tLoadResult::cOk);
    auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
    ASSERT_NE(scene.mTilePackagePath.get(), nullptr);
    EXPECT_EQ(scene.mTilePackagePath.get()->mClassId, Rtti::FixedId::tTilePackage);

    ASSERT_EQ(scene.mObjects.fCount(), 1u);
    const lip::tEntityDef& object = *scene.mObjects[0].get();
    EXPECT_EQ(fAsTileEntityDef(object), nullptr);
    const tTileCanvasEntityDef* canvas = fAsTileCanvasEntityDef(object);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->mTileSetGuid, 77u);
    ASSERT_EQ(canvas->mTileDefs.fCount(), 2u);

    const tTileEntityDef& first = *canvas->mTileDefs[0].get();
    // The cast starts two bases down, at the plain entity definition, and must give back the very
    // same tile, so the comparison is by address.
    EXPECT_EQ(fAsTileEntityDef(first.base.base), &first);
    EXPECT_EQ(fAsTileCanvasEntityDef(first.base.base), nullptr);
    // A tile is a scene reference as far as the shared definition code is concerned.
    EXPECT_EQ(fAsSceneRefEntityDef(first.base.base), &first.base);
    EXPECT_EQ(first.mTileType, 0u);
    ASSERT_NE(first.mIdString.get(), nullptr);
    EXPECT_EQ(first.mIdString.get()->fStringId(), tStringPtr("twin").fId());
    EXPECT_EQ(first.mTileScripts.fCount(), 0u);
    // The loader has not filled this word; a stored value other than zero would have refused the
    // image.
    EXPECT_EQ(first.mTileSet.fHandle(), 0u);

    const tTileEntityDef& second = *canvas->mTileDefs[1].get();
    EXPECT_EQ(second.mTileType, 9u);
    EXPECT_EQ(second.mIdString.get(), nullptr);
    ASSERT_EQ(second.mTileScripts.fCount(), 1u);
    EXPECT_EQ(second.mTileScripts[0].get()->base.mClassId, Rtti::FixedId::tScriptFile);
    EXPECT_EQ(second.mTileScripts[0].get()->base.fPathId(), tFilePathPtr("tiles\\on.nutb").fId());
    // The unload takes the same pin list that the load filled.
    fUnloadInPlaceFile(scene.base, pins);
}

TEST(TilePackageOverride, HoldsOneReferenceUntilReplaced)
{
    const tResourcePtr a(new tResource({Rtti::FixedId::tTilePackage, tFilePathPtr("a.tiledb")}, {}));
    const tResourcePtr b(new tResource({Rtti::FixedId::tTilePackage, tFilePathPtr("b.tiledb")}, {}));
    EXPECT_FALSE(fTilePackageOverride());
    fSetTilePackageOverride(a);
    // One reference is the local pointer's, the other the override's.
    EXPECT_EQ(a->fRefCount(), 2u);
    fSetTilePackageOverride(a);
    // Setting the resource already held returns early, so the count does not climb.
    EXPECT_EQ(a->fRefCount(), 2u);
    EXPECT_EQ(fTilePackageOverride(), a);
    fSetTilePackageOverride(b);
    // Only the local reference to the replaced resource is left.
    EXPECT_EQ(a->fRefCount(), 1u);
    EXPECT_EQ(b->fRefCount(), 2u);
    // Not loaded: the override names no package yet.
    EXPECT_EQ(fLoadedTilePackage(fTilePackageOverride().fGetRawPtr()), nullptr);
    // An empty pointer clears the override; otherwise it would go on holding b after this test.
    fSetTilePackageOverride(tResourcePtr());
    EXPECT_FALSE(fTilePackageOverride());
    EXPECT_EQ(b->fRefCount(), 1u);
}
} // namespace Ekr
