/*
 * Lays a stored tile set out as the image of a scene file with a single object. Each record or
 * array is reserved first and then filled through the offset the writer hands back, so the steps
 * run from the outside in: root, object, tiers, tiles, bytes. The set's header goes in unchanged,
 * and tiers and tiles keep the index they have in the set.
 */
#include "navbake/NavMeshSceneImage.hpp"

#include "engine/scene/files/tNavMeshEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

namespace Ekr::Tools
{
std::vector<u8> fNavMeshSceneImage(const Pathfinding::tNavMeshStoredSet& set)
{
    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    // Identity is its own inverse, so this matrix and its stored inverse agree, as do the object's
    // two below.
    writer.fWrite<Math::tMat3f>(offsetof(tSceneGraphFile, mSkeletonBinding), Math::tMat3f::cIdentity);
    writer.fWrite<Math::tMat3f>(offsetof(tSceneGraphFile, mSkeletonBindingInv), Math::tMat3f::cIdentity);
    const u32 objects = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), 1);
    const u32 def = writer.fRecords<tNavMeshEntityDef>(1);
    writer.fPoint(objects, def);
    writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), Math::tMat3f::cIdentity);
    writer.fWrite(def + offsetof(tEntityDef, mLocalToObject), Math::tMat3f::cIdentity);
    writer.fWrite(def + offsetof(tNavMeshEntityDef, mNavMeshSetHeader), set.mHeader);
    for (u32 t = 0; t < Pathfinding::cNumNavMeshTiers; ++t)
    {
        const std::vector<Pathfinding::tNavMeshStoredTile>& stored = set.mTiers[t];
        // The tier's record is found by offset: tier 2 begins two tNavMeshTierSerializeData after
        // the first, and mTiles lies inside it.
        const u32 field = def + offsetof(tNavMeshEntityDef, mNavMeshSerializeTierDatas) +
                          t * sizeof(tNavMeshTierSerializeData) + offsetof(tNavMeshTierSerializeData, mTiles);
        // A tier without tiles gets no array, and its field is not written.
        if (stored.empty())
        {
            continue;
        }
        const u32 tiles = writer.fArray<tNavMeshTile>(field, static_cast<u32>(stored.size()));
        for (u32 i = 0; i < stored.size(); ++i)
        {
            const u32 tile = tiles + i * static_cast<u32>(sizeof(tNavMeshTile));
            writer.fWrite(tile + offsetof(tNavMeshTile, mTileHeader),
                          tNavMeshTileHeader{stored[i].mTileRef, stored[i].mDataSize});
            // A slot without data still has its header written and keeps its place, so the tiles
            // after it stay at their index.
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
} // namespace Ekr::Tools
