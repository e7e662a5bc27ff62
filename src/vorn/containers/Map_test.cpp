/*
 * Exercises Map, Set and MultiMap, which share one tree, first by small cases with known keys and
 * then by a long random run beside the standard containers. The small cases cover empty trees,
 * missing and repeated keys, the forms of erase, copying and failed allocations. Keys turns a tree
 * into a vector in iteration order, so a comparison checks both content and sorting.
 * CheckInvariants is called after changes because a tree can still list the right keys while its
 * colours or parent links are broken.
 */
#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"

#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"
#include "vorn/text/String.hpp"

#include <map>
#include <random>
#include <set>
#include <vector>

namespace Vorn
{
namespace
{
using MapTest = Testing::LeakChecked;

template <class Tree>
std::vector<U32> Keys(const Tree& tree)
{
    std::vector<U32> keys;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
    {
        // Map elements are pairs and give their first member; Set elements have none and are the
        // key themselves.
        if constexpr (requires { it->first; })
            keys.push_back(it->first);
        else
            keys.push_back(*it);
    }
    return keys;
}

TEST_F(MapTest, EmptyTree)
{
    Map<U32, U32> map;
    EXPECT_EQ(map.Find(1), map.End());
    EXPECT_EQ(map.LowerBound(1), map.End());
    EXPECT_EQ(map.UpperBound(1), map.End());
    // End is the header inside the tree object, not an allocated node, so Erase must return before
    // it unlinks or frees anything.
    EXPECT_EQ(map.Erase(map.End()), map.End());
    EXPECT_TRUE(map.CheckInvariants());
    auto end = map.End();
    EXPECT_EQ(--end, map.End()); // the header's predecessor in an empty tree is itself
}

TEST_F(MapTest, InsertFindAndBounds)
{
    Set<U32> set;
    for (U32 key : {3u, 1u, 2u})
        EXPECT_TRUE(set.Insert(key).second);
    EXPECT_EQ(Keys(set), (std::vector<U32>{1, 2, 3}));
    EXPECT_EQ(*set.Begin(), 1u);
    auto last = set.End();
    --last;
    EXPECT_EQ(*last, 3u);

    // Insert looks for an equal key before it calls NewNode, so the live count must not move when
    // a key is refused.
    const U32 live = MemDebug::Install().GetLiveCount();
    auto again = set.Insert(2);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first, 2u);
    EXPECT_EQ(MemDebug::Install().GetLiveCount(), live); // nothing allocated

    // The largest U32 is an ordinary key: End is known by the header's address, not by a reserved
    // key value.
    set.Insert(0xFFFFFFFFu);
    EXPECT_EQ(*--set.End(), 0xFFFFFFFFu);
    EXPECT_EQ(*set.LowerBound(2), 2u);
    EXPECT_EQ(*set.UpperBound(2), 3u);
    // The set is 1, 2, 3 and 0xFFFFFFFF, so both bounds of 5 stop at the last key and the range is
    // empty.
    EXPECT_EQ(set.EqualRange(5).first, set.EqualRange(5).second);

    Map<U32, U32> map;
    U32* value = map.FindOrInsert(7);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 0u);
    EXPECT_EQ(map.Count(), 1u);
    *value = 70;
    EXPECT_EQ(map.Find(7)->second, 70u);
    // The pointer leads into the node, so the 70 written through it is kept, and a second call
    // finds it instead of resetting it to 0.
    EXPECT_EQ(*map.FindOrInsert(7), 70u);
}

TEST_F(MapTest, EraseForms)
{
    Map<U32, U32> map;
    for (U32 i = 1; i <= 9; ++i)
        map.Insert(i * 10, i);
    // Both bounds of 35 land on 40, so the erase loop does not run.
    auto after = map.EraseKey(35); // missing: the position where it would be
    EXPECT_EQ(after->first, 40u);
    EXPECT_EQ(map.Count(), 9u);
    after = map.EraseKey(40);
    EXPECT_EQ(after->first, 50u);
    auto next = map.Erase(map.Find(90));
    EXPECT_EQ(next, map.End());
    // The range is half open: 20, 30 and 50 go, 40 is gone already, and 60 stays.
    map.Erase(map.Find(20), map.Find(60));
    EXPECT_EQ(Keys(map), (std::vector<U32>{10, 60, 70, 80}));
    EXPECT_TRUE(map.CheckInvariants());
    // The full range takes the shortcut through Clear, while the partial one above erased node by
    // node.
    map.Erase(map.Begin(), map.End());
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_TRUE(map.CheckInvariants());
}

