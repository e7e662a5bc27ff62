/*
 * Tests the file functions, the positioned reader and writer, the folder iterator and the binary
 * stream. The file tests run on real files in a temporary folder: some are planted by the
 * fixture's own helper and then sought through engine paths, others are written by the engine and
 * then checked through the operating system. The stream tests work in memory alone. Injected disk
 * failures and drive folders are set through Platform functions and not held by the fixture, so a
 * test that sets one uses it up or sets it back before it ends.
 */
#include "engine/base/files/FileSystem.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/base/files/tDirectoryIterator.hpp"
#include "engine/base/files/tFileReader.hpp"
#include "engine/base/files/tFileWriter.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "platform/file/FileSystem.hpp"
#include "support/FileSwapper.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Ekr
{
namespace
{
// Copies the texts in the array's order, so comparing the result with a list checks the order of a
// walk as well as its names.
std::vector<std::string> fTexts(const tPathArray& paths)
{
    std::vector<std::string> texts;
    for (const tFilePathPtr& path : paths)
    {
        texts.emplace_back(path.fView());
    }
    return texts;
}
} // namespace

// gtest builds a new fixture object for each test, and the temporary folder is a base of it, so
// tests may reuse file names without meeting each other's files.
class FileSystemTest : public ::testing::Test, public tTempFolder
{
};

TEST_F(FileSystemTest, DrivePathsLandInTheDriveFolderInAnyCase)
{
    fWriteRaw("drive_c/data/foo.txt", "hello");
    tByteArray bytes;
    ASSERT_TRUE(FileSystem::fReadFile(bytes, tFilePathPtr("C:\\Data\\Foo.TXT"), ""));
    // No length is passed, so the string ends at the terminator that the "" suffix added after the
    // five bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.fBegin())), "hello");
    EXPECT_EQ(bytes.fCount(), 6u) << "the bytes and the suffix's terminator";

    // Files stored in other cases are found too.
    fWriteRaw("Mixed/Case.TXT", "x");
    EXPECT_TRUE(FileSystem::fFileExists(tFilePathPtr("mixed\\case.txt")));
    EXPECT_EQ(FileSystem::fFileSize(tFilePathPtr("MIXED/CASE.txt")), 1u);
    std::string text;
    EXPECT_TRUE(FileSystem::fReadFileToString(text, tFilePathPtr("mixed\\case.txt")));
    EXPECT_EQ(text, "x");
}

TEST_F(FileSystemTest, PathsClimbingOutOfTheirRootAreRefused)
{
    fWriteRaw("inside.txt", "in");
    fWriteRaw("sub/file.txt", "sub");
    // Going down one folder and back up stays within the root, so ".." as such is accepted.
    EXPECT_TRUE(FileSystem::fFileExists(tFilePathPtr("sub\\..\\inside.txt")));
    EXPECT_TRUE(FileSystem::fFileExists(tFilePathPtr("sub\\.\\file.txt")));
    // The temporary folder's parent holds other folders; none may be reached.
    EXPECT_FALSE(FileSystem::fDirectoryExists(tFilePathPtr("..")));
    // Climbs out and comes back in through the temporary folder's own name. The file it would
    // reach exists, so a false result shows that the climb is refused, not that the file is
    // missing.
    EXPECT_FALSE(FileSystem::fFileExists(tFilePathPtr("sub\\..\\..\\" + mName + "\\inside.txt")));
    // A drive's folder is a root too: one step above drive_c lies the inside.txt written at the
    // start of the test, and it must not be found.
    EXPECT_FALSE(FileSystem::fFileExists(tFilePathPtr("c:\\..\\inside.txt")));
    // Both ways of writing must refuse the path, since each creates missing folders and files.
    EXPECT_FALSE(FileSystem::fWriteBytes("x", 1, tFilePathPtr("..\\escaped.txt")));
    EXPECT_FALSE(FileSystem::fWriteWholeFile("x", 1, tFilePathPtr("..\\escaped.txt")));
}

TEST_F(FileSystemTest, CreateReadWriteCopyMoveDelete)
{
    const tFilePathPtr nested("one\\two\\three");
    EXPECT_TRUE(FileSystem::fCreateDirectories(nested));
    EXPECT_TRUE(FileSystem::fDirectoryExists(nested));
    // A folder that already exists counts as success.
    EXPECT_TRUE(FileSystem::fCreateDirectories(nested));

    const tFilePathPtr empty("one\\empty.bin");
    // A null pointer is fine with a length of 0, and the result is an existing, empty file.
    ASSERT_TRUE(FileSystem::fWriteBytes(nullptr, 0, empty));
    tByteArray bytes;
    // Reading an empty file gives false even with a suffix, and the array gets no terminator
    // either.
    EXPECT_FALSE(FileSystem::fReadFile(bytes, empty, ""));
    EXPECT_EQ(bytes.fCount(), 0u);
    EXPECT_FALSE(FileSystem::fDirectoryExists(empty)) << "a file is not a folder";

    const tFilePathPtr file("new\\folder\\data.bin");
    // Three bytes of data, two of suffix and the suffix's terminator make the size of 6 checked
    // next.
    ASSERT_TRUE(FileSystem::fWriteBytes("abc", 3, file, "xy"));
    EXPECT_EQ(FileSystem::fFileSize(file), 6u);
    char read[6] = {};
    EXPECT_TRUE(FileSystem::fReadBytes(read, 6, file));
    // Skips "abc". The comparison ends at the terminator that came from the file as its sixth
    // byte.
    EXPECT_STREQ(read + 3, "xy");
    EXPECT_FALSE(FileSystem::fReadBytes(read, 7, file));

    const tFilePathPtr copy("copy.bin");
    EXPECT_TRUE(FileSystem::fCopyFile(file, copy));
    // The second copy brings an empty file, so the size of 0 below proves that the six bytes of
    // the first copy are gone.
    EXPECT_TRUE(FileSystem::fCopyFile(empty, copy)) << "the target is replaced";
    EXPECT_EQ(FileSystem::fFileSize(copy), 0u);
    // The refused move must also leave its source in place, because the next move starts from the
    // same file.
    EXPECT_FALSE(FileSystem::fMoveFile(file, copy)) << "a move never replaces";
    const tFilePathPtr moved("moved.bin");
    EXPECT_TRUE(FileSystem::fMoveFile(file, moved));
    EXPECT_FALSE(FileSystem::fFileExists(file));
    EXPECT_TRUE(FileSystem::fDeleteFile(moved));
    // Deleting a missing file is a failure, whereas deleting a missing folder, further down, is a
    // success.
    EXPECT_FALSE(FileSystem::fDeleteFile(moved));

    // Still holds empty.bin and the folder "two".
    EXPECT_FALSE(FileSystem::fDeleteDirectory(tFilePathPtr("one"))) << "not empty";
    EXPECT_TRUE(FileSystem::fDeleteDirectory(nested));
    EXPECT_TRUE(FileSystem::fDeleteDirectory(nested)) << "gone already";
    EXPECT_TRUE(FileSystem::fDeleteDirectory(tFilePathPtr("")));
}

TEST_F(FileSystemTest, TimesAreInWindowsUnits)
{
    const tFilePathPtr older("older.txt");
    const tFilePathPtr newer("newer.txt");
    ASSERT_TRUE(FileSystem::fWriteBytes("a", 1, older));
    ASSERT_TRUE(FileSystem::fWriteBytes("b", 1, newer));
    // The times are set by hand, one second apart, because two writes in a row may get the same
    // time from the disk.
    fSetWriteTime("older.txt", 1000000000);
    fSetWriteTime("newer.txt", 1000000001);
    // Seconds since 1970 become units of 100 ns, ten million to the second, and the constant moves
    // the start from 1970 back to 1601: 10000000000000000 + 116444736000000000 =
    // 126444736000000000.
    EXPECT_EQ(FileSystem::fFileTime(older), 1000000000ull * 10000000ull + 116444736000000000ull);
    EXPECT_TRUE(FileSystem::fIsNewer(newer, older));
    EXPECT_FALSE(FileSystem::fIsNewer(older, newer));
    tPathArray list;
    list.fPushBack(older);
    // One newer path is enough for true. Here the list holds just the older file, and the next
    // check adds the newer one.
    EXPECT_FALSE(FileSystem::fIsAnyNewer(list, newer));
    list.fPushBack(newer);
    EXPECT_TRUE(FileSystem::fIsAnyNewer(list, older));
    EXPECT_EQ(FileSystem::fFileTime(tFilePathPtr("missing")), 0u);
}

TEST_F(FileSystemTest, WalksAreSortedAndSkipHiddenEntries)
{
    // The capital B matters: by plain character codes it would come before "a", so the expected
    // order holds only when case is ignored.
    fWriteRaw("pack/B.sacb", "1");
    fWriteRaw("pack/a.sacb", "1");
    fWriteRaw("pack/c.txt", "1");
    fWriteRaw("pack/.hidden.sacb", "1");
    fWriteRaw("pack/Sub/d.sacb", "1");
    fWriteRaw("pack/.secret/e.sacb", "1");

    tPathArray found;
    // The extension is given with its dot here and without it in the next search; both must select
    // the same kind of file.
    FileSystem::fFindFiles(found, tFilePathPtr("pack"), false, false, ".sacb");
    EXPECT_EQ(fTexts(found), (std::vector<std::string>{"a.sacb", "b.sacb"}));

    // Emptied before each search, so that the list compared holds the results of that search
    // alone.
    found.fDeleteArray();
    FileSystem::fFindFiles(found, tFilePathPtr("pack"), true, true, "sacb");
    // Full paths start with the folder that was asked for and are in lower case. The file e.sacb
    // is missing because a recursive walk does not enter the hidden folder.
    EXPECT_EQ(fTexts(found), (std::vector<std::string>{"pack\\a.sacb", "pack\\b.sacb", "pack\\sub\\d.sacb"}));

    found.fDeleteArray();
    FileSystem::fFindDirectories(found, tFilePathPtr("pack"), false, true);
    EXPECT_EQ(fTexts(found), (std::vector<std::string>{"sub"}));

    // The iterator itself gives everything, including ".", ".." and hidden entries; leaving those
    // out is the work of the walks above.
    tDirectoryIterator entries(tFilePathPtr("pack"));
    std::vector<std::string> names;
    while (entries.fNext())
    {
        names.emplace_back(entries.fName().fView());
    }
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".hidden.sacb", ".secret", "a.sacb", "b.sacb",
                                               "c.txt", "sub"}));
    // Once fNext has returned false there is no current entry, and the name is empty.
    EXPECT_TRUE(entries.fName().fEmpty());
    EXPECT_FALSE(tDirectoryIterator(tFilePathPtr("missing")).fNext());

    EXPECT_EQ(FileSystem::fFindFirstMatch("pack\\*.TXT"), "pack\\c.txt");
    // "?" stands for one character, so a.sacb and b.sacb both match and the first in order is
    // returned.
    EXPECT_EQ(FileSystem::fFindFirstMatch("pack\\?.sacb"), "pack\\a.sacb");
    EXPECT_EQ(FileSystem::fFindFirstMatch("pack\\*.none"), "");

    FileSystem::fDeleteFilesInDirectory(tFilePathPtr("pack"));
    found.fDeleteArray();
    // With no extension given, files of other kinds would show up too, so c.txt is gone as well.
    // The file in the subfolder is still there: the deletion does not go below the folder.
    FileSystem::fFindFiles(found, tFilePathPtr("pack"), false, true, nullptr);
    EXPECT_EQ(fTexts(found), (std::vector<std::string>{"d.sacb"}));
}

