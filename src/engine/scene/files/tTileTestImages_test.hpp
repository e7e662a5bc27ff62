/*
 * Writes tile packages and scenes into memory in their file layout, so that the tile tests can
 * work from bytes rather than from files. Each builder starts an ImageWriter with the root type
 * and the file header, appends arrays, records and strings, links them by offset, and takes the
 * bytes from fFinish last. Positions are u32 offsets and not C++ pointers, because no live objects
 * are built here. fCanvasSceneImage also returns the offsets of the canvas and its tiles, which
 * lets a test find a field in the bytes again.
 */
#pragma once

// Images shared by the tile tests: a scene whose one object is a tile canvas.

#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tTileEntityDef.hpp"
#include "engine/scene/files/tTilePackage.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <map>
#include <string>
#include <vector>

namespace Ekr::TileTest
{
// A null mId or mName leaves that pointer field unwritten. Both are borrowed, so the text has to
// outlive the call that builds the image.
struct tTileSpec
{
    u32 mType = 0;
    const char* mId = nullptr;
    const char* mName = nullptr;
    std::vector<std::string> mScripts;
};

// Only the id can be left out, by a null; the scene path is written for every variant.
struct tVariantSpec
{
    f32 mWeight = 1.f;
    const char* mId = nullptr;
    std::string mScene;
};

// A package whose types hold the variants given, each type's total the sum of its weights.
inline std::vector<u8> fPackageImage(const std::vector<std::vector<tVariantSpec>>& types)
{
    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tTilePackage>();
    writer.fFileHeader(Rtti::FixedId::tTilePackage, cTilePackageVersion);
    const u32 typeRun =
        writer.fArray<tTilePackage::tTileType>(offsetof(tTilePackage, mTileDefsByType), static_cast<u32>(types.size()));
    std::map<std::string, u32> entries;
    for (u32 t = 0; t < types.size(); ++t)
    {
        const u32 type = typeRun + t * static_cast<u32>(sizeof(tTilePackage::tTileType));
        f32 total = 0.f;
        const u32 count = static_cast<u32>(types[t].size());
        // A type without variants gets no array. defs is then 0 but unused, as the loop below does
        // not run.
        const u32 defs =
            count != 0 ? writer.fArray<tTileDef>(type + offsetof(tTilePackage::tTileType, mTileDefs), count) : 0;
        for (u32 v = 0; v < count; ++v)
        {
            const tVariantSpec& spec = types[t][v];
            const u32 def = defs + v * static_cast<u32>(sizeof(tTileDef));
            total += spec.mWeight;
            writer.fWrite<f32>(def + offsetof(tTileDef, mWeight), spec.mWeight);
            if (spec.mId != nullptr)
            {
                writer.fPoint(def + offsetof(tTileDef, mIdString), writer.fStringEntry(spec.mId));
            }
            // One table entry per scene, as the tools write it.
            auto [entry, added] = entries.try_emplace(spec.mScene, 0u);
            // try_emplace adds the 0 placeholder only for a scene not met before, in this type or
            // an earlier one. A repeated scene finds the offset stored the first time.
            if (added)
            {
                entry->second = writer.fResourcePtrEntry(Rtti::FixedId::tSceneGraphFile, spec.mScene);
            }
            writer.fPoint(def + offsetof(tTileDef, mEkrml), entry->second);
        }
        // Written at the type's own offset, so the total has to stay the first member of
        // tTileType. Weights 1 and 3 give 4.
        writer.fWrite<f32>(type, total);
    }
    return writer.fFinish();
}

// A scene with a name and nothing in it.
inline std::vector<u8> fNamedSceneImage(const char* name)
{
    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    writer.fPoint(offsetof(tSceneGraphFile, mProperties) + offsetof(tEntityDefProperties, mName),
                  writer.fStringEntry(name));
    return writer.fFinish();
}

// The u32 members are offsets into mBytes; mTiles keeps the order of the specs.
struct tCanvasImage
{
    std::vector<u8> mBytes;
    u32 mCanvas = 0;
    u32 mTileField = 0;
    std::vector<u32> mTiles;
};

// A scene named "level" whose tile package is `packagePath` (none when empty) and whose one
// object is a canvas named "canvas" with the tiles, each moved one unit further along x.
inline tCanvasImage fCanvasSceneImage(const std::vector<tTileSpec>& tiles, const std::string& packagePath)
{
    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    const u32 props = offsetof(tSceneGraphFile, mProperties);
    writer.fPoint(props + offsetof(tEntityDefProperties, mName), writer.fStringEntry("level"));
    if (!packagePath.empty())
    {
        writer.fPoint(offsetof(tSceneGraphFile, mTilePackagePath),
                      writer.fResourceIdEntry(Rtti::FixedId::tTilePackage, packagePath));
    }
    const u32 objects = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), 1);
    tCanvasImage image;
    image.mCanvas = writer.fRecords<tTileCanvasEntityDef>(1);
    writer.fPoint(objects, image.mCanvas);
    // The properties of an entity start 4 bytes into its record; the tile names below use the same
    // shift.
    writer.fPoint(image.mCanvas + offsetof(tEntityDefProperties, mName) + 4, writer.fStringEntry("canvas"));
    writer.fWrite(image.mCanvas + offsetof(tEntityDef, mObjectToLocal), Math::tMat3f::cIdentity);
    writer.fWrite<u32>(image.mCanvas + offsetof(tTileCanvasEntityDef, mTileSetGuid), 77);
    image.mTileField = image.mCanvas + offsetof(tTileCanvasEntityDef, mTileDefs);
    const u32 pointers = writer.fArray<Ptr<tTileEntityDef>>(image.mTileField, static_cast<u32>(tiles.size()));
    for (u32 i = 0; i < tiles.size(); ++i)
    {
        const tTileSpec& spec = tiles[i];
        const u32 tile = writer.fRecords<tTileEntityDef>(1);
        image.mTiles.push_back(tile);
        // A pointer slot in the image is 4 bytes wide, so tile 2 is linked from pointers + 8.
        writer.fPoint(pointers + 4 * i, tile);
        Math::tMat3f place = Math::tMat3f::cIdentity;
        // The first tile stands at x = 1 and the second at x = 2, so none keeps the identity
        // matrix and each can be told by its place.
        place.fSetTranslation(Math::tVec3f(static_cast<f32>(i + 1), 0.f, 0.f));
        writer.fWrite(tile + offsetof(tEntityDef, mObjectToLocal), place);
        if (spec.mName != nullptr)
        {
            writer.fPoint(tile + 4 + offsetof(tEntityDefProperties, mName), writer.fStringEntry(spec.mName));
        }
        writer.fWrite<u32>(tile + offsetof(tTileEntityDef, mTileType), spec.mType);
        if (spec.mId != nullptr)
        {
            writer.fPoint(tile + offsetof(tTileEntityDef, mIdString), writer.fStringEntry(spec.mId));
        }
        const u32 scripts = writer.fArray<Ptr<tLoadInPlaceResourcePtr>>(
            tile + offsetof(tTileEntityDef, mTileScripts), static_cast<u32>(spec.mScripts.size()));
        for (u32 s = 0; s < spec.mScripts.size(); ++s)
        {
            writer.fPoint(scripts + 4 * s, writer.fResourcePtrEntry(Rtti::FixedId::tScriptFile, spec.mScripts[s]));
        }
    }
    image.mBytes = writer.fFinish();
    return image;
}

// Two tiles: type 0 named "first" with the id "twin"; type 9 with one script.
inline tCanvasImage fTileDefTestImage()
{
    // Between them the two tiles cover a set and a null id, a set and a null name, and an empty
    // and a filled script list.
    return fCanvasSceneImage({{0, "twin", "first", {}}, {9, nullptr, nullptr, {"tiles\\on.nutb"}}},
                             "tiles\\set.tiledb");
}
} // namespace Ekr::TileTest
