#include "squirrel/Table.hpp"

#include "squirrel/SharedState.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace Sq
{
namespace
{

// Random inserts, changes and removals checked against a reference map: probing past removed slots,
// reuse of removed slots and growth must never lose or invent a key.
TEST(SquirrelTable, MatchesAReferenceMapUnderRandomChurn)
{
    SharedState shared;
    ObjectPtr holder(OT_TABLE, Table::create(&shared, 0));
    Table* t = holder._unVal.pTable;
    std::map<int, int> reference;
    std::mt19937 random(1234);
    for (int step = 0; step < 20000; ++step)
    {
        const int key = static_cast<int>(random() % 500);
        const int action = static_cast<int>(random() % 3);
        const ObjectPtr k = (key % 2) ? shared.string("k" + std::to_string(key)) : ObjectPtr(SQInteger(key));
        if (action == 0)
        {
            ASSERT_TRUE(t->newSlot(k, makeInteger(step)));
            reference[key] = step;
        }
        else if (action == 1)
        {
            EXPECT_EQ(t->set(k, makeInteger(-step)), reference.count(key) == 1);
            if (reference.count(key))
                reference[key] = -step;
        }
        else
        {
            // A removal gives the value it took out.
            ObjectPtr removed;
            const auto it = reference.find(key);
            ASSERT_EQ(t->remove(k, &removed), it != reference.end());
            if (it != reference.end())
            {
                EXPECT_EQ(removed._unVal.nInteger, it->second);
                reference.erase(it);
            }
        }
        ASSERT_EQ(t->count(), reference.size()) << "step " << step << " action " << action << " key " << key;
    }
    for (int key = 0; key < 500; ++key)
    {
        const ObjectPtr k = (key % 2) ? shared.string("k" + std::to_string(key)) : ObjectPtr(SQInteger(key));
        const ObjectPtr* v = t->find(k);
        const auto it = reference.find(key);
        ASSERT_EQ(v != nullptr, it != reference.end()) << key;
        if (v != nullptr)
        {
            EXPECT_EQ(v->_unVal.nInteger, it->second);
        }
    }
    // Iteration visits every live slot once.
    std::size_t visited = 0;
    ObjectPtr key;
    ObjectPtr value;
    for (std::int32_t position = t->next(0, key, value); position >= 0;
         position = t->next(position, key, value))
        ++visited;
    EXPECT_EQ(visited, reference.size());
}

TEST(SquirrelTable, KeysCompareByTypeAndValue)
{
    SharedState shared;
    ObjectPtr holder(OT_TABLE, Table::create(&shared, 0));
    Table* t = holder._unVal.pTable;
    ASSERT_TRUE(t->newSlot(makeInteger(1), shared.string("integer")));
    ASSERT_TRUE(t->newSlot(makeFloat(1.0f), shared.string("float")));
    ASSERT_TRUE(t->newSlot(shared.string("1"), shared.string("string")));
    EXPECT_FALSE(t->newSlot(makeNull(), makeInteger(0)));
    EXPECT_EQ(t->count(), 3u);
    EXPECT_EQ(t->find(makeFloat(1.0f))->_unVal.pString->view(), "float");
    // Strings are interned: a key made again from the same text finds the slot.
    EXPECT_EQ(t->find(shared.string("1"))->_unVal.pString->view(), "string");
}

// The growth and shrink points decide where keys sit, so scripts see them in foreach order. The node
// array is rebuilt when an insert takes its last free node, so n keys live in the smallest power of two
// above n; removals halve it once at most a quarter of it is live. (The points come from a model of the
// original's tables that reproduces its foreach orders in the reference corpus.)
TEST(SquirrelTable, GrowsAndShrinksAtTheOriginalsPoints)
{
    SharedState shared;
    ObjectPtr holder(OT_TABLE, Table::create(&shared, 0));
    Table* t = holder._unVal.pTable;
    const std::pair<std::uint32_t, std::uint32_t> grown[] = {
        {1, 4},       {3, 4},       {4, 8},           {7, 8},           {8, 16},         {1000, 1024},
        {1023, 1024}, {1024, 2048}, {196608, 262144}, {262143, 262144}, {262144, 524288}};
    std::uint32_t inserted = 0;
    for (const auto& [keys, capacity] : grown)
    {
        for (; inserted < keys; ++inserted)
            ASSERT_TRUE(t->newSlot(makeInteger(static_cast<SQInteger>(inserted)), makeInteger(1)));
        EXPECT_EQ(t->capacity(), capacity) << keys << " keys";
    }

    ObjectPtr small(OT_TABLE, Table::create(&shared, 0));
    t = small._unVal.pTable;
    for (SQInteger i = 0; i < 32; ++i)
        ASSERT_TRUE(t->newSlot(makeInteger(i), makeInteger(1)));
    EXPECT_EQ(t->capacity(), 64u);
    const std::pair<std::uint32_t, std::uint32_t> shrunk[] = {{17, 64}, {16, 32}, {9, 32}, {8, 16}, {5, 16},
                                                              {4, 8},   {3, 8},   {2, 4},  {0, 4}};
    SQInteger removed = 0;
    for (const auto& [keys, capacity] : shrunk)
    {
        for (; t->count() > keys; ++removed)
            ASSERT_TRUE(t->remove(makeInteger(removed)));
        EXPECT_EQ(t->capacity(), capacity) << keys << " keys left";
    }
}

// Deleting each slot a walk reaches: a removal that halves the array moves the keys under the walk, so
// it sees fewer than it deletes (16 of 20 integer keys, 12 of 20 string keys "k0".."k19", as the
// original does in the reference corpus), and the rest stay in the table.
TEST(SquirrelTable, RemovingDuringAWalkFollowsTheRebuiltArray)
{
    SharedState shared;
    for (const bool strings : {false, true})
    {
        ObjectPtr holder(OT_TABLE, Table::create(&shared, 0));
        Table* t = holder._unVal.pTable;
        for (int i = 0; i < 20; ++i)
        {
            const ObjectPtr k = strings ? shared.string("k" + std::to_string(i)) : ObjectPtr(SQInteger(i));
            ASSERT_TRUE(t->newSlot(k, makeInteger(i)));
        }
        std::uint32_t seen = 0;
        ObjectPtr key;
        ObjectPtr value;
        for (std::int32_t position = t->next(0, key, value); position >= 0;
             position = t->next(position, key, value))
        {
            ASSERT_TRUE(t->remove(key));
            ++seen;
        }
        EXPECT_EQ(seen, strings ? 12u : 16u);
        EXPECT_EQ(t->count(), 20u - seen);
    }
}

// A clone has as many nodes as its original and takes its keys in iteration order; clearing halves the
// node array (down to four nodes).
TEST(SquirrelTable, CloneKeepsTheSizeAndClearHalvesIt)
{
    SharedState shared;
    ObjectPtr holder(OT_TABLE, Table::create(&shared, 0));
    Table* t = holder._unVal.pTable;
    for (SQInteger i = 0; i < 9; ++i)
        ASSERT_TRUE(t->newSlot(makeInteger(i * 16), makeInteger(i)));
    for (SQInteger i = 0; i < 4; ++i)
        ASSERT_TRUE(t->remove(makeInteger(i * 16)));
    ASSERT_EQ(t->capacity(), 16u);
    // Five keys would fit in eight nodes, but a copy keeps all sixteen.
    ObjectPtr copy(OT_TABLE, t->clone());
    EXPECT_EQ(copy._unVal.pTable->capacity(), 16u);
    EXPECT_EQ(copy._unVal.pTable->count(), 5u);
    EXPECT_NE(copy._unVal.pTable->find(makeInteger(128)), nullptr);
    t->clear();
    EXPECT_EQ(t->capacity(), 8u);
    EXPECT_EQ(t->count(), 0u);
    EXPECT_EQ(t->find(makeInteger(128)), nullptr);
}

} // namespace
} // namespace Sq
