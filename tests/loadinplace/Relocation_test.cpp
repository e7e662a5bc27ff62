/*
 * Exercises the relocation of file images in place: words that hold file offsets become pointers
 * that work where the bytes lie. A writer builds an image, a loader object or a direct call of
 * fFixupLoadInPlaceFile walks it from the root record, and the tests read the records back or
 * compare the result code. A stored pointer is the target's file offset plus 4, with cOwnerBit
 * added on the one pointer that owns the record or run, and a word of 0 is null. A table of small
 * changes to a sound image drives a parameterised test of the refusals.
 */
#include "TestRecords.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/base/files/tInternMemo.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <ostream>

namespace Ekr::TestRecords
{
namespace
{
using lip::tLoadResult;

// The root record lies at the first byte of the image, so the block's start is the file itself.
// The pointers inside can be followed only after fResult gave cOk; until then they hold stored
// offsets.
const tTestFile& fFile(const tLoadedImage& image)
{
    return *reinterpret_cast<const tTestFile*>(image.fData());
}

// Copied with memcpy, because the bytes of a vector are no u32 objects and the offset need not be
// a multiple of 4. The range is the caller's duty: offset + 4 must not exceed the size.
u32 fWord(const std::vector<u8>& bytes, u32 offset)
{
    u32 value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Stores the word raw, so a caller that wants a pointer adds the 4 and the owner bit itself: an
// owning pointer to offset 0x40 is 0x80000044. The range rule is that of fWord.
void fSetWord(std::vector<u8>& bytes, u32 offset, u32 value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

TEST(Relocation, WriterImageLoadsAndReadsInPlace)
{
    const tTestImage written = fBuildTestImage();
    // Interned one by one, and through a memo of paths as the depot's loads intern them: the
    // same ids, one pin each.
    for (const bool memoised : {false, true})
    {
        SCOPED_TRACE(memoised ? "paths through a memo" : "paths one by one");
        tInternMemo memo;
        // Optional, so that one body serves both rounds: while it is empty no memo is in force for
        // the load.
        std::optional<tInternMemo::tScope> scope;
        if (memoised)
        {
            scope.emplace(memo);
        }
        tLoadedImage image(written.mBytes, cTestFileType);
        // The scope ends before the checks. The paths that the checks build further down then stay
        // out of the memo, and the count on the next line is that of the load alone.
        scope.reset();
        EXPECT_EQ(memo.fCount() != 0, memoised);
        ASSERT_EQ(image.fResult(), tLoadResult::cOk);
        const tTestFile& file = fFile(image);

        const tNode* node = file.mRoot.get();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->mClassId, cNodeId) << "the class id stays in the first word";
        EXPECT_EQ(node->mValue, 11u);
        ASSERT_EQ(file.mNodes.fCount(), 2u);
        EXPECT_EQ(file.mNodes[0].get(), node);
        const auto* derived = lip::cast<tDerivedNode>(file.mNodes[1].get());
        ASSERT_NE(derived, nullptr);
        EXPECT_EQ(derived->mExtra, 5u);
        EXPECT_EQ(node->mNext.get(), &derived->base);
        // The cast goes by the class id in the record, not by the pointer's static type: a plain
        // node is no tDerivedNode, while a derived one still passes as a tNode at the same
        // address.
        EXPECT_EQ(lip::cast<tDerivedNode>(node), nullptr);
        EXPECT_EQ(lip::cast<tNode>(&derived->base), &derived->base);

        // Three leaves share one datum; the pair's first points into the run, the second owns its leaf.
        ASSERT_EQ(node->mLeaves.fCount(), 3u);
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(node->mLeaves[i].mTag, 100 + i);
            EXPECT_EQ(*node->mLeaves[i].mData.get(), 0xDA7Au);
        }
        EXPECT_EQ(node->mPair[0].get(), &node->mLeaves[1]);
        EXPECT_EQ(node->mPair[1].get()->mTag, 200u);
        EXPECT_EQ(node->mPair[1].get()->mData.get(), node->mLeaves[0].mData.get());

        // Strings and paths hold interned ids; one pin per field and table entry.
        EXPECT_EQ(node->mName.fId(), tStringPtr("Gate Tower").fId());
        EXPECT_EQ(derived->base.mName.fId(), node->mName.fId());
        EXPECT_EQ(node->mFile.fId(), tFilePathPtr("data\\towers\\gate.tabb").fId());
        EXPECT_EQ(derived->base.mFile.fId(), 0u) << "a null path stays null";
        EXPECT_EQ(file.mTitle.get()->fStringId(), tStringPtr("Siege of Dellquist").fId());
        EXPECT_EQ(file.base.mFilePathPtrTable[0].get()->fPathId(), tFilePathPtr("gui/flash/hud.swf").fId());
        EXPECT_EQ(file.base.mResourceIdTable[0].get()->mClassId, Rtti::FixedId::tXmlFile);
        EXPECT_EQ(file.base.mResourcePtrTable[0].get()->base.fPathId(), tFilePathPtr("art/gate.texb").fId());
        // Three fields hold an id: the two names and the first node's path, the derived node's
        // path being null. The other four pins belong to the table entries read above. The name
        // that both nodes share counts twice, since pins go by holder and not by distinct text.
        EXPECT_EQ(image.fPins().fCount(), 3u + 4u);

        // Run-time bytes are zeroed whatever the file held.
        EXPECT_EQ(node->mScratch.mWords[0], 0u);
        EXPECT_EQ(node->mScratch.mWords[1], 0u);
        EXPECT_EQ(file.base.mNumSubResourcesLoadedSuccess, 0u);
        EXPECT_EQ(lip::cast<tOther>(file.mOther.get())->mValue, 33u);
    }
}

TEST(Relocation, WriterSetsTheOwnerBitOnExactlyOnePointerPerRun)
{
    const tTestImage written = fBuildTestImage();
    const u32 toNode = fWord(written.mBytes, offsetof(tTestFile, mRoot));
    const u32 toNodeFromArray = fWord(written.mBytes, written.mNodes);
    const u32 toDerived = fWord(written.mBytes, written.mNodes + 4);
    const u32 toDerivedFromNode = fWord(written.mBytes, written.mNode + offsetof(tNode, mNext));
    // With the node at offset 0x60, mRoot would store 0x80000064 and the array's first entry plain
    // 0x64. Both lead to the same record, but only the first makes the walk enter it.
    EXPECT_EQ(toNode, (written.mNode + 4) | lip::cOwnerBit);
    EXPECT_EQ(toNodeFromArray, written.mNode + 4);
    // Here the roles are swapped: the array entry owns the derived node, and the mNext that also
    // leads there only refers to it.
    EXPECT_EQ(toDerived, (written.mDerived + 4) | lip::cOwnerBit);
    EXPECT_EQ(toDerivedFromNode, written.mDerived + 4);
    // The target is element 1 of the run, so its offset is that of the run plus one tLeaf, and
    // then the usual 4.
    EXPECT_EQ(fWord(written.mBytes, written.mNode + offsetof(tNode, mPair)),
              written.mLeaves + sizeof(tLeaf) + 4)
        << "a pointer into a run never owns it";
    // The writer has to pad up to each type's alignment, because the walk refuses a record that is
    // off it with cMisaligned.
    EXPECT_EQ(written.mNode % alignof(tNode), 0u);
    EXPECT_EQ(written.mLeaves % alignof(tLeaf), 0u);
}

TEST(Relocation, CountsComeFromMembersOfEveryWidth)
{
    const tTestImage written = fBuildTestImage();
    tLoadedImage image(written.mBytes, cTestFileType);
    ASSERT_EQ(image.fResult(), tLoadResult::cOk);
    const tCounted& counted = *fFile(image).mCounted.get();
    // The lengths of these runs stand in count members of 8, 16, 32 and 64 bits. A count read at
    // the wrong width would make the walk stop early or run past the end.
    const lip::Ptr<tLeaf>* runs[] = {&counted.mBy8, &counted.mBy16, &counted.mBy32, &counted.mBy64};
    const u32 counts[] = {2, 3, 1, 2};
    for (u32 i = 0; i < 4; ++i)
    {
        for (u32 j = 0; j < counts[i]; ++j)
        {
            const tLeaf& leaf = runs[i]->get()[j];
            // The tag tells run and element apart: run 1, element 2 carries 10 * 2 + 2 = 22.
            EXPECT_EQ(leaf.mTag, 10 * (i + 1) + j);
            // An element that the walk missed would still show the right tag, but its mData would
            // hold the stored offset, so only reading through the pointer proves the relocation.
            EXPECT_EQ(*leaf.mData.get(), 0xDA7Au) << "run " << i << " element " << j << " was relocated";
        }
    }
}

TEST(Relocation, NullPointersStayNullAndTheRootIsAtTheStart)
{
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<tCounted>();
    const u32 leaf = writer.fRun<tLeaf>();
    writer.fWrite<u8>(root + offsetof(tCounted, mCount8), 1);
    writer.fPoint(root + offsetof(tCounted, mBy8), leaf);
    // mBy16 is null with a count of 0; mBy32 points back at the root record itself.
    writer.fWrite<u32>(root + offsetof(tCounted, mCount32), 1);
    // 0x80000004 is the owner bit plus offset 0 plus 4, so this leaf claims the root's first word.
    // The image thus has two reasons for refusal, and the null run is the one reported.
    writer.fWrite<u32>(leaf + offsetof(tLeaf, mData), 0x80000004u);
    lip::OwnedImage image = writer.fFinishImage();
    tPinList pins;
    ASSERT_EQ(lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<tCounted>(), pins),
              tLoadResult::cNullRun)
        << "a null run with a count of 1 is refused";

