/*
 * Exercises both stored forms of the tile sets against the navigation-mesh manager's single
 * instance, using the small level that the fixture builds. A typical test builds the level, takes
 * the set out as text or as an in-memory copy, changes a field, a tile or a layer, loads it back
 * and checks the tiers, the meshes and the refusal text. The manager is shared state, so what one
 * load leaves behind is what the next one starts from. Tests that expect a refusal therefore often
 * load a sound set first, to show that the refusal frees it. The last test feeds in randomly
 * damaged sets and then requires a sound one to load.
 */
#include "engine/nav/mesh/tNavMeshTileSet.hpp"

#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"
#include "engine/nav/mesh/tNavMeshTileSupport.hpp"
#include "engine/xml/tNamedFieldSerializer.hpp"
#include "engine/xml/tXml.hpp"

#include <recastnavigation/DetourAlloc.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace Ekr::Pathfinding
{
namespace
{
// Counts the occupied slots of a tier's cache. A tier without a cache gives -1, so a missing tier
// cannot be mistaken for one with no tiles, which gives 0.
s32 fTileCount(u32 tier)
{
    const tNavMeshTileCache* cache = tNavMeshManager::fInstance().fTileCache(tier);
    if (cache == nullptr)
    {
        return -1;
    }
    s32 count = 0;
    // The cache's own fTileCount is used here as the number of slots; a slot without a layer
    // header is empty and adds nothing.
    for (s32 i = 0; i < cache->fTileCount(); ++i)
    {
        count += cache->fTile(i).mHeader != nullptr ? 1 : 0;
    }
    return count;
}

// Gives the text form of whatever tiers the manager holds now, under a root element made for the
// purpose.
std::string fSaveText()
{
    tXmlWriter writer;
    tNamedFieldWriter fields(writer.fCreateRoot("NavMeshSet"));
    fSaveTileSet(tNavMeshManager::fInstance(), fields);
    return writer.fText();
}

// Text that does not parse never reaches fLoadTileSet, so the tiers are freed here. Callers can
// then expect the same state, false and no mesh, whether the XML or the tile set was at fault.
bool fLoadText(const std::string& text)
{
    tXmlReader reader;
    if (!reader.fParse(text))
    {
        tNavMeshManager::fInstance().fFreeTiers();
        return false;
    }
    return fLoadTileSet(tNavMeshManager::fInstance(), tNamedFieldReader(reader.fRoot()));
}

// The stored tiles of every tier in slot order, for comparing two loads.
std::vector<std::vector<u8>> fTileBytes()
{
    tNavMeshStoredSet set;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // returns one.
    EXPECT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    std::vector<std::vector<u8>> bytes;
    for (const std::vector<tNavMeshStoredTile>& tier : set.mTiers)
    {
        for (const tNavMeshStoredTile& tile : tier)
        {
            // Empty slots are dropped and the tiers run together, so two results compare equal
            // when the same tiles come in the same order, even if their slot numbers differ.
            if (tile.mTileRef != 0)
            {
                bytes.push_back(tile.mData);
            }
        }
    }
    return bytes;
}

// Finds the text between the first opening and the first closing tag of a name. It matches only
// tags without attributes, and a missing element gives the same empty string as an empty one.
std::string fElementText(const std::string& xml, const std::string& name)
{
    const size_t open = xml.find("<" + name + ">");
    const size_t close = xml.find("</" + name + ">");
    if (open == std::string::npos || close == std::string::npos)
    {
        return std::string();
    }
    // The 2 stands for the angle brackets: for Magic the opening tag is 5 + 2 = 7 characters long,
    // and the content starts right after it.
    const size_t start = open + name.size() + 2;
    return xml.substr(start, close - start);
}
} // namespace

using NavMeshTileSet = NavTestLevel;

// The header values are checked as text, because a change in how numbers are written would still
// survive a save and load by the same code.
TEST_F(NavMeshTileSet, TextFormRoundTrips)
{
    ASSERT_TRUE(fBuild());
    const std::vector<std::vector<u8>> built = fTileBytes();
    // Nine tiles in each of three tiers.
    ASSERT_EQ(built.size(), 27u);
    const std::string text = fSaveText();

    EXPECT_EQ(fElementText(text, "Magic"), "1297302868");
    EXPECT_EQ(fElementText(text, "NumTiles"), "9");
    EXPECT_EQ(fElementText(text, "CellSize"), "0.3");
    EXPECT_EQ(fElementText(text, "Orig"), "0 -1 0");
    EXPECT_NE(text.find("<WalkableRadius>"), std::string::npos);
    // Base64 breaks after the first group, then after every 57 bytes (76 characters); the
    // document keeps the CR LF as character references.
    const std::string tile = fElementText(text, "Tier_1_tile3");
    const std::string crlf = "&#x0D;&#x0A;";
    std::vector<size_t> lengths;
    // Records the length of each run that ends in a line break; the tail after the last break is
    // not recorded. Three bytes make the first 4 characters, and 57 bytes make 57 / 3 * 4 = 76 in
    // the following lines.
    for (size_t from = 0, at; (at = tile.find(crlf, from)) != std::string::npos; from = at + crlf.size())
    {
        lengths.push_back(at - from);
    }
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_EQ(lengths[0], 4u);
    EXPECT_EQ(lengths[1], 76u);
    EXPECT_EQ(lengths[2], 76u);

    // With the tiers gone, the tiles compared below can only have come from the text.
    tNavMeshManager::fInstance().fFreeTiers();
    ASSERT_TRUE(fLoadText(text));
    EXPECT_EQ(fTileBytes(), built);
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_TRUE(fOnMesh(t, Math::tVec3f(12.f, 0.f, 12.f))) << t;
    }
    // The text path leaves the crowd alone.
    EXPECT_FALSE(tNavMeshManager::fInstance().fCrowd().fIsInitialised());
}

