#include "engine/base/memory/MemoryDump.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/memory/tMemoryDump.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr
{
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

    ASSERT_GT(bytes.fCount(), 3u);
    EXPECT_EQ(bytes[0], 0xEE) << "appended to what the buffer held";
    tMemoryDump dump;
    ASSERT_TRUE(dump.fLoadFromBytes(bytes.fBegin() + 1, bytes.fCount() - 1));
    ASSERT_EQ(dump.mHeaps.fCount(), 2u);
    EXPECT_EQ(dump.fString(dump.mHeaps[0].mName), "tMainMemoryProvider");
    EXPECT_EQ(dump.fString(dump.mHeaps[1].mName), "tResourceMemoryProvider");
    bool found = false;
    for (const tPageDump& page : dump.mHeaps[0].mPages)
    {
        for (const tAllocDump& alloc : page.mAllocs)
        {
            if (alloc.mAddress == reinterpret_cast<std::uintptr_t>(block))
            {
                found = true;
                EXPECT_EQ(alloc.mSize, 4096u);
                EXPECT_GE(alloc.mAddress, page.mAddress);
                EXPECT_LT(alloc.mAddress, page.mAddress + page.mSize);
            }
        }
    }
    EXPECT_TRUE(found);
}

TEST(MemoryProviders, FreshProvidersFillADumpAndLogTheirLines)
{
    // Made on their own, beside the process's two.
    const std::unique_ptr<tMainMemoryProvider> main(new tMainMemoryProvider());
    const std::unique_ptr<tResourceMemoryProvider> resource(new tResourceMemoryProvider());
    tMemoryDump dump;
    tLogCapture log;
    main->fLogStats({1, &dump});
    resource->fLogStats({1, &dump});
    main->fLogSummary();
    resource->fLogSummary();

    ASSERT_EQ(dump.mHeaps.fCount(), 2u);
    EXPECT_EQ(dump.mStrings.fCount(), 2u);
    EXPECT_EQ(dump.fString(0), "tMainMemoryProvider");
    EXPECT_EQ(dump.fString(1), "tResourceMemoryProvider");
    const u32 pages[2] = {1, 6};
    const u32 sizes[2] = {104857600, 83886080};
    for (u32 h = 0; h < 2; ++h)
    {
        const tHeapDump& heap = dump.mHeaps[h];
        EXPECT_EQ(heap.mName, h);
        EXPECT_EQ(heap.mKind, 1u);
        EXPECT_EQ(heap.mSize, pages[h] * sizes[h]);
        ASSERT_EQ(heap.mPages.fCount(), pages[h]);
        for (const tPageDump& page : heap.mPages)
        {
            EXPECT_EQ(page.mSize, sizes[h]);
            EXPECT_EQ(page.mFragmentation, 0.0f);
            // Five header units of 32 bytes at most, and the slack before the first.
            EXPECT_GT(page.mUsed, 0.0f);
            EXPECT_LE(page.mUsed, 192.0f / static_cast<f32>(sizes[h]));
            EXPECT_EQ(page.mAllocs.fCount(), 0u);
            EXPECT_EQ(page.mAllocs2.fCount(), 0u);
        }
    }
    // Megabytes of 104,857,440 (or 408) free bytes read 100.00, of 83,886,080 less as little 80.00,
    // six of those 480.00.
    EXPECT_EQ(
        log.fText(),
        "tChunkyHeap Name: tMainMemoryProvider SubHeaps: 1, Largest Chunk: 100.00MB\n"
        "tChunkyHeap Name: tResourceMemoryProvider SubHeaps: 6, Largest Chunk: 80.00MB\n"
        " Name: tMainMemoryProvider, SubHeaps: 1, Size: 100.00, Free: 100.00, Largest Chunk: 100.00MB\n"
        " Name: tResourceMemoryProvider, SubHeaps: 6, Size: 480.00, Free: 480.00, Largest Chunk: 80.00MB\n");
}
} // namespace Ekr
