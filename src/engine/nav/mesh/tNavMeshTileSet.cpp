/*
 * Stores a manager's navigation tiers as the compressed layers in their tile caches and loads them
 * back, either through named archive records with Base64 text or through an in-memory set of plain
 * bytes. Mesh polygons are not stored; they are made again from the layers at load. Both loaders
 * free the manager's tiers, check the set header, create the tier objects, let each tier's cache
 * take its tiles, and only then build the taken tiles into the meshes. A fault before the build
 * leaves the manager without tiers and puts the reason in the refusal text, while a tile that
 * fails to build is merely left out.
 */
#include "engine/nav/mesh/tNavMeshTileSet.hpp"

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/Base64.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/xml/tNamedFieldSerializer.hpp"

#include <recastnavigation/DetourAlloc.h>

#include <charconv>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace Ekr::Pathfinding
{
namespace
{
// Used for saving, storing and counting alike, so the tile count in the header agrees with the
// tier 0 tiles that get written.
bool fHoldsTile(const tNavMeshCompressedTile& tile) noexcept
{
    return tile.mHeader != nullptr && tile.mDataSize != 0;
}

// The tiles each tier's cache took (their slots and references), built into the meshes once every
// stored tile was taken: a set refused on its last tile has handed none of them to the tile
// builder.
using tTakenTiles = std::vector<std::pair<size_t, tNavTileRef>>[cNumNavMeshTiers];

// Names the stored tile in a refusal.
void fRefuseTile(std::string* refusal, u32 tier, size_t slot, const char* why)
{
    if (refusal != nullptr)
    {
        *refusal = "tier " + std::to_string(tier) + ", tile slot " + std::to_string(slot) + ": " + why;
    }
}

// Builds the taken tiles. A tile whose layer the tile builder refuses (its cells make no
// polygons the mesh can hold) is left out of the mesh, the others are built; the first such tile
// is named in `refusal`, with how many more there were.
void fBuildTaken(tNavMeshManager& manager, const tTakenTiles& taken, std::string* refusal)
{
    u32 leftOut = 0;
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        for (const auto& [slot, ref] : taken[t])
        {
            const dtStatus status = manager.fTileCache(t)->fBuildNavMeshTile(ref, manager.fNavMesh(t));
            // The count goes up only on a failure, because && skips the right side otherwise, and
            // only the first failure sees 0 and writes the text. With three failures the first is
            // named and " (and 2 more)" is appended below.
            if (dtStatusFailed(status) && leftOut++ == 0)
            {
                fRefuseTile(
                    refusal, t, slot,
                    dtStatusDetail(status, DT_OUT_OF_MEMORY)
                        ? "no memory to build the tile; it is left out of the mesh"
                        : "layer cells that make no sound polygons; the tile is left out of the mesh");
            }
        }
    }
    // More than one failure means fRefuseTile has already set the text, so appending adds to this
    // load's message and not to an older one.
    if (leftOut > 1 && refusal != nullptr)
    {
        *refusal += " (and " + std::to_string(leftOut - 1) + " more)";
    }
}

// Copies a tile's bytes into the library's memory and hands them to the tier's cache, which
// owns them from then on. Null when the cache took the tile (its reference added to `taken`),
// else why it did not.
const char* fAddStoredTile(tNavMeshManager& manager, u32 tier, size_t slot, const u8* data, s32 size,
                           tTakenTiles& taken)
{
    // The cache later releases tile data with dtFree, so the bytes must come from dtAlloc and
    // cannot be the caller's buffer or a vector's storage.
    auto* copy = static_cast<u8*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
    if (copy == nullptr)
    {
        return "no memory for a tile";
    }
    std::memcpy(copy, data, static_cast<size_t>(size));
    tNavMeshTileCache& cache = *manager.fTileCache(tier);
    tNavTileRef ref = 0;
    const dtStatus status = cache.fAddTile(copy, size, true, &ref);
    if (dtStatusFailed(status))
    {
        // A refused tile still belongs to this function. The fault has to be asked for before
        // dtFree, since fLayerFault reads the bytes, and the copy has to be freed here because no
        // cache will do it. The text returned outlives the copy, so it must not point into it.
        const char* fault = cache.fLayerFault(copy, size);
        dtFree(copy);
        if (fault != nullptr)
        {
            return fault;
        }
        // The layer itself has no fault at this point, so what is left is a conflict with the
        // cache: its place is taken, or there is no free slot.
        return dtStatusDetail(status, DT_ALREADY_OCCUPIED) ? "two layers at one place"
                                                           : "more tiles than the tier has slots";
    }
    // The reference kept is the one the cache has just given out, not the stored one; fBuildTaken
    // finds the tile by it. The stored slot is kept beside it only to name the tile in a message.
    taken[tier].emplace_back(slot, ref);
    return nullptr;
}

// Why the header cannot set up the tiers, or null when it can.
const char* fHeaderFault(const tNavMeshSetHeader& header) noexcept
{
    // Kind and version are tested first, so that a foreign header is reported as such and not as
    // one with bad values.
    if (!header.fIsCurrent())
    {
        return "a set header of another kind or version";
    }
    return header.fIsSound() ? nullptr : "set header values out of range";
}

// The text is optional for callers, so null is accepted. An earlier text is replaced.
void fRefuse(std::string* refusal, const char* why)
{
    if (refusal != nullptr)
    {
        *refusal = why;
    }
}

// The slot is written without padding, as in "Tier_2_tilehead7". fParseTileName reads these names
// by fixed positions, so the two must change together.
std::string fTileName(u32 tier, const char* kind, s32 slot)
{
    return "Tier_" + std::to_string(tier) + "_" + kind + std::to_string(slot);
}

// "Tier_<t>_tilehead<j>" or "Tier_<t>_tile<j>": the tier, whether it is the head, the slot.
bool fParseTileName(const std::string& name, u32& tier, bool& head, s32& slot)
{
    static constexpr char prefix[] = "Tier_";
    // Eight characters are the prefix, the tier digit, the underscore and at least one more, which
    // keeps the fixed indexes and the compare at position 7 inside the string. The tier digit is
    // limited to 0 to 2, which must cover cNumNavMeshTiers.
    if (name.size() < 8 || name.compare(0, 5, prefix) != 0 || name[5] < '0' || name[5] > '2' ||
        name[6] != '_')
    {
        return false;
    }
    tier = static_cast<u32>(name[5] - '0');
    size_t digits = 0;
    // The longer word has to be tried first, because "tile" also matches the start of "tilehead".
    // The digits start at 7 + 8 = 15 after "tilehead" and at 7 + 4 = 11 after "tile".
    if (name.compare(7, 8, "tilehead") == 0)
    {
        head = true;
        digits = 15;
    }
    else if (name.compare(7, 4, "tile") == 0)
    {
        head = false;
        digits = 11;
    }
    else
    {
        return false;
    }
    // The first test refuses a name with no slot number and protects the index in the second. A
    // leading zero is refused unless it is the whole number: "Tier_0_tile0" passes,
    // "Tier_0_tile07" does not.
    if (digits >= name.size() || (name[digits] == '0' && name.size() > digits + 1))
    {
        return false;
    }
    const char* end = name.data() + name.size();
    const std::from_chars_result result = std::from_chars(name.data() + digits, end, slot);
    // The number must run to the end of the name, so "tile12a" fails, and one too large for s32
    // fails through the error code. The outputs may already be changed when this returns false, so
    // callers use them only on true.
    return result.ec == std::errc() && result.ptr == end && slot >= 0;
}

// Stops at the first tier that fails and leaves the earlier ones in place; the caller has to free
// them.
bool fCreateTiers(tNavMeshManager& manager, const tNavMeshSetHeader& header)
{
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        if (!manager.fCreateTierObjects(t, header))
        {
            return false;
        }
    }
    return true;
}