    // The leaf's data is the root's first word, which the leaf's pointer may reach but not own.
    lip::ImageWriter fixed;
    const u32 fixedRoot = fixed.fRoot<tCounted>();
    const u32 fixedLeaf = fixed.fRun<tLeaf>();
    fixed.fWrite<u8>(fixedRoot + offsetof(tCounted, mCount8), 1);
    fixed.fPoint(fixedRoot + offsetof(tCounted, mBy8), fixedLeaf);
    fixed.fWrite<u32>(fixedLeaf + offsetof(tLeaf, mData), 0x80000004u);
    image = fixed.fFinishImage();
    // The root record already covers offset 0, and bytes may have one owner only, even when the
    // second claim is for a plain u32.
    ASSERT_EQ(lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<tCounted>(), pins),
              tLoadResult::cWalkedTwice)
        << "an owned run of values over the root record";
    // The same target without the owner bit: the leaf now merely looks at the root's first word,
    // which keeps its value, and that is allowed.
    fixed.fWrite<u32>(fixedLeaf + offsetof(tLeaf, mData), 0x00000004u);
    // Each attempt gets an image of its own, because relocation rewrites the block in place. The
    // writer keeps its contents after finishing and takes further writes.
    image = fixed.fFinishImage();
    ASSERT_EQ(lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<tCounted>(), pins),
              tLoadResult::cOk);
    const auto& counted = *reinterpret_cast<const tCounted*>(image.fData());
    // Null goes with a count of 0 and stays null; it was the count of 1 beside a null pointer that
    // gave cNullRun above.
    EXPECT_EQ(counted.mBy16.get(), nullptr);
    EXPECT_EQ(static_cast<const void*>(counted.mBy8.get()->mData.get()), image.fData());
}