TEST(FileSystem, DirectoryMembership)
{
    struct tCase
    {
        const char* mDirectory;
        const char* mPath;
        bool mInside;
        bool mDirect;
    };
    // A common beginning is not enough: "database" starts with "data" but has no separator after
    // it. A folder is not inside itself. For the empty folder no separator is asked for, so "x" is
    // a direct child and "x\y" is inside but not direct.
    const tCase cases[] = {
        {"data", "data\\x", true, true},
        {"data", "database", false, false},
        {"data", "data", false, false},
        {"data", "data\\x\\y", true, false},
        {"", "x", true, true},
        {"", "x\\y", true, false},
        {"data\\sub", "data\\sub\\z", true, true},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(FileSystem::fIsInDirectory(tFilePathPtr(c.mDirectory), tFilePathPtr(c.mPath)), c.mInside)
            << c.mDirectory << " / " << c.mPath;
        EXPECT_EQ(FileSystem::fIsDirectChild(tFilePathPtr(c.mDirectory), tFilePathPtr(c.mPath)), c.mDirect)
            << c.mDirectory << " / " << c.mPath;
    }
}

TEST_F(FileSystemTest, AWriteThatCannotReachTheFileFails)
{
    // On Linux /dev/full can be opened like a file, but data written to it fails as on a full
    // disk. The drive is set again at the end, since the setting does not belong to the fixture.
    Platform::fSetDriveFolder('d', "/dev");
    const char data[] = "bytes that have nowhere to go";
    EXPECT_FALSE(FileSystem::fWriteBytes(data, sizeof(data), tFilePathPtr("d:\\full")));

    tFileWriter writer(tFilePathPtr("d:\\full"));
    ASSERT_TRUE(writer.fIsOpen());
    // A small write succeeds here because it only fills the buffer. The failure comes out when
    // fClose sends the bytes on, so a caller must check the result of fClose as well.
    EXPECT_TRUE(writer.fWrite(data, sizeof(data))) << "taken into the buffer";
    EXPECT_FALSE(writer.fClose());
    Platform::fSetDriveFolder('d', "");
}