// The field names must match those in fSaveTileSet. Nothing is checked here; fHeaderFault does
// that afterwards, before any value is used to create a tier.
void fReadHeader(const tNamedFieldReader& reader, tNavMeshSetHeader& header)
{
    reader.fRead("Magic", header.mMagic);
    reader.fRead("Version", header.mVersion);
    reader.fRead("NumTiles", header.mNumTiles);
    Math::tVec3f orig(header.mOrig[0], header.mOrig[1], header.mOrig[2]);
    reader.fRead("Orig", orig);
    header.mOrig[0] = orig.x;
    header.mOrig[1] = orig.y;
    header.mOrig[2] = orig.z;
    reader.fRead("TileWidth", header.mTileWidth);
    reader.fRead("TileHeight", header.mTileHeight);
    reader.fRead("MaxTiles", header.mMaxTiles);
    reader.fRead("MaxPolys", header.mMaxPolys);
    reader.fRead("CellSize", header.mCellSize);
    reader.fRead("CellHeight", header.mCellHeight);
    reader.fRead("WalkableHeight", header.mWalkableHeight, cNumNavMeshTiers);
    reader.fRead("WalkableRadius", header.mWalkableRadius, cNumNavMeshTiers);
    reader.fRead("WalkableClimb", header.mWalkableClimb, cNumNavMeshTiers);
    reader.fRead("MaxSimplificationError", header.mMaxSimplificationError);
}
} // namespace

