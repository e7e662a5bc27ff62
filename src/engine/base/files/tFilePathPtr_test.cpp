/*
 * Pins down how path text becomes an interned handle and what the handle's operations make of it.
 * The first tests settle the normal form and how null, empty and verbatim handles differ; the
 * later ones build on that form for joins, parents, relative paths and in-place normalising. The
 * last one uses a path as half of a resource key, where two spellings must find the same table
 * entry. Handles made with `cNoNormalize` bring in text that normalising would have changed.
 */
#include "engine/base/files/tFilePathPtr.hpp"

#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/files/tPathKey.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
struct tNormalizeCase
{
    const char* mSource;
    u32 mPlatform;
    const char* mExpected;
};

TEST(FilePathPtr, Normalization)
{
    // Either separator becomes the platform's own, runs of them shrink to one, those at the ends
    // go, quotes go and ASCII letters turn lower case. A quote still breaks up a run: in `a/"/b`
    // the two slashes are not neighbours, so both survive as `a\\b`, and in `a/"` the slash is not
    // last, so it stays. Dot segments are not resolved, and the bytes of a non-ASCII character
    // pass through unchanged.
    const tNormalizeCase cases[] = {
        {"DATA\\Foo.Tab", 9, "data\\foo.tab"},
        {"data/foo.tab", 9, "data\\foo.tab"},
        {"/data//foo.tab/", 9, "data\\foo.tab"},
        {"\"DATA\\Foo.Tab\"", 9, "data\\foo.tab"},
        {"\\\\Server\\Share\\\\", 9, "server\\share"},
        {"DATA\\Foo.Tab", 7, "data/foo.tab"},
        {"/data//foo.tab/", 12, "data/foo.tab"},
        {"a\\b", 8, "a/b"},
        {"a/\"/b", 9, "a\\\\b"},
        {"a/\"", 9, "a\\"},
        {"C:\\Data\\Foo.TXT", 9, "c:\\data\\foo.txt"},
        {"a\\..\\B\\.\\c", 9, "a\\..\\b\\.\\c"},
        {"..//x", 9, "..\\x"},
        {"\xC3\x84"
         "Bc",
         9,
         "\xC3\x84"
         "bc"},
        {"", 9, ""},
        {"///", 9, ""},
    };
    for (const tNormalizeCase& c : cases)
    {
        EXPECT_EQ(tFilePathPtr(c.mSource, c.mPlatform).fView(), c.mExpected)
            << "\"" << c.mSource << "\" for platform " << c.mPlatform;
    }

    // With no platform given the result is the backslash form, whether the text comes as narrow or
    // UTF-16 characters.
    const tFilePathPtr one("data/foo.tab");
    EXPECT_EQ(tFilePathPtr("DATA\\Foo.Tab"), one);
    EXPECT_EQ(tFilePathPtr(u"Data/FOO.tab"), one);
    EXPECT_EQ(tFilePathPtr(std::u16string(u"\"data\\foo.tab\"")), one);
    // The temporaries above shared this entry and gave their references back at the end of their
    // statements, which leaves the one held here.
    EXPECT_EQ(one.fRefCount(), 1);

    // A path longer than the work buffer is kept whole.
    const std::string longText = std::string(300, 'A') + "/B";
    EXPECT_EQ(tFilePathPtr(longText).fView(), std::string(300, 'a') + "\\b");
}

TEST(FilePathPtr, EmptyNullAndVerbatim)
{
    const tFilePathPtr empty("");
    EXPECT_FALSE(empty.fNull());
    EXPECT_EQ(empty.fLength(), 0u);
    // Normalising a null handle or a null pointer gives the empty entry, not null; a default-made
    // handle stays null yet still reads as "".
    EXPECT_EQ(tFilePathPtr(tFilePathPtr(), 9), empty);
    EXPECT_EQ(tFilePathPtr(static_cast<const char*>(nullptr)), empty);
    EXPECT_STREQ(tFilePathPtr().fCStr(), "");

    const tFilePathPtr verbatim(tFilePathPtr::cNoNormalize, "Data/Foo");
    EXPECT_STREQ(verbatim.fCStr(), "Data/Foo");
    // The verbatim entry keeps its capitals and slash while the other becomes `data\foo`, so the
    // two handles name different entries.
    EXPECT_NE(verbatim, tFilePathPtr("Data/Foo"));
    EXPECT_STREQ(tFilePathPtr::cRootPath.fCStr(), "/");

    // Names and paths of one text are different entries.
    EXPECT_EQ(tFilePathPtr::fInternTable().fContains("Data/Foo"), true);
    EXPECT_EQ(tStringPtr::fInternTable().fContains("Data/Foo"), false);
}

