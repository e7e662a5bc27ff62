#include "squirrel/String.hpp"

#include "squirrel/SharedState.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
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

} // namespace
} // namespace Sq
