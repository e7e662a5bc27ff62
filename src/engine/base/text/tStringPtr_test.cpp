/*
 * Pins down the interning contract through handles: equal texts share one counted entry, the last
 * release frees the entry and its id, and a freed id may name another text later. Reference counts
 * and ids are compared exactly, so the texts used for that must not be held elsewhere in the
 * process. The last tests run one shared template for both handle types, with threads racing to
 * create and drop the same entries.
 */
#include "engine/base/text/tStringPtr.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tHashTable.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
TEST(StringPtr, EqualTextsShareOneEntry)
{
    const tStringPtr fromC("abc");
    const tStringPtr fromString(std::string("abc"));
    const char range[] = "xabcx";
    // The end is exclusive: range + 1 to range + 4 covers a, b and c, and the x after them shows
    // that the length counts, not a terminator.
    const tStringPtr fromRange(range + 1, range + 4);
    EXPECT_EQ(fromC, fromString);
    EXPECT_EQ(fromC, fromRange);
    // fromC, fromString and fromRange each hold one reference.
    EXPECT_EQ(fromC.fRefCount(), 3);
    EXPECT_STREQ(fromC.fCStr(), "abc");
    EXPECT_EQ(fromC.fLength(), 3u);

    const tStringPtr upper("ABC");
    EXPECT_NE(fromC, upper) << "interning is case-sensitive";

    tStringPtr copy = fromC;
    EXPECT_EQ(fromC.fRefCount(), 4);
    // Assignment drops the old text and takes the new: abc goes from 4 back to 3, ABC from 1 to 2.
    copy = upper;
    EXPECT_EQ(fromC.fRefCount(), 3);
    copy = upper;
    EXPECT_EQ(upper.fRefCount(), 2);
    // A move hands over the reference, so copy ends up null and the count stays at 2.
    tStringPtr moved(std::move(copy));
    EXPECT_TRUE(copy.fNull());
    EXPECT_EQ(upper.fRefCount(), 2);
}

TEST(StringPtr, NullAndEmptyDiffer)
{
    // The cast selects the const char* constructor among the overloads, the one that maps a null
    // text to the null handle.
    const tStringPtr null(static_cast<const char*>(nullptr));
    const tStringPtr empty("");
    EXPECT_TRUE(null.fNull());
    EXPECT_FALSE(empty.fNull());
    EXPECT_NE(null, empty);
    EXPECT_STREQ(null.fCStr(), "");
    EXPECT_STREQ(empty.fCStr(), "");
    EXPECT_EQ(empty, tStringPtr(std::string()));
    EXPECT_EQ(empty, tStringPtr(std::string_view(nullptr, 0))) << "a counted text of length 0 with no bytes";
    EXPECT_EQ(empty.fId(), tInternTable::cEmptyId);
}

TEST(StringPtr, LastReleaseRemovesTheEntryAndATextCanComeBack)
{
    tInternTable& table = tStringPtr::fInternTable();
    const char* text = "StringPtr.LastRelease.unique";
    u32 countBefore = table.fEntryCount();
    {
        const tStringPtr first(text);
        EXPECT_TRUE(table.fContains(text));
        EXPECT_EQ(table.fEntryCount(), countBefore + 1);
    }
    EXPECT_FALSE(table.fContains(text));
    EXPECT_EQ(table.fEntryCount(), countBefore);
    const tStringPtr again(text);
    EXPECT_STREQ(again.fCStr(), text);
    EXPECT_EQ(again.fRefCount(), 1);
}

TEST(StringPtr, StartsWithAndContains)
{
    const tStringPtr text("abcdef");
    EXPECT_TRUE(text.fStartsWith(tStringPtr("abc")));
    EXPECT_FALSE(text.fStartsWith(tStringPtr("abcdefg")));
    EXPECT_FALSE(text.fStartsWith(tStringPtr()));
    EXPECT_TRUE(text.fStartsWith(tStringPtr("")));
    // The null handle fails even against the empty text, which any non-null text begins with.
    EXPECT_FALSE(tStringPtr().fStartsWith(tStringPtr("")));
    EXPECT_TRUE(text.fContains(tStringPtr("cde")));
    EXPECT_FALSE(text.fContains(tStringPtr("ced")));
    EXPECT_FALSE(text.fContains(tStringPtr()));
}

TEST(StringPtr, HashAndStreamUseTheEntry)
{
    EXPECT_EQ(tInternTable::fHashText(""), 5381u);
    // Each byte turns the hash into hash * 33 + byte, so a gives 177573 + 97 = 177670.
    EXPECT_EQ(tInternTable::fHashText("a"), 5381u * 33 + 'a');
    // Bytes count as signed.
    EXPECT_EQ(tInternTable::fHashText("\xFF"), 5381u * 33 - 1);
    // Texts of every length up to 11, high bytes among them: djb2 one byte at a time.
    const std::string longText = "a\x80Zq\xFF 9\x7F_\xC3\xA9";
    for (std::size_t length = 0; length <= longText.size(); ++length)
    {
        u32 expected = 5381;
        for (std::size_t i = 0; i < length; ++i)
        {
            // Sign extension makes byte 0x80 count as -128, which in u32 arithmetic adds
            // 0xFFFFFF80.
            expected =
                expected * 33 + static_cast<u32>(static_cast<s32>(static_cast<signed char>(longText[i])));
        }
        // The remainder changes a single value: 0xFFFFFFFF becomes 0, and every other hash stays
        // as it is.
        EXPECT_EQ(tInternTable::fHashText(std::string_view(longText).substr(0, length)),
                  expected % 0xFFFFFFFFu)
            << length;
    }

    tHashTable<tStringPtr, u32> table;
    table.fInsert(tStringPtr("one"), 1);
    table.fInsert(tStringPtr("two"), 2);
    ASSERT_NE(table.fFind(tStringPtr("two")), nullptr);
    EXPECT_EQ(*table.fFind(tStringPtr("two")), 2u);
    EXPECT_EQ(table.fFind(tStringPtr("three")), nullptr);

    std::ostringstream stream;
    stream << tStringPtr("name") << "|" << tStringPtr();
    EXPECT_EQ(stream.str(), "name|");
}

