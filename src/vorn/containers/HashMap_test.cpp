/*
 * Checks that the hash map chains, replaces and clears entries while allocating no more than it
 * needs, and that the string table stores each text once and refuses what it cannot hold. The
 * map's memory use is observed through the live allocation count, read before and after a step.
 */
#include "vorn/containers/HashMap.hpp"

#include "vorn/base/Hash.hpp"
#include "vorn/containers/StringTable.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <string>

namespace Vorn
{
namespace
{
using HashMapTest = Testing::LeakChecked;

TEST_F(HashMapTest, ChainsAndClear)
{
    HashMap<U32> map;
    const U32 live = MemDebug::Install().GetLiveCount();
    EXPECT_EQ(map.Find(5), 0u);
    EXPECT_EQ(MemDebug::Install().GetLiveCount(), live); // no bucket array yet
    map.Set(1, 10);
    // 38 % 37 is 1, so this node joins key 1 in its chain. The next Set finds key 1 behind it and
    // replaces the value, leaving the count at 2.
    map.Set(38, 380); // same bucket of 37
    map.Set(1, 11);
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(map.Find(1), 11u);
    EXPECT_EQ(map.Find(38), 380u);
    map.Clear();
    EXPECT_TRUE(map.HasBuckets());
    EXPECT_EQ(map.Find(1), 0u);
    // Read after Clear, so the nodes are gone but the bucket array is still counted.
    const U32 afterClear = MemDebug::Install().GetLiveCount();
    map.Set(2, 20);
    EXPECT_EQ(MemDebug::Install().GetLiveCount(), afterClear + 1); // only the node
}

// Gives every text starting with x the hash 7, to force a collision between different texts.
U32 CollidingHash(const char* text)
{
    return text[0] == 'x' ? 7 : StringHash(text);
}

TEST_F(HashMapTest, StringTableInternsTexts)
{
    StringTable table(StringHash);
    U32 hash = 0;
    const char* first = nullptr;
    const char* again = nullptr;
    EXPECT_EQ(table.Add("name", hash, first), StringTable::ADDED);
    EXPECT_EQ(hash, StringHash("name"));
    EXPECT_EQ(table.Add("name", hash, again), StringTable::PRESENT);
    EXPECT_EQ(first, again);

    // Texts that do not fit the rest of a block go to a new one; earlier texts stay where they are.
    const std::string long1(600, 'a');
    const std::string long2(600, 'b');
    const char* stored1 = nullptr;
    const char* stored2 = nullptr;
    EXPECT_EQ(table.Add(long1.c_str(), hash, stored1), StringTable::ADDED);
    EXPECT_EQ(table.Add(long2.c_str(), hash, stored2), StringTable::ADDED);
    EXPECT_EQ(std::string(stored1), long1);
    EXPECT_EQ(std::string(stored2), long2);
    EXPECT_STREQ(first, "name");
    // 600 characters and a terminator take 601 bytes, so this is where the second text would start
    // if it directly followed the first.
    EXPECT_NE(stored2, stored1 + 601);

    // The longest text a block holds, and one more.
    const char* stored = nullptr;
    EXPECT_EQ(table.Add(std::string(1022, 'c').c_str(), hash, stored), StringTable::ADDED);
    // Reset so that the check below shows a refused Add leaves the caller's pointer alone.
    stored = nullptr;
    EXPECT_EQ(table.Add(std::string(1023, 'd').c_str(), hash, stored), StringTable::REFUSED);
    EXPECT_EQ(stored, nullptr);
}

TEST_F(HashMapTest, StringTableNeverAnswersAnotherText)
{
    StringTable table(CollidingHash);
    U32 hash = 0;
    const char* stored = nullptr;
    EXPECT_EQ(table.Add("xa", hash, stored), StringTable::ADDED);
    stored = nullptr;
    // Same hash as the stored text but different characters: the table refuses it rather than hand
    // back "xa".
    EXPECT_EQ(table.Add("xb", hash, stored), StringTable::REFUSED);
    EXPECT_EQ(stored, nullptr);
    EXPECT_STREQ(table.Find(7), "xa");
}
} // namespace
} // namespace Vorn