// The in-memory form differs from the text form in one effect: loading it also starts the crowd.
TEST_F(NavMeshTileSet, LevelFormRoundTripsAndStartsTheCrowd)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    EXPECT_EQ(set.mHeader.mNumTiles, 9);
    // The stored tier keeps its empty slots, so its size is the slot count, 64, and not the nine
    // tiles in it.
    EXPECT_EQ(set.mTiers[2].size(), 64u);
    // Taken before the load, which frees the tiers and replaces them with those of the set.
    const std::vector<std::vector<u8>> built = fTileBytes();
    ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set));
    EXPECT_EQ(fTileBytes(), built);
    EXPECT_TRUE(tNavMeshManager::fInstance().fCrowd().fIsInitialised());
}

// NumTiles counts tier 0's tiles and is no bound on slot numbers. A reader that stopped after
// NumTiles slots would look at slots 0 to 3 here, find none of tier 0's tiles and only four of
// tier 1's nine.
TEST_F(NavMeshTileSet, SlotsAboveTierZerosCountAreRestored)
{
    ASSERT_TRUE(fBuild());
    // Tier 0 keeps four tiles in slots 5 to 8: NumTiles says 4, tier 1 has nine.
    tNavMeshTileCache* cache = tNavMeshManager::fInstance().fTileCache(0);
    for (s32 slot = 0; slot < 5; ++slot)
    {
        ASSERT_TRUE(dtStatusSucceed(cache->fRemoveTile(cache->fTileRef(slot))));
    }
    const std::string text = fSaveText();
    EXPECT_EQ(fElementText(text, "NumTiles"), "4");
    // Stored before the text is loaded, so both forms describe the same thinned tiers.
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));

    ASSERT_TRUE(fLoadText(text));
    EXPECT_EQ(fTileCount(0), 4);
    EXPECT_EQ(fTileCount(1), 9);
    ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set));
    EXPECT_EQ(fTileCount(0), 4);
    EXPECT_EQ(fTileCount(2), 9);
}