TEST(StringPtr, IdsCanBeDetachedAndAdopted)
{
    tStringPtr name("StringPtr.Ids");
    // Detaching empties the handle without releasing: the entry keeps count 1, now owned by the
    // bare id.
    const u32 id = name.fDetachId();
    EXPECT_TRUE(name.fNull());
    EXPECT_EQ(tStringPtr::fInternTable().fRefCount(id), 1);
    const tStringPtr shared = tStringPtr::fShareId(id);
    EXPECT_EQ(shared.fRefCount(), 2);
    // Adopting takes over the detached reference, so the count stays at 2; sharing above added one
    // of its own.
    const tStringPtr adopted = tStringPtr::fAdoptId(id);
    EXPECT_EQ(adopted, shared);
    EXPECT_EQ(adopted.fRefCount(), 2);
}

TEST(StringPtr, FreedIdsAreReusedForOtherTexts)
{
    u32 id;
    {
        const tStringPtr first("StringPtr.Reuse.first");
        id = first.fId();
    }
    // Must be the next new text after the release, or the freed id could go elsewhere.
    const tStringPtr second("StringPtr.Reuse.second");
    EXPECT_EQ(second.fId(), id);
    EXPECT_STREQ(second.fCStr(), "StringPtr.Reuse.second");
    EXPECT_FALSE(tStringPtr::fInternTable().fContains("StringPtr.Reuse.first"));
}

// A thread remembers the ids it interned last, by a guess from the text's length and ends: a
// remembered id whose entry died and was handed to another text must not be taken for the text
// it once held. The two texts differ only in the middle, so that the guess takes them alike.
TEST(StringPtr, ARememberedIdNamingAnotherTextNowIsNotUsed)
{
    tInternTable& table = tStringPtr::fInternTable();
    const std::string first = "StringPtr.Recent.first.endsSame";
    const std::string other = "StringPtr.Recent.other.endsSame";
    u32 id;
    {
        const tStringPtr gone(first);
        id = gone.fId();
        // The temporary shares the entry and is gone by the end of the statement, which is why the
        // count reads 1 next.
        EXPECT_EQ(tStringPtr(first), gone) << "met again: the same entry";
        EXPECT_EQ(gone.fRefCount(), 1);
    }
    const tStringPtr reborn(other);
    // A precondition: unless the id now names the other text, the checks below prove nothing.
    ASSERT_EQ(reborn.fId(), id) << "the freed id goes to the next new text";
    const tStringPtr again(first);
    EXPECT_NE(again.fId(), id);
    EXPECT_EQ(again.fView(), first);
    EXPECT_EQ(reborn.fView(), other);
    EXPECT_EQ(reborn.fRefCount(), 1) << "the look at the other entry left its count as it was";
    EXPECT_EQ(again.fRefCount(), 1);
    EXPECT_TRUE(table.fContains(first));
}

// Eight threads make, copy and drop handles of a shared set of names, so that entries die
// and are reborn while others look them up. Every handle must read its own text.
template <typename tHandle>
void fInternFromEightThreads()
{
    constexpr u32 cThreads = 8;
    constexpr u32 cNames = 64;
    constexpr u32 cRounds = 4000;
    std::vector<std::string> names;
    for (u32 i = 0; i < cNames; ++i)
    {
        names.push_back("threaded\\name" + std::to_string(i));
    }
    std::atomic<u32> mismatches{0};
    std::vector<std::thread> threads;
    for (u32 t = 0; t < cThreads; ++t)
    {
        // t is captured by value because the loop changes it while threads run; the names are
        // shared and only read.
        threads.emplace_back(
            [&, t]
            {
                std::vector<tHandle> held;
                for (u32 round = 0; round < cRounds; ++round)
                {
                    // 7 has no common factor with 64, so 64 rounds visit every name; each thread
                    // starts 13 further on, for example round 1 of thread 2 uses name 33.
                    const std::string& name = names[(round * 7 + t * 13) % cNames];
                    tHandle handle(name);
                    if (handle.fView() != name)
                    {
                        mismatches.fetch_add(1);
                    }
                    if (round % 3 == 0)
                    {
                        held.push_back(handle);
                    }
                    if (held.size() > 5)
                    {
                        held.erase(held.begin());
                    }
                    const tHandle copy = handle;
                    if (copy != handle || copy.fView() != name)
                    {
                        mismatches.fetch_add(1);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0u);
    // Joined threads have destroyed their held handles, so no entry may be left.
    for (const std::string& name : names)
    {
        EXPECT_FALSE(tHandle::fInternTable().fContains(name)) << name;
    }
}

TEST(StringPtr, InterningFromEightThreads)
{
    fInternFromEightThreads<tStringPtr>();
}

TEST(FilePathPtr, InterningFromEightThreads)
{
    fInternFromEightThreads<tFilePathPtr>();
}
} // namespace Ekr