TEST_F(FileSystemTest, DiskFailuresReachTheCallers)
{
    const tFilePathPtr path("failing.bin");
    const char data[] = "twenty-four bytes here!";
    // The file has to exist before the loop, otherwise the read cases would fail for want of a
    // file and not through the injected failure.
    ASSERT_TRUE(FileSystem::fWriteBytes(data, sizeof(data), path));
    struct tCase
    {
        Platform::eFileFailure mKind;
        bool mReads;
    };
    for (const tCase c :
         {tCase{Platform::eFileFailure::cOpen, true}, tCase{Platform::eFileFailure::cRead, true},
          tCase{Platform::eFileFailure::cOpen, false}, tCase{Platform::eFileFailure::cWrite, false}})
    {
        // The count of 1 is used up by the one call that follows, whether it reads or writes.
        Platform::fInjectFileFailures(c.mKind, 1);
        tByteArray bytes;
        if (c.mReads)
        {
            EXPECT_FALSE(FileSystem::fReadFile(bytes, path)) << static_cast<int>(c.mKind);
        }
        else
        {
            EXPECT_FALSE(FileSystem::fWriteBytes(data, sizeof(data), path)) << static_cast<int>(c.mKind);
        }
        // One failure was injected; the next call works again.
        ASSERT_TRUE(FileSystem::fWriteBytes(data, sizeof(data), path));
        ASSERT_TRUE(FileSystem::fReadFile(bytes, path));
        // No suffix was asked for, so the count is the 24 bytes of the array, its own terminator
        // included.
        EXPECT_EQ(bytes.fCount(), sizeof(data));
    }
}