TEST_F(MapTest, StringKeysAndAssign)
{
    Map<String, U32> names;
    names.Insert(String("beta"), 2);
    names.Insert(String(""), 0);
    names.Insert(String("alpha"), 1);
    auto it = names.Begin();
    EXPECT_TRUE(it->first.IsEmpty()); // the empty string sorts first
    ++it;
    EXPECT_STREQ(it->first.CStr(), "alpha");

    Map<String, U32> copy(names);
    EXPECT_EQ(copy.Count(), 3u);
    EXPECT_TRUE(copy.CheckInvariants());
    // Assign returns at once when source and target are the same tree, so the three nodes stay.
    copy = copy;
    EXPECT_EQ(copy.Count(), 3u);
    Map<String, U32> empty;
    // An empty source needs no copy, but the old nodes must still be cleared.
    copy = empty;
    EXPECT_TRUE(copy.IsEmpty());
}

// A value whose default form already holds a block, as an address record does.
struct HoldingValue
{
    HoldingValue() { block.Reserve(4); }
    Vector<U32> block;
};

TEST_F(MapTest, NodesMakeOnlyTheValueTheyHold)
{
    Map<U32, HoldingValue> map;
    for (U32 key = 0; key < 8; ++key)
        map.Insert(key, HoldingValue());
    Map<U32, HoldingValue> copy(map);
    map.EraseKey(3);
    *map.FindOrInsert(20) = HoldingValue();
    // The copy has nodes of its own and keeps 8; map lost key 3 and gained key 20, which makes 8
    // again.
    EXPECT_EQ(copy.Count(), 8u);
    EXPECT_EQ(map.Count(), 8u);
} // the leak check counts a default value made under each copy

TEST_F(MapTest, FailedAllocationLeavesTheTreeUnchanged)
{
    Testing::CapturedOutput output;
    Testing::FailingAllocator allocator;
    Map<U32, U32> map(&allocator);
    for (U32 i = 0; i < 10; ++i)
        map.Insert(i, i);
    Map<U32, U32> target(&allocator);
    target.Insert(100, 1);
    // Ten nodes are needed. Assign clears the target only once the whole copy exists, so key 100
    // survives, and CopySubtree frees the nodes it had made.
    allocator.FailAfter(5);
    EXPECT_FALSE(target.Assign(map)); // the copy runs out half way
    EXPECT_EQ(Keys(target), (std::vector<U32>{100}));
    allocator.FailAfter(0);
    auto result = map.Insert(50, 5);
    // False alone also means a duplicate key; only the End position beside it tells a failed
    // allocation apart.
    EXPECT_FALSE(result.second);
    EXPECT_EQ(result.first, map.End());
    EXPECT_EQ(map.FindOrInsert(51), nullptr);
    EXPECT_EQ(map.Count(), 10u);
    EXPECT_TRUE(map.CheckInvariants());
    allocator.FailAfter(Testing::FailingAllocator::NEVER);
}

TEST_F(MapTest, MultiMapKeepsInsertionOrderOfEqualKeys)
{
    MultiMap<U32, U32> multi;
    multi.Insert(5, 1);
    multi.Insert(3, 2);
    multi.Insert(5, 3);
    multi.Insert(5, 4);
    // An equal key is not less, so Insert goes right of it, and the values come out in the order
    // 1, 3, 4.
    auto range = multi.EqualRange(5);
    std::vector<U32> values;
    for (auto it = range.first; it != range.second; ++it)
        values.push_back(it->second);
    EXPECT_EQ(values, (std::vector<U32>{1, 3, 4}));
    EXPECT_EQ(multi.EraseKey(5), multi.End());
    EXPECT_EQ(multi.Count(), 1u);
}