// One hand-corrupted copy of the writer's image per refusal reason.
struct tCorruption
{
    // Printed when a case fails. The name of the test itself comes from the case's index.
    const char* mName;
    // Gets a copy of the image to change, and the written image for the offsets of its records.
    std::function<void(std::vector<u8>&, const tTestImage&)> mCorrupt;
    tLoadResult mExpected;
};

// GoogleTest finds this function by argument lookup and prints the parameter with it; without it
// the report would show the raw bytes of the struct.
void PrintTo(const tCorruption& corruption, std::ostream* out)
{
    *out << corruption.mName;
}

class RelocationRefuses : public testing::TestWithParam<tCorruption>
{
};

TEST_P(RelocationRefuses, TheCorruptedImage)
{
    const tTestImage written = fBuildTestImage();
    std::vector<u8> bytes = written.mBytes;
    GetParam().mCorrupt(bytes, written);
    // The handle table is shared by the whole process and may hold handles of others, so the check
    // compares with the count before the load and not with 0.
    const u32 sideObjects = tHandleTable::fInstance().fLiveCount();
    tLoadedImage image(bytes, cTestFileType);
    EXPECT_EQ(image.fResult(), GetParam().mExpected) << GetParam().mName;
    EXPECT_EQ(image.fPins().fCount(), 0u) << "a refused image holds no strings";
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), sideObjects) << "and made no side objects";
}

