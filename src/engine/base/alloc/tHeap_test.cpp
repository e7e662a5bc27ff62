/*
 * Exercises allocation stamps, the global heap, the out-of-memory report and the container
 * allocator. The stamp tests end the source of a text before reading its copies, which shows who
 * owns it. The report tests compare whole captured logs, so an extra line fails them as much as a
 * missing one.
 */
#include "engine/base/alloc/tHeap.hpp"

#include "engine/base/memory/Allocators.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/alloc/tHeapAllocator.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace Ekr
{
TEST(AllocStamp, ReportLines)
{
    const std::string noContext = tAllocStamp::fNoContext().fToString("");
    EXPECT_EQ(noContext.substr(0, noContext.find('\n') + 1), "Size: 0 bytes (0.00 mb)\n");
    // The default stamp's file and line are left out of the comparison; only the size, type and
    // context are fixed here.
    EXPECT_NE(noContext.find("Type: INVALID TYPE\nContext: No Context\n"), std::string::npos);

    // Null texts and cNoLine drop their lines, leaving the size: 1048576 bytes times 2^-20 is
    // 1.00.
    const tAllocStamp bare(nullptr, nullptr, tAllocStamp::cNoLine, nullptr, 1048576);
    EXPECT_EQ(bare.fToString("  "), "  Size: 1048576 bytes (1.00 mb)\n");

    const tAllocStamp full("tTexture", "gfx/tTexture.cpp", 12, "TextureVram", 0, "level.png");
    const char* expected =
        "> Size: 0 bytes (0.00 mb)\n> File: gfx/tTexture.cpp\n> Line: 12\n> Type: tTexture\n"
        "> Context: TextureVram\n> UserString: level.png\n";
    EXPECT_EQ(full.fToString("> "), expected);
    // The same stamp now goes through the other sink, and both must give the same text.
    tLogCapture log;
    full.fLog(LOG_GROUP_MEMORY, "> ");
    EXPECT_EQ(log.fText(), expected);
}

TEST(AllocStamp, CopiesOwnTheirUserStrings)
{
    // Made with new so that it can be destroyed before the copy is read; a shared string would be
    // gone by then.
    auto* original = new tAllocStamp("", "", 0, "", 0, "resource name");
    tAllocStamp copy(*original);
    ASSERT_NE(copy.mUserString, nullptr);
    EXPECT_NE(copy.mUserString, original->mUserString);
    delete original;
    EXPECT_EQ(*copy.mUserString, "resource name");

    tAllocStamp assigned("", "", 0, "", 0);
    assigned = copy;
    EXPECT_EQ(*assigned.mUserString, "resource name");
    // The default stamp has no user text, so assigning it must release the string held so far.
    assigned = tAllocStamp::fNoContext();
    EXPECT_EQ(assigned.mUserString, nullptr);
    copy.fSetUserString(nullptr);
    EXPECT_EQ(copy.mUserString, nullptr);
}

// A stamp that only points at its user text prints it like a copied one; its copies own a copy
// that outlives the text.
TEST(AllocStamp, ABorrowedUserTextIsCopiedByCopiesOnly)
{
    // The text and the stamp pointing at it are both deleted below, before the copies are checked.
    auto* text = new std::string("levels/one.sacb");
    auto* borrowing =
        new tAllocStamp("Resource", "depot.cpp", 7, "", 16, tAllocStamp::tBorrowedText{text->c_str()});
    EXPECT_EQ(borrowing->mUserString, nullptr);
    // Compares addresses, not contents: the borrowing constructor must keep the very pointer it
    // was given.
    EXPECT_EQ(borrowing->fUserText(), text->c_str());
    // The context is empty but not null, so its line still appears with nothing after the label.
    EXPECT_EQ(borrowing->fToString(""),
              "Size: 16 bytes (0.00 mb)\nFile: depot.cpp\nLine: 7\nType: Resource\nContext: \n"
              "UserString: levels/one.sacb\n");
    tAllocStamp copy(*borrowing);
    tAllocStamp assigned("", "", 0, "", 0);
    assigned = *borrowing;
    delete borrowing;
    delete text;
    ASSERT_NE(copy.fUserText(), nullptr);
    EXPECT_STREQ(copy.fUserText(), "levels/one.sacb");
    EXPECT_STREQ(assigned.fUserText(), "levels/one.sacb");
    // Set from its own text, a stamp keeps that text.
    copy.fSetUserString(copy.fUserText());
    EXPECT_STREQ(copy.fUserText(), "levels/one.sacb");
}

TEST(Heap, GlobalHeapAndNamedAllocatorsExistOnce)
{
    // Comes first because fInstance builds the heap when needed, while fInstanceExists only looks
    // at the pointer.
    tHeap* heap = tHeap::fInstance();
    EXPECT_TRUE(tHeap::fInstanceExists());
    EXPECT_EQ(tHeap::fInstance(), heap);
    EXPECT_STREQ(heap->fName(), "tGlobalHeap");
    ASSERT_NE(Allocators::gLargeAlloc, nullptr);
    // Compared as pointers: the resource and audio names refer to the same allocator object as the
    // large one.
    EXPECT_EQ(Allocators::gResourceAlloc, Allocators::gLargeAlloc);
    EXPECT_EQ(Allocators::gAudioAlloc, Allocators::gLargeAlloc);
    EXPECT_STREQ(Allocators::gFui->fName(), "Allocators::gFui");
    EXPECT_STREQ(Allocators::gDebugMemory->fName(), "Allocators::gDebugMemory");
    EXPECT_EQ(&tMainMemoryProvider::fInstance(), &tMainMemoryProvider::fInstance());
    EXPECT_GT(tMainMemoryProvider::fInstance().fGetUsedSize(), 0u) << "the global heap's pages";
}

TEST(Heap, OutOfMemoryReport)
{
    tMallocHeap heap("test heap");
    tLogCapture log;
    // This heap prints the interface's default summary line, filled in with its own name.
    heap.fLogSummary();
    EXPECT_EQ(log.fText(), "No logging for heap: test heap\n");

    // Static because the hook is a plain function pointer, so its lambda cannot capture a local.
    // The reset on the next line keeps the count right if the test runs again in the same process.
    static int summaries = 0;
    summaries = 0;
    tHeap::fSetMemorySummaryHook([] { ++summaries; });
    log.fClear();
    heap.fReportOutOfMemory(tAllocStamp(nullptr, nullptr, tAllocStamp::cNoLine, nullptr, 64));
    // The hook is shared by every heap, so it is removed before later tests can trigger it.
    tHeap::fSetMemorySummaryHook(nullptr);
    // Only the size line of the stamp appears, indented by the report's two spaces; 64 bytes round
    // to 0.00 mb. This heap's statistics add nothing.
    EXPECT_EQ(log.fText(),
              " Out of memory in heap 'test heap'. The application is now beyond memory budgets.\n"
              "  Size: 64 bytes (0.00 mb)\n");
    EXPECT_EQ(summaries, 1);
}

TEST(HeapAllocator, SizesAreBoundByThirtyTwoBits)
{
    tHeapAllocator<u32> words;
    // 0xFFFFFFFF divided by 4 is 0x3FFFFFFF, and by 16 it is 0x0FFFFFFF, the remainder being
    // dropped.
    EXPECT_EQ(words.max_size(), 0x3FFFFFFFu);
    EXPECT_EQ(tHeapAllocator<char[16]>::max_size(), 0x0FFFFFFFu);
    EXPECT_EQ(words.allocate(0), nullptr);
    // One element more would need 0x40000000 times 4 bytes, which is 2^32 and no longer fits in 32
    // bits. The count is refused before the heap is asked.
    EXPECT_THROW((void)words.allocate(words.max_size() + 1), std::bad_alloc);
    u32* block = words.allocate(5);
    // Five words are 20 bytes. That rounds up to step 3, or 24 bytes, and the first pool at least
    // that large serves 32.
    EXPECT_EQ(tHeap::fInstance()->fGetAllocSize(block), 32u);
    words.deallocate(block, 5);
}
} // namespace Ekr