// A whole-file write replaces the file by a rename (a reader holding the old file keeps reading
// the old bytes, never a truncated or half-written one), creates its folders, leaves a file that
// already holds the bytes untouched, and a failed write leaves the old file as it was.
TEST_F(FileSystemTest, AWholeFileWriteReplacesByRenameOnlyWhenTheBytesChange)
{
    const tFilePathPtr path("settings\\whole.xml");
    const std::string os = mFolder + "/settings/whole.xml";
    // Tells whether the path still names the same file: a rename over it brings another inode
    // number, while writing into the existing file would keep the number. A missing file gives 0.
    const auto inode = [&os]
    {
        struct stat status
        {
        };
        return ::stat(os.c_str(), &status) == 0 ? status.st_ino : 0;
    };
    ASSERT_TRUE(FileSystem::fWriteWholeFile("first", 5, path));
    const ino_t first = inode();
    ASSERT_NE(first, 0u);
    // Opened before the replacement. On POSIX systems an open handle stays with the old file after
    // another is renamed over its path, and the text is read from it only after that has happened.
    std::ifstream held(os, std::ios::binary);
    ASSERT_TRUE(FileSystem::fWriteWholeFile("first", 5, path));
    EXPECT_EQ(inode(), first) << "the same bytes: not written again";
    ASSERT_TRUE(FileSystem::fWriteWholeFile("second!", 7, path));
    EXPECT_NE(inode(), first) << "a new file renamed into place";
    const std::string old((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "first") << "the reader of the old file reads it whole";
    tByteArray bytes;
    ASSERT_TRUE(FileSystem::fReadFile(bytes, path));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.fBegin()), bytes.fCount()), "second!");

    // The write fails before anything is renamed, so the path must still give "second!".
    Platform::fInjectFileFailures(Platform::eFileFailure::cWrite, 1);
    EXPECT_FALSE(FileSystem::fWriteWholeFile("third", 5, path));
    ASSERT_TRUE(FileSystem::fReadFile(bytes, path));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.fBegin()), bytes.fCount()), "second!");
    std::size_t entries = 0;
    // The standard iterator leaves out "." and ".." but shows hidden files, so a leftover
    // temporary file would be counted under any name.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder + "/settings"))
    {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary file is left beside it";
}

