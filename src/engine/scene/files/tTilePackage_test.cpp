/*
 * Builds a small tile package image in memory, loads it and checks the picks made from it, then
 * damages copies of package and canvas images and checks how the loader takes them. The fixture
 * loads its own image for each test and, when the test is over, clears the process-wide seed and
 * unloads the package. Picks are compared by address, since they point into the loaded image. The
 * damage tests also check that no pins or live handles stay behind, whether a copy was refused or
 * was loaded and then unloaded.
 */
#include "engine/scene/files/tTilePackage.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tTileTestImages_test.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>


namespace Ekr
{
namespace
{
using lip::tTilePackage;
using tTileType = tTilePackage::tTileType;

// States whose next draw is exactly 0.125, 0.25, 0.5 and 0.75 (the inverse of the generator's
// step, worked out by hand).
constexpr u32 cTileDraw125 = 0xb2c7a683;
constexpr u32 cTileDraw25 = 0x6917a683;
constexpr u32 cTileDraw5 = 0xd5b7a683;
constexpr u32 cTileDraw75 = 0x4257a683;

// The finished bytes, with the byte offsets of two fields that the corruption test overwrites.
struct tTileTestImage
{
    std::vector<u8> mBytes;
    u32 mFirstCountField = 0;
    u32 mIdField = 0;
};

// Type 0: weights 1, 1, 2 of 4, the last two sharing the id "twin"; type 1: no variants.
tTileTestImage fTileTestImage()
{
    lip::ImageWriter writer;
    writer.fRoot<tTilePackage>();
    writer.fFileHeader(Rtti::FixedId::tTilePackage, lip::cTilePackageVersion);
    writer.fWrite<u32>(offsetof(tTilePackage, mGuid), 77);
    // The writer hands back the byte offset of the first element; the fields of each element are
    // addressed by adding to it.
    const u32 types = writer.fArray<tTileType>(offsetof(tTilePackage, mTileDefsByType), 2);
    // The stored total has to match the variants' weights, here 1 + 1 + 2, because the pick scales
    // its draw by this field and does not add the weights up itself.
    writer.fWrite<f32>(types, 4.f);
    const u32 defs = writer.fArray<tTileDef>(types + offsetof(tTileType, mTileDefs), 3);
    const f32 weights[] = {1.f, 1.f, 2.f};
    for (u32 i = 0; i < 3; ++i)
    {
        // Elements lie end to end at 24 bytes each, so the third variant starts 48 bytes after the
        // first.
        const u32 def = defs + i * static_cast<u32>(sizeof(tTileDef));
        writer.fWrite<f32>(def + offsetof(tTileDef, mWeight), weights[i]);
        writer.fPoint(def + offsetof(tTileDef, mIdString), writer.fStringEntry(i == 0 ? "solo" : "twin"));
    }
    // The second type gets a total weight but no variants, so a pick there has something to scale
    // and nothing to choose.
    writer.fWrite<f32>(types + static_cast<u32>(sizeof(tTileType)), 1.f);
    tTileTestImage image;
    image.mBytes = writer.fFinish();
    // The count is the array's second word, 4 bytes in.
    image.mFirstCountField = types + offsetof(tTileType, mTileDefs) + 4;
    image.mIdField = defs + offsetof(tTileDef, mIdString);
    return image;
}

// Copying bytes writes the word at any offset, with no need for an aligned pointer.
void fPokeTileImage(std::vector<u8>& bytes, std::size_t at, u32 value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

class TilePackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cTilePackageFileType, mPins),
                  lip::tLoadResult::cOk);
        mPackage = reinterpret_cast<tTilePackage*>(mImage.fData());
    }
    void TearDown() override
    {
        // The seed outlives the fixture, so a test that left it on would change the picks of later
        // ones.
        fClearFixedTileSeed();
        // This runs before the fixture's members are destroyed, while the image and the pins still
        // exist.
        fUnloadInPlaceFile(mPackage->base, mPins);
    }
    // Looks only at type 0, the one type of this image that has variants.
    const tTileDef* fVariant(u32 index) const { return &mPackage->mTileDefsByType[0].mTileDefs[index]; }

    lip::OwnedImage mImage{fTileTestImage().mBytes};
    tPinList mPins;
    tTilePackage* mPackage = nullptr;
};
} // namespace

