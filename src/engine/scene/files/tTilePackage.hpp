#pragma once

// The stored form of a tile package (".tiledb"): for each tile type a set of weighted
// variants, each variant a scene file. Tile canvases pick one variant per tile, by id or at
// random, from the game's objective generator or, while a fixed tile seed is set, from the
// package's own generator reseeded by every canvas.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

namespace Ekr
{
class tRandom;

namespace lip
{
namespace Runtime
{
struct tRandom;
} // namespace Runtime

struct tTilePackage
{
    // One variant of a tile type.
    struct tTileDef
    {
        Ptr<tLoadInPlaceResourcePtr> mEkrml;
        Ptr<tLoadInPlaceResourcePtr> mTexture;
        Ptr<tLoadInPlaceStringPtr> mIdString;
        f32 mWeight;
        Math::tVec2u mDims;
    };

    struct tTileType
    {
        f32 mTotalWeight;
        Array<tTileDef> mTileDefs;
    };

    tLoadInPlaceFileBase base;
    u32 mGuid;
    Array<tTileType> mTileDefsByType;
    // The package's own generator state; set by a canvas before it is used.
    RuntimeObject<Runtime::tRandom, 4> mGenerator;
    // Set while the package's generator, not the game's, serves the picks.
    u32 mUseSpecificGen;
};

static_assert(sizeof(tTilePackage) == Rtti::FixedSize::tTilePackage && alignof(tTilePackage) == 4);
static_assert(offsetof(tTilePackage, mGuid) == 96 && offsetof(tTilePackage, mTileDefsByType) == 100 &&
              offsetof(tTilePackage, mGenerator) == 108 && offsetof(tTilePackage, mUseSpecificGen) == 112);
static_assert(sizeof(tTilePackage::tTileType) == 12 && offsetof(tTilePackage::tTileType, mTileDefs) == 4);
static_assert(sizeof(tTilePackage::tTileDef) == 24 && offsetof(tTilePackage::tTileDef, mTexture) == 4 &&
              offsetof(tTilePackage::tTileDef, mIdString) == 8 &&
              offsetof(tTilePackage::tTileDef, mWeight) == 12 &&
              offsetof(tTilePackage::tTileDef, mDims) == 16);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tTilePackage)
EKR_RTTI_DECLARE(Ekr::lip::tTilePackage::tTileType)
EKR_RTTI_DECLARE(Ekr::lip::tTilePackage::tTileDef)

namespace Ekr
{
namespace lip
{
inline constexpr u32 cTilePackageVersion = 1;
inline const tLoadInPlaceFileType cTilePackageFileType{Rtti::FixedId::tTilePackage, cTilePackageVersion,
                                                       cTilePackageVersion,
                                                       &Rtti::fDescriptorOf<tTilePackage>};
} // namespace lip

using tTileDef = lip::tTilePackage::tTileDef;

// A weighted pick among the type's variants: one draw in [0, 1) scaled by the total weight,
// even for a type without variants; the first variant whose weight reaches what is left of
// the draw. Null for a type without variants, one beyond the package's types, or weights that
// fall short of the total.
const tTileDef* fPickTileDef(const lip::tTilePackage& package, u32 type, tRandom& random);
// The first variant of the type whose id is set and equals the id; no draw.
const tTileDef* fFindTileDef(const lip::tTilePackage& package, u32 type, const tStringPtr& id);
// The pick a tile makes: by id when it has one, else from the package's generator while the
// package says so, else from the game's objective generator.
const tTileDef* fChooseTileDef(lip::tTilePackage& package, u32 type, const tStringPtr& id);
// What every canvas does before its tiles pick: with the fixed tile seed on, reseed the
// package's generator and make the picks use it; otherwise make them use the game's.
void fPrepareTilePicks(lip::tTilePackage& package);

// The fixed tile seed, for the whole run; it takes effect at the next canvas.
void fSetFixedTileSeed(u32 seed) noexcept;
void fClearFixedTileSeed() noexcept;
// True while the seed is on.
bool fFixedTileSeed(u32& seed) noexcept;

// The tile-package override: while set, every canvas uses this package whatever its parent,
// and scene files leave their own tile packages unloaded. Setting a different resource
// releases the old one. Whoever sets it clears it before the resource's depot goes.
void fSetTilePackageOverride(const tResourcePtr& package);
// A new reference to the override, or null.
tResourcePtr fTilePackageOverride();
// The package a resource holds once loaded, else null.
lip::tTilePackage* fLoadedTilePackage(const tResource* resource) noexcept;
} // namespace Ekr
