/*
 * Checks recording from the log call to the text read back: the exact bytes of a file, the buffers
 * between frames, thread registration, frame hashes and the reader's view of files and kept
 * frames. Most tests use the fixture's own recorder and follow one path: start, log, end the
 * frame, stop, then compare. Buffers are inspected before the frame ends, because ending it
 * empties them. The numbers expected for blocks and offsets follow from the value sizes and the
 * 4096 bytes of a block.
 */
#include "engine/sync/tSync.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// MurmurHash2 (seed 5381) of zero bytes, worked out by hand: 5381 through the final mix.
constexpr u32 cEmptyHash = 54709868;

// A recorder of the test's own, with logging switched on and the calling thread registered.
class Sync : public ::testing::Test, public tTempFolder
{
protected:
    // Puts this thread's buffer in slot 0, which several tests read as fThreads()[0].
    Sync() { mSync.fRegisterThread(false); }
    // Runs while mSync still exists. It also holds for a test that has already taken the thread
    // off the list, as a second call changes nothing.
    ~Sync() override { mSync.fUnregisterThread(); }

    // Opened as binary so that no byte is translated. A file that cannot be opened gives an empty
    // string.
    std::string fReadFile(const std::string& name) const
    {
        std::ifstream in(mFolder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Declared before mSync, so the switch is set before the recorder is made and is put away only
    // after the recorder is gone.
    tScopedDevVar mEnabled{"Debug_SyncEnabled", "true"};
    tSync mSync;
};

// Little-endian words and texts, written by hand in the sync file's layout.
struct tBytes
{
    // Takes the lowest byte first by shifting, so the result does not depend on the machine's own
    // order: 109 becomes 6D 00 00 00.
    tBytes& fU32(u32 value)
    {
        for (int i = 0; i < 4; ++i)
        {
            mText += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return *this;
    }
    tBytes& fText(const std::string& text)
    {
        fU32(static_cast<u32>(text.size()));
        mText += text;
        return *this;
    }
    std::string mText;
};

// The event texts of a reader's walk.
std::vector<std::string> fWalk(tSyncReader& reader)
{
    std::vector<std::string> texts;
    while (reader.fHasMore() && reader.fNext())
    {
        texts.push_back(reader.fEventText());
    }
    return texts;
}
} // namespace

// Builds the expected file by hand instead of reading it back, so a mistake shared by the writer
// and the reader would still show.
TEST_F(Sync, TheFileHoldsTheHeaderAndEachFrameInTheLayoutOfTheFormat)
{
    mSync.fSetTitle("Run", 7);
    mSync.fStart(tFilePathPtr("out/run.sync"), tFilePathPtr());
    // An s32 fits the value word, so this event adds no block; the tVec2f after it fills the
    // single 8-byte block.
    mSync.fLog(s32(-5), "ctx", "a.cpp", "fTick", 12, 0);
    mSync.fLog(Math::tVec2f(1.5f, -2.0f), nullptr, "a.cpp", "fTick", 13, 0);
    mSync.fEndFrame(nullptr, false);
    mSync.fEndFrame(nullptr, false);
    mSync.fStop();

    tBytes header;
    // 9 is the number that the reader gives back as its platform, followed by the title and the
    // tag.
    header.fU32(9).fText("Run").fU32(7);
    tBytes body;
    body.fU32(1);                                           // one thread block
    body.fU32(1).fText("ctx");                              // contexts
    body.fU32(1).fText("a.cpp");                            // files
    body.fU32(1).fText("fTick");                            // functions
    body.fU32(1).fU32(8).fU32(0x3FC00000).fU32(0xC0000000); // one value block: 1.5, -2
    body.fU32(2);                                           // two events
    // Type, line, context, file, function and value word, in the order fSerialize writes them;
    // 0xFFFFFFFB is -5.
    body.fU32(0).fU32(12).fU32(0).fU32(0).fU32(0).fU32(0xFFFFFFFB);
    // The null context is 0xFFFFFFFF. The last 0 is not the value but its place: block 0, offset
    // 0.
    body.fU32(8).fU32(13).fU32(0xFFFFFFFF).fU32(0).fU32(0).fU32(0);
    tBytes records;
    // The length leaves itself out. Here it is 4 + 11 + 13 + 13 + 16 + 4 + 48 = 109.
    records.fU32(static_cast<u32>(body.mText.size()));
    records.mText += body.mText;
    // The frame nobody logged in, and the one still pending when the recording stopped.
    records.fU32(0).fU32(0);
    EXPECT_EQ(fReadFile("out/run.sync"), header.mText + records.mText);
}

// Logs one value of each form in the reader's text, with numbers at the edges of their types and
// of the stream's precision.
TEST_F(Sync, EventsReadBackAsTextInEveryValueForm)
{
    mSync.fSetTitle("Forms", -1);
    mSync.fStart(tFilePathPtr("forms.sync"), tFilePathPtr());
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    // The fourth numbers of the rows are set apart from zero, so the text shows that they are
    // stored and printed.
    matrix.mRow0.w = 5.0f;
    matrix.mRow2.w = 0.1f;
    mSync.fLog(s32(-5), "ctx", "a.cpp", "fTick", 12, 0);
    mSync.fLog(u32(4000000000u), nullptr, nullptr, nullptr, 1, 0);
    mSync.fLog(s64(-9000000000ll), nullptr, nullptr, nullptr, 2, 0);
    // All bits set, the largest u64; read as signed it would print -1.
    mSync.fLog(~u64(0), nullptr, nullptr, nullptr, 3, 0);
    mSync.fLog(0.1f, nullptr, nullptr, nullptr, 4, 0);
    mSync.fLog(Math::tVec4u(1, 2, 3, 4), nullptr, nullptr, nullptr, 5, 0);
    mSync.fLog(Math::tVec3u(7, 8, 9), nullptr, nullptr, nullptr, 6, 0);
    mSync.fLog(Math::tVec2u(0, 4294967295u), nullptr, nullptr, nullptr, 7, 0);
    mSync.fLog(Math::tVec3f(1.0f, 2.5f, -3.0f), nullptr, nullptr, nullptr, 8, 0);
    // Both ends of the default float format: 1e-7f prints as 1e-07 and 123456789 is cut to six
    // digits.
    mSync.fLog(Math::tVec4f(1.0f, 0.0f, 1e-7f, 123456789.0f), nullptr, nullptr, nullptr, 9, 0);
    mSync.fLog(matrix, nullptr, nullptr, nullptr, 10, 0);
    mSync.fLog(Math::tMat4f(1.0f), nullptr, nullptr, nullptr, 11, 0);
    mSync.fLog(Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f), nullptr, nullptr, nullptr, 12, 0);
    mSync.fLog(Math::tAabbf(Math::tVec3f(0.0f, 0.0f, 0.0f), Math::tVec3f(1.0f, 2.0f, 3.0f)), "box", nullptr,
               nullptr, 13, 0);
    mSync.fEndFrame(nullptr, false);
    mSync.fStop();

    tSyncReader reader;
    ASSERT_TRUE(reader.fOpenFile(tFilePathPtr("forms.sync")));
    // Title, tag and platform are checked before the walk, since running out of events clears
    // them.
    EXPECT_EQ(reader.fTitle(), "Forms");
    EXPECT_EQ(reader.fTag(), -1);
    EXPECT_EQ(reader.fPlatform(), 9u);
    const std::string none = "Sync Event - File:  Line: ";
    const std::vector<std::string> expected = {
        "Sync Event - File: a.cpp Line: 12 Function: fTick Type: s32 Context: ctx Value: -5",
        none + "1 Function:  Type: u32 Context:  Value: 4000000000",
        none + "2 Function:  Type: s64 Context:  Value: -9000000000",
        none + "3 Function:  Type: u64 Context:  Value: 18446744073709551615",
        none + "4 Function:  Type: f32 Context:  Value: 0.1",
        none + "5 Function:  Type: Math::tVec4u Context:  Value: (1, 2, 3, 4)",
        none + "6 Function:  Type: Math::tVec3u Context:  Value: (7, 8, 9)",
        none + "7 Function:  Type: Math::tVec2u Context:  Value: (0, 4294967295)",
        none + "8 Function:  Type: Math::tVec3f Context:  Value: (1, 2.5, -3)",
        none + "9 Function:  Type: Math::tVec4f Context:  Value: (1, 0, 1e-07, 1.23457e+08)",
        none +
            "10 Function:  Type: Math::tMat3f Context:  Value: ((1, 0, 0, 5), (0, 1, 0, 0), (0, 0, 1, 0.1))",
        none + "11 Function:  Type: Math::tMat4f Context:  Value: ((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), "
               "(0, 0, 0, 1))",
        none + "12 Function:  Type: Math::tQuatf Context:  Value: (0, 0, 0, 1)",
        none + "13 Function:  Type: Math::tAabbf Context: box Value: ((0, 0, 0), (1, 2, 3))",
    };
    // The stop adds an empty record for the pending frame, and the walk has to end there without
    // an extra event.
    EXPECT_EQ(fWalk(reader), expected);
    EXPECT_FALSE(reader.fHasMore()) << "running out resets the reader";
    EXPECT_EQ(reader.fPlatform(), tSyncReader::cNoPlatform);
    EXPECT_EQ(reader.fTitle(), "");
}

// Each thread has its own tables, so index 0 means "w.cpp" in one block and "m.cpp" in the other;
// the reader must change tables from block to block.
TEST_F(Sync, TwoThreadsReadBackInTheOrderOfTheList)
{
    mSync.fStart(tFilePathPtr("two.sync"), tFilePathPtr());
    mSync.fLog(u32(3), "main", "m.cpp", "fMain", 1, 0);
    // The worker's buffer goes first in the list, so its block comes first in the frame.
    std::thread(
        [&]
        {
            // Passing true puts the buffer at the front, ahead of the main thread's, although the
            // main thread registered and logged first. The worker ends without unregistering, and
            // its events must still be there when the frame closes.
            mSync.fRegisterThread(true);
            mSync.fLog(Math::tVec2f(0.5f, -2.0f), "work", "w.cpp", "fWork", 2, 0);
            mSync.fLog(s32(7), "work", "w.cpp", "fWork", 3, 0);
        })
        .join();
    mSync.fEndFrame(nullptr, false);
    mSync.fStop();

    tSyncReader reader;
    ASSERT_TRUE(reader.fOpenFile(tFilePathPtr("two.sync")));
    const std::vector<std::string> expected = {
        "Sync Event - File: w.cpp Line: 2 Function: fWork Type: Math::tVec2f Context: work Value: (0.5, -2)",
        "Sync Event - File: w.cpp Line: 3 Function: fWork Type: s32 Context: work Value: 7",
        "Sync Event - File: m.cpp Line: 1 Function: fMain Type: u32 Context: main Value: 3",
    };
    EXPECT_EQ(fWalk(reader), expected);
}

// Six events share two contexts, one file and one function.
TEST_F(Sync, TextsAreListedOnceAFrameAndTablesStartEmptyAgain)
{
    mSync.fStart(tFilePathPtr(), tFilePathPtr());
    for (s32 i = 0; i < 3; ++i)
    {
        mSync.fLog(i, "ctx", "a.cpp", "fTick", 1, 0);
        mSync.fLog(i, "other", "a.cpp", "fTick", 2, 0);
    }
    // The reference is kept across fEndFrame, which empties this same buffer instead of replacing
    // it.
    const tSyncThreadBuffer& buffer = *mSync.fThreads()[0];
    EXPECT_EQ(buffer.fContexts().fCount(), 2u);
    EXPECT_EQ(buffer.fFiles().fCount(), 1u);
    EXPECT_EQ(buffer.fFunctions().fCount(), 1u);
    EXPECT_EQ(buffer.fEvents().fCount(), 6u);
    // Event 3 is the second one logged in the pass with i = 1, so its context is "other", index 1.
    EXPECT_EQ(buffer.fEvents()[3].mContext, 1);
    mSync.fEndFrame(nullptr, false);
    EXPECT_EQ(buffer.fContexts().fCount(), 0u);
    EXPECT_EQ(buffer.fFiles().fCount(), 0u);
    EXPECT_EQ(buffer.fEvents().fCount(), 0u);
    // A new text right after the frame must get index 0 again; the null function gives -1 and no
    // table entry.
    mSync.fLog(7, "late", "b.cpp", nullptr, 3, 0);
    EXPECT_EQ(buffer.fEvents()[0].mContext, 0);
    EXPECT_EQ(buffer.fEvents()[0].mFunction, -1);
    mSync.fStop();
}

// A value goes into the newest block with room, else an older one, else a spare or a new block;
// its word names the block and the offset. A closed frame keeps its blocks as spares.
TEST_F(Sync, ValuesGoToTheNewestBlockWithRoom)
{
    mSync.fStart(tFilePathPtr(), tFilePathPtr());
    const tSyncThreadBuffer& buffer = *mSync.fThreads()[0];
    // Looks the last event up afresh at each call, as the event array grows between calls.
    const auto lastWord = [&] { return buffer.fEvents()[buffer.fEvents().fCount() - 1].mValue; };
    // 255 values of 16 bytes fill 4080 of block 0's 4096 bytes.
    for (int i = 0; i < 255; ++i)
    {
        mSync.fLog(Math::tVec4f(0.0f), nullptr, nullptr, nullptr, 0, 0);
    }
    mSync.fLog(Math::tVec2f(0.0f), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(lastWord(), 4080u) << "block 0, 8 bytes left";
    // The 8-byte value before took block 0 to 4088. A matrix needs 64 bytes, more than the 8 left,
    // so a second block is started.
    mSync.fLog(Math::tMat4f(1.0f), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(lastWord(), 0x10000u) << "a new block 1";
    mSync.fLog(Math::tVec2u(1, 2), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(lastWord(), 0x10000u | 64) << "the newest block, though block 0 has room";
    // Block 1 holds 64 + 8 = 72 bytes; 62 more matrices bring it to 72 + 3968 = 4040.
    for (int i = 0; i < 62; ++i)
    {
        mSync.fLog(Math::tMat4f(1.0f), nullptr, nullptr, nullptr, 0, 0);
    }
    mSync.fLog(Math::tMat4f(1.0f), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(lastWord(), 0x20000u) << "block 1 has 56 bytes left: block 2";
    // With the matrix already there, 64 matrices of 64 bytes fill block 2 exactly, so the room
    // check must also accept a value that leaves nothing free.
    for (int i = 0; i < 63; ++i)
    {
        mSync.fLog(Math::tMat4f(1.0f), nullptr, nullptr, nullptr, 0, 0);
    }
    EXPECT_EQ(buffer.fValueBlocks()[2]->mUsed, 4096u);
    // The search steps back from the full block 2 and stops at block 1, before it reaches block 0,
    // which has 8 bytes free as well.
    mSync.fLog(Math::tVec2f(1.0f, 2.0f), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(lastWord(), 0x10000u | 4040) << "full block 2: the older block 1 with room";
    EXPECT_EQ(buffer.fSpareBlocks().fCount(), 0u);

    mSync.fEndFrame(nullptr, false);
    EXPECT_EQ(buffer.fValueBlocks().fCount(), 0u);
    ASSERT_EQ(buffer.fSpareBlocks().fCount(), 3u);
    // Taken before the next log, which removes the block from the spares. The pointer serves only
    // to tell which block it is.
    const tSyncValueBlock* const lastSpare = buffer.fSpareBlocks()[2].fGetRawPtr();
    mSync.fLog(Math::tVec3f(1.0f, 2.0f, 3.0f), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(lastWord(), 0u);
    EXPECT_EQ(buffer.fValueBlocks()[0].fGetRawPtr(), lastSpare) << "the last spare, emptied";
    // The block was full in the frame before. 12 shows that its fill count began again at 0, as
    // does the word above.
    EXPECT_EQ(buffer.fValueBlocks()[0]->mUsed, 12u);
    EXPECT_EQ(buffer.fSpareBlocks().fCount(), 2u);
    mSync.fStop();
}

// Only a recording logs, on registered threads, with the switch on; any category passes the mask.
TEST_F(Sync, WhatIsLoggedAndWhatIsDropped)
{
    const tSyncThreadBuffer& buffer = *mSync.fThreads()[0];
    mSync.fLog(1, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(buffer.fEvents().fCount(), 0u) << "not recording";
    mSync.fStop();
    EXPECT_FALSE(mSync.fIsRecording()) << "a stop without a start changes nothing";

    mSync.fStart(tFilePathPtr(), tFilePathPtr());
    EXPECT_TRUE(mSync.fIsRecording());
    mSync.fLog(1, nullptr, nullptr, nullptr, 0, 0);
    // The top category bit, to show that the mask lets even that one through.
    mSync.fLog(2, nullptr, nullptr, nullptr, 0, 0x80000000u);
    EXPECT_EQ(buffer.fEvents().fCount(), 2u);
    {
        tScopedDevVar off("Debug_SyncEnabled", "false");
        EXPECT_FALSE(tSync::fIsEnabled());
        mSync.fLog(3, nullptr, nullptr, nullptr, 0, 0);
    }
    // This thread never registered with mSync, so there is no buffer for its event.
    std::thread([&] { mSync.fLog(4, nullptr, nullptr, nullptr, 0, 0); }).join();
    EXPECT_EQ(buffer.fEvents().fCount(), 2u) << "switched off, and an unregistered thread";
    // The stack is checked before the stop, because stopping empties the buffer.
    ASSERT_NE(buffer.fCallStack(0), nullptr);
    EXPECT_NE(buffer.fCallStack(0)->mFrames[0], 0u) << "each event keeps its call stack";
    mSync.fStop();
    EXPECT_EQ(buffer.fEvents().fCount(), 0u);
}

// Follows the list through each change: the main thread alone, then main, second, third; then
// third, second once main leaves; then main, third, second when it comes back at the front.
TEST_F(Sync, ThreadsRegisterOnceAndLeaveTheListInPlaceOfTheLast)
{
    // Asks for the front this time, but a thread that already has a buffer gets no second one.
    mSync.fRegisterThread(true);
    ASSERT_EQ(mSync.fThreads().fCount(), 1u) << "a second registration changes nothing";
    // Each thread is joined before the list is read, so the order of the entries is certain.
    std::thread([&] { mSync.fRegisterThread(false); }).join();
    // Keeps the bare pointer to know the buffer again after the slots change.
    const tSyncThreadBuffer* const second = mSync.fThreads()[1].fGetRawPtr();
    std::thread([&] { mSync.fRegisterThread(false); }).join();
    const tSyncThreadBuffer* const third = mSync.fThreads()[2].fGetRawPtr();
    // The last entry moves into the free slot 0, so second keeps its place and the order of
    // registration is lost.
    mSync.fUnregisterThread();
    ASSERT_EQ(mSync.fThreads().fCount(), 2u);
    EXPECT_EQ(mSync.fThreads()[0].fGetRawPtr(), third);
    EXPECT_EQ(mSync.fThreads()[1].fGetRawPtr(), second);
    mSync.fUnregisterThread();
    EXPECT_EQ(mSync.fThreads().fCount(), 2u) << "a thread without a buffer changes nothing";
    // Coming back at the front moves the others up by one instead of swapping with slot 0.
    mSync.fRegisterThread(true);
    ASSERT_EQ(mSync.fThreads().fCount(), 3u);
    EXPECT_EQ(mSync.fThreads()[1].fGetRawPtr(), third);
    EXPECT_EQ(mSync.fThreads()[2].fGetRawPtr(), second);
}

// A frame nobody logged in hashes an empty input and leaves the caller's buffers alone. Kept
// frames hash their packed events; identical runs give identical hashes; the streams unpack to
// what a reader walks, with the call stacks.
TEST_F(Sync, FramesHashTheirEventsAndKeepTheirStreams)
{
    mSync.fStart(tFilePathPtr(), tFilePathPtr());
    tSyncFrame frame;
    // Filled beforehand so that a write or a clear by the empty frame would show, even though the
    // caller asks to keep the streams.
    frame.mEvents = {1, 2, 3};
    frame.mStacks = {4};
    mSync.fEndFrame(&frame, true);
    EXPECT_EQ(frame.mHash, cEmptyHash);
    EXPECT_EQ(frame.mEvents, (std::vector<u8>{1, 2, 3}));
    EXPECT_EQ(frame.mStacks, (std::vector<u8>{4}));

    // Logs one small and one block value and closes the frame. Only the last float varies, so any
    // difference between two kept hashes comes from it.
    const auto run = [](tSync& sync, f32 last, tSyncFrame& out, bool keep)
    {
        sync.fLog(1, "c", "f.cpp", "fRun", 1, 0);
        sync.fLog(Math::tVec3f(1.0f, 2.0f, last), "c", "f.cpp", "fRun", 2, 0);
        sync.fEndFrame(&out, keep);
    };
    // A second recorder on the same thread shows that the hash depends on what was logged and not
    // on which recorder took it.
    tSync other;
    other.fRegisterThread(false);
    other.fStart(tFilePathPtr(), tFilePathPtr());
    tSyncFrame a, b, c, unkept;
    run(mSync, 3.0f, a, true);
    run(other, 3.0f, b, true);
    // 3.5 in place of 3 changes a single number in the value block, and that must be enough for
    // another hash.
    run(other, 3.5f, c, true);
    run(other, 3.0f, unkept, false);
    EXPECT_EQ(a.mHash, b.mHash);
    EXPECT_NE(a.mHash, c.mHash);
    // The hash covers just the packed events, so a frame's stacks do not affect it.
    EXPECT_EQ(a.mHash, fMurmurHash2Mod(a.mEvents.data(), static_cast<u32>(a.mEvents.size()), 0xFFFFFFFFu));
    EXPECT_TRUE(unkept.mEvents.empty());
    EXPECT_NE(unkept.mHash, a.mHash) << "the raw stream, not the packed one";
    other.fStop();
    other.fUnregisterThread();

    std::vector<u8> events, stacks;
    ASSERT_TRUE(tSyncFrame::fInflateSyncBuffer(a.mEvents, events));
    ASSERT_TRUE(tSyncFrame::fInflateSyncBuffer(a.mStacks, stacks));
    // The event count takes 4 bytes, then each of the two events has a stack of fixed size.
    EXPECT_EQ(stacks.size(), 4u + 2u * tSyncThreadBuffer::cStackBytes);
    tSyncReader first, second;
    ASSERT_TRUE(first.fOpenMemory(events.data(), static_cast<u32>(events.size()), stacks.data(),
                                  static_cast<u32>(stacks.size())));
    // The same events without stacks, so the two readers differ only in what fCurrentCallStack
    // gives.
    ASSERT_TRUE(second.fOpenMemory(events.data(), static_cast<u32>(events.size()), nullptr, 0));
    ASSERT_TRUE(first.fNext() && second.fNext());
    EXPECT_NE(first.fCurrentCallStack().mFrames[0], 0u);
    EXPECT_EQ(second.fCurrentCallStack().mFrames[0], 0u) << "no stacks given";
    EXPECT_TRUE(first.fSameEvent(second)) << "call stacks are not compared";
    // Moves only the first reader, to show that the comparison looks at each reader's current
    // event.
    ASSERT_TRUE(first.fNext());
    EXPECT_FALSE(first.fSameEvent(second)) << "one event further on";
    ASSERT_TRUE(second.fNext());
    EXPECT_TRUE(first.fSameEvent(second));
    EXPECT_EQ(
        first.fEventText(),
        "Sync Event - File: f.cpp Line: 2 Function: fRun Type: Math::tVec3f Context: c Value: (1, 2, 3)");
    EXPECT_FALSE(first.fHasMore());
    EXPECT_FALSE(first.fNext());

    // Unequal values, and equal texts under other indices, are other events.
    std::vector<u8> changed;
    ASSERT_TRUE(tSyncFrame::fInflateSyncBuffer(c.mEvents, changed));
    tSyncReader third;
    ASSERT_TRUE(third.fOpenMemory(changed.data(), static_cast<u32>(changed.size()), nullptr, 0));
    // Two steps reach the vector event, where second still stands: (1, 2, 3.5) against (1, 2, 3).
    ASSERT_TRUE(third.fNext() && third.fNext());
    EXPECT_FALSE(third.fSameEvent(second));
    // The tables are empty again after the last frame, so logging "d" first gives it context index
    // 0 and leaves index 1 for "c".
    mSync.fLog(1, "d", "f.cpp", "fRun", 1, 0);
    mSync.fLog(1, "c", "f.cpp", "fRun", 1, 0);
    mSync.fEndFrame(&c, true);
    ASSERT_TRUE(tSyncFrame::fInflateSyncBuffer(c.mEvents, changed));
    tSyncReader reordered, original;
    ASSERT_TRUE(reordered.fOpenMemory(changed.data(), static_cast<u32>(changed.size()), nullptr, 0));
    ASSERT_TRUE(original.fOpenMemory(events.data(), static_cast<u32>(events.size()), nullptr, 0));
    reordered.fNext();
    reordered.fNext();
    original.fNext();
    original.fNext();
    EXPECT_EQ(reordered.fCurrentEvent().mContext, 1);
    EXPECT_FALSE(reordered.fSameEvent(original)) << "text \"c\" under index 1 against index 0";
    mSync.fStop();
}

TEST_F(Sync, AWriterThatCannotOpenItsFileLeavesTheRecordingRunning)
{
    // A plain file takes the name of the folder in the path below, so the output file cannot be
    // made.
    fWriteRaw("blocked", "a file where a folder should be");
    // The second path names a file that was never written, so the writer and the reader both fail
    // in one start.
    mSync.fStart(tFilePathPtr("blocked/run.sync"), tFilePathPtr("missing.sync"));
    EXPECT_TRUE(mSync.fIsRecording());
    EXPECT_FALSE(mSync.fWriter().fIsOpen());
    EXPECT_FALSE(mSync.fReader().fIsFileOpen());
    mSync.fLog(1, nullptr, nullptr, nullptr, 0, 0);
    tSyncFrame frame;
    mSync.fEndFrame(&frame, true);
    // Another hash than the empty one shows that the event was recorded although no file is open.
    EXPECT_NE(frame.mHash, cEmptyHash);
    EXPECT_FALSE(frame.mEvents.empty());
    mSync.fStop();
}

// The recorder of the process, made once, holds no thread until one registers.
TEST(SyncInstance, OneRecorderWithItsStartValues)
{
    tSync& sync = tSync::fInstance();
    EXPECT_EQ(&tSync::fInstance(), &sync);
    EXPECT_EQ(sync.fTag(), -1);
    EXPECT_EQ(sync.fTitle(), "NoTitle");
    EXPECT_FALSE(sync.fIsRecording());
    EXPECT_EQ(sync.fCategoryMask(), 0xFFFFFFFFu);
    // This test does without the fixture, so nothing turns the switch on here.
    EXPECT_FALSE(tSync::fIsEnabled()) << "off by default";
}
} // namespace Ekr
