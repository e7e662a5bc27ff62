#include "platform/file/FileSystem.hpp"

#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
namespace
{
TEST(HostFolders, EnterAsDrivesOfTheirOwnAndGoBackWhole)
{
    const TestSupport::tTempFolder temp("gavrolt-host");
    const std::string folder = temp.fString();
    std::filesystem::create_directories(folder + "/Engine/Bin");

    const std::string engine = fHostFolderAsEnginePath(folder + "/Engine/");
    EXPECT_EQ(engine, "h:");
    EXPECT_EQ(fHostFolderAsEnginePath(folder + "/Engine"), "h:") << "one folder, one drive";
    EXPECT_EQ(fHostFolderAsEnginePath(folder), "i:");
    std::string translated;
    ASSERT_TRUE(fTranslatePath("h:\\bin\\tool", translated));
    EXPECT_EQ(translated, folder + "/Engine/Bin/tool");
    // Parts that exist are found in their own case.
    EXPECT_EQ(fEnginePathAsHostFolder("h:\\bin"), folder + "/Engine/Bin");
    EXPECT_EQ(fEnginePathAsHostFolder("h:"), folder + "/Engine");

    for (const char* text : {"x:\\proj", "relative\\folder", ""})
    {
        EXPECT_EQ(fHostFolderAsEnginePath(text), text);
        EXPECT_EQ(fEnginePathAsHostFolder(text), text);
    }
    // A drive of the range that was not given out is an ordinary drive.
    EXPECT_EQ(fEnginePathAsHostFolder("f:\\x"), "f:\\x");

    for (int i = 0; i < 18; ++i)
    {
        EXPECT_EQ(fHostFolderAsEnginePath("/folder" + std::to_string(i)).size(), 2u);
    }
    EXPECT_EQ(fHostFolderAsEnginePath("/one/too/many"), "");
}

TEST(NamedDevices, ReachOnlyTheFoldersTheyAreGiven)
{
    const TestSupport::tTempFolder temp("gavrolt-devices");
    std::string translated;
    EXPECT_FALSE(fTranslatePath("update:\\tu0.sacb", translated)) << "none by default";
    fSetDeviceFolder("update", temp.fString());
    ASSERT_TRUE(fTranslatePath("Update:\\tu0.sacb", translated));
    EXPECT_EQ(translated, temp.fString() + "/tu0.sacb");
    EXPECT_FALSE(fTranslatePath("update:\\..\\x", translated)) << "no climbing out";
    EXPECT_FALSE(fTranslatePath("dlc1:\\tu_dlc0.sacb", translated));
    fSetDeviceFolder("update", "");
    EXPECT_FALSE(fTranslatePath("update:\\tu0.sacb", translated));
}

// Two games starting at once on one user folder both make the folder a drive maps to, with the
// folders above it: the one that finds it made by the other meanwhile has it too.
TEST(DriveFolders, ADriveMadeByTwoAtOnceIsThereForBoth)
{
    const TestSupport::tTempFolder temp("gavrolt-drives");
    const std::string folder = temp.fString() + "/user/local/share/gavrolt";
    fSetDriveFolder('x', folder);
    std::uint32_t failed = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::filesystem::remove_all(temp.fString() + "/user");
        std::atomic<int> ready{0};
        eCreateDirectory results[2] = {};
        const auto make = [&](int which)
        {
            ++ready;
            while (ready.load() < 2)
            {
                std::this_thread::yield();
            }
            results[which] = fCreateDirectory("x:");
        };
        std::thread other(make, 1);
        make(0);
        other.join();
        for (const eCreateDirectory result : results)
        {
            failed += result == eCreateDirectory::cFailed ? 1 : 0;
        }
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    fSetDriveFolder('x', "");
    EXPECT_EQ(failed, 0u);
}

namespace fs = std::filesystem;

class FileSystemFiles : public ::testing::Test
{
protected:
    FileSystemFiles() { fSetRootFolder(mFolder.string()); }
    ~FileSystemFiles() override { fSetRootFolder("."); }

    std::string fRead(const std::string& name) const
    {
        std::ifstream stream(mFolder / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }
    std::set<std::string> fNames() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder))
        {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    const TestSupport::tTempFolder mTemp{"gavrolt-platform"};
    const fs::path mFolder = mTemp.fPath();
};

// Opening a pipe waits for its other end; here nothing waits, and nothing but a regular file is
// read.
TEST_F(FileSystemFiles, APipeOrAFolderInAFilesPlaceIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo((mFolder / "pipe").c_str(), 0644), 0);
    fs::create_directory(mFolder / "folder");
    tFile file;
    EXPECT_FALSE(file.fOpen("pipe", tFile::eMode::cRead));
    EXPECT_FALSE(file.fOpen("pipe", tFile::eMode::cWrite)) << "no reader at the other end";
    EXPECT_FALSE(file.fOpen("folder", tFile::eMode::cRead));
    EXPECT_FALSE(file.fOpen("folder", tFile::eMode::cWrite));

    std::ofstream(mFolder / "plain") << "old text";
    ASSERT_TRUE(file.fOpen("plain", tFile::eMode::cWrite));
    EXPECT_EQ(file.fWrite("new", 3), 3u);
    EXPECT_TRUE(file.fClose());
    EXPECT_EQ(fRead("plain"), "new");
}