TEST_F(NavMeshTileSet, StaleOrUnsoundHeadersLoadNothing)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet good;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), good));
    const std::string text = fSaveText();
    struct tCase
    {
        const char* mWhat;
        // A plain function pointer is enough, since the lambdas below capture nothing and change
        // only the header passed to them.
        void (*mBreak)(tNavMeshSetHeader&);
    };
    // The magic case holds the bytes of the right value, 0x4D534554, in reverse order. Detour
    // packs salt, tile and polygon index into one reference, so 2^20 polygons take 20 of its bits.
    // The climbs are given in cells times the cell height: 2^31 cells is one more than an s32 can
    // hold, and 1e25 is far beyond it.
    const tCase cases[] = {
        {"magic", [](tNavMeshSetHeader& h) { h.mMagic = 0x5445534D; }},
        {"version", [](tNavMeshSetHeader& h) { h.mVersion = 1; }},
        {"tile budget", [](tNavMeshSetHeader& h) { h.mMaxTiles = 1 << 15; }},
        {"bits", [](tNavMeshSetHeader& h) { h.mMaxPolys = 1 << 20; }},
        {"cell size", [](tNavMeshSetHeader& h) { h.mCellSize = 0.f; }},
        {"tile side", [](tNavMeshSetHeader& h) { h.mTileWidth = 4000; }},
        {"climb of 1e25 cells", [](tNavMeshSetHeader& h) { h.mWalkableClimb[1] = 1e25f * h.mCellHeight; }},
        {"climb of 2^31 cells",
         [](tNavMeshSetHeader& h) { h.mWalkableClimb[2] = 2147483648.f * h.mCellHeight; }},
    };
    for (const tCase& c : cases)
    {
        tNavMeshStoredSet set = good;
        c.mBreak(set.mHeader);
        // The sound set goes in first, so the check for no mesh below shows that the refusal freed
        // loaded tiers and did not merely find none.
        ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), good));
        EXPECT_FALSE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set)) << c.mWhat;
        EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh()) << c.mWhat;
    }
    std::string wrongMagic = text;
    wrongMagic.replace(wrongMagic.find("1297302868"), 10, "1297302869");
    EXPECT_FALSE(fLoadText(wrongMagic));
    EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh());
    std::string wrongVersion = text;
    // The search text includes the next tag's bracket, so it matches a version of exactly 2. Both
    // it and its replacement are 11 characters long.
    wrongVersion.replace(wrongVersion.find("<Version>2<"), 11, "<Version>3<");
    EXPECT_FALSE(fLoadText(wrongVersion));
    EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh());
}