// The root record starts at 0, so this member offset is a file offset as it stands.
const u32 cRootPtr = offsetof(tTestFile, mRoot);
// Relative to a node, so a case adds t.mNode. The word here is the pointer, and the run's count
// follows 4 bytes on.
const u32 cNodeFirstLeaf = offsetof(tNode, mLeaves);

// Each entry alters one word, one byte or the length of a sound image, so the result can be put
// down to that change. A stored 2 is out of bounds because taking off the 4 leads before the start
// of the file. The count 0xFFFFFFFF is there because its product with the stride, cut to 32 bits,
// could look small enough to fit. The names contain spaces, which GoogleTest test names may not,
// hence the generator that yields Case0, Case1 and so on.
INSTANTIATE_TEST_SUITE_P(
    EveryReason, RelocationRefuses,
    testing::Values(
        tCorruption{"offset past the end",
                    [](std::vector<u8>& b, const tTestImage&)
                    { fSetWord(b, cRootPtr, static_cast<u32>(b.size() + 4) | lip::cOwnerBit); },
                    tLoadResult::cOutOfBounds},
        tCorruption{"offset below 4",
                    [](std::vector<u8>& b, const tTestImage&) { fSetWord(b, cRootPtr, 2 | lip::cOwnerBit); },
                    tLoadResult::cOutOfBounds},
        tCorruption{"count times stride overflows 32 bits",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mNode + cNodeFirstLeaf + 4, 0xFFFFFFFFu); },
                    tLoadResult::cOutOfBounds},
        tCorruption{"misaligned record",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, cRootPtr, (t.mNode + 2 + 4) | lip::cOwnerBit); },
                    tLoadResult::cMisaligned},
        tCorruption{"class id 0", [](std::vector<u8>& b, const tTestImage& t) { fSetWord(b, t.mNode, 0); },
                    tLoadResult::cBadClassId},
        tCorruption{"unknown class id",
                    [](std::vector<u8>& b, const tTestImage& t) { fSetWord(b, t.mNode, 0x12345678); },
                    tLoadResult::cBadClassId},
        tCorruption{"class id of an unrelated class",
                    [](std::vector<u8>& b, const tTestImage& t) { fSetWord(b, t.mNode, cOtherId); },
                    tLoadResult::cBadClassId},
        tCorruption{"root of another file class",
                    [](std::vector<u8>& b, const tTestImage&) { fSetWord(b, 0, Rtti::FixedId::tXmlFile); },
                    tLoadResult::cBadClassId},
        tCorruption{"record walked twice",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mNodes, (t.mNode + 4) | lip::cOwnerBit); },
                    tLoadResult::cWalkedTwice},
        tCorruption{"run overlapping another record",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mNode + offsetof(tNode, mPair), (t.mLeaves + 4 + 4) | lip::cOwnerBit); },
                    tLoadResult::cWalkedTwice},
        tCorruption{"run of values owned twice",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mPairLeaf + offsetof(tLeaf, mData), (t.mData + 4) | lip::cOwnerBit); },
                    tLoadResult::cWalkedTwice},
        tCorruption{"owned run of values over a string entry",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mPairLeaf + offsetof(tLeaf, mData), (t.mTitle + 4) | lip::cOwnerBit); },
                    tLoadResult::cWalkedTwice},
        tCorruption{"run of values over a string entry's interned word",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mPairLeaf + offsetof(tLeaf, mData), t.mTitle + 4); },
                    tLoadResult::cOverRunTime},
        tCorruption{"run of values over a run-time slot",
                    [](std::vector<u8>& b, const tTestImage& t) {
                        // There is no owner bit, so double ownership plays no part and the refusal
                        // rests on the target alone: a slot that belongs to the running program
                        // must not be read as a u32 from the file.
                        fSetWord(b, t.mPairLeaf + offsetof(tLeaf, mData),
                                 t.mNode + offsetof(tNode, mSide) + 4);
                    },
                    tLoadResult::cOverRunTime},
        tCorruption{"run of values over a string field",
                    [](std::vector<u8>& b, const tTestImage& t) {
                        // Loading puts an interned id into the name field, so a u32 seen through
                        // this pointer would not be the value the file stored.
                        fSetWord(b, t.mPairLeaf + offsetof(tLeaf, mData),
                                 t.mNode + offsetof(tNode, mName) + 4);
                    },
                    tLoadResult::cOverRunTime},
        tCorruption{"owner pointing back at the root",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mNodes, 4 | lip::cOwnerBit); },
                    tLoadResult::cBadClassId},
        tCorruption{"non-owner to a record no owner walked",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mNodes + 4, t.mDerived + 4); },
                    tLoadResult::cNotWalked},
        tCorruption{"pointer to its own field",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mNode + offsetof(tNode, mNext), t.mNode + offsetof(tNode, mNext) + 4); },
                    tLoadResult::cSelfPointer},
        tCorruption{"non-zero run-time slot",
                    [](std::vector<u8>& b, const tTestImage& t)
                    { fSetWord(b, t.mNode + offsetof(tNode, mSide), 7); },
                    tLoadResult::cNonZeroSlot},
        tCorruption{"non-zero owner slot of the file base",
                    [](std::vector<u8>& b, const tTestImage&)
                    { fSetWord(b, offsetof(lip::tLoadInPlaceFileBase, mOwnerResource), 0x1234); },
                    tLoadResult::cNonZeroSlot},
        tCorruption{"text without its zero byte",
                    [](std::vector<u8>& b, const tTestImage& t)
                    {
                        // The word at 8 in the name record is the stored pointer to its
                        // characters. Without the owner bit and the 4 it is a file offset:
                        // 0x80000094 gives 0x90.
                        const u32 chars = (fWord(b, t.mNameRecord + 8) & ~lip::cOwnerBit) - 4;
                        // "Gate Tower" has 10 characters, so index 10 is the terminating zero, and
                        // the text now runs on into the bytes behind it.
                        b[chars + std::strlen("Gate Tower")] = 'x';
                    },
                    tLoadResult::cBadText},
        tCorruption{"table entry text without its zero byte",
                    [](std::vector<u8>& b, const tTestImage& t)
                    {
                        // In a table entry the first word takes the interned id, and the pointer
                        // to the characters follows at 4.
                        const u32 chars = (fWord(b, t.mTitle + 4) & ~lip::cOwnerBit) - 4;
                        // The text has 18 characters, so index 18 is its zero byte.
                        b[chars + std::strlen("Siege of Dellquist")] = '!';
                    },
                    tLoadResult::cBadText},
        tCorruption{"file truncated inside its records",
                    [](std::vector<u8>& b, const tTestImage&) { b.resize(b.size() / 2); },
                    tLoadResult::cOutOfBounds},
        tCorruption{"file truncated inside its header",
                    [](std::vector<u8>& b, const tTestImage&) { b.resize(60); }, tLoadResult::cTruncated},
        tCorruption{"signature of another format revision",
                    [](std::vector<u8>& b, const tTestImage&) { b[10] = 8; }, tLoadResult::cBadHeader},
        tCorruption{"version above the accepted range",
                    [](std::vector<u8>& b, const tTestImage&) { fSetWord(b, 16, cTestFileVersion + 1); },
                    tLoadResult::cBadHeader},
        tCorruption{"file of another type",
                    [](std::vector<u8>& b, const tTestImage&) { fSetWord(b, 12, Rtti::FixedId::tXmlFile); },
                    tLoadResult::cBadHeader}),
    [](const testing::TestParamInfo<tCorruption>& info) { return "Case" + std::to_string(info.index); });