// The origin, grid, cell sizes and slot budget come from tier 0 alone and stand for all tiers;
// only the walkable height, radius and climb are kept per tier. Without a tier 0 cache just the
// magic and version are set, so callers pass in a cleared header.
void fFillSetHeader(const tNavMeshManager& manager, tNavMeshSetHeader& header)
{
    header.mMagic = cNavMeshSetMagic;
    header.mVersion = cNavMeshSetVersion;
    const tNavMeshTileCache* cache0 = manager.fTileCache(0);
    if (cache0 == nullptr)
    {
        return;
    }
    const dtTileCacheParams& params = cache0->fParams();
    std::memcpy(header.mOrig, params.orig, sizeof(header.mOrig));
    header.mTileWidth = static_cast<u32>(params.width);
    header.mTileHeight = static_cast<u32>(params.height);
    header.mMaxTiles = params.maxTiles;
    header.mCellSize = params.cs;
    header.mCellHeight = params.ch;
    header.mMaxSimplificationError = params.maxSimplificationError;
    if (const dtNavMesh* mesh = manager.fNavMesh(0))
    {
        header.mMaxPolys = mesh->getParams()->maxPolys;
    }
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        const tNavMeshTileCache* cache = manager.fTileCache(t);
        header.mWalkableHeight[t] = cache != nullptr ? cache->fParams().walkableHeight : 0.f;
        header.mWalkableRadius[t] = cache != nullptr ? cache->fParams().walkableRadius : 0.f;
        header.mWalkableClimb[t] = cache != nullptr ? cache->fParams().walkableClimb : 0.f;
    }
    // Counts tier 0's filled slots, not its slot total: five slots with two free ones give 3.
    // fLoadFromTiles refuses a set whose tier 0 does not match this number.
    header.mNumTiles = 0;
    for (s32 i = 0; i < cache0->fTileCount(); ++i)
    {
        header.mNumTiles += fHoldsTile(cache0->fTile(i)) ? 1 : 0;
    }
}

// Writes the header record, then for each filled slot a head record and a separate Base64 text
// element. Free slots are skipped but the others keep their numbers, so slots 0 and 4 give "tile0"
// and "tile4". A tier without a mesh or a cache writes no tiles.
void fSaveTileSet(const tNavMeshManager& manager, tNamedFieldWriter& writer)
{
    tNavMeshSetHeader header{};
    fFillSetHeader(manager, header);
    writer.fBeginRecord("NavMeshSetHeader");
    writer.fWrite("Magic", header.mMagic);
    writer.fWrite("Version", header.mVersion);
    writer.fWrite("NumTiles", header.mNumTiles);
    writer.fWrite("Orig", Math::tVec3f(header.mOrig[0], header.mOrig[1], header.mOrig[2]));
    writer.fWrite("TileWidth", header.mTileWidth);
    writer.fWrite("TileHeight", header.mTileHeight);
    writer.fWrite("MaxTiles", header.mMaxTiles);
    writer.fWrite("MaxPolys", header.mMaxPolys);
    writer.fWrite("CellSize", header.mCellSize);
    writer.fWrite("CellHeight", header.mCellHeight);
    writer.fWrite("WalkableHeight", header.mWalkableHeight, cNumNavMeshTiers);
    writer.fWrite("WalkableRadius", header.mWalkableRadius, cNumNavMeshTiers);
    writer.fWrite("WalkableClimb", header.mWalkableClimb, cNumNavMeshTiers);
    writer.fWrite("MaxSimplificationError", header.mMaxSimplificationError);
    writer.fEndRecord();
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        const tNavMeshTileCache* cache = manager.fTileCache(t);
        if (manager.fNavMesh(t) == nullptr || cache == nullptr)
        {
            continue;
        }
        for (s32 j = 0; j < cache->fTileCount(); ++j)
        {
            const tNavMeshCompressedTile& tile = cache->fTile(j);
            if (!fHoldsTile(tile))
            {
                continue;
            }
            writer.fBeginRecord(fTileName(t, "tilehead", j).c_str());
            writer.fWrite("TileRef", cache->fTileRef(j));
            writer.fWrite("DataSize", tile.mDataSize);
            writer.fEndRecord();
            std::string text;
            fBase64Encode(tile.mData, static_cast<u32>(tile.mDataSize), text, false);
            writer.fWrite(fTileName(t, "tile", j).c_str(), text);
        }
    }
}

