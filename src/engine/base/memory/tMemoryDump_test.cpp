/*
 * Takes a tMemoryDump through building, describing, writing, reading and saving, and feeds it
 * damaged bytes. fFillSample builds the small dump that the round-trip, damage, mutation and file
 * tests share; fBytesOf turns a dump into bytes and fFields into text, so that two dumps can be
 * compared either way. Records hold indexes into their dump's text table, not the texts, so a
 * record is only readable together with its dump.
 */
#include "engine/base/memory/tMemoryDump.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "platform/file/FileSystem.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
std::vector<u8> fBytesOf(const tMemoryDump& dump)
{
    tBinaryStream stream;
    dump.fWrite(stream);
    EXPECT_FALSE(stream.fFailed());
    return std::vector<u8>(stream.fBuffer().fBegin(), stream.fBuffer().fEnd());
}

// Every stored field, for comparing two dumps field by field with a readable difference.
std::string fFields(const tMemoryDump& dump)
{
    std::ostringstream out;
    const auto allocs = [&](const tGrowableArray<tAllocDump>& list)
    {
        for (const tAllocDump& a : list)
        {
            // Texts are printed as their indexes, so two dumps agree only if their tables hold the
            // same texts in the same order.
            out << "   alloc " << a.mFile << ' ' << a.mType << ' ' << a.mContext << ' ' << a.mLine << ' '
                << a.mAddress << ' ' << a.mSize << ' ' << a.mUserString << '\n';
        }
    };
    for (const tHeapDump& heap : dump.mHeaps)
    {
        out << "heap " << heap.mName << ' ' << heap.mKind << ' ' << heap.mSize << ' ' << heap.mUsed << '\n';
        for (const tPageDump& page : heap.mPages)
        {
            out << " page " << page.mAddress << ' ' << page.mSize << ' ' << page.mUsed << ' '
                << page.mFragmentation << '\n';
            allocs(page.mAllocs);
            // Marks where mAllocs ends; without it an allocation read back into the wrong list
            // would print the same.
            out << "  second\n";
            allocs(page.mAllocs2);
        }
    }
    for (const std::string& text : dump.mStrings)
    {
        out << "text '" << text << "'\n";
    }
    return out.str();
}

// Two heaps, pages with allocations in both lists, stamps with and without their texts.
void fFillSample(tMemoryDump& dump)
{
    tHeapDump* main = dump.mHeaps.fPushBack(tHeapDump("tMainMemoryProvider", 1, 104857600, 0.25f, dump));
    // The pointers lead into the arrays, so each record is filled before the next is added beside
    // it, in case growth moves the elements. The address has its high bits set, so that keeping
    // only 32 of them would show.
    tPageDump* page = main->mPages.fEmplaceBack(4096u, 0.5f, 0.125f, 0xFFFFFFFF80001000ull);
    tAllocStamp stamp("tTexture", "src/gfx/tTexture.cpp", 88, "Load", 640, "level\\tex.png");
    page->mAllocs.fEmplaceBack(stamp, 0x7F0000001000ull, dump);
    page->mAllocs2.fEmplaceBack(tAllocStamp::fNoContext(), 0x20, dump);
    main->mPages.fEmplaceBack(8192u, 1.0f, 0.0f, 0u);
    // A heap without pages, so that a page count of zero is written and read as well.
    dump.mHeaps.fPushBack(tHeapDump("tPool", 0, 0, 0.0f, dump));
}

TEST(MemoryDumpRecords, EqualTextsShareOneIndexInOrderOfFirstAppearance)
{
    tMemoryDump dump;
    EXPECT_EQ(dump.fAddString("a"), 0u);
    EXPECT_EQ(dump.fAddString("b"), 1u);
    EXPECT_EQ(dump.fAddString("a"), 0u);
    EXPECT_EQ(dump.fAddString(static_cast<const char*>(nullptr)), 2u) << "null is the empty text";
    EXPECT_EQ(dump.fAddString(""), 2u);
    // A text already in the table adds no row, so five calls leave three.
    ASSERT_EQ(dump.mStrings.fCount(), 3u);
    EXPECT_EQ(dump.fString(1), "b");
    EXPECT_EQ(dump.fString(99), "") << "an index the table does not hold";
}