TEST_F(TilePackage, WeightedPicksSplitTheDrawAndBoundariesPickTheEarlier)
{
    struct tCase
    {
        u32 mState;
        u32 mVariant;
    };
    // Scaled by the total of 4, the draws become 0.5, 1, 2 and 3. The 1 equals the first weight
    // and stays with variant 0; the 2 leaves 1 after the first variant, which equals the second
    // weight; the 3 leaves 1 for the third.
    const tCase cases[] = {{cTileDraw125, 0}, {cTileDraw25, 0}, {cTileDraw5, 1}, {cTileDraw75, 2}};
    for (const tCase& c : cases)
    {
        tRandom random(c.mState);
        EXPECT_EQ(fPickTileDef(*mPackage, 0, random), fVariant(c.mVariant)) << std::hex << c.mState;
    }
    // A type without variants still draws once; a type past the package draws nothing.
    tRandom random(5);
    EXPECT_EQ(fPickTileDef(*mPackage, 1, random), nullptr);
    EXPECT_NE(random.fState(), 5u);
    tRandom untouched(5);
    // The image has two types, so 2 is the first number past the end.
    EXPECT_EQ(fPickTileDef(*mPackage, 2, untouched), nullptr);
    EXPECT_EQ(untouched.fState(), 5u);
}

TEST_F(TilePackage, IdsPickTheFirstVariantWithoutADraw)
{
    // The game's generator is shared by the whole process, so the test compares against its state
    // at this point and not against a fixed value.
    const u32 before = tRandom::fObjectiveRand().fState();
    // Variants 1 and 2 share this id; the first wins although the second weighs more.
    EXPECT_EQ(fChooseTileDef(*mPackage, 0, tStringPtr("twin")), fVariant(1));
    EXPECT_EQ(fChooseTileDef(*mPackage, 0, tStringPtr("solo")), fVariant(0));
    // Neither an unknown id nor a type past the end turns into a weighted pick, which would have
    // moved the generator.
    EXPECT_EQ(fChooseTileDef(*mPackage, 0, tStringPtr("none")), nullptr);
    EXPECT_EQ(fChooseTileDef(*mPackage, 5, tStringPtr("twin")), nullptr);
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), before);
}

TEST_F(TilePackage, AFixedSeedRepeatsThePicksAndLeavesTheGameGeneratorAlone)
{
    const u32 before = tRandom::fObjectiveRand().fState();
    fSetFixedTileSeed(cTileDraw75);
    std::vector<const tTileDef*> first, second;
    for (std::vector<const tTileDef*>* picks : {&first, &second})
    {
        // Each round has to be prepared anew: without it the second round would go on from the
        // seventh draw instead of starting over at the seed.
        fPrepareTilePicks(*mPackage);
        for (u32 i = 0; i < 6; ++i)
        {
            // A null id asks for the weighted pick.
            picks->push_back(fChooseTileDef(*mPackage, 0, tStringPtr()));
        }
    }
    EXPECT_EQ(first, second);
    // The seed's first draw is 0.75, which scales to 3 and lands on the third variant.
    EXPECT_EQ(first[0], fVariant(2));
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), before);

    // Without the seed the game's generator serves the picks.
    fClearFixedTileSeed();
    // Clearing the seed does not touch the package; its flag changes only here.
    fPrepareTilePicks(*mPackage);
    EXPECT_EQ(mPackage->mUseSpecificGen, 0u);
    // Called for its draw alone; which variant it gives depends on the game's generator.
    fChooseTileDef(*mPackage, 0, tStringPtr());
    EXPECT_NE(tRandom::fObjectiveRand().fState(), before);
}