// A false return leaves the manager without tiers, whatever it held before. A true return can
// still come with text in `refusal`, when fBuildTaken left tiles out of the mesh. The crowd is not
// started here, unlike in fLoadFromTiles.
bool fLoadTileSet(tNavMeshManager& manager, const tNamedFieldReader& reader, std::string* refusal)
{
    manager.fFreeTiers();
    tNavMeshSetHeader header{};
    // A copy enters the header record, so that `reader` stays at the enclosing element, whose
    // children are walked below.
    tNamedFieldReader headerReader = reader;
    if (!headerReader.fBeginRecord("NavMeshSetHeader"))
    {
        fRefuse(refusal, "no set header");
        return false;
    }
    fReadHeader(headerReader, header);
    if (const char* fault = fHeaderFault(header))
    {
        fRefuse(refusal, fault);
        return false;
    }
    if (!fCreateTiers(manager, header))
    {
        manager.fFreeTiers();
        fRefuse(refusal, "its tiers cannot be made");
        return false;
    }
    // One pass over the archive's elements: each tier's heads and tiles by slot.
    std::map<std::pair<u32, s32>, std::pair<tXmlNode, tXmlNode>> slots;
    tXmlNodeArray children;
    reader.fCurrent().fChildren(children);
    for (const tXmlNode& child : children)
    {
        std::string name;
        u32 tier = 0;
        bool head = false;
        s32 slot = 0;
        // Elements with other names, the set header among them, and slots at or past the budget
        // are passed over, not refused. With MaxTiles 128 the last slot read is 127.
        if (!child.fName(name) || !fParseTileName(name, tier, head, slot) || slot >= header.mMaxTiles)
        {
            continue;
        }
        // Head and data may come in any order in the archive and meet here under their tier and
        // slot. The map's order then has the caches take tiles by tier and rising slot. If a name
        // occurs twice, the first element is kept.
        std::pair<tXmlNode, tXmlNode>& entry = slots[{tier, slot}];
        tXmlNode& node = head ? entry.first : entry.second;
        if (node.fIsNull())
        {
            node = child;
        }
    }
    tGrowableArray<u8> bytes;
    tTakenTiles taken;
    for (const auto& [key, nodes] : slots)
    {
        // A head without its data, or data without its head, is skipped and does not fail the
        // load.
        if (nodes.first.fIsNull() || nodes.second.fIsNull())
        {
            continue;
        }
        const tNamedFieldReader head(nodes.first);
        u32 tileRef = 0;
        s32 dataSize = 0;
        head.fRead("TileRef", tileRef);
        head.fRead("DataSize", dataSize);
        // The stored reference serves only as a mark that the slot was filled; the cache gives the
        // tile a new one.
        if (tileRef == 0 || dataSize == 0)
        {
            continue;
        }
        std::ostringstream text;
        nodes.second.fWriteText(text);
        const std::string encoded = text.str();
        fBase64Decode(encoded.data(), static_cast<u32>(encoded.size()), bytes, false);
        // A tile that brings fewer bytes than it claims would be read past its end.
        const char* fault = dataSize < 0 || bytes.fCount() < static_cast<u32>(dataSize)
                                ? "a tile claiming more bytes than it holds"
                                : fAddStoredTile(manager, key.first, static_cast<size_t>(key.second),
                                                 bytes.fBegin(), dataSize, taken);
        if (fault != nullptr)
        {
            manager.fFreeTiers();
            fRefuseTile(refusal, key.first, static_cast<size_t>(key.second), fault);
            return false;
        }
    }
    // Has to come after the loop: until every stored tile is taken, a fault can still drop the
    // whole set.
    fBuildTaken(manager, taken, refusal);
    return true;
}