TEST(MemoryDumpRecords, RecordsDescribeThemselves)
{
    tMemoryDump dump;
    std::string text;
    // Label and details replace what the string held, so one string serves the whole test
    // uncleared. The dump is both the record asked and the table its texts are looked up in.
    dump.fGetLabel(text, dump);
    EXPECT_EQ(text, "tBaseDump");
    dump.fGetDetails(text, dump);
    EXPECT_EQ(text, "No Data");

    // 104857600 / 1048576 gives the 100.00 MB below; %Used prints the stored fraction as it is,
    // 0.25 and not 25.
    tHeapDump heap("tMain", 1, 104857600, 0.25f, dump);
    heap.mPages.fSetCount(3);
    heap.fGetLabel(text, dump);
    EXPECT_EQ(text, "Chunky Heap: tMain");
    heap.fGetDetails(text, dump);
    EXPECT_EQ(text, "Chunky Heap:\n Name:  tMain\n Size:  100.00 MB\n Pages: 3\n %Used: 0.25\n");
    for (const auto& [kind, name] : {std::pair<u32, const char*>{0, "Pool Heap: tMain"},
                                     std::pair<u32, const char*>{2, "Unknown Pool Type: tMain"}})
    {
        // Only the kind changes: 0 and 1 have wordings of their own, 2 falls to the unknown one.
        heap.mKind = kind;
        heap.fGetLabel(text, dump);
        EXPECT_EQ(text, name);
    }

    const tPageDump page(3 * 524288, 0.5f, 0.2f, 0);
    page.fGetLabel(text, dump);
    EXPECT_EQ(text, "%Used: 0.50");
    page.fGetDetails(text, dump);
    EXPECT_EQ(text, "Page:\n Size:  1.50 MB\n %Used: 0.50\n %Frag: 0.20\n");

    // Type and context are empty and no user string is given; the details leave those lines out
    // instead of printing them blank.
    const tAllocDump plain(tAllocStamp("", "src/a.cpp", 12, "", 1048576), 0x10, dump);
    plain.fGetLabel(text, dump);
    EXPECT_EQ(text, "src/a.cpp") << "no type: the file";
    plain.fGetDetails(text, dump);
    EXPECT_EQ(text, "Alloc:\n File: src/a.cpp\n Line: 12\n Size: 1.00 MB\n");

    const tAllocDump full(tAllocStamp("tMesh", "src/b.cpp", 7, "Level", 5242880, "crate"), 0x20, dump);
    full.fGetLabel(text, dump);
    EXPECT_EQ(text, "tMesh");
    full.fGetDetails(text, dump);
    EXPECT_EQ(text, "Alloc:\n File: src/b.cpp\n Line: 7\n Type: tMesh\n Context: Level\n Size: 5.00 MB\n"
                    " UserString: crate\n");
}

// Sets the fields by hand instead of through stamps, so that each index and number in the expected
// bytes is known. Fields not set stay zero, which as an index means the first text, "h".
TEST(MemoryDumpRecords, WritesTheBinaryForm)
{
    tMemoryDump dump;
    dump.fAddString("h");
    dump.fAddString("f");
    tHeapDump* heap = dump.mHeaps.fPushBack(tHeapDump());
    heap->mKind = 1;
    heap->mSize = 512;
    heap->mUsed = 0.5f;
    tPageDump* page = heap->mPages.fEmplaceBack(256u, 0.25f, 0.0f, 0xFFFFFFFF80000000ull);
    tAllocDump* alloc = page->mAllocs.fPushBack(tAllocDump());
    alloc->mFile = 1;
    alloc->mLine = 7;
    // Eight different bytes, so that a swapped or shortened address shows: the lowest, 0x88, is
    // written first.
    alloc->mAddress = 0x1122334455667788ull;
    alloc->mSize = 32;

    // 104 bytes in all. A page's own 28 bytes are split round its first list: 16 before it, then
    // the 8-byte address and the count of the second list. An allocation takes 36. Floats go out
    // as their bits, low byte first: 0.5 is 0x3F000000, hence 00 00 00 3F. A text is its length
    // and its characters, with no terminator.
    const std::vector<u8> expected = {
        0x09, 0x00,                                     // platform 9, version 0
        0x01, 0x00, 0x00, 0x00,                         // one heap
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // name 0, kind 1
        0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, // size 512, used 0.5
        0x01, 0x00, 0x00, 0x00,                         // one page
        0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E, // size 256, used 0.25
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // fragmentation 0, one allocation
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // file 1, type 0
        0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, // context 0, line 7
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, // address
        0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // size
        0x00, 0x00, 0x00, 0x00,                         // user string 0
        0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, // the page's full address
        0x00, 0x00, 0x00, 0x00,                         // no second allocations
        0x02, 0x00, 0x00, 0x00,                         // two texts
        0x01, 0x00, 0x00, 0x00, 'h',  0x01, 0x00, 0x00, 0x00, 'f'};
    EXPECT_EQ(fBytesOf(dump), expected);
}