// The constructions a factory of the unrelated record's id was asked for.
struct tConstruction
{
    // Compared with the record's place in the image, which shows that it was constructed there and
    // not in a copy.
    const void* mMemory;
    u32 mFlag;
};
// Kept outside the function because a factory is a bare function pointer and can carry no state. A
// test has to clear it before it counts.
std::vector<tConstruction> sConstructions;

// Notes the call and returns the memory untouched, so the record keeps the values it was loaded
// with.
void* fCountingConstructInPlace(Rtti::tClassId, void* memory, u32 flag) noexcept
{
    sConstructions.push_back({memory, flag});
    return memory;
}

// A sound image's records are constructed where they lie through the load-in-place table, with
// the load-in-place constructor; a refused image constructs nothing. While such a factory is
// registered the relocation may not run ahead on the file reader.
TEST(Relocation, ConstructsThroughTheLoadInPlaceTableOnceSound)
{
    Rtti::tLoadInPlaceFactory counting;
    counting.mConstructInPlace = &fCountingConstructInPlace;
    Rtti::fRegisterLoadInPlaceConstructor(cOtherId, counting);
    EXPECT_FALSE(fCanPrepareLoadInPlaceFile());
    sConstructions.clear();
    {
        const tTestImage written = fBuildTestImage();
        tLoadedImage image(written.mBytes, cTestFileType);
        ASSERT_EQ(image.fResult(), tLoadResult::cOk);
        ASSERT_EQ(sConstructions.size(), 1u) << "only the record whose id has a factory";
        EXPECT_EQ(sConstructions[0].mMemory, image.fData() + written.mOther);
        EXPECT_EQ(sConstructions[0].mFlag, Rtti::cLoadInPlaceConstruction);

        std::vector<u8> bytes = written.mBytes;
        // The changed image still contains the record whose id has the counting factory. That the
        // count stays at 1 shows that construction waits until the entire image is accepted and
        // does not go record by record during the walk.
        fSetWord(bytes, written.mNode, cOtherId);
        tLoadedImage refused(bytes, cTestFileType);
        EXPECT_EQ(refused.fResult(), tLoadResult::cBadClassId);
        EXPECT_EQ(sConstructions.size(), 1u);
    }
    // A record class's own factory does only what the class's hook does: nothing here.
    Rtti::fRegisterLoadInPlaceConstructor(cOtherId, Rtti::fRecordFactory<tOther>());
    // Registering under the same id has replaced the counting factory, and the answer follows what
    // is registered now.
    EXPECT_TRUE(fCanPrepareLoadInPlaceFile());
}

