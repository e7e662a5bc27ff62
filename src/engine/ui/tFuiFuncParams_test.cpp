/*
 * Checks the typed argument reader on calls built from native lists and on one hand-made movie
 * call, then the value paths that write into a loaded movie. The reader tests build a parameter
 * list, read it in order and look at both the answer and the output variable, since a failed read
 * must leave that variable alone. The path tests share a fixture that writes a small movie and
 * plays it, and they read values back by text name rather than through the path that wrote them.
 */
#include "engine/ui/tFuiFuncParams.hpp"

#include "engine/ui/tFuiTest_test.hpp"
#include "engine/ui/tFuiValuePath.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Ekr
{
namespace
{
namespace Flash = Platform::Flash;

TEST(FuiFuncParams, AReadOfTheWrongTypeFailsTheRestOfTheCall)
{
    Fui::tFuiFuncParams params{7, "text", 8};
    EXPECT_TRUE(params.fIsValid());
    EXPECT_EQ(params.fCount(), 3);
    const char* text = "untouched";
    // The first argument is the number 7, so asking for a text fails the reader at once. The
    // preset value of the output shows that a failed read does not write to it.
    EXPECT_FALSE(params.fNextCString(text)) << "a number where a text is next";
    EXPECT_STREQ(text, "untouched");
    EXPECT_FALSE(params.fIsValid());
    u32 value = 99;
    EXPECT_FALSE(params.fNextInt(value)) << "later reads fail too, even of the right type";
    EXPECT_EQ(value, 99u);
    // No argument was ever consumed, yet a failed reader reports nothing left, so a loop driven by
    // this peek ends after a failure.
    EXPECT_FALSE(params.fHasNext());

    Fui::tFuiFuncParams past{1};
    EXPECT_TRUE(past.fNextInt(value));
    EXPECT_FALSE(past.fNextInt(value)) << "reading past the last argument";
    EXPECT_FALSE(past.fIsValid());

    Fui::tFuiFuncParams peeked{"name", 3};
    EXPECT_FALSE(peeked.fHasNextInt());
    EXPECT_TRUE(peeked.fHasNext());
    EXPECT_TRUE(peeked.fIsValid()) << "peeking fails nothing";
    // The two peeks above did not advance the reader, so the first read still gets "name" and the
    // next one 3.
    EXPECT_EQ(peeked.fNextString(), "name");
    EXPECT_EQ(peeked.fNextInt(), 3);

    // A movie's call with no player of the system: every read fails.
    Flash::tArgument one;
    one.mType = Flash::cTypeNumber;
    one.mNumber = 1.0;
    Flash::tCallRecord record;
    record.mArgumentCount = 1;
    record.mArguments = &one;
    // The record itself is well formed, with one number in it, so only the null player can make
    // the read below fail.
    Fui::tFuiFuncParams unowned(nullptr, &record);
    EXPECT_FALSE(unowned.fIsValid());
    EXPECT_FALSE(unowned.fNextInt(value));
}

// What the processor's truncations give, worked by hand: to 64 bits then the low 32 (values
// beyond 64 bits and NaN give the lowest 64-bit value, low word 0); to a signed 32-bit value
// (beyond it, and NaN, 0x80000000).
TEST(FuiFuncParams, NumbersReadAsWordsAndPointers)
{
    struct tCase
    {
        f64 mNumber;
        u32 mInt;
        u32 mPtr;
    };
    // Two rows worked through: -2147483649 is 0xFFFFFFFF7FFFFFFF in 64 bits, so its low word is
    // 0x7FFFFFFF, while it lies one below the signed 32-bit range and gives 0x80000000 as a
    // pointer. By contrast -2147483648.5 truncates toward zero to -2147483648, which fits, so
    // there 0x80000000 is the value itself and not the out-of-range answer.
    const tCase cases[] = {
        {4294967295.0, 0xFFFFFFFFu, 0x80000000u},
        {2147483648.0, 0x80000000u, 0x80000000u},
        {2147483647.9, 0x7FFFFFFFu, 0x7FFFFFFFu},
        {-1.0, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {-2147483648.5, 0x80000000u, 0x80000000u},
        {-2147483649.0, 0x7FFFFFFFu, 0x80000000u},
        {4294967296.0 + 5.0, 5u, 0x80000000u},
        {3.99, 3u, 3u},
        {-3.99, 0xFFFFFFFDu, 0xFFFFFFFDu},
        {1e300, 0u, 0x80000000u},
        {std::numeric_limits<f64>::quiet_NaN(), 0u, 0x80000000u},
        {-std::numeric_limits<f64>::infinity(), 0u, 0x80000000u},
    };
    for (const tCase& c : cases)
    {
        // The number is passed twice because a successful read consumes its argument, and both
        // readers must see the same value.
        Fui::tFuiFuncParams params{tFuiArgument::fNumber(c.mNumber), tFuiArgument::fNumber(c.mNumber)};
        // No row expects 1, so a reader that answered true without writing would be caught.
        u32 asInt = 1;
        u32 asPtr = 1;
        ASSERT_TRUE(params.fNextInt(asInt));
        ASSERT_TRUE(params.fNextPtr(asPtr));
        EXPECT_EQ(asInt, c.mInt) << c.mNumber;
        EXPECT_EQ(asPtr, c.mPtr) << c.mNumber;
    }
    // 1e300 is beyond the largest f32 and must arrive as positive infinity, not as a failed read;
    // 0.1 must round to the nearest f32.
    Fui::tFuiFuncParams floats{tFuiArgument::fNumber(1e300), tFuiArgument::fNumber(0.1),
                               tFuiArgument::fBool(true)};
    f32 number = 0.0f;
    ASSERT_TRUE(floats.fNextFloat(number));
    EXPECT_TRUE(std::isinf(number) && number > 0.0f);
    ASSERT_TRUE(floats.fNextFloat(number));
    EXPECT_EQ(number, 0.1f);
    EXPECT_TRUE(floats.fNextBoolValue());
}

TEST(FuiFuncParams, TextsReadAsTheirKinds)
{
    // The order matters: each read below takes the next argument, and the last one, a UTF-8 text,
    // is there to be refused by the UTF-16 reader.
    Fui::tFuiFuncParams params{"interned", "gui\\x.png", "copy", tFuiArgument::fWide(u"wide"), "c"};
    tStringPtr interned;
    ASSERT_TRUE(params.fNextStringPtr(interned));
    EXPECT_EQ(interned, tStringPtr("interned"));
    tFilePathPtr path;
    ASSERT_TRUE(params.fNextFilePath(path));
    EXPECT_EQ(path, tFilePathPtr("gui\\x.png"));
    std::string copy;
    ASSERT_TRUE(params.fNextStdString(copy));
    EXPECT_EQ(copy, "copy");
    EXPECT_EQ(params.fNextLocalizedString().fToCString(), "wide");
    const char16_t* wide = nullptr;
    EXPECT_FALSE(params.fNextWString(wide)) << "a UTF-8 text where a UTF-16 one is next";
    EXPECT_EQ(params.fNextLocalizedString().fLength(), 0u) << "empty once the reader failed";
}

// Plays a movie that declares three numbers and an array of two items under "a"; the tests rely on
// exactly these names and on that array size.
class FuiValuePath : public tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        fWriteMovie("gui/flash/values.swf", R"(
number a.b.c
number a.b.d
array a.names 2
number a.count
)");
        mPlayer = tFuiSystem::fInstance().fLoadAndPlayMovie(tFilePathPtr("gui/flash/values.swf"), 1);
        ASSERT_TRUE(mPlayer);
    }
    void TearDown() override
    {
        // The fixture gives up its player before the base fixture tears down, the reverse of the
        // order in SetUp.
        mPlayer.fRelease();
        tFuiTest::TearDown();
    }
    tFuiPlayerPtr mPlayer;
};

TEST_F(FuiValuePath, ComponentsResolveUnderTheirParents)
{
    tFuiValuePath path;
    ASSERT_TRUE(mPlayer->fMakeValuePath("a.b.c", path));
    ASSERT_EQ(path.fCount(), 3u);
    // Elements refer to their parents by address, so the chain is checked by comparing pointers,
    // from the player's own root down to c.
    const Flash::tValuePath* const root = Flash::fPlayerRootPath(mPlayer->fHandle());
    EXPECT_EQ(path.fElement(0).mParent, root) << "a under the root";
    EXPECT_EQ(path.fElement(1).mParent, &path.fElement(0)) << "b under a";
    EXPECT_EQ(path.fElement(2).mParent, &path.fElement(1)) << "c under b";
    EXPECT_TRUE(path.fSetS32(-5));
    double value = 0.0;
    ASSERT_TRUE(Flash::Test::fReadNumber(mPlayer->fHandle(), "a.b.c", value));
    EXPECT_EQ(value, -5.0);

    // A text with no component in it is refused before the path is touched, so the three elements
    // of a.b.c survive. A text whose components fail to resolve, as further down, empties the path
    // instead.
    for (const char* none : {"", ".", "..."})
    {
        EXPECT_FALSE(mPlayer->fMakeValuePath(none, path)) << "no component: '" << none << "'";
        EXPECT_EQ(path.fCount(), 3u) << "the path is left as it was";
    }
    EXPECT_TRUE(path.fSetF64(2.5f)) << "and still writes";
    EXPECT_FALSE(mPlayer->fMakeValuePath("a.count.below", path));
    EXPECT_TRUE(path.fEmpty()) << "not cut short to a.count";
    EXPECT_FALSE(path.fSetS32(1)) << "a path that does not resolve writes nothing";
}

TEST_F(FuiValuePath, AStringArrayStopsAtTheFirstRefusedItem)
{
    tFuiValuePath names;
    ASSERT_TRUE(mPlayer->fMakeValuePath("a.names", names));
    tGrowableArray<tStringPtr> items;
    items.fPushBack(tStringPtr("first"));
    items.fPushBack(tStringPtr());
    EXPECT_TRUE(names.fSetStringArray(items));
    std::string text = "x";
    ASSERT_TRUE(Flash::Test::fReadString(mPlayer->fHandle(), "a.names[0]", text));
    EXPECT_EQ(text, "first");
    ASSERT_TRUE(Flash::Test::fReadString(mPlayer->fHandle(), "a.names[1]", text));
    EXPECT_EQ(text, "") << "a null string is written empty";

    items.fPushBack(tStringPtr("third"));
    EXPECT_FALSE(names.fSetStringArray(items)) << "the array holds two";
    tGrowableArray<u32> words;
    words.fPushBack(4294967295u);
    words.fPushBack(2);
    words.fPushBack(3);
    EXPECT_FALSE(names.fSetU32Array(words));
    // The third word was refused, but those before it were already written: item 0 held "first"
    // and now reads as a number. It also shows that a large u32 arrives as 4294967295 and not as
    // -1.
    double value = 0.0;
    ASSERT_TRUE(Flash::Test::fReadNumber(mPlayer->fHandle(), "a.names[0]", value));
    EXPECT_EQ(value, 4294967295.0);

    tFuiValuePath count;
    ASSERT_TRUE(mPlayer->fMakeValuePath("a.count", count));
    EXPECT_FALSE(count.fSetStringArray(items)) << "a number is no array";

    // User data hangs on the named value: another value of the movie answers null, and a name that
    // does not resolve takes none.
    int data = 0;
    EXPECT_TRUE(mPlayer->fSetUserData("a.b.d", &data));
    EXPECT_EQ(mPlayer->fGetUserData("a.b.d"), &data);
    EXPECT_EQ(mPlayer->fGetUserData("a.count"), nullptr);
    EXPECT_FALSE(mPlayer->fSetUserData("a.none", &data));
}
} // namespace
} // namespace Ekr
