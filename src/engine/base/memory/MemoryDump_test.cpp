#include "engine/base/memory/MemoryDump.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr
{
namespace
{
u32 fDumpReadU32(const u8* at)
{
    return u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24;
}

u64 fDumpReadU64(const u8* at)
{
    return u64(fDumpReadU32(at)) | u64(fDumpReadU32(at + 4)) << 32;
}
} // namespace

class MemoryDump : public ::testing::Test, public tTempFolder
{
};

TEST_F(MemoryDump, FilesAreNumberedOneThenTwoAndJustLoggingWritesNone)
{
    const tFilePathPtr folder("c:\\memoryDump");
    {
        tLogCapture log;
        EXPECT_TRUE(fMemoryDump({"DevMenu", true, nullptr}));
        EXPECT_FALSE(FileSystem::fDirectoryExists(folder));
        EXPECT_NE(log.fText().find(" Name: "), std::string::npos) << log.fText();
    }

    EXPECT_TRUE(fMemoryDump({"DevMenu", false, nullptr}));
    tPathArray files;
    FileSystem::fFindFiles(files, folder, false, false, nullptr);
    ASSERT_EQ(files.fCount(), 1u);
    EXPECT_EQ(files[0], tFilePathPtr("1.Dmpml"));

    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(fMemoryDump({"DevMenu", false, nullptr}));
        files.fSetCount(0);
        FileSystem::fFindFiles(files, folder, false, false, nullptr);
        ASSERT_EQ(files.fCount(), 2u) << "later dumps replace the second file";
        EXPECT_EQ(files[1], tFilePathPtr("2.Dmpml"));
    }
    EXPECT_GT(FileSystem::fFileSize(tFilePathPtr("c:\\memoryDump\\2.Dmpml")), 2u);
}

TEST_F(MemoryDump, ABufferReceivesEveryLiveAllocation)
{
    tMainMemoryProvider& provider = tMainMemoryProvider::fInstance();
    void* block = provider.fAlloc(4096, tAllocStamp::fNoContext());
    ASSERT_NE(block, nullptr);

    tGrowableArray<u8> bytes;
    bytes.fPushBack(0xEE);
    EXPECT_TRUE(fMemoryDump({"Test", false, &bytes}));
    provider.fFree(block);

    ASSERT_GT(bytes.fCount(), 7u);
    EXPECT_EQ(bytes[0], 0xEE) << "appended to what the buffer held";
    EXPECT_EQ(bytes[1], 9) << "the platform byte";
    EXPECT_EQ(bytes[2], 1) << "the version byte";
    const u8* at = bytes.fBegin() + 3;
    const u8* end = bytes.fEnd();
    const u32 count = fDumpReadU32(at);
    at += 4;
    bool found = false;
    for (u32 i = 0; i < count && at < end; ++i)
    {
        at += 4 + fDumpReadU32(at); // file
        at += 4;                    // line
        at += 4 + fDumpReadU32(at); // type
        at += 4 + fDumpReadU32(at); // context
        const u32 size = fDumpReadU32(at);
        at += 4;
        at += 4 + fDumpReadU32(at); // user string
        const u64 address = fDumpReadU64(at);
        at += 8;
        if (address == reinterpret_cast<std::uintptr_t>(block))
        {
            found = true;
            EXPECT_GE(size, 4096u);
        }
    }
    EXPECT_TRUE(found);
    ASSERT_LE(at + 4, end);
    const u32 pages = fDumpReadU32(at);
    EXPECT_GE(pages, 1u) << "the main provider's regions follow the allocations";
}
} // namespace Ekr