// An empty slot is skipped; a tile that lies about itself refuses the whole set, naming its
// tier and slot, in both forms.
TEST_F(NavMeshTileSet, ATileThatLiesAboutItselfRefusesTheSet)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet good;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), good));
    {
        // An empty slot with data present, and tier 0's count saying so.
        tNavMeshStoredSet set = good;
        // Only the reference is cleared; the size and bytes stay. A reference of 0 is enough to
        // make the slot empty, and as the slot is in tier 1, the header's count of tier 0's tiles
        // still holds.
        set.mTiers[1][0].mTileRef = 0;
        std::string refusal;
        ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set, &refusal)) << refusal;
        EXPECT_EQ(fTileCount(0), 9);
        EXPECT_EQ(fTileCount(1), 8);
    }
    struct tCase
    {
        const char* mWhat;
        void (*mBreak)(tNavMeshStoredSet&);
        const char* mRefusal;
    };
    // Each case gets past the checks that come before the one it names. The 0x5A fill keeps the
    // tile's length, so the size check passes and the layer's header is what fails. A negative
    // size gives the same refusal as one that is too large. The slots added for the budget case
    // are empty, so their number alone refuses the set.
    const tCase cases[] = {
        {"claims a byte more than it has",
         [](tNavMeshStoredSet& set)
         { set.mTiers[0][1].mDataSize = static_cast<s32>(set.mTiers[0][1].mData.size() + 1); },
         "tier 0, tile slot 1: a tile claiming more bytes than it holds"},
        {"claims a negative size", [](tNavMeshStoredSet& set) { set.mTiers[2][3].mDataSize = -8; },
         "tier 2, tile slot 3: a tile claiming more bytes than it holds"},
        {"not a layer",
         [](tNavMeshStoredSet& set) { set.mTiers[0][2].mData.assign(set.mTiers[0][2].mData.size(), 0x5A); },
         "tier 0, tile slot 2: not a layer of this version"},
        {"cut short, its size too",
         [](tNavMeshStoredSet& set)
         {
             tNavMeshStoredTile& tile = set.mTiers[1][4];
             tile.mData.resize(tile.mData.size() - 6);
             // The claimed size follows the cut, so the size check passes and the missing six
             // bytes show only when the cells are inflated.
             tile.mDataSize = static_cast<s32>(tile.mData.size());
         },
         "tier 1, tile slot 4: layer cells that do not inflate to the grid"},
        {"a second layer at one place",
         [](tNavMeshStoredSet& set)
         {
             // Slot 4 is left as it was and takes the place first, so the refusal names slot 5,
             // the later of the two.
             set.mTiers[1][5].mData = set.mTiers[1][4].mData;
             set.mTiers[1][5].mDataSize = set.mTiers[1][4].mDataSize;
         },
         "tier 1, tile slot 5: two layers at one place"},
        {"a count of tier 0's tiles that lies", [](tNavMeshStoredSet& set) { set.mHeader.mNumTiles = 8; },
         "a tile count that is not tier 0's"},
        {"more slots than the budget",
         [](tNavMeshStoredSet& set) { set.mTiers[2].resize(static_cast<size_t>(set.mHeader.mMaxTiles) + 1); },
         "more tile slots than the set header's budget"},
    };
    for (const tCase& c : cases)
    {
        tNavMeshStoredSet set = good;
        c.mBreak(set);
        std::string refusal;
        ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), good));
        EXPECT_FALSE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set, &refusal)) << c.mWhat;
        EXPECT_EQ(refusal, c.mRefusal) << c.mWhat;
        EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh()) << c.mWhat;
        EXPECT_EQ(tNavMeshManager::fInstance().fTileCache(0), nullptr) << c.mWhat;
    }

    // A Base64 tile shorter than its DataSize refuses the text form too.
    ASSERT_TRUE(fBuild());
    std::string text = fSaveText();
    // The size is read from the head of tier 0's slot 0, and the search below takes the first
    // DataSize element with that value. The expected refusal names slot 0, so that first match has
    // to be its own.
    const std::string head = fElementText(text, "Tier_0_tilehead0");
    const std::string size = fElementText(head, "DataSize");
    const size_t at = text.find("<DataSize>" + size + "</DataSize>");
    // 21 is the length of the two DataSize tags, 10 + 11. The claim grows by 3 bytes while the
    // Base64 content stays the same.
    text.replace(at, size.size() + 21, "<DataSize>" + std::to_string(std::stoi(size) + 3) + "</DataSize>");
    // Parsed here and not through fLoadText, which does not hand back the refusal.
    tXmlReader reader;
    ASSERT_TRUE(reader.fParse(text));
    std::string refusal;
    EXPECT_FALSE(fLoadTileSet(tNavMeshManager::fInstance(), tNamedFieldReader(reader.fRoot()), &refusal));
    EXPECT_EQ(refusal, "tier 0, tile slot 0: a tile claiming more bytes than it holds");
    EXPECT_FALSE(tNavMeshManager::fInstance().fHasMesh());
}