// Settings files keep their size when one digit changes (a volume of 7 set to 8): a write of the
// same number of bytes with any byte new is written, and only the same bytes are skipped.
TEST_F(FileSystemTest, AWholeFileWriteOfTheSameSizeWithNewBytesIsWritten)
{
    const tFilePathPtr path("settings\\keys.xml");
    const auto readBack = [&path]
    {
        tByteArray bytes;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(FileSystem::fReadFile(bytes, path));
        return std::string(reinterpret_cast<const char*>(bytes.fBegin()), bytes.fCount());
    };
    // Nine bytes, as are all the texts in the next loop, so the size never tells the old content
    // from the new.
    ASSERT_TRUE(FileSystem::fWriteWholeFile("volume=7;", 9, path));
    // Each write changes one byte of the one before: the first, one inside, the last.
    for (const char* next : {"Volume=7;", "Volume=8;", "Volume=8!", "Volume=8!"})
    {
        // The fourth text repeats the third: nothing has to be written then, but the result must
        // still be true.
        ASSERT_TRUE(FileSystem::fWriteWholeFile(next, 9, path)) << next;
        EXPECT_EQ(readBack(), next);
    }
    // A file of one byte.
    for (const char* next : {"1", "2", "2"})
    {
        // The first and the last byte are the same one here. The "1" replaces nine bytes, the
        // first "2" changes only the content, and the second "2" changes nothing.
        ASSERT_TRUE(FileSystem::fWriteWholeFile(next, 1, path)) << next;
        EXPECT_EQ(readBack(), next);
    }
}

// Another process can rename a new file over a path while it is read: every read gives one
// file whole, the old or the new, never the old one's length of the new one's bytes.
TEST_F(FileSystemTest, AFileRenamedOverThePathWhileItIsReadIsReadWhole)
{
    const tFilePathPtr path("settings\\swapped.xml");
    const std::string os = mFolder + "/settings/swapped.xml";
    const std::string shortText = "short";
    // 65536 bytes against 5, so a length taken from one file and bytes taken from the other cannot
    // pass for either text.
    const std::string longText(64 * 1024, 'L');
    ASSERT_TRUE(FileSystem::fWriteWholeFile(shortText.data(), static_cast<u32>(shortText.size()), path));
    std::size_t torn = 0;
    {
        // Lives in its own block, so it is destroyed before the count is checked.
        const TestSupport::tFileSwapper swapper(os, longText, shortText);
        for (int read = 0; read < 4000; ++read)
        {
            std::string text;
            // A read that fails is not counted. Torn means a read that reported success with a
            // text that is neither of the two, such as "LLLLL", the short length filled from the
            // long file.
            if (FileSystem::fReadFileToString(text, path) && text != shortText && text != longText)
            {
                ++torn;
            }
        }
    }
    EXPECT_EQ(torn, 0u);
}

