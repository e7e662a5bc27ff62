/*
 * Pins down the byte form of tModuleList from both directions: exact bytes for writing, a round
 * trip, hand-written big-endian input, and damaged input that has to be refused or stay within
 * bounds. fModule builds records with fixed size, GUID and age, and fBytesOf turns a list into a
 * plain vector that a test can compare, cut or patch at known offsets. Reading is judged by the
 * returned position as well as by the records, since a refusal shows as the start pointer coming
 * back with an empty list.
 */
#include "engine/base/symbols/tModuleList.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// fWriteTo appends, so the array starts empty here and the result holds the byte form alone.
std::vector<u8> fBytesOf(const tModuleList& list)
{
    tGrowableArray<u8> bytes;
    list.fWriteTo(bytes);
    return std::vector<u8>(bytes.fBegin(), bytes.fEnd());
}

// A null path leaves mPdbPath unset, which the byte form stores as a length of 0 with no text
// after it.
tModuleInfo fModule(const std::string& name, u64 base, const char* path)
{
    tModuleInfo module;
    module.mModuleName = name;
    module.mBaseAddress = base;
    module.mModuleSize = 0x2000;
    module.mExtraValue = 7;
    module.mPdbGuid = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    module.mPdbAge = 3;
    if (path != nullptr)
    {
        module.mPdbPath = tFilePathPtr(path);
    }
    return module;
}

TEST(ModuleList, WritesItsByteForm)
{
    tModuleList list;
    // An empty list still writes its header: the platform word 9 and a count of 0, eight bytes in
    // all.
    EXPECT_EQ(fBytesOf(list), (std::vector<u8>{9, 0, 0, 0, 0, 0, 0, 0}));

    list.fAppend(fModule("game1", 0xFFFFFFFF80400000ull, nullptr));
    const std::vector<u8> expected = {9,    0,    0,    0,    1,    0,    0,    0, // platform 9, one record
                                      5,    0,    0,    0,    'g',  'a',  'm',  'e',  '1', // the name
                                      0x00, 0x00, 0x40, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, // the full 64-bit base
                                      0x00, 0x20, 0x00, 0x00, 7,    0,    0,    0,    // size, extra value
                                      0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, // the GUID's words
                                      1,    2,    3,    4,    5,    6,    7,    8, // and its last eight bytes
                                      3,    0,    0,    0,    0,    0,    0,    0}; // age, no path
    // 8 bytes of header, 44 of fixed fields and 5 for the name "game1" make 57; the absent path
    // adds nothing.
    EXPECT_EQ(fBytesOf(list).size(), 8u + 44 + 5);
    EXPECT_EQ(fBytesOf(list), expected);
}

TEST(ModuleList, ReadsBackWhatWasWrittenAndStopsAfterIt)
{
    tModuleList list;
    list.fAppend(fModule("game.exe", 0x400000, "c:\\symbols\\game.pdb"));
    list.fAppend(fModule("", 0, nullptr));
    // The explicit length of 7 keeps the zero byte inside the name; built from the literal alone,
    // the string would end after "bin".
    list.fAppend(fModule(std::string("bin\0ary", 7), 0x7F0000000000ull, "x.pdb"));
    std::vector<u8> bytes = fBytesOf(list);
    const std::size_t size = bytes.size();
    bytes.push_back(0xAB); // what follows the list in a report

    tModuleList read;
    // A record already in the list shows that reading replaces the contents: had it appended, the
    // count below would be 4.
    read.fAppend(fModule("replaced", 1, nullptr));
    // The whole buffer is offered, trailing byte included, yet the position must stop at the old
    // size so that a caller can go on reading there.
    EXPECT_EQ(read.fReadFrom(bytes.data(), static_cast<u32>(bytes.size())), bytes.data() + size);
    ASSERT_EQ(read.fCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read[i], list[i]) << i;
    }
    EXPECT_EQ(read[0].mPdbPath.fView(), "c:\\symbols\\game.pdb");
}

TEST(ModuleList, ValuesOfABigEndianWriterAreSwappedButNotItsBytes)
{
    // Platform 4 writes big-endian; its platform word reads as stored.
    const std::vector<u8> bytes = {4,    0,    0,    0,    0,    0,    0,    1,    // platform 4, one record
                                   0,    0,    0,    3,    'a',  'b',  'c',        // the name
                                   0x00, 0x00, 0x00, 0x01, 0x82, 0x00, 0x00, 0x00, // base
                                   0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, // size, extra value
                                   0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, // the GUID's words
                                   9,    8,    7,    6,    5,    4,    3,    2, // its last eight bytes stay
                                   0,    0,    0,    2,    0,    0,    0,    5,    'x', '.', 'p', 'd', 'b'};
    tModuleList list;
    // The last record ends exactly at the end of the buffer, so the returned position equals its
    // end.
    EXPECT_EQ(list.fReadFrom(bytes.data(), static_cast<u32>(bytes.size())), bytes.data() + bytes.size());
    ASSERT_EQ(list.fCount(), 1u);
    const tModuleInfo& module = list[0];
    EXPECT_EQ(module.mModuleName, "abc");
    // The eight base bytes are swapped as one value; swapping them as two separate 32-bit halves
    // would give 0x8200000000000001 or similar instead.
    EXPECT_EQ(module.mBaseAddress, 0x0000000182000000ull);
    EXPECT_EQ(module.mModuleSize, 0x10000u);
    EXPECT_EQ(module.mExtraValue, 9u);
    EXPECT_EQ(module.mPdbGuid, (tModuleGuid{0x11223344, 0x5566, 0x7788, {9, 8, 7, 6, 5, 4, 3, 2}}));
    EXPECT_EQ(module.mPdbAge, 2u);
    EXPECT_EQ(module.mPdbPath.fView(), "x.pdb");
}