TEST(MemoryDumpRecords, ReadingGivesBackWhatWasWrittenAndItsTextIndex)
{
    tMemoryDump written;
    fFillSample(written);
    const std::vector<u8> bytes = fBytesOf(written);

    tMemoryDump read;
    // A text added before reading must not keep an index into the replaced table.
    EXPECT_EQ(read.fAddString("stale"), 0u);
    ASSERT_TRUE(read.fLoadFromBytes(bytes.data(), static_cast<u32>(bytes.size())));
    EXPECT_EQ(fFields(read), fFields(written));
    EXPECT_EQ(read.fAddString("tPool"), written.fAddString("tPool")) << "the index is rebuilt";
    // Had the old index survived, this would still give 0; instead the text goes to the end of the
    // table.
    EXPECT_EQ(read.fAddString("stale"), written.mStrings.fCount());
    // Only "stale" was new: four bytes of length and five characters.
    EXPECT_EQ(fBytesOf(read).size(), bytes.size() + 4 + 5);
}

TEST(MemoryDumpRecords, DamagedBytesReadFalse)
{
    tMemoryDump sample;
    fFillSample(sample);
    const std::vector<u8> bytes = fBytesOf(sample);

    // Every cut, the middle of the text table among them, fails.
    for (u32 size = 0; size < bytes.size(); ++size)
    {
        tMemoryDump dump;
        EXPECT_FALSE(dump.fLoadFromBytes(bytes.data(), size)) << size;
    }

    std::vector<u8> platform = bytes;
    // The other bytes stay as written, so the refusal can only come from the platform byte, and it
    // comes before any heap is made.
    platform[0] = 14;
    tMemoryDump refused;
    EXPECT_FALSE(refused.fLoadFromBytes(platform.data(), static_cast<u32>(platform.size())));
    EXPECT_EQ(refused.mHeaps.fCount(), 0u);

    // Counts and lengths that the bytes left cannot hold fail before anything is made for them;
    // the array keeps what it held.
    const u8 hugeHeaps[] = {9, 0, 0xFF, 0xFF, 0xFF, 0x0F};
    tMemoryDump kept;
    kept.mHeaps.fSetCount(2);
    // The count is 0x0FFFFFFF with no bytes after it. The unchanged count and capacity show that
    // it is checked before the array is resized.
    EXPECT_FALSE(kept.fLoadFromBytes(hugeHeaps, sizeof(hugeHeaps)));
    EXPECT_EQ(kept.mHeaps.fCount(), 2u);
    EXPECT_EQ(kept.mHeaps.fCapacity(), 2u);

    // One heap of 20 bytes claims one more page than the bytes hold; an empty dump's text table
    // claims two texts in four bytes, then a text of 2^31 bytes.
    std::vector<u8> pages = {9, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    // Two pages take at least 2 * 28 = 56 bytes and only 55 follow the count, so the claim fails
    // by a single byte.
    pages.resize(pages.size() + 28 + 27);
    tMemoryDump lying;
    EXPECT_FALSE(lying.fLoadFromBytes(pages.data(), static_cast<u32>(pages.size())));
    EXPECT_EQ(lying.mHeaps[0].mPages.fCapacity(), 0u);
    const u8 texts[] = {9, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x80, 1, 2, 3, 4};
    // Eight bytes follow the count, just enough for two 4-byte lengths, so the table grows to two.
    // The first length, 0x80000000, is then held against the 4 bytes behind it and fails.
    EXPECT_FALSE(lying.fLoadFromBytes(texts, sizeof(texts)));
    EXPECT_EQ(lying.mStrings.fCount(), 2u);
    // An empty std::string can have room for 15 characters inside itself, so a capacity up to that
    // means no memory was taken for the text.
    EXPECT_LE(lying.mStrings[0].capacity(), 15u);
}

// Mutated copies of a real dump: none may crash (asan), and no array or text may hold more than
// the input could carry.
TEST(MemoryDumpRecords, MutatedBytesNeverAllocateBeyondWhatTheyCarry)
{
    tMemoryDump sample;
    fFillSample(sample);
    const std::vector<u8> bytes = fBytesOf(sample);
    // A fixed seed, so that the case number printed on failure leads back to the same bytes on
    // each run.
    std::mt19937 random(20240611);
    for (u32 i = 0; i < 3000; ++i)
    {
        std::vector<u8> copy = bytes;
        const u32 changes = 1 + random() % 6;
        for (u32 c = 0; c < changes; ++c)
        {
            const u32 at = random() % copy.size();
            // Either any byte, or the top byte of a word made large.
            copy[at] = (random() % 2 != 0) ? static_cast<u8>(random()) : 0x7F;
        }
        if (random() % 4 == 0)
        {
            copy.resize(random() % copy.size());
        }
        tMemoryDump dump;
        // The result is not checked, since some changes, such as one inside an address, still read
        // well. The limits below must hold for a dump left half read too.
        dump.fLoadFromBytes(copy.data(), static_cast<u32>(copy.size()));
        const u64 size = copy.size();
        // Multiplied in 64 bits, since a huge capacity times the record size could wrap round in
        // 32 and pass.
        EXPECT_LE(u64(dump.mHeaps.fCapacity()) * tHeapDump::cStoredSize, size);
        EXPECT_LE(u64(dump.mStrings.fCapacity()) * tMemoryDump::cTextStoredSize, size);
        for (const std::string& text : dump.mStrings)
        {
            EXPECT_LE(text.capacity(), std::max<u64>(size, 15));
        }
        for (const tHeapDump& heap : dump.mHeaps)
        {
            EXPECT_LE(u64(heap.mPages.fCapacity()) * tPageDump::cStoredSize, size);
            for (const tPageDump& page : heap.mPages)
            {
                EXPECT_LE(u64(page.mAllocs.fCapacity()) * tAllocDump::cStoredSize, size);
                EXPECT_LE(u64(page.mAllocs2.fCapacity()) * tAllocDump::cStoredSize, size);
            }
        }
        // Labels and details of whatever was read only read texts the table holds.
        std::string text;
        for (const tHeapDump& heap : dump.mHeaps)
        {
            heap.fGetDetails(text, dump);
            for (const tPageDump& page : heap.mPages)
            {
                for (const tAllocDump& alloc : page.mAllocs)
                {
                    alloc.fGetDetails(text, dump);
                }
            }
        }
        // Stops at the first bad case, since the checks above do not say which case they belong
        // to.
        if (HasFailure())
        {
            FAIL() << "case " << i;
        }
    }
}

class MemoryDumpFile : public ::testing::Test, public tTempFolder
{
};

TEST_F(MemoryDumpFile, SavedDumpLoadsAndFailuresAreReported)
{
    tMemoryDump sample;
    fFillSample(sample);
    const tFilePathPtr path("c:\\dumps\\sample.dmpml");
    ASSERT_TRUE(sample.fSave(path));
    tMemoryDump loaded;
    ASSERT_TRUE(loaded.fLoad(path));
    EXPECT_EQ(fFields(loaded), fFields(sample));

    EXPECT_FALSE(loaded.fLoad(tFilePathPtr("c:\\dumps\\missing.dmpml")));
    tLogCapture log;
    // A folder where the file should be cannot be opened for writing.
    ASSERT_TRUE(FileSystem::fCreateDirectories(tFilePathPtr("c:\\dumps\\taken.dmpml")));
    EXPECT_FALSE(sample.fSave(tFilePathPtr("c:\\dumps\\taken.dmpml")));
    EXPECT_NE(log.fText().find("tMemoryDump::fSave: cannot open 'c:\\dumps\\taken.dmpml'"), std::string::npos)
        << log.fText();
    // An empty dump, so that if its failed save did reach the file, the comparison at the end
    // would no longer match the sample.
    const tMemoryDump other;
    Platform::fInjectFileFailures(Platform::eFileFailure::cWrite, 1);
    EXPECT_FALSE(other.fSave(path)) << "a full disk";
    Platform::fInjectFileFailures(Platform::eFileFailure::cWrite, 0);
    EXPECT_NE(log.fText().find("tMemoryDump::fSave: cannot write 'c:\\dumps\\sample.dmpml'"),
              std::string::npos)
        << log.fText();
    tMemoryDump kept;
    ASSERT_TRUE(kept.fLoad(path)) << "the dump it would have replaced is there whole";
    EXPECT_EQ(fFields(kept), fFields(sample));
}
} // namespace
} // namespace Ekr