// Needs a mesh and a cache in every tier. On false, `out` may already hold the header and the
// earlier tiers, so it should not be used.
bool fStoreToEntityDef(const tNavMeshManager& manager, tNavMeshStoredSet& out)
{
    out.mHeader = tNavMeshSetHeader{};
    fFillSetHeader(manager, out.mHeader);
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        const tNavMeshTileCache* cache = manager.fTileCache(t);
        if (manager.fNavMesh(t) == nullptr || cache == nullptr)
        {
            return false;
        }
        std::vector<tNavMeshStoredTile>& tiles = out.mTiers[t];
        // One entry for each slot, free ones included, so that the index in the vector is the slot
        // number.
        tiles.assign(static_cast<size_t>(cache->fTileCount()), tNavMeshStoredTile{});
        for (s32 j = 0; j < cache->fTileCount(); ++j)
        {
            const tNavMeshCompressedTile& tile = cache->fTile(j);
            if (!fHoldsTile(tile))
            {
                continue;
            }
            tNavMeshStoredTile& stored = tiles[static_cast<size_t>(j)];
            stored.mTileRef = cache->fTileRef(j);
            stored.mDataSize = tile.mDataSize;
            // The bytes are copied, so the stored set stays valid after the cache's tiles are
            // freed.
            stored.mData.assign(tile.mData, tile.mData + tile.mDataSize);
        }
    }
    return true;
}

// False has two meanings: with a bad set the tiers are gone, but when only the crowd fails to
// start they remain and no reason for it is written to `refusal`.
bool fLoadFromTiles(tNavMeshManager& manager, const tNavMeshSetHeader& header,
                    const std::vector<tNavMeshTileView> (&tiers)[cNumNavMeshTiers], std::string* refusal)
{
    manager.fFreeTiers();
    if (const char* fault = fHeaderFault(header))
    {
        fRefuse(refusal, fault);
        return false;
    }
    // The header counts tier 0's tiles; each tier keeps at most its budget of slots.
    s32 tierZeroTiles = 0;
    for (const tNavMeshTileView& tile : tiers[0])
    {
        tierZeroTiles += tile.mTileRef != 0 && tile.mDataSize != 0 ? 1 : 0;
    }
    // This check and the next come before any tier is created, so their refusals have nothing to
    // free. Views for slots 0 to 2 with the middle one empty count as 2, and the header must say
    // 2.
    if (tierZeroTiles != header.mNumTiles)
    {
        fRefuse(refusal, "a tile count that is not tier 0's");
        return false;
    }
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        // A tier may use the budget exactly. Empty views count too, since it is the number of
        // slots that is compared.
        if (tiers[t].size() > static_cast<size_t>(header.mMaxTiles))
        {
            fRefuse(refusal, "more tile slots than the set header's budget");
            return false;
        }
    }
    tTakenTiles taken;
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        if (!manager.fCreateTierObjects(t, header))
        {
            manager.fFreeTiers();
            fRefuse(refusal, "its tiers cannot be made");
            return false;
        }
        for (size_t slot = 0; slot < tiers[t].size(); ++slot)
        {
            const tNavMeshTileView& tile = tiers[t][slot];
            // An empty slot.
            if (tile.mTileRef == 0 || tile.mDataSize == 0)
            {
                continue;
            }
            // The size and pointer are tested before fAddStoredTile runs, because it copies that
            // many bytes unchecked. A buffer longer than the claimed size is accepted and its tail
            // ignored.
            const char* fault = tile.mDataSize < 0 || tile.mData == nullptr ||
                                        static_cast<u32>(tile.mDataSize) > tile.mDataCount
                                    ? "a tile claiming more bytes than it holds"
                                    : fAddStoredTile(manager, t, slot, tile.mData, tile.mDataSize, taken);
            if (fault != nullptr)
            {
                manager.fFreeTiers();
                fRefuseTile(refusal, t, slot, fault);
                return false;
            }
        }
    }
    fBuildTaken(manager, taken, refusal);
    // The tiers stay when the crowd does not start: the set was sound.
    return manager.fInitCrowd();
}

// The views only point into `set`, which must stay unchanged during the call; it may go
// afterwards, because each taken tile is copied. Empty entries are passed on as well, to keep the
// slot numbers in step.
bool fLoadFromEntityDef(tNavMeshManager& manager, const tNavMeshStoredSet& set, std::string* refusal)
{
    std::vector<tNavMeshTileView> tiers[cNumNavMeshTiers];
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        for (const tNavMeshStoredTile& tile : set.mTiers[t])
        {
            // The byte count is the vector's real size, not the stored one, so fLoadFromTiles can
            // test the claimed size against what is there.
            tiers[t].push_back(
                {tile.mTileRef, tile.mDataSize, tile.mData.data(), static_cast<u32>(tile.mData.size())});
        }
    }
    return fLoadFromTiles(manager, set.mHeader, tiers, refusal);
}
} // namespace Ekr::Pathfinding