TEST(ModuleList, RefusedDataLeavesTheListEmpty)
{
    tModuleList sample;
    sample.fAppend(fModule("game.exe", 0x400000, "game.pdb"));
    // The good bytes are 68 long: 8 of header, 44 of fixed fields, 8 for "game.exe" and 8 for
    // "game.pdb". The offsets patched below rest on this layout.
    const std::vector<u8> good = fBytesOf(sample);

    std::vector<std::vector<u8>> refused;
    // Every cut, down to no bytes at all.
    for (std::size_t size = 0; size < good.size(); ++size)
    {
        refused.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    }
    std::vector<u8> platform = good;
    // Platform ids run from 0 to 13, so 14 is the first value past the range.
    platform[0] = 14;
    refused.push_back(platform);
    platform[0] = 9;
    platform[3] = 1; // 9 read in the other byte order is no platform
    refused.push_back(platform);
    std::vector<u8> count = good;
    count[4] = 2; // two records in the bytes of one
    refused.push_back(count);
    std::vector<u8> name = good;
    // The name length occupies bytes 8 to 11, lowest first, so byte 11 is its top byte.
    name[11] = 0x80; // a name of 2^31 bytes
    refused.push_back(name);
    std::vector<u8> path = good;
    // The path length is the word just before the 8 bytes of path text, so its low byte lies 12
    // from the end, at offset 56.
    path[good.size() - 12] = 9; // a path of 9 bytes where 8 are left
    refused.push_back(path);

    for (const std::vector<u8>& bytes : refused)
    {
        tModuleList list;
        // The list starts with a record so that the count of 0 below proves a refusal clears it.
        list.fAppend(fModule("before", 1, nullptr));
        EXPECT_EQ(list.fReadFrom(bytes.data(), static_cast<u32>(bytes.size())), bytes.data()) << bytes.size();
        EXPECT_EQ(list.fCount(), 0u) << bytes.size();
    }
    tModuleList list;
    EXPECT_EQ(list.fReadFrom(nullptr, 0), nullptr);
}

// Mutated copies of a real list: none may crash (asan) or keep more records or text than the
// input carries.
TEST(ModuleList, MutatedBytesNeverAllocateBeyondWhatTheyCarry)
{
    tModuleList sample;
    sample.fAppend(fModule("game.exe", 0x400000, "c:\\symbols\\game.pdb"));
    sample.fAppend(fModule("engine.dll", 0x10000000, nullptr));
    const std::vector<u8> bytes = fBytesOf(sample);
    // The fixed seed repeats the same mutations on each run, so a reported case number can be
    // reproduced.
    std::mt19937 random(20240612);
    for (u32 i = 0; i < 3000; ++i)
    {
        std::vector<u8> copy = bytes;
        const u32 changes = 1 + random() % 6;
        for (u32 c = 0; c < changes; ++c)
        {
            // Half of the changes write 0x7F, which in the top byte of a length or count gives a
            // huge positive number.
            copy[random() % copy.size()] = (random() % 2 != 0) ? static_cast<u8>(random()) : 0x7F;
        }
        if (random() % 4 == 0)
        {
            // The remainder is below the current size, so this only shortens the copy, possibly to
            // nothing.
            copy.resize(random() % copy.size());
        }
        tModuleList list;
        const u8* end = list.fReadFrom(copy.data(), static_cast<u32>(copy.size()));
        ASSERT_TRUE(end >= copy.data() && end <= copy.data() + copy.size()) << "case " << i;
        const u64 read = static_cast<u64>(end - copy.data());
        // A refusal returns the start, making read 0, so this also demands an empty list then. The
        // product is taken in 64 bits so that a huge count could not wrap and pass.
        EXPECT_LE(u64(list.fCount()) * tModuleInfo::cStoredSize, read) << "case " << i;
        for (const tModuleInfo& module : list)
        {
            EXPECT_LE(module.mModuleName.size() + module.mPdbPath.fLength(), read) << "case " << i;
        }
    }
}
} // namespace
} // namespace Ekr