TEST(FilePathPtr, JoinsAppendsAndRelativePaths)
{
    const tFilePathPtr data("data");
    const tFilePathPtr file("foo.tab");
    EXPECT_STREQ(tFilePathPtr::fConstructPath(data, file).fCStr(), "data\\foo.tab");
    // An empty first part adds no separator, and one that already ends in a separator gets no
    // second.
    EXPECT_STREQ(tFilePathPtr::fConstructPath(tFilePathPtr(""), file).fCStr(), "foo.tab");
    EXPECT_STREQ(
        tFilePathPtr::fConstructPath(tFilePathPtr(tFilePathPtr::cNoNormalize, "data\\"), file).fCStr(),
        "data\\foo.tab");
    // Null and empty middle parts are skipped without leaving a doubled separator.
    EXPECT_STREQ(tFilePathPtr::fConstructPath(data, tFilePathPtr(), file).fCStr(), "data\\foo.tab");
    EXPECT_STREQ(tFilePathPtr::fConstructPath(data, tFilePathPtr(""), file).fCStr(), "data\\foo.tab");
    EXPECT_STREQ(tFilePathPtr::fConstructPath(data, file, cPlatformPs4).fCStr(), "data/foo.tab");
    const tFilePathPtr parts[] = {data, tFilePathPtr("sub"), file};
    EXPECT_STREQ(tFilePathPtr::fConstructPath(parts, 3).fCStr(), "data\\sub\\foo.tab");

    // Appending does not normalise: the capitals of the suffix survive.
    EXPECT_STREQ(tFilePathPtr::fAppend(tFilePathPtr("text"), ".LOCML").fCStr(), "text.LOCML");

    const tFilePathPtr full("data\\sub\\foo.tab");
    EXPECT_STREQ(tFilePathPtr::fMakeRelative(full, data).fCStr(), "sub\\foo.tab");
    // `dat` matches the first three characters of the path but ends inside the name `data`, so it
    // is not a parent directory and the result is null.
    EXPECT_TRUE(tFilePathPtr::fMakeRelative(full, tFilePathPtr("dat")).fNull());
    EXPECT_TRUE(tFilePathPtr::fMakeRelative(full, tFilePathPtr("other")).fNull());
}

TEST(FilePathPtr, ParentDirectories)
{
    const tFilePathPtr path("a\\b\\c");
    EXPECT_STREQ(path.fParentDirectory().fCStr(), "a\\b");
    // With two arguments the first is the number of levels: `a\b\c` goes to `a\b`, then to `a`. A
    // third level has nothing left and gives null.
    EXPECT_STREQ(path.fParentDirectory(2, 9).fCStr(), "a");
    EXPECT_TRUE(path.fParentDirectory(3, 9).fNull());
    // A trailing separator does not count as a level, so the answer is `a` and not `a\b`.
    EXPECT_STREQ(tFilePathPtr(tFilePathPtr::cNoNormalize, "a\\b\\").fParentDirectory().fCStr(), "a");
    EXPECT_TRUE(tFilePathPtr("file.txt").fParentDirectory().fNull());
    EXPECT_TRUE(tFilePathPtr().fParentDirectory().fNull());
    // Here the separator is the first character, and the parent is the root path, spelled "/" even
    // though the text used a backslash.
    EXPECT_STREQ(tFilePathPtr(tFilePathPtr::cNoNormalize, "\\a").fParentDirectory().fCStr(), "/");
    // A single argument is the platform, which decides the separator to look for.
    EXPECT_STREQ(tFilePathPtr("a/b/c", cPlatformIos).fParentDirectory(cPlatformIos).fCStr(), "a/b");
}

TEST(FilePathPtr, NormalizeForPcKeepsANormalizedEntry)
{
    tFilePathPtr path("data\\x");
    const u32 id = path.fId();
    path.fNormalizeForPc();
    EXPECT_EQ(path.fId(), id);
    EXPECT_EQ(path.fRefCount(), 1);

    // Its text normalises to `data\x`, so the handle moves over to the entry `path` holds. A null
    // handle stays null here, unlike one passed through the normalising constructor.
    tFilePathPtr verbatim(tFilePathPtr::cNoNormalize, "Data/X");
    verbatim.fNormalizeForPc();
    EXPECT_EQ(verbatim, path);
    tFilePathPtr null;
    null.fNormalizeForPc();
    EXPECT_TRUE(null.fNull());
}

TEST(PathKey, HashByPathEqualityByBothWords)
{
    const tPathKey a{1, tFilePathPtr("data/foo.tab")};
    const tPathKey b{2, tFilePathPtr("DATA\\foo.tab")};
    const tPathKey c{1, tFilePathPtr("\"data\\foo.tab\"")};
    // Only the types differ, so the hashes agree under the same divisor and equality has to tell
    // the keys apart.
    EXPECT_EQ(fHashPathKey(a, 0xFFFFFFFF), fHashPathKey(b, 0xFFFFFFFF));
    EXPECT_FALSE(fPathKeyEqual(a, b));
    EXPECT_TRUE(fPathKeyEqual(a, c));
    EXPECT_EQ(fHashPathKey(tPathKey{1, {}}, 0xFFFFFFFF), fHashPathKey(tPathKey{7, {}}, 0xFFFFFFFF));
    EXPECT_LT(fHashPathKey(a, 13), 13u);

    tHashTable<tPathKey, u32> table;
    table.fInsert(a, 10);
    table.fInsert(b, 20);
    // `a` and `b` collide in the table, yet `c`, another spelling of the path in `a` with the same
    // type, must find 10 and not 20.
    EXPECT_EQ(*table.fFind(c), 10u);
    EXPECT_EQ(table.fCount(), 2u);
}
} // namespace Ekr