// What an open tells of the file is what a query tells; a file read only at offsets still reads
// from its start as a stream afterwards.
TEST_F(FileSystemFiles, AnOpenTellsTheFileAndReadsAtOffsetsOrInOrder)
{
    std::ofstream(mFolder / "Mixed.txt") << "0123456789";
    tFileInfo queried;
    ASSERT_TRUE(fQueryFile("mixed.txt", queried)) << "found in another case";
    tFile file;
    tFileInfo opened;
    ASSERT_TRUE(file.fOpen("mixed.txt", tFile::eMode::cRead, &opened));
    EXPECT_EQ(opened.mSize, 10u);
    EXPECT_EQ(opened.mWriteTime, queried.mWriteTime);
    EXPECT_EQ(opened.mWriteTime, file.fWriteTime());
    EXPECT_TRUE(opened.mIsRegular);
    char middle[4] = {};
    EXPECT_EQ(file.fReadAt(middle, 4, 6), 4u);
    EXPECT_EQ(std::string(middle, 4), "6789");
    char start[3] = {};
    EXPECT_EQ(file.fRead(start, 3), 3u);
    EXPECT_EQ(std::string(start, 3), "012");
    EXPECT_EQ(file.fTell(), 3);
    EXPECT_TRUE(file.fClose());
    EXPECT_FALSE(file.fIsOpen());

    ASSERT_TRUE(file.fOpen("mixed.txt", tFile::eMode::cWrite, &opened));
    EXPECT_EQ(opened.mSize, 0u) << "emptied";
    EXPECT_TRUE(file.fFlush());
    EXPECT_TRUE(file.fClose());
    EXPECT_EQ(fRead("Mixed.txt"), "");
}

// A read into spans fills them in turn from the offset and stops at the file's end; the read that
// must not wait gives those same bytes or nothing (-1: not all in memory, or a file system that
// cannot tell); no spans, too many, or a failing disk give -1.
TEST_F(FileSystemFiles, ReadsIntoSpansFillThemInTurn)
{
    std::ofstream(mFolder / "spans.txt") << "abcdefghij";
    tFile file;
    ASSERT_TRUE(file.fOpen("spans.txt", tFile::eMode::cRead));
    for (const bool cached : {false, true})
    {
        SCOPED_TRACE(cached);
        const auto read = [&](const tFile::tSpan* spans, std::uint32_t count, std::uint64_t offset)
        {
            return cached ? file.fReadSpansAtIfCached(spans, count, offset)
                          : file.fReadSpansAt(spans, count, offset);
        };
        char first[3] = {'?', '?', '?'};
        char second[4] = {'?', '?', '?', '?'};
        const tFile::tSpan spans[] = {{first, 3}, {second, 4}};
        const std::ptrdiff_t got = read(spans, 2, 2);
        if (got >= 0 || !cached)
        {
            ASSERT_EQ(got, 7);
            EXPECT_EQ(std::string(first, 3) + std::string(second, 4), "cdefghi");
        }
        char tail[5] = {'?', '?', '?', '?', '?'};
        const tFile::tSpan atEnd[] = {{tail, 5}};
        const std::ptrdiff_t tailGot = read(atEnd, 1, 7);
        if (tailGot >= 0 || !cached)
        {
            ASSERT_EQ(tailGot, 3);
            EXPECT_EQ(std::string(tail, 5), "hij??");
        }
        EXPECT_EQ(read(spans, 0, 0), -1);
        std::vector<tFile::tSpan> many(tFile::cMaxSpans + 1, tFile::tSpan{first, 1});
        EXPECT_EQ(read(many.data(), static_cast<std::uint32_t>(many.size()), 0), -1);
        fInjectFileFailures(eFileFailure::cRead, 1);
        EXPECT_EQ(read(spans, 2, 0), -1);
        fInjectFileFailures(eFileFailure::cRead, 0);
    }
}

TEST_F(FileSystemFiles, AWholeFileIsWrittenCompletelyOrNotAtAll)
{
    const std::string target = (mFolder / "out.bin").string();
    std::string error;
    ASSERT_TRUE(fWriteWholeFileAt(target, "first", 5, error)) << error;
    ASSERT_TRUE(fWriteWholeFileAt(target, "second", 6, error)) << error;
    EXPECT_EQ(fRead("out.bin"), "second");
    EXPECT_EQ(fNames(), std::set<std::string>{"out.bin"});

    // A disk that takes no more: the old file stays as it was and nothing else is left.
    fInjectFileFailures(eFileFailure::cWrite, 1);
    EXPECT_FALSE(fWriteWholeFileAt(target, "third", 5, error));
    EXPECT_NE(error.find("cannot write " + target + ": No space left on device"), std::string::npos) << error;
    EXPECT_EQ(fRead("out.bin"), "second");
    EXPECT_EQ(fNames(), std::set<std::string>{"out.bin"});

    fs::create_directory(mFolder / "folder");
    EXPECT_FALSE(fWriteWholeFileAt((mFolder / "folder").string(), "x", 1, error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(fWriteWholeFileAt((mFolder / "missing" / "out.bin").string(), "x", 1, error));
    EXPECT_FALSE(fWriteWholeFileAt((mFolder / "").string(), "x", 1, error));
    EXPECT_EQ(fNames(), (std::set<std::string>{"folder", "out.bin"}));
}
} // namespace
} // namespace Platform