TEST_F(FileSystemTest, ReaderAndWriterPositions)
{
    const tFilePathPtr path("positions.bin");
    {
        tFileWriter writer(path);
        std::string hundred(100, 'x');
        ASSERT_TRUE(writer.fWrite(hundred.data(), 100));
        writer.fSeekFromStart(50);
        // The file is cut at the smaller of the position and the argument: min(50, 10) = 10 here,
        // and min(5, 10) = 5 in the next block.
        EXPECT_TRUE(writer.fTruncate(10));
        EXPECT_EQ(writer.fTell(), 10);
        EXPECT_TRUE(writer.fClose());
    }
    EXPECT_EQ(FileSystem::fFileSize(path), 10u);
    {
        tFileWriter writer(path, true);
        writer.fSeekFromStart(5);
        EXPECT_TRUE(writer.fTruncate(10));
        EXPECT_TRUE(writer.fClose());
    }
    EXPECT_EQ(FileSystem::fFileSize(path), 5u);

    tFileReader reader(path);
    ASSERT_TRUE(reader.fIsOpen());
    reader.fSeekFromStart(2);
    // Asking for the size must not move the position, which is still 2 in the next check.
    EXPECT_EQ(reader.fSize(), 5);
    EXPECT_EQ(reader.fTell(), 2);
    char buffer[8];
    // A read near the end returns what there is: 5 - 2 = 3 of the 8 bytes asked for.
    EXPECT_EQ(reader.fRead(buffer, 8), 3u);
    // One byte back from the end of five is position 4.
    reader.fSeekFromEnd(-1);
    EXPECT_EQ(reader.fTell(), 4);
    EXPECT_FALSE(tFileReader(tFilePathPtr("missing.bin")).fIsOpen());
    // A reader that was never given a file answers with zeros.
    tFileReader closed;
    EXPECT_EQ(closed.fRead(buffer, 1), 0u);
    EXPECT_EQ(closed.fTell(), 0);
}

TEST(BinaryStream, ReadsPastTheEndFailAndStayFailed)
{
    const u8 data[3] = {1, 2, 3};
    tBinaryStream stream(data, 3);
    EXPECT_TRUE(stream.fIsReading());
    EXPECT_EQ(stream.mPlatform, cPlatformPcDx11);
    EXPECT_EQ(stream.mVersion, 0);
    u8 out[4] = {};
    // Four bytes are asked of three. The read takes nothing at all instead of a part: all three
    // bytes are still left and the first output byte is still 0.
    stream.fRead(out, 4);
    EXPECT_TRUE(stream.fFailed());
    EXPECT_EQ(stream.fBytesLeft(), 3u);
    EXPECT_EQ(out[0], 0);
    // The failure does not block a read that fits: it delivers 1 and 2, while the failed flag
    // stays set.
    stream.fRead(out, 2);
    EXPECT_EQ(out[1], 2);
    // Two bytes are asked of the one left. The stream does not move, so the cursor still points at
    // the value 3 at the end.
    EXPECT_EQ(stream.fSkip(2), 1u);
    EXPECT_EQ(stream.fBytesLeft(), 1u);
    EXPECT_FALSE(stream.fCanRead(1)) << "the stream failed earlier";
    EXPECT_EQ(*stream.fCursor(), 3);
}

