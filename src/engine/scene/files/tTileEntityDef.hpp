#pragma once

// Stored tile definitions. A tile canvas definition lists the tiles of one canvas in spawn
// order; each tile definition is a scene-reference definition whose scene is not its own: it
// names a tile type of the canvas's tile package and, optionally, one variant by id, and the
// variant picked when the canvas spawns supplies the scene. Scripts listed with a tile run on
// it once it has spawned.

#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr
{
namespace lip
{
struct tTilePackage;

struct tTileEntityDef
{
    // A definition built in memory rather than loaded names no type.
    static constexpr u32 cNoTileType = 0xFFFFFFFFu;

    tSceneRefEntityDef base;
    Array<Ptr<tLoadInPlaceResourcePtr>> mTileScripts;
    u32 mTileType;
    // When set, the variant with this id; otherwise a weighted pick.
    Ptr<tLoadInPlaceStringPtr> mIdString;
    // Run-time room for the package; the canvas hands its package to each tile directly, so
    // the word stays as the loader left it (zero).
    Slot<tTilePackage> mTileSet;
};

struct tTileCanvasEntityDef
{
    tEntityDef base;
    Array<Ptr<tTileEntityDef>> mTileDefs;
    // The package the canvas was made for; informational, never compared.
    u32 mTileSetGuid;
};

static_assert(sizeof(tTileEntityDef) == Rtti::FixedSize::tTileEntityDef && alignof(tTileEntityDef) == 4);
static_assert(offsetof(tTileEntityDef, mTileScripts) == 188 && offsetof(tTileEntityDef, mTileType) == 196 &&
              offsetof(tTileEntityDef, mIdString) == 200 && offsetof(tTileEntityDef, mTileSet) == 204);
static_assert(sizeof(tTileCanvasEntityDef) == Rtti::FixedSize::tTileCanvasEntityDef &&
              alignof(tTileCanvasEntityDef) == 4);
static_assert(offsetof(tTileCanvasEntityDef, mTileDefs) == 176 &&
              offsetof(tTileCanvasEntityDef, mTileSetGuid) == 184);
} // namespace lip

// The definition when the record is of that class, else null.
const lip::tTileEntityDef* fAsTileEntityDef(const lip::tEntityDef& def) noexcept;
const lip::tTileCanvasEntityDef* fAsTileCanvasEntityDef(const lip::tEntityDef& def) noexcept;

// Enters the classes in the class table; again does nothing. The program's start-up calls it, so
// that the classes reach the program even where nothing else names this file.
void fRegisterTileEntityDefs() noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tTileEntityDef)
EKR_RTTI_DECLARE(Ekr::lip::tTileCanvasEntityDef)
