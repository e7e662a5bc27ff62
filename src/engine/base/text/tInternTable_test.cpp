#include "engine/base/text/tInternTable.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace Ekr
{
namespace
{
// Tables live as long as the process, as the engine's own do (they have no teardown); each test
// has one of its own.
template <int tTest>
tInternTable& fTestTable()
{
    static tNeverDestroyed<tInternTable> table("Test", std::initializer_list<std::string_view>{""});
    return table.fGet();
}

// The text up to the first zero byte of the run, interned as fIntern would: the same id, one
// reference more; false and nothing interned when the run holds no zero.
struct tTerminatedCase
{
    const char* mName;
    std::string mRun;
    bool mTerminated;
    std::string mText;
};

TEST(InternTable, TerminatedTextsAreTheTextsBeforeTheirFirstZero)
{
    using namespace std::string_literals;
    const tTerminatedCase cases[] = {
        {"zero at the end", "unit_7\0"s, true, "unit_7"},
        {"zero alone", "\0"s, true, ""},
        {"zero inside, another at the end", "ab\0cd\0"s, true, "ab"},
        {"zero inside, none at the end", "ab\0cd"s, true, "ab"},
        {"no zero", "abcd"s, false, ""},
        {"a long text", std::string(200, 'x') + '\0', true, std::string(200, 'x')},
    };
    tInternTable& table = fTestTable<0>();
    for (int pass = 0; pass < 3; ++pass)
    {
        // The first pass meets each text first as a run (the table makes its entry), the later
        // ones after interning it (the entry this thread remembers is used then).
        for (const tTerminatedCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.mName) + ", pass " + std::to_string(pass));
            u32 id = 12345;
            u32 expected = 0;
            s32 before = 0;
            if (pass != 0 && c.mTerminated)
            {
                expected = table.fIntern(c.mText);
                before = table.fRefCount(expected);
            }
            ASSERT_EQ(table.fInternTerminated(c.mRun.data(), static_cast<u32>(c.mRun.size()), id),
                      c.mTerminated);
            if (!c.mTerminated)
            {
                EXPECT_EQ(id, 12345u);
                continue;
            }
            if (pass == 0)
            {
                expected = table.fIntern(c.mText);
                before = table.fRefCount(expected) - 1;
            }
            EXPECT_EQ(id, expected);
            EXPECT_EQ(table.fView(id), c.mText);
            EXPECT_EQ(table.fRefCount(id), before + 1);
            table.fRelease(id);
            table.fRelease(expected);
            // Pinned texts aside, the last release removes the entry: the next pass makes it again.
            EXPECT_EQ(table.fContains(c.mText), c.mText.empty());
        }
    }
}

TEST(InternTable, ATerminatedRunIsNotTakenForAnEntryHoldingAZero)
{
    using namespace std::string_literals;
    tInternTable& table = fTestTable<1>();
    // The run "a\0b\0" is the text "a"; an entry "a\0b" remembered for the same bytes must not
    // be given for it.
    const std::string withZero = "a\0b"s;
    const u32 inner = table.fIntern(withZero);
    ASSERT_NE(inner, 0u);
    const std::string run = "a\0b\0"s;
    u32 id = 0;
    ASSERT_TRUE(table.fInternTerminated(run.data(), static_cast<u32>(run.size()), id));
    EXPECT_NE(id, inner);
    EXPECT_EQ(table.fView(id), "a");
    EXPECT_EQ(table.fRefCount(inner), 1);
    table.fRelease(id);
    table.fRelease(inner);
}
} // namespace
} // namespace Ekr