TEST(BinaryStream, WritingGrowsByTheStreamRule)
{
    tBinaryStream stream;
    EXPECT_EQ(stream.mVersion, 255);
    std::vector<u32> capacities;
    // 800 single bytes go past 256 and 768, so each of the three capacities is seen; each is three
    // times the one before.
    for (u32 i = 0; i < 800; ++i)
    {
        const u8 byte = static_cast<u8>(i);
        stream.fWrite(&byte, 1);
        if (capacities.empty() || capacities.back() != stream.fBuffer().fCapacity())
        {
            capacities.push_back(stream.fBuffer().fCapacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<u32>{256, 768, 2304}));
    // Written after the first growth and carried over by the second. The value is 300 - 256 = 44.
    EXPECT_EQ(stream.fBuffer()[300], static_cast<u8>(300));

    tBinaryStream big;
    std::vector<u8> block(100000, 7);
    big.fWrite(block.data(), 100000);
    // A block that is larger than the growth step gets exactly its own size.
    EXPECT_EQ(big.fBuffer().fCapacity(), 100000u);
    EXPECT_EQ(big.fBuffer().fCount(), 100000u);
}

TEST(BinaryStream, ArchiveHeaderIsPlatformThenVersionAndRefusesUnknownPlatforms)
{
    struct tCase
    {
        u8 mPlatform;
        std::vector<u8> mWritten;
        bool mOk;
    };
    // An accepted platform is written as two bytes, platform and version. A refused one leaves its
    // platform byte in the buffer, sets the failed flag and writes no version.
    for (const tCase& c : {tCase{9, {9, 3}, true}, tCase{13, {13, 3}, true}, tCase{0, {0, 3}, true},
                           tCase{14, {14}, false}, tCase{255, {255}, false}})
    {
        tBinaryStream out;
        out.mPlatform = c.mPlatform;
        out.mVersion = 3;
        fWriteArchiveHeader(out);
        EXPECT_EQ(std::vector<u8>(out.fBuffer().fBegin(), out.fBuffer().fEnd()), c.mWritten)
            << int(c.mPlatform);
        EXPECT_EQ(out.fFailed(), !c.mOk) << int(c.mPlatform);

        // The version 7 differs from the 0 that a reading stream starts with, so the check below
        // shows whether it was really read.
        const u8 bytes[2] = {c.mPlatform, 7};
        tBinaryStream in(bytes, 2);
        EXPECT_EQ(fReadArchiveHeader(in), c.mOk) << int(c.mPlatform);
        EXPECT_EQ(in.mPlatform, c.mPlatform);
        EXPECT_EQ(in.mVersion, c.mOk ? 7 : 0);
        EXPECT_EQ(in.fBytesLeft(), c.mOk ? 0u : 1u) << "an unknown platform stops before its version";
        EXPECT_EQ(in.mReadingHeader, 0u);
    }
    const u8 platformOnly = 9;
    // The platform is known, but the version byte is missing, and half a header is a failure.
    tBinaryStream cut(&platformOnly, 1);
    EXPECT_FALSE(fReadArchiveHeader(cut));
    tBinaryStream empty(nullptr, 0);
    EXPECT_FALSE(fReadArchiveHeader(empty));
    EXPECT_EQ(empty.mPlatform, cPlatformPcDx11) << "nothing read, nothing changed";
}
} // namespace Ekr

namespace Ekr
{
namespace
{
} // namespace

TEST(BinaryStream, SealReplacesTheBytesKeepsTheFlagAndLaterWritesFollow)
{
    tBinaryStream stream;
    const u8 bytes[3] = {0x01, 0x02, 0x04};
    stream.fWrite(bytes, 3);
    // The flag is set before sealing to show that it survives. It belongs to the stream and not to
    // the bytes, so the reader that unseals them has not failed.
    stream.fSetFailed();
    stream.fSeal();
    EXPECT_TRUE(stream.fFailed());
    ASSERT_EQ(stream.fBuffer().fCount(), 4u);
    tBinaryStream reader;
    // Four sealed bytes, one more than were written, give the three back and switch the reader to
    // reading from their start.
    ASSERT_TRUE(reader.fUnsealInput(stream.fBuffer().fBegin(), 4));
    EXPECT_TRUE(reader.fIsReading());
    u8 read[3] = {};
    reader.fRead(read, 3);
    EXPECT_FALSE(reader.fFailed());
    EXPECT_EQ(std::vector<u8>(read, read + 3), std::vector<u8>(bytes, bytes + 3));
    EXPECT_EQ(reader.fBytesLeft(), 0u);

    const u8 more = 0x55;
    // Goes after the four sealed bytes as it is, so index 4 holds plain 0x55.
    stream.fWrite(&more, 1);
    EXPECT_EQ(stream.fBuffer().fCount(), 5u);
    EXPECT_EQ(stream.fBuffer()[4], 0x55);

    // An empty stream with room reserved: its block goes and the sealed byte takes its place;
    // unsealed, it holds nothing to read.
    tBinaryStream empty;
    ASSERT_TRUE(empty.fReserve(4096));
    empty.fSeal();
    EXPECT_EQ(empty.fBuffer().fCount(), 1u);
    EXPECT_LT(empty.fBuffer().fCapacity(), 4096u);
    EXPECT_FALSE(reader.fUnsealInput(empty.fBuffer().fBegin(), 1));
    EXPECT_EQ(reader.fBytesLeft(), 0u);
    // A damaged seal reads as nothing.
    u8 damaged[4] = {stream.fBuffer()[0], stream.fBuffer()[1], stream.fBuffer()[2], stream.fBuffer()[3]};
    // One changed bit is enough for the bytes to be refused. The copy leaves out the fifth byte,
    // which was added after sealing.
    damaged[2] ^= 0x10;
    EXPECT_FALSE(reader.fUnsealInput(damaged, 4));
}
} // namespace Ekr