TEST(Relocation, RefusesABlockThatIsNotSixteenByteAligned)
{
    const tTestImage written = fBuildTestImage();
    std::vector<u8> shifted(written.mBytes.size() + 32);
    // Rounds up to a multiple of 16 and goes 4 bytes on. If the data starts 8 past a multiple, the
    // term is (16 - 8) % 16 = 8 and the start lies at 12, which is 4 past the next one. The outer
    // % 16 keeps the term at 0 for data already aligned. At most 15 + 4 = 19 bytes are skipped,
    // within the 32 spare ones.
    u8* start = shifted.data() + (16 - reinterpret_cast<std::uintptr_t>(shifted.data()) % 16) % 16 + 4;
    std::memcpy(start, written.mBytes.data(), written.mBytes.size());
    tPinList pins;
    EXPECT_EQ(
        lip::fFixupLoadInPlaceFile(start, written.mBytes.size(), Rtti::fDescriptorOf<tTestFile>(), pins),
        tLoadResult::cMisalignedBlock);
}
// A record type built while the program runs, made again at the same address with other
// members: the walk keeps what it worked out of a type by the type's address, and must see
// the change.
alignas(Rtti::tClassDescriptor) unsigned char sPairStorage[sizeof(Rtti::tClassDescriptor)];

// std::launder is needed to reach the object that placement new made in a char array, above all
// after it was replaced. Call this only between makePair and the matching destroy_at.
const Rtti::tClassDescriptor& fPair()
{
    return *std::launder(reinterpret_cast<const Rtti::tClassDescriptor*>(sPairStorage));
}

