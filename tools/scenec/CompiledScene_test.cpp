// Scenes as scenec writes them, loaded in place: a load and its unload leave the intern tables
// and the side objects as they were; copies corrupted once per refusal reason, and copies
// mutated with fixed seeds, are refused cleanly or load and unload cleanly (the sanitizer
// presets catch any read outside the block).

#include "scenec/SceneCompiler.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tInternTable.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace Ekr
{
namespace
{
using lip::tLoadResult;

// Texts no other test interns, so that the intern tables' counts show this scene's.
constexpr const char* cSource = R"(scene
name compiled_scene_root_c41
script levels/compiled_scene_c41/root.nut
tags 3
enum 7 1
place levels/compiled_scene_c41/prop_a.ekrml pos 1 0 0
name compiled_scene_prop_a_c41
tags 4 5
place levels/compiled_scene_c41/prop_b.ekrb
)";

// EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A failed compile
// marks the test, and the bytes are returned as they stand.
std::vector<u8> fCompiled()
{
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(Tools::fCompileSceneSource(cSource, bytes, error)) << error;
    return bytes;
}

// Copied with memcpy, so `at` needs no alignment. Nothing is checked: the caller keeps `at` + 4
// within the bytes.
u32 fWord(const std::vector<u8>& bytes, u32 at)
{
    u32 word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

void fSetWord(std::vector<u8>& bytes, u32 at, u32 word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

// The file offset a stored pointer names.
u32 fTarget(const std::vector<u8>& bytes, u32 field)
{
    // A stored pointer is the target's offset plus 4, with cOwnerBit set when the field owns the
    // target. A target at 0x40 is stored as 0x44, plus the bit. A null field would wrap round to
    // 0xFFFFFFFC, so pass only fields that are set.
    return (fWord(bytes, field) & ~lip::cOwnerBit) - 4;
}

// Where the parts the corruptions change lie in the compiled image.
struct tLayout
{
    // Finds each part by following the image's own pointers, so it has to be given an intact
    // image. The offsets then hold for any copy of it.
    explicit tLayout(const std::vector<u8>& bytes)
    {
        mItems = fTarget(bytes, mObjects);
        mFirst = fTarget(bytes, mItems);
        // The items are pointers of 4 bytes, so the second object's pointer follows 4 bytes after
        // the first.
        mSecond = fTarget(bytes, mItems + 4);
        const u32 props = mFirst + offsetof(lip::tEntityDef, mProperties);
        mFirstName = props + offsetof(lip::tEntityDefProperties, mName);
        mFirstTags = props + offsetof(lip::tEntityDefProperties, mTagProperties);
        mFirstVisibilitySet = props + offsetof(lip::tEntityDefProperties, mCreationFlags) +
                              offsetof(lip::tEntityCreationFlags, mVisibilitySet) +
                              offsetof(lip::tEntityCreationVisibilitySets, mVisibilitySet);
        const u32 name = fTarget(bytes, mFirstName);
        const u32 text = name + offsetof(lip::tLoadInPlaceStringPtr, mRawString);
        // The word after the text pointer is a length that counts the closing zero: text at 200
        // with length 5 has its zero at 204.
        mFirstNameEnd = fTarget(bytes, text) + fWord(bytes, text + 4) - 1;
    }

    // Member initialisers run before the constructor's body, so this is already set when the body
    // starts from it.
    const u32 mObjects = offsetof(lip::tSceneGraphFile, mObjects);
    u32 mItems = 0;
    u32 mFirst = 0;
    u32 mSecond = 0;
    u32 mFirstName = 0;
    u32 mFirstTags = 0;
    u32 mFirstVisibilitySet = 0;
    // The zero byte that ends the first object's name.
    u32 mFirstNameEnd = 0;
};

// A snapshot of three process-wide counts, taken on construction. Two equal snapshots around a
// load show that it gave back as many entries as it took.
struct tCounts
{
    tCounts()
        : mStrings(fStringInternTable().fEntryCount()), mPaths(fPathInternTable().fEntryCount()),
          mSideObjects(tHandleTable::fInstance().fLiveCount())
    {
    }
    bool operator==(const tCounts&) const = default;

    u32 mStrings;
    u32 mPaths;
    u32 mSideObjects;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print both snapshots when
// a comparison fails.
void PrintTo(const tCounts& counts, std::ostream* out)
{
    *out << counts.mStrings << " strings, " << counts.mPaths << " paths, " << counts.mSideObjects
         << " side objects";
}

// Loads the bytes at `offset` into a 16-byte aligned block; unloads what loaded.
tLoadResult fLoadAndUnload(const std::vector<u8>& bytes, u32 offset = 0)
{
    // The padding shifts the image inside the aligned block: offset 0 leaves it on a 16-byte
    // boundary, offset 8 puts it halfway between two.
    std::vector<u8> placed(offset, 0);
    placed.insert(placed.end(), bytes.begin(), bytes.end());
    lip::OwnedImage image(placed);
    tPinList pins;
    const tLoadResult result =
        fLoadInPlaceFile(image.fData() + offset, bytes.size(), lip::cSceneGraphFileType, pins);
    if (result == tLoadResult::cOk)
    {
        // Only a successful load is unloaded. A refused one has to undo its own work, which the
        // pin check below and the callers' counts verify.
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(image.fData() + offset), pins);
    }
    EXPECT_EQ(pins.fCount(), 0u) << "pins left after the load or its unload";
    return result;
}
} // namespace

TEST(CompiledScene, LoadingThenUnloadingLeavesTheTablesAsTheyWere)
{
    std::vector<u8> bytes = fCompiled();
    // What a file holds in the room of a run-time object is cleared, not trusted.
    const u32 tilePackage = offsetof(lip::tSceneGraphFile, mTilePackage);
    // Any value but 0 would do; the check after the load can then tell that the loader cleared the
    // field.
    fSetWord(bytes, tilePackage, 0x1234);
    // Taken after compiling, so anything the compiler interned is already part of the baseline.
    const tCounts before;
    // The second round shows that the first left nothing behind that alters a later load; both are
    // held to the same baseline.
    for (u32 round = 0; round < 2; ++round)
    {
        lip::OwnedImage image(bytes);
        tPinList pins;
        // ASSERT ends the test here on failure, since the reads and the unload below need a loaded
        // image.
        ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins),
                  tLoadResult::cOk);
        u32 held = 0;
        std::memcpy(&held, image.fData() + tilePackage, 4);
        EXPECT_EQ(held, 0u);
        const tCounts loaded;
        // Two names; a script, two placed scenes.
        EXPECT_EQ(loaded.mStrings, before.mStrings + 2);
        EXPECT_EQ(loaded.mPaths, before.mPaths + 3);
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(image.fData()), pins);
        EXPECT_EQ(pins.fCount(), 0u);
        EXPECT_EQ(tCounts(), before) << "round " << round;
    }
}

