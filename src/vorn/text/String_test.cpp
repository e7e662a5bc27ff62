#include "vorn/text/String.hpp"

#include "vorn/text/StringPair.hpp"

#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"
#include "vorn/text/TextTable.hpp"

#include <thread>

namespace Vorn
{
namespace
{
using StringTest = Testing::LeakChecked;

TEST_F(StringTest, CopiesShareUntilOneChanges)
{
    String first("hello");
    String copy(first);
    EXPECT_EQ(first.BufferAddress(), copy.BufferAddress());
    EXPECT_EQ(first.ShareCount(), 2);
    copy.Append("!");
    EXPECT_STREQ(first.CStr(), "hello");
    EXPECT_STREQ(copy.CStr(), "hello!");
    EXPECT_EQ(first.ShareCount(), 1);
    EXPECT_EQ(copy.ShareCount(), 1);

    // Replace makes the buffer unshared only when something is replaced.
    String shared(first);
    EXPECT_EQ(shared.Replace('z', 'Z'), 0u);
    EXPECT_EQ(shared.BufferAddress(), first.BufferAddress());
    EXPECT_EQ(shared.Replace('l', 'L'), 2u);
    EXPECT_STREQ(shared.CStr(), "heLLo");
    EXPECT_STREQ(first.CStr(), "hello");

    // Assignment keeps the target's own allocator.
    Testing::FailingAllocator allocator;
    String other(&allocator);
    other = first;
    EXPECT_EQ(other.GetAllocator(), &allocator);
    EXPECT_EQ(other.BufferAddress(), first.BufferAddress());
}

TEST_F(StringTest, AssignAndAppendFromOwnText)
{
    String s("hello world");
    s.Assign(s.CStr() + 6, String::ALL);
    EXPECT_STREQ(s.CStr(), "world");
    String shared(s);
    shared.Assign(shared.CStr() + 1, 3);
    EXPECT_STREQ(shared.CStr(), "orl");
    EXPECT_STREQ(s.CStr(), "world");
    s.Append(s.CStr(), 3); // from its own buffer, which may move while growing
    EXPECT_STREQ(s.CStr(), "worldwor");
    s.Append(s);
    EXPECT_STREQ(s.CStr(), "worldworworldwor");
    s.Assign(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.BufferAddress(), nullptr);
}

TEST_F(StringTest, OneCharacterStringsAndPairs)
{
    const String one = String::FromChar('x');
    EXPECT_STREQ(one.CStr(), "x");
    EXPECT_EQ(one.Capacity(), 2u) << "the character and its terminator";
    const WString wide = WString::FromChar(WChar(0x20AC));
    EXPECT_EQ(wide.Length(), 1u);
    EXPECT_EQ(wide[0], WChar(0x20AC));
    // A pair releases both buffers (the fixture fails on a leak); a copy shares them.
    StringPair pair(String("key"), String("value"));
    {
        const StringPair copy = pair;
        EXPECT_EQ(pair.first.ShareCount(), 2);
        EXPECT_TRUE(copy.second == "value");
    }
    EXPECT_EQ(pair.second.ShareCount(), 1);
}

TEST_F(StringTest, Compare)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "abd", -1}, {"abc", "ab", 1}, {"", "a", -1}, {"", "", 0}, {"\xE9", "a", -1}, {"a", "a", 0},
    };
    for (const Case& c : cases)
    {
        const int result = String(c.a).Compare(String(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_EQ(String("abc").Compare(String("ab")), 1);
    // No buffer and an empty buffer count alike.
    String none;
    String emptied("x");
    emptied.Erase(0);
    EXPECT_NE(emptied.BufferAddress(), nullptr);
    EXPECT_TRUE(none == emptied);
    EXPECT_FALSE(none < emptied);
    EXPECT_FALSE(emptied < none);
    EXPECT_GT(WString::Compare(u"\xFFFF", 1, u"a", 1), 0);
}

TEST_F(StringTest, FindEraseSubstring)
{
    const String hello("hello");
    EXPECT_EQ(hello.Find("lo"), 3);
    EXPECT_EQ(hello.Find("", 2), 2);
    EXPECT_EQ(hello.Find('l', 4), -1);
    EXPECT_EQ(hello.Find("lox"), -1);
    EXPECT_EQ(hello.FindLast('l'), 3);
    EXPECT_EQ(hello.FindLast("l"), 3);
    EXPECT_EQ(hello.FindLast("l", 4), -1);
    EXPECT_EQ(hello.FindLast("", 9), -1);
    EXPECT_EQ(String().FindLast(""), 0);
    EXPECT_EQ(String().FindLast("a"), -1);
    EXPECT_STREQ(hello.Substring(1, 3).CStr(), "el");
    EXPECT_STREQ(hello.Mid(3, 10).CStr(), "lo");
    EXPECT_STREQ(hello.Substring(2).CStr(), "llo");

    struct Case
    {
        U32 pos, count;
        const char* result;
    };
    const Case erases[] = {
        {1, 100, "h"}, {2, String::ALL, "he"}, {1, 2, "hlo"}, {9, 1, "hello"}, {0, 0, "hello"}};
    for (const Case& c : erases)
    {
        String s(hello);
        s.Erase(c.pos, c.count);
        EXPECT_STREQ(s.CStr(), c.result);
        EXPECT_STREQ(hello.CStr(), "hello");
    }
    String empty;
    empty.Erase(0, 1);
    EXPECT_EQ(empty.BufferAddress(), nullptr);

    EXPECT_EQ(FindSubstring("abcabc", 6, "ca"), 2);
    EXPECT_EQ(FindSubstring("abc", 3, "x"), -1);
    EXPECT_EQ(FindSubstring("abc", 3, ""), 0);
    EXPECT_EQ(FindSubstring("abc", 2, "bc"), -1); // only the given length is searched
}

TEST_F(StringTest, ResizeMoveAndFill)
{
    String s("abc");
    s.Resize(5, '.');
    EXPECT_STREQ(s.CStr(), "abc..");
    s.Resize(2, '.');
    EXPECT_STREQ(s.CStr(), "ab");
    s.Resize(0, '.');
    EXPECT_EQ(s.BufferAddress(), nullptr);
    s.InitFilled(3, 'x');
    EXPECT_STREQ(s.CStr(), "xxx");
    String t("abcdef");
    EXPECT_EQ(t.MoveText(0, 2, 10), 4u);
    EXPECT_STREQ(t.CStr(), "cdefef");
    EXPECT_EQ(t.MoveText(1, 1, 3), 0u);

    WString wide;
    const WChar* text = wide.CStrWithBuffer();
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(wide.Length(), 0u);
    EXPECT_EQ(wide.Capacity(), 2u);
    wide.Append(u"wide");
    wide += u'!';
    EXPECT_EQ(std::u16string(wide.CStr()), u"wide!");
}

TEST_F(StringTest, NumbersAndFormat)
{
    String s("n=");
    s.AppendInt(U8(65)); // a number, not a letter
    s.Append(" ");
    s.AppendInt(S32(-7));
    s.Append(" ");
    s.AppendInt(U64(1ull << 40));
    s.Append(" ");
    s.AppendFloat(2.5f);
    s.Append(" ");
    s.AppendFloat(0.1);
    s.Append(" ");
    s.AppendFloat(1.0f / 3.0f);
    EXPECT_STREQ(s.CStr(), "n=65 -7 1099511627776 2.5 0.1 0.3333");

    String f;
    f.Format("%s(%u): #%d [0x%08lx] %5.2f|%-4s|%c%%", "file.cpp", 12u, -3, 0xABCDul, 3.14159, "ab", 'z');
    EXPECT_STREQ(f.CStr(), "file.cpp(12): #-3 [0x0000abcd]  3.14|ab  |z%");
    EXPECT_EQ(f.Length(), 44u);
}

TEST_F(StringTest, FailedAllocationLeavesTheStringAlone)
{
    Testing::CapturedOutput output;
    Testing::FailingAllocator allocator;
    String s(&allocator);
    s.Assign("abc");
    allocator.FailAfter(0);
    EXPECT_FALSE(s.Append("defghijklmnop"));
    EXPECT_STREQ(s.CStr(), "abc");
    String copy(s);
    EXPECT_EQ(copy.At(0), nullptr); // cannot unshare
    EXPECT_STREQ(copy.CStr(), "abc");
    EXPECT_FALSE(s.Resize(10, 'x'));
    EXPECT_STREQ(s.CStr(), "abc");
    allocator.FailAfter(Testing::FailingAllocator::NEVER);
}

TEST_F(StringTest, ThreadsReleasingOneSharedBufferFreeItOnce)
{
    String original("shared between threads");
    auto work = [&original]
    {
        for (int i = 0; i < 100000; ++i)
        {
            String copy(original);
            if (copy.Length() != 22)
                ADD_FAILURE();
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(original.ShareCount(), 1);
}

TEST_F(StringTest, TextTableAndFixedString)
{
    TextTable table;
    EXPECT_EQ(table.Add(String(""), 1), 0u);
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Add(String("name"), 1), 4u);
    EXPECT_EQ(table.Add(String("name"), 2), 4u);
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_EQ(table.Find(String("name"))->flag, 2u);
    EXPECT_EQ(table.Find(String("other")), nullptr);

    FixedString64 empty;
    EXPECT_STREQ(empty.CStr(), "");
    FixedString64 cut(std::string(100, 'a').c_str());
    EXPECT_EQ(std::string(cut.CStr()), std::string(63, 'a'));
}
} // namespace
} // namespace Vorn