TEST(Relocation, AnEmbeddedRecordMadeAgainWithOtherMembersIsWalkedByThem)
{
    // The pair: a pointer to a u32 and a u32, in either order; the outer record holds one pair
    // and a u32 beside it. The image: the outer record (12 bytes), then the u32 pointed to.
    using Rtti::tMemberDescriptor;
    static constexpr Rtti::tDescriptorAccessor cU32 = &Rtti::fDescriptorOf<u32>;
    // Both lists describe the same 8 bytes with the members swapped. The empty last entry ends a
    // list, since the descriptor is given a pointer and no length.
    static constexpr tMemberDescriptor cPointerFirst[] = {
        {1, 1, 1, 0, 0, "mTarget", 0, "u32", "", cU32}, {1, 0, 1, 0, 0, "mValue", 4, "u32", "", cU32}, {}};
    static constexpr tMemberDescriptor cPointerSecond[] = {
        {1, 0, 1, 0, 0, "mValue", 0, "u32", "", cU32}, {1, 1, 1, 0, 0, "mTarget", 4, "u32", "", cU32}, {}};
    // The embedded member finds its type through the function fPair, so it sees whichever pair was
    // built last at that address.
    static constexpr tMemberDescriptor cOuterMembers[] = {
        {0, 0, 1, 0, 0, "mPair", 0, "tPair", "", &fPair}, {1, 0, 1, 0, 0, "mCount", 8, "u32", "", cU32}, {}};
    const auto makePair = [](const tMemberDescriptor* members)
    {
        // Placement new does not end the life of an earlier descriptor, so one must be destroyed
        // before the next is made.
        new (sPairStorage)
            Rtti::tClassDescriptor(8, 4, Rtti::tClassIdSource::fRunTime(), "tPair", 0, 0, nullptr, members);
    };
    makePair(cPointerFirst);
    // This object serves all three walks unchanged; only the pair embedded in it differs.
    const Rtti::tClassDescriptor outer(12, 4, Rtti::tClassIdSource::fRunTime(), "tOuter", 0, 0, nullptr,
                                       cOuterMembers);
    // Stored: the owning pointer to offset 12 is 0x80000000 | (12 + 4); relocated, it is 12
    // less the field's own offset.
    const auto walk = [&outer](u32 pointerAt, u32 valueAt)
    {
        // Aligned to 16, because a block that is not would be refused before its records are
        // looked at.
        alignas(16) u8 block[16] = {};
        std::memcpy(block + pointerAt, &lip::cOwnerBit, 4);
        // The low byte on a little-endian machine: with the owner bit copied before it, the word
        // is 0x80000010, which owns offset 12.
        block[pointerAt] = 16;
        block[valueAt] = 7;
        block[12] = 99;
        tPinList pins;
        EXPECT_EQ(lip::fFixupLoadInPlaceFile(block, sizeof(block), outer, pins), tLoadResult::cOk);
        u32 pointer;
        u32 value;
        std::memcpy(&pointer, block + pointerAt, 4);
        std::memcpy(&value, block + valueAt, 4);
        // For a field at 0 the distance to the target is 12, for one at 4 it is 8.
        EXPECT_EQ(pointer, 12 - pointerAt);
        EXPECT_EQ(value, 7u);
    };
    walk(0, 4);
    // Repeated with the type unchanged, so that the second walk meets what the first one kept.
    walk(0, 4);
    std::destroy_at(&fPair());
    makePair(cPointerSecond);
    // A walk by the old members would take the 7 at offset 0 for a pointer and leave the real one
    // at 4 as it was stored.
    walk(4, 0);
    // The storage is a plain char array, so nobody else would run the descriptor's destructor.
    std::destroy_at(&fPair());
}
} // namespace
} // namespace Ekr::TestRecords