TEST(TilePackageImage, CorruptImagesAreRefused)
{
    const tTileTestImage written = fTileTestImage();
    struct tCase
    {
        const char* mWhat;
        u32 mField;
        u32 mValue;
    };
    // Each case changes one word of a fresh copy, so a refusal comes from that field alone. The
    // variant count is large enough that its 24-byte elements would take 6 GiB, more than a 32-bit
    // size can express.
    const tCase cases[] = {
        {"wrong file type", offsetof(lip::tBinaryFileBase, mFileType), Rtti::FixedId::tScriptFile},
        {"variant count past the block", written.mFirstCountField, 0x10000000},
        {"id pointing at its own field", written.mIdField, written.mIdField + 4},
        {"id pointer leaving the block", written.mIdField, static_cast<u32>(written.mBytes.size()) + 64},
    };
    for (const tCase& c : cases)
    {
        std::vector<u8> bytes = written.mBytes;
        std::memcpy(bytes.data() + c.mField, &c.mValue, 4);
        lip::OwnedImage image(bytes);
        tPinList pins;
        EXPECT_NE(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cTilePackageFileType, pins),
                  lip::tLoadResult::cOk)
            << c.mWhat;
        // A refused load must give back whatever it had pinned on the way.
        EXPECT_EQ(pins.fCount(), 0u) << c.mWhat;
    }
    // Mutated copies either load or are refused; the sanitizer presets catch stray reads.
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    for (u32 seed = 1; seed <= 400; ++seed)
    {
        lip::OwnedImage image(lip::fMutatedCopy(written.mBytes, seed));
        tPinList pins;
        if (fLoadInPlaceFile(image.fData(), image.fSize(), lip::cTilePackageFileType, pins) ==
            lip::tLoadResult::cOk)
        {
            tTilePackage& package = *reinterpret_cast<tTilePackage*>(image.fData());
            // A copy that loads may hold odd weights or ids, so the results are ignored; the calls
            // are there to read through the arrays and pointers.
            tRandom draw(seed);
            fPickTileDef(package, 0, draw);
            fFindTileDef(package, 0, tStringPtr("twin"));
            // A copy that did load has to be unloaded, or the checks below would count its pins
            // and handles as left over.
            fUnloadInPlaceFile(package.base, pins);
        }
        // A fatal check stops at the first bad seed; a handle left over from it would make the
        // later seeds fail as well.
        ASSERT_EQ(pins.fCount(), 0u) << "seed " << seed;
        ASSERT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles) << "seed " << seed;
    }
}

TEST(TilePackageImage, CorruptTileDefinitionsAreRefused)
{
    const TileTest::tCanvasImage written = TileTest::fTileDefTestImage();
    struct tCase
    {
        const char* mWhat;
        std::size_t mField;
        u32 mValue;
        lip::tLoadResult mExpected;
    };
    // These cases name the exact result expected, where the package cases accept any refusal. The
    // tile count stands for 64 MiB of 4-byte pointers.
    const tCase cases[] = {
        {"tile count past the block", written.mTileField + 4, 0x01000000, lip::tLoadResult::cOutOfBounds},
        {"a tile of the wrong class", written.mTiles[0], Rtti::FixedId::tSceneRefEntityDef,
         lip::tLoadResult::cBadClassId},
        {"a canvas of an unknown class", written.mCanvas, 0x12345678, lip::tLoadResult::cBadClassId},
        {"a package word stored non-zero", written.mTiles[1] + offsetof(lip::tTileEntityDef, mTileSet), 5,
         lip::tLoadResult::cNonZeroSlot},
        {"a tile id at its own field", written.mTiles[0] + offsetof(lip::tTileEntityDef, mIdString),
         static_cast<u32>(written.mTiles[0] + offsetof(lip::tTileEntityDef, mIdString) + 4),
         lip::tLoadResult::cSelfPointer},
    };
    for (const tCase& c : cases)
    {
        std::vector<u8> bytes = written.mBytes;
        fPokeTileImage(bytes, c.mField, c.mValue);
        lip::OwnedImage image(bytes);
        tPinList pins;
        EXPECT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins), c.mExpected)
            << c.mWhat;
        EXPECT_EQ(pins.fCount(), 0u) << c.mWhat;
    }
    // Mutated copies either load, and then read back as tiles, or are refused; the sanitizer
    // presets catch stray reads.
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        lip::OwnedImage image(lip::fMutatedCopy(written.mBytes, seed));
        tPinList pins;
        if (fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins) == lip::tLoadResult::cOk)
        {
            auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
            for (u32 i = 0; i < scene.mObjects.fCount(); ++i)
            {
                const lip::tEntityDef* object = scene.mObjects[i].get();
                // In a mutated scene that still loads, an object may be null or of another class,
                // so both are checked before the canvas is used.
                const lip::tTileCanvasEntityDef* canvas = object != nullptr ? fAsTileCanvasEntityDef(*object) : nullptr;
                // A null canvas ends the loop before its first step.
                for (u32 t = 0; canvas != nullptr && t < canvas->mTileDefs.fCount(); ++t)
                {
                    if (const lip::tTileEntityDef* tile = canvas->mTileDefs[t].get())
                    {
                        // The values are thrown away; following the pointers is enough to make a
                        // stray one show.
                        for (u32 s = 0; s < tile->mTileScripts.fCount(); ++s)
                        {
                            (void)tile->mTileScripts[s].get();
                        }
                        (void)tile->mIdString.get();
                    }
                }
            }
            fUnloadInPlaceFile(scene.base, pins);
        }
        ASSERT_EQ(pins.fCount(), 0u) << "seed " << seed;
        ASSERT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles) << "seed " << seed;
    }
}
} // namespace Ekr