// Layers whose header or cells a file can make lie, each written again with the layer writer so
// that its bytes inflate: each refuses the set before the tile builder reads it.
TEST_F(NavMeshTileSet, ALayerThatDoesNotFitItsTierRefusesTheSet)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet good;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), good));
    tNavMeshLinearAllocator allocator;
    tNavMeshTileCompressor compressor;
    const tNavMeshStoredTile& sample = good.mTiers[1][4];
    dtTileCacheLayer* layer = nullptr;
    // Inflates one sound layer to get a header and a grid that the cases can alter one at a time.
    // The const_cast is there because Detour takes the data as a non-const pointer.
    ASSERT_TRUE(dtStatusSucceed(dtDecompressTileCacheLayer(
        &allocator, &compressor, const_cast<u8*>(sample.mData.data()), sample.mDataSize, &layer)));
    const dtTileCacheLayerHeader sound = *layer->header;
    const size_t cells = static_cast<size_t>(sound.width) * sound.height;
    ASSERT_EQ(cells, 32u * 32u);
    // Detour lays out heights, areas and connections one after the other, a byte per cell each, so
    // one range of 3 * 1024 = 3072 bytes copies the three planes.
    const std::vector<u8> grid(layer->heights, layer->heights + cells * 3);
    // The grid the header claims written as the layer writer does; `bytes` inflates to it.
    const auto fLayerBytes = [&compressor](const dtTileCacheLayerHeader& header, const std::vector<u8>& bytes)
    {
        // Twice the raw size plus 64 leaves room for data that grows when compressed; the buffer
        // is cut to the real length at the end.
        std::vector<u8> out(sizeof(dtTileCacheLayerHeader) + bytes.size() * 2 + 64);
        std::memcpy(out.data(), &header, sizeof(header));
        int compressed = 0;
        // The compressed cells start at the header's size rounded up to a multiple of 4, which is
        // where Detour looks for them.
        const int at = static_cast<int>(sizeof(dtTileCacheLayerHeader) + 3) & ~3;
        EXPECT_TRUE(
            dtStatusSucceed(compressor.compress(bytes.data(), static_cast<int>(bytes.size()), out.data() + at,
                                                static_cast<int>(out.size()) - at, &compressed)));
        out.resize(static_cast<size_t>(at + compressed));
        return out;
    };
    struct tCase
    {
        const char* mWhat;
        dtTileCacheLayerHeader mHeader;
        std::vector<u8> mCells;
        const char* mRefusal;
    };
    std::vector<tCase> cases;
    {
        tCase c{"28 cells wide (the fuzzed dev level's)", sound, grid,
                "a layer grid other than the tile size"};
        c.mHeader.width = 28;
        // The usable region is kept inside the narrower grid, so the grid size is what is refused
        // and not the region.
        c.mHeader.maxx = 26;
        cases.push_back(c);
        c = {"47 cells deep", sound, grid, "a layer grid other than the tile size"};
        c.mHeader.height = 47;
        cases.push_back(c);
        c = {"a far tile row", sound, grid, "layer bounds away from the tile's place"};
        // Only the row changes. The bounds still describe the old place, and that disagreement is
        // what is refused.
        c.mHeader.ty = 21251;
        cases.push_back(c);
        c = {"a far corner 6e10 away", sound, grid, "layer bounds away from the tile's place"};
        c.mHeader.bmax[0] = -6.18475e10f;
        cases.push_back(c);
        c = {"a negative layer", sound, grid, "a layer header out of range"};
        c.mHeader.tlayer = -65536;
        cases.push_back(c);
        c = {"a usable region turned over", sound, grid, "a layer header out of range"};
        // A region whose minimum is above its maximum holds no cells.
        c.mHeader.minx = 1;
        c.mHeader.maxx = 0;
        cases.push_back(c);
        // 3071 bytes where the grid needs 3072; the next case brings 3073. The inflated length has
        // to match exactly, and both cases are refused with the same text.
        c = {"a cell short", sound, std::vector<u8>(grid.begin(), grid.end() - 1),
             "layer cells that do not inflate to the grid"};
        cases.push_back(c);
        c = {"a cell over", sound, grid, "layer cells that do not inflate to the grid"};
        c.mCells.push_back(0);
        cases.push_back(c);
        c = {"an area id of 64", sound, grid, "a layer cell of an area id the mesh cannot hold"};
        // The areas are the second plane, so this is the area of cell 77, at x 13, z 2 in a grid
        // 32 wide. Detour's area ids run from 0 to 63, so 64 is the first that does not fit.
        c.mCells[cells + 77] = 64;
        cases.push_back(c);
    }
    for (const tCase& c : cases)
    {
        tNavMeshStoredSet set = good;
        tNavMeshStoredTile& tile = set.mTiers[1][4];
        // The tile goes back to the tier and slot the sample came from, so apart from the altered
        // part it still fits its place.
        tile.mData = fLayerBytes(c.mHeader, c.mCells);
        tile.mDataSize = static_cast<s32>(tile.mData.size());
        std::string refusal;
        EXPECT_FALSE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set, &refusal)) << c.mWhat;
        EXPECT_EQ(refusal, std::string("tier 1, tile slot 4: ") + c.mRefusal) << c.mWhat;
    }
    // The same writing of the sound layer loads.
    tNavMeshStoredSet set = good;
    // Shows that the refusals above come from the altered headers and cells and not from the way
    // fLayerBytes writes a layer.
    set.mTiers[1][4].mData = fLayerBytes(sound, grid);
    set.mTiers[1][4].mDataSize = static_cast<s32>(set.mTiers[1][4].mData.size());
    std::string refusal;
    EXPECT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set, &refusal)) << refusal;
    EXPECT_EQ(fTileCount(1), 9);
}