TEST_F(MapTest, FuzzAgainstStdContainers)
{
    // The fixed seed gives the same steps on each run, so a failure can be repeated.
    std::mt19937 random(31337);
    Map<U32, U32> map;
    std::map<U32, U32> refMap;
    Set<S32> set;
    std::set<S32> refSet;
    MultiMap<U32, U32> multi;
    std::multimap<U32, U32> refMulti;
    for (int step = 0; step < 6000; ++step)
    {
        // With 200 keys over 6000 steps, inserts often meet present keys and erases often hit.
        const U32 key = random() % 200;
        const U32 value = random();
        switch (random() % 6)
        {
            case 0:
            case 1:
                EXPECT_EQ(map.Insert(key, value).second, refMap.emplace(key, value).second);
                // The shift gives keys from -100 to 99, which checks signed order across zero.
                set.Insert(static_cast<S32>(key) - 100);
                refSet.insert(static_cast<S32>(key) - 100);
                // Only 20 different keys remain, so runs of equal keys build up.
                multi.Insert(key % 20, value);
                refMulti.emplace(key % 20, value);
                break;
            case 2:
                map.EraseKey(key);
                refMap.erase(key);
                set.EraseKey(static_cast<S32>(key) - 100);
                refSet.erase(static_cast<S32>(key) - 100);
                break;
            case 3:
            {
                auto it = map.LowerBound(key);
                auto ref = refMap.lower_bound(key);
                // Both sides must agree on the end before either iterator is read.
                ASSERT_EQ(it == map.End(), ref == refMap.end());
                if (ref != refMap.end())
                {
                    EXPECT_EQ(it->first, ref->first);
                    map.Erase(it);
                    refMap.erase(ref);
                }
                auto mit = multi.Find(key % 20);
                auto mref = refMulti.find(key % 20);
                ASSERT_EQ(mit == multi.End(), mref == refMulti.end());
                if (mref != refMulti.end())
                {
                    // The first of the equal keys in both.
                    EXPECT_EQ(mit->second, mref->second);
                    multi.Erase(mit);
                    refMulti.erase(mref);
                }
                break;
            }
            case 4:
                *map.FindOrInsert(key) += 1;
                // An absent key starts from 0 on both sides, so both then hold 1.
                refMap[key] += 1;
                break;
            case 5:
                if (step % 500 == 0)
                {
                    Map<U32, U32> copy(map);
                    ASSERT_TRUE(copy.CheckInvariants());
                    // The map is emptied and refilled from its copy, so refMap needs no matching
                    // change.
                    map.Clear();
                    map = copy;
                }
                break;
        }
        ASSERT_TRUE(map.CheckInvariants());
        ASSERT_TRUE(set.CheckInvariants());
        ASSERT_TRUE(multi.CheckInvariants());
        ASSERT_EQ(map.Count(), refMap.size());
        ASSERT_EQ(set.Count(), refSet.size());
        ASSERT_EQ(multi.Count(), refMulti.size());
    }
    // The counts matched after the last step, so these walks cannot run past the end of a tree.
    auto it = map.Begin();
    for (const auto& [k, v] : refMap)
    {
        EXPECT_EQ(it->first, k);
        EXPECT_EQ(it->second, v);
        ++it;
    }
    auto sit = set.Begin();
    for (S32 k : refSet)
    {
        EXPECT_EQ(*sit, k);
        ++sit;
    }
    auto mit = multi.Begin();
    for (const auto& [k, v] : refMulti)
    {
        EXPECT_EQ(mit->first, k);
        EXPECT_EQ(mit->second, v);
        ++mit;
    }
    // Walking backwards from the end meets every node.
    U32 back = 0;
    for (auto rit = map.End(); rit != map.Begin();)
    {
        --rit;
        ++back;
    }
    EXPECT_EQ(back, map.Count());
}
} // namespace
} // namespace Vorn
