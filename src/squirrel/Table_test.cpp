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
            EXPECT_EQ(t->remove(k), reference.erase(key) == 1);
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

// The node array fills up before it doubles, so a table holds n keys in the smallest power of two of
// at least n nodes (and at least four).
TEST(SquirrelTable, GrowsOnlyWhenFull)
{
    SharedState shared;
    ObjectPtr holder(OT_TABLE, Table::create(&shared, 0));
    Table* t = holder._unVal.pTable;
    const std::pair<std::uint32_t, std::uint32_t> expected[] = {
        {1, 4}, {4, 4}, {5, 8}, {1000, 1024}, {196608, 262144}, {196609, 262144}, {262145, 524288}};
    std::uint32_t inserted = 0;
    for (const auto& [keys, capacity] : expected)
    {
        for (; inserted < keys; ++inserted)
            ASSERT_TRUE(t->newSlot(makeInteger(static_cast<SQInteger>(inserted)), makeInteger(1)));
        EXPECT_EQ(t->capacity(), capacity) << keys << " keys";
    }
}

} // namespace
} // namespace Sq