// A header whose tiles hold fewer polygons than the level's tiles make: the mesh would give
// polygons of one tile references into the next, so every tile with more is left out.
TEST_F(NavMeshTileSet, TilesWithMorePolygonsThanTheHeaderAllowsAreLeftOut)
{
    // A pillar in the middle tile: the ground round it takes several polygons.
    mExtraCarve.push_back(fBoxVolume(11.f, 11.f, 13.f, 13.f, -1.f, 3.f));
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    s32 most = 0;
    const dtNavMesh& built = *tNavMeshManager::fInstance().fNavMesh(0);
    // The mesh's tile array includes unused entries, which have no header.
    for (s32 i = 0; i < built.getMaxTiles(); ++i)
    {
        if (const dtMeshHeader* header = built.getTile(i)->header)
        {
            most = std::max(most, header->polyCount);
        }
    }
    // With at least two polygons in the fullest tile, the limit set below is still 1 or more.
    ASSERT_GE(most, 2);
    // One below the fullest tile: if that has 5 polygons the limit is 4, and at least that tile
    // has to go. The load itself still succeeds.
    set.mHeader.mMaxPolys = most - 1;
    ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set));
    const dtNavMesh& mesh = *tNavMeshManager::fInstance().fNavMesh(0);
    s32 kept = 0;
    for (s32 i = 0; i < mesh.getMaxTiles(); ++i)
    {
        if (const dtMeshHeader* header = mesh.getTile(i)->header)
        {
            EXPECT_LE(header->polyCount, most - 1);
            ++kept;
        }
    }
    EXPECT_LT(kept, 9);
}

// A stored layer whose grid has rows of every other cell above and below a full row: the full
// row's region borders all 32 runs, more than the region pass takes (Detour's own would write
// past its 16 neighbours). That tile is left out of the mesh; the others of its tier are built.
TEST_F(NavMeshTileSet, ALayerWhoseRegionBordersTooManyIsLeftOut)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    tNavMeshStoredTile& stored = set.mTiers[0][4];
    // An empty slot would be skipped whatever its data, and the test would then prove nothing.
    ASSERT_NE(stored.mTileRef, 0u);
    tNavMeshLinearAllocator allocator;
    tNavMeshTileCompressor compressor;
    dtTileCacheLayer* layer = nullptr;
    ASSERT_TRUE(dtStatusSucceed(
        dtDecompressTileCacheLayer(&allocator, &compressor, stored.mData.data(), stored.mDataSize, &layer)));
    // The real tile's header is kept, so the layer passes the checks on its grid and place and
    // only its cells are unusual.
    dtTileCacheLayerHeader header = *layer->header;
    const s32 w = header.width;
    const s32 h = header.height;
    ASSERT_EQ(w, 32);
    ASSERT_GE(h, 3);
    std::vector<u8> heights(static_cast<size_t>(w * h), 0);
    std::vector<u8> areas(heights.size(), DT_TILECACHE_WALKABLE_AREA);
    // Clears the odd cells of rows 0 and 2. Each row keeps 16 single cells, at x 0, 2 and so on to
    // 30, which makes 32 separate runs touching the full row 1.
    for (s32 x = 1; x < w; x += 2)
    {
        areas[static_cast<size_t>(x)] = DT_TILECACHE_NULL_AREA;
        areas[static_cast<size_t>(x + 2 * w)] = DT_TILECACHE_NULL_AREA;
    }
    // Each walkable cell connected to its walkable neighbours on the grid, as the layer builder
    // connects them.
    std::vector<u8> cons(heights.size(), 0);
    for (s32 z = 0; z < h; ++z)
    {
        for (s32 x = 0; x < w; ++x)
        {
            // The order of the directions fixes the bits: 1 for x - 1, 2 for z + 1, 4 for x + 1
            // and 8 for z - 1. Cell (0, 0) touches only the one below it and gets 2; cell (1, 1)
            // has just its left and right neighbours and gets 1 + 4 = 5.
            const s32 dx[4] = {-1, 0, 1, 0};
            const s32 dz[4] = {0, 1, 0, -1};
            for (s32 dir = 0; dir < 4; ++dir)
            {
                const s32 nx = x + dx[dir];
                const s32 nz = z + dz[dir];
                // The bounds are tested before the neighbour's area is read, since a negative
                // index cast to size_t would point far outside the grid.
                if (areas[static_cast<size_t>(x + z * w)] != DT_TILECACHE_NULL_AREA && nx >= 0 && nz >= 0 &&
                    nx < w && nz < h && areas[static_cast<size_t>(nx + nz * w)] != DT_TILECACHE_NULL_AREA)
                {
                    cons[static_cast<size_t>(x + z * w)] |= static_cast<u8>(1u << dir);
                }
            }
        }
    }
    u8* data = nullptr;
    int size = 0;
    ASSERT_TRUE(dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, heights.data(), areas.data(),
                                                      cons.data(), &data, &size)));
    // The layer is copied into the stored tile, and Detour's buffer then goes back through dtFree,
    // the counterpart of the allocator it came from.
    stored.mData.assign(data, data + size);
    stored.mDataSize = size;
    dtFree(data);

    std::string refusal;
    // The load succeeds and still fills in the refusal, so text there does not by itself mean that
    // the set was refused.
    ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), set, &refusal));
    EXPECT_EQ(
        refusal,
        "tier 0, tile slot 4: layer cells that make no sound polygons; the tile is left out of the mesh");
    const dtNavMesh& mesh = *tNavMeshManager::fInstance().fNavMesh(0);
    EXPECT_EQ(mesh.getTileAt(header.tx, header.ty, header.tlayer), nullptr);
    s32 built = 0;
    for (s32 i = 0; i < mesh.getMaxTiles(); ++i)
    {
        built += mesh.getTile(i)->header != nullptr ? 1 : 0;
    }
    EXPECT_EQ(built, 8);
}

