#include "squirrel/String.hpp"

#include "squirrel/SharedState.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace Sq
{
namespace
{

std::string numbered(int i)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", i);
    return std::string(64, 'p') + digits;
}

// The key hash of a text of 64 or more characters reads only its first part (and its length), so texts of
// one length that differ only further on share it. Interned by the thousand, dropped in another order and
// interned again, each must stay one string of its own, found again as itself.
TEST(SquirrelStrings, TextsOfOneKeyHashStayApart)
{
    SharedState shared;
    std::vector<ObjectPtr> held;
    for (int i = 0; i < 3000; ++i)
        held.push_back(shared.string(numbered(i)));
    const String* first = held[0]._unVal.pString;
    for (const ObjectPtr& s : held)
        ASSERT_EQ(s._unVal.pString->mHash, first->mHash) << s._unVal.pString->view();
    // Every other one is dropped, then all are looked up again: the kept ones are found as themselves,
    // the dropped ones made anew.
    std::vector<const String*> kept;
    for (std::size_t i = 0; i < held.size(); ++i)
    {
        kept.push_back(i % 2 == 0 ? held[i]._unVal.pString : nullptr);
        if (i % 2 == 1)
            held[i] = ObjectPtr();
    }
    for (int i = 0; i < 3000; ++i)
    {
        const std::string text = numbered(i);
        const ObjectPtr again = shared.string(text);
        EXPECT_EQ(again._unVal.pString->view(), text);
        if (kept[static_cast<std::size_t>(i)] != nullptr)
        {
            EXPECT_EQ(again._unVal.pString, kept[static_cast<std::size_t>(i)]) << text;
        }
    }
}

// Strings interned and dropped at random, thousands at a time and in clusters of neighbouring slots: every
// string still held is found again as itself, every text interned is the text asked for, and nothing else
// holds the strings once they are dropped.
TEST(SquirrelStrings, ChurnKeepsEveryHeldStringFindable)
{
    SharedState shared;
    std::mt19937 random(216);
    std::unordered_map<std::string, ObjectPtr> held;
    std::vector<std::string> order; // the held texts, for picking one to drop
    for (int step = 0; step < 100000; ++step)
    {
        // Fewer texts than steps, so that texts come back while they are held and after they are gone.
        if (held.empty() || random() % 3 != 0)
        {
            const std::string t = "s" + std::to_string(random() % 20000);
            const ObjectPtr s = shared.string(t);
            ASSERT_EQ(s._unVal.pString->view(), t);
            const auto [it, added] = held.emplace(t, s);
            if (added)
            {
                order.push_back(t);
            }
            else
            {
                ASSERT_EQ(it->second._unVal.pString, s._unVal.pString) << t;
            }
        }
        else
        {
            const std::size_t at = random() % order.size();
            held.erase(order[at]);
            order[at] = std::move(order.back());
            order.pop_back();
        }
    }
    for (const auto& [t, s] : held)
    {
        EXPECT_EQ(shared.string(t)._unVal.pString, s._unVal.pString) << t;
        EXPECT_EQ(s._unVal.pString->mRefs, 1u) << t;
    }
}

} // namespace
} // namespace Sq