// One way to break the image, with the result the loader must give for it. The alignment case
// edits nothing and uses mOffset instead.
struct tSceneCorruption
{
    const char* mName;
    std::function<void(std::vector<u8>&, const tLayout&)> mCorrupt;
    tLoadResult mExpected;
    // Bytes before the image in its block.
    u32 mOffset = 0;
};

TEST(CompiledScene, ACopyCorruptedForEachRefusalIsRefused)
{
    // The pointer values follow the offset-plus-4 form: `b.size() + 4` names the byte just past
    // the end, `mItems + 2 + 4` an address two bytes into the items, and `mFirstName + 4` the
    // field itself. Copying the first item over the second gives one object two owners; clearing
    // the first item's owner bit leaves its object with none.
    const tSceneCorruption corruptions[] = {
        {"cut short", [](std::vector<u8>& b, const tLayout&) { b.resize(40); }, tLoadResult::cTruncated},
        {"block not 16-byte aligned", [](std::vector<u8>&, const tLayout&) {}, tLoadResult::cMisalignedBlock,
         8},
        {"signature", [](std::vector<u8>& b, const tLayout&) { b[5] ^= 0x20; }, tLoadResult::cBadHeader},
        {"objects past the end",
         [](std::vector<u8>& b, const tLayout& l)
         { fSetWord(b, l.mObjects, static_cast<u32>(b.size() + 4) | lip::cOwnerBit); },
         tLoadResult::cOutOfBounds},
        {"objects at an odd address",
         [](std::vector<u8>& b, const tLayout& l)
         { fSetWord(b, l.mObjects, (l.mItems + 2 + 4) | lip::cOwnerBit); },
         tLoadResult::cMisaligned},
        {"an object's class id 0", [](std::vector<u8>& b, const tLayout& l) { fSetWord(b, l.mFirst, 0); },
         tLoadResult::cBadClassId},
        {"an object of an unknown class",
         [](std::vector<u8>& b, const tLayout& l) { fSetWord(b, l.mFirst, 0x5EC0FFEEu); },
         tLoadResult::cBadClassId},
        {"one object owned twice",
         [](std::vector<u8>& b, const tLayout& l) { fSetWord(b, l.mItems + 4, fWord(b, l.mItems)); },
         tLoadResult::cWalkedTwice},
        {"an object nobody owns",
         [](std::vector<u8>& b, const tLayout& l)
         { fSetWord(b, l.mItems, fWord(b, l.mItems) & ~lip::cOwnerBit); },
         tLoadResult::cNotWalked},
        {"a name pointing at its own field",
         [](std::vector<u8>& b, const tLayout& l)
         { fSetWord(b, l.mFirstName, (l.mFirstName + 4) | lip::cOwnerBit); },
         tLoadResult::cSelfPointer},
        {"a stored visibility set",
         [](std::vector<u8>& b, const tLayout& l) { fSetWord(b, l.mFirstVisibilitySet, 1); },
         tLoadResult::cNonZeroSlot},
        {"tags without their run", [](std::vector<u8>& b, const tLayout& l) { fSetWord(b, l.mFirstTags, 0); },
         tLoadResult::cNullRun},
        {"a name without its zero byte",
         [](std::vector<u8>& b, const tLayout& l) { b[l.mFirstNameEnd] = 'x'; }, tLoadResult::cBadText},
    };
    const std::vector<u8> written = fCompiled();
    const tLayout layout(written);
    // Tests the layout arithmetic before relying on it. If this byte were not the closing zero,
    // the last corruption would hit something else.
    ASSERT_EQ(written[layout.mFirstNameEnd], 0u);
    // The unedited image has to load, or the refusals below would prove nothing about the edits.
    ASSERT_EQ(fLoadAndUnload(written), tLoadResult::cOk);
    const tCounts before;
    for (const tSceneCorruption& corruption : corruptions)
    {
        // Each case starts from a fresh copy, so corruptions do not add up and the one layout fits
        // them all.
        std::vector<u8> bytes = written;
        corruption.mCorrupt(bytes, layout);
        EXPECT_EQ(fLoadAndUnload(bytes, corruption.mOffset), corruption.mExpected) << corruption.mName;
        // A refusal late in the load must also take back whatever was interned before the failing
        // check.
        EXPECT_EQ(tCounts(), before) << corruption.mName;
    }
}

TEST(CompiledScene, MutatedCopiesLoadOrAreRefusedCleanly)
{
    const std::vector<u8> written = fCompiled();
    ASSERT_EQ(fLoadAndUnload(written), tLoadResult::cOk);
    const tCounts before;
    u32 refused = 0;
    for (u32 seed = 1; seed <= 2000; ++seed)
    {
        // The seed picks the mutation, so the number in a failure message is enough to repeat it.
        // Both outcomes are accepted here; what counts is the comparison that follows.
        refused += fLoadAndUnload(lip::fMutatedCopy(written, seed)) != tLoadResult::cOk ? 1 : 0;
        // Stops at the first mismatch, because every later round would be compared with a baseline
        // that no longer holds.
        ASSERT_EQ(tCounts(), before) << "seed " << seed;
    }
    // Without a single refusal the mutations would have exercised nothing but successful loads.
    EXPECT_GT(refused, 0u);
}
} // namespace Ekr