// Apart from the counts of loaded sets, the test asks that damaged input is either loaded or
// refused without a crash.
TEST_F(NavMeshTileSet, CorruptAndFuzzedSetsFailCleanly)
{
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet good;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), good));
    const std::string text = fSaveText();
    // The fixed seed makes each run draw the same damage, so a failing round can be repeated.
    std::mt19937 random(61);
    u32 loaded = 0;
    for (int round = 0; round < 300; ++round)
    {
        tNavMeshStoredSet set = good;
        const u32 tier = random() % 3;
        std::vector<tNavMeshStoredTile>& tiles = set.mTiers[tier];
        // Picks among the first nine slots, which hold the tiles; the divisions by the data size
        // below need a tile with bytes.
        tNavMeshStoredTile& tile = tiles[random() % 9];
        switch (random() % 4)
        {
            case 0: // flipped bytes anywhere in the layer, its header included
                for (u32 flips = 1 + random() % 8; flips-- > 0;)
                {
                    tile.mData[random() % tile.mData.size()] ^= static_cast<u8>(1u << (random() % 8));
                }
                break;
            case 1: // cut short, size adjusted to match
                // The new length is from 0 to one less than the old. At 0 the size is 0 as well
                // and the slot counts as empty: tiers 1 and 2 can load without it, but in tier 0
                // the header's tile count no longer agrees.
                tile.mData.resize(random() % tile.mData.size());
                tile.mDataSize = static_cast<s32>(tile.mData.size());
                break;
            case 2: // a lying size
                tile.mDataSize = static_cast<s32>(random());
                break;
            default: // a header field scrambled
                // Treats the header as 32-bit words and overwrites one of words 2 to 21, leaving
                // the first two alone. The header must be at least 88 bytes long for word 21 to
                // lie inside it.
                reinterpret_cast<u32*>(&set.mHeader)[2 + random() % 20] = static_cast<u32>(random());
                break;
        }
        loaded += fLoadFromEntityDef(tNavMeshManager::fInstance(), set) ? 1u : 0u;
        // Runs after refused sets too, so the update is also tried with the tiers freed.
        tNavMeshManager::fInstance().fUpdate(0.1f, 0);
    }
    // Both outcomes are met: flips inside a layer's polygons load, lying sizes and headers do not.
    EXPECT_GT(loaded, 0u);
    EXPECT_LT(loaded, 300u);
    for (int round = 0; round < 100; ++round)
    {
        std::string broken = text;
        for (u32 flips = 1 + random() % 16; flips-- > 0;)
        {
            // Puts in a printable character, from code 32 to 126, so the damage reaches tags,
            // numbers and Base64 alike.
            broken[random() % broken.size()] = static_cast<char>(' ' + random() % 95);
        }
        // The result is ignored, because a changed character may or may not matter to the load.
        fLoadText(broken);
    }
    // Whatever came before, a sound set still loads.
    ASSERT_TRUE(fLoadFromEntityDef(tNavMeshManager::fInstance(), good));
    EXPECT_EQ(fTileCount(0), 9);
}
} // namespace Ekr::Pathfinding
