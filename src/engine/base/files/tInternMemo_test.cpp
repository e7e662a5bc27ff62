#include "engine/base/files/tInternMemo.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tInternTable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// A path given by the memo is the path the handle makes of the same text, normalised the same
// way, and every id it hands out carries one reference the caller owns: the memo's own
// reference on each kept id goes with `fClear`, after which the counts are back where they
// started (the handle below holds the only other reference).
TEST(InternMemo, GivesTheHandlesIdsAndBalancesReferences)
{
    // Spelled with both separators and a repeated one; the handle is what decides the form.
    const char* const cases[] = {"memo\\textures\\stone.pngb", "memo/textures/stone.pngb",
                                 "memo//scripts\\a.nut", ""};
    tInternTable& table = fPathInternTable();
    for (const char* const text : cases)
    {
        const tFilePathPtr handle(text);
        const s32 before = table.fRefCount(handle.fId());
        tInternMemo memo;
        u32 ids[3] = {};
        {
            const tInternMemo::tScope scope(memo);
            ASSERT_EQ(tInternMemo::fActive(), &memo);
            for (u32& id : ids)
            {
                id = tInternMemo::fActive()->fInternPath(text);
            }
        }
        EXPECT_EQ(tInternMemo::fActive(), nullptr);
        for (const u32 id : ids)
        {
            EXPECT_EQ(id, handle.fId()) << text;
        }
        if (handle.fId() != tInternTable::cEmptyId)
        {
            // Three callers' references and the memo's own.
            EXPECT_EQ(table.fRefCount(handle.fId()), before + 4) << text;
        }
        memo.fClear();
        for (const u32 id : ids)
        {
            table.fRelease(id);
        }
        EXPECT_EQ(table.fRefCount(handle.fId()), before) << text;
    }
}

// A full memo keeps nothing more but still gives right ids; texts no longer kept are freed
// from the table once their callers let go, and the ones it kept go with the memo.
TEST(InternMemo, FullMemoStillInternsAndKeepsNothingAlive)
{
    tInternTable& table = fPathInternTable();
    const u32 liveBefore = table.fEntryCount();
    {
        tInternMemo memo;
        const u32 total = tInternMemo::cMaxEntries + 40;
        std::vector<u32> ids;
        for (u32 i = 0; i < total; ++i)
        {
            const std::string text = "memo/full/entry_" + std::to_string(i) + ".bin";
            const u32 id = memo.fInternPath(text);
            EXPECT_EQ(std::string(table.fView(id)), tFilePathPtr(text).fView()) << i;
            ids.push_back(id);
        }
        EXPECT_EQ(memo.fCount(), tInternMemo::cMaxEntries);
        for (const u32 id : ids)
        {
            table.fRelease(id);
        }
        EXPECT_EQ(table.fEntryCount(), liveBefore + tInternMemo::cMaxEntries);
    }
    EXPECT_EQ(table.fEntryCount(), liveBefore);

    // Long texts fill the text bytes before the entries run out.
    tInternMemo memo;
    const std::string stem(1000, 'p');
    for (u32 i = 0; i < 12; ++i)
    {
        table.fRelease(memo.fInternPath("memo/" + stem + std::to_string(i)));
    }
    EXPECT_EQ(memo.fCount(), tInternMemo::cTextBytes / (stem.size() + 6));
    memo.fClear();
    EXPECT_EQ(table.fEntryCount(), liveBefore);
}

// Scopes nest, and a scope is seen only on the thread that opened it.
TEST(InternMemo, ScopeBelongsToItsThread)
{
    tInternMemo outer;
    tInternMemo inner;
    const tInternMemo::tScope first(outer);
    {
        const tInternMemo::tScope second(inner);
        EXPECT_EQ(tInternMemo::fActive(), &inner);
        tInternMemo* seen = &inner;
        std::thread([&seen] { seen = tInternMemo::fActive(); }).join();
        EXPECT_EQ(seen, nullptr);
    }
    EXPECT_EQ(tInternMemo::fActive(), &outer);
}
} // namespace
} // namespace Ekr
