/*
 * Exercises the comparison of two runs with frames made by a real recorder, kept in memory or
 * written to files in a temporary folder, and checks the report text and the stack files left
 * behind. Runs are built so that an event's line and value agree, which lets a test name the
 * expected events by number. The fixture keeps one recorder running in memory; tests that need
 * sync files restart it with a path or use a second one. The last test checks the file name filter
 * alone.
 */
#include "engine/sync/SyncCompare.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/sync/SyncFileName.hpp"
#include "engine/sync/tSync.hpp"
#include "engine/sync/tSyncReader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// The text of an s32 event logged by fLogRun, in the reader's words.
std::string fRunText(u32 line, s32 value)
{
    return "Sync Event - File: run.cpp Line: " + std::to_string(line) +
           " Function: fRun Type: s32 Context: step Value: " + std::to_string(value);
}

class SyncCompare : public ::testing::Test, public tTempFolder
{
protected:
    // The thread is registered before anything is logged, since events from a thread without a
    // buffer are dropped. Null paths keep the frames in memory, with no sync file read or written.
    SyncCompare()
    {
        mSync.fRegisterThread(false);
        mSync.fStart(tFilePathPtr(), tFilePathPtr());
    }
    ~SyncCompare() override
    {
        mSync.fStop();
        mSync.fUnregisterThread();
    }

    // One kept frame of `count` events, event i (from 1) on line i with value i; `changed`
    // (from 1) logs value -1 instead.
    tSyncFrame fRun(u32 count, u32 changed = 0)
    {
        // Lines start at 1, so the default changed of 0 matches none.
        for (u32 line = 1; line <= count; ++line)
        {
            mSync.fLog(line == changed ? -1 : static_cast<s32>(line), "step", "run.cpp", "fRun", line, 0);
        }
        tSyncFrame frame;
        // Keeping the buffers fills the event and stack streams a comparison needs; closing the
        // frame also empties the thread's buffer, so the next run starts fresh.
        mSync.fEndFrame(&frame, true);
        return frame;
    }

    std::vector<std::filesystem::path> fDesyncFiles() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder + "/desync"))
        {
            files.push_back(entry.path());
        }
        // Directory order is unspecified; sorting puts files with the same title and stamp in
        // order of their one-digit index.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Declared before mSync so that it is set first and restored last. The switch is off by
    // default, and with it off fLog records nothing.
    tScopedDevVar mEnabled{"Debug_SyncEnabled", "true"};
    tSync mSync;
    const tFilePathPtr mDesync{"desync"};
};
} // namespace

TEST_F(SyncCompare, HashesSettleFramesBeforeAnyBuffer)
{
    std::string report = "untouched";
    tSyncFrame a, b;
    a.mHash = b.mHash = 7;
    EXPECT_TRUE(fCompareSyncFrames(a, b, report, mDesync));
    EXPECT_EQ(report, "untouched");

    b.mHash = 8;
    EXPECT_FALSE(fCompareSyncFrames(a, b, report, mDesync));
    EXPECT_EQ(report, "Hashes do not match but no buffers to compare");

    // Equal events in equal number have the last word over the hashes.
    tSyncFrame c = fRun(3);
    tSyncFrame d = fRun(3);
    // The hashes are forced apart so that the events must be walked.
    d.mHash = c.mHash + 1;
    report = "untouched";
    EXPECT_TRUE(fCompareSyncFrames(c, d, report, mDesync));
    EXPECT_EQ(report, "untouched");
    EXPECT_FALSE(std::filesystem::exists(mFolder + "/desync"));
}

TEST_F(SyncCompare, TheFirstDifferenceIsReportedWithTheTenEventsBeforeIt)
{
    // Only event 15 differs, so the history holds events 5 to 14, and the 50 events after it are
    // 16 to 65, although each run goes on to 80.
    const tSyncFrame a = fRun(80, 15);
    const tSyncFrame b = fRun(80);
    std::string report;
    ASSERT_FALSE(fCompareSyncFrames(a, b, report, mDesync));

    std::string expected = "Frames failed comparison:\n\t" + fRunText(15, -1) + " didn't match \n\t" +
                           fRunText(15, 15) + "\nLast 10 matching events:";
    for (u32 line = 5; line <= 14; ++line)
    {
        expected += "\n\t" + fRunText(line, static_cast<s32>(line));
    }
    expected += "\nSubsequent A events:";
    for (u32 line = 16; line <= 65; ++line)
    {
        expected += "\n\t" + fRunText(line, static_cast<s32>(line));
    }
    expected += "\nSubsequent B events:";
    for (u32 line = 16; line <= 65; ++line)
    {
        expected += "\n\t" + fRunText(line, static_cast<s32>(line));
    }
    EXPECT_EQ(report, expected);

    const auto files = fDesyncFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // Engine paths are lower case.
    EXPECT_EQ(name.rfind("notitle_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 9), "_0.desync");

    // The module list (platform 9, no module), then the addresses, native 64-bit words.
    std::ifstream in(files[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Eight bytes of module list and four of address count come before the first address.
    ASSERT_GE(bytes.size(), 12u);
    // The length is given because the zeros would end a plain C string after one byte.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x09\0\0\0\0\0\0\0", 8));
    u32 count = 0;
    std::memcpy(&count, bytes.data() + 8, 4);
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, 32u);
    // With three addresses the file would be 12 + 24 = 36 bytes long.
    EXPECT_EQ(bytes.size(), 12u + 8u * count);
}

TEST_F(SyncCompare, EventsLeftInOneRunAreListedEachWithItsStack)
{
    // The two shared events match, so events 3, 4 and 5 of A are left over and each gets a file,
    // with indices 0 to 2.
    const tSyncFrame a = fRun(5);
    const tSyncFrame b = fRun(2);
    std::string report;
    ASSERT_FALSE(fCompareSyncFrames(a, b, report, mDesync));
    const std::string expected = "Frames have different buffer sizes ( " + std::to_string(a.mEvents.size()) +
                                 " vs " + std::to_string(b.mEvents.size()) +
                                 "), but all available events are equal\nLast 2 matching events:\n\t" +
                                 fRunText(1, 1) + "\n\t" + fRunText(2, 2) + "\nEvents left in A:\n\t" +
                                 fRunText(3, 3) + "\n\t" + fRunText(4, 4) + "\n\t" + fRunText(5, 5) +
                                 "\nEvents left in B:";
    EXPECT_EQ(report, expected);
    const auto files = fDesyncFiles();
    ASSERT_EQ(files.size(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        const std::string name = files[i].filename().string();
        EXPECT_EQ(name.substr(name.size() - 9), "_" + std::to_string(i) + ".desync") << name;
    }
}

TEST_F(SyncCompare, ATakenNameRaisesTheIndex)
{
    mSync.fLog(1, "step", "run.cpp", "fRun", 1, 0);
    tSyncFrame frame;
    mSync.fEndFrame(&frame, true);
    std::vector<u8> events, stacks;
    ASSERT_TRUE(tSyncFrame::fInflateSyncBuffer(frame.mEvents, events));
    ASSERT_TRUE(tSyncFrame::fInflateSyncBuffer(frame.mStacks, stacks));
    tSyncReader reader;
    ASSERT_TRUE(reader.fOpenMemory(events.data(), static_cast<u32>(events.size()), stacks.data(),
                                   static_cast<u32>(stacks.size())));
    ASSERT_TRUE(reader.fNext());
    std::string title = fSyncSafeFileName(reader.fTitle());
    std::transform(title.begin(), title.end(), title.begin(), [](char c) { return std::tolower(c); });
    // The taken name is lower case because engine paths are; otherwise the two names could differ
    // on a case-sensitive file system.
    fWriteRaw("desync/" + title + "_42_0.desync", "taken");
    // Index 0 is taken, so this call writes index 1. The next call has a null folder and writes
    // nothing, which leaves two files.
    fWriteDesyncStack(mDesync, reader, 42, 0);
    fWriteDesyncStack(tFilePathPtr(), reader, 42, 0);
    EXPECT_TRUE(std::filesystem::exists(mFolder + "/desync/" + title + "_42_1.desync"));
    EXPECT_EQ(fDesyncFiles().size(), 2u);
}

TEST_F(SyncCompare, FilesCompareWholeAndAPrefixIsUnequal)
{
    const auto record = [this](const char* name, u32 frames)
    {
        // Ends the recording in progress, the fixture's on the first call; on later calls it
        // returns at once. The stop at the end closes the file so that it can be read.
        mSync.fStop();
        mSync.fStart(tFilePathPtr(name), tFilePathPtr());
        for (u32 i = 0; i < frames; ++i)
        {
            mSync.fLog(static_cast<s32>(i), "step", "run.cpp", "fRun", i, 0);
            mSync.fEndFrame(nullptr, false);
        }
        mSync.fStop();
    };
    record("a.sync", 3);
    record("b.sync", 3);
    record("prefix.sync", 2);
    EXPECT_TRUE(fCompareSyncFiles(tFilePathPtr("a.sync"), tFilePathPtr("b.sync")));
    EXPECT_FALSE(fCompareSyncFiles(tFilePathPtr("a.sync"), tFilePathPtr("prefix.sync")));
    EXPECT_FALSE(fCompareSyncFiles(tFilePathPtr("prefix.sync"), tFilePathPtr("a.sync")));
    EXPECT_FALSE(fCompareSyncFiles(tFilePathPtr("a.sync"), tFilePathPtr("missing.sync")));
}

// A run checked against the sync file of an earlier run, frame by frame: each frame the file
// holds reads back whole (an empty one as empty) and compares equal with the same frame closed
// now; a value changed, or events the file lacks, make the comparison fail with the report of two
// kept frames; a record cut short ends the file.
TEST_F(SyncCompare, AFrameComparesWithTheSameFrameOfAFile)
{
    {
        // A second recorder has its own thread slot, so it can register this thread while mSync
        // holds it too. The block ends its life before the file is read.
        tSync recorder;
        recorder.fRegisterThread(false);
        recorder.fStart(tFilePathPtr("earlier.sync"), tFilePathPtr());
        for (const u32 count : {3u, 0u, 5u})
        {
            for (u32 line = 1; line <= count; ++line)
            {
                recorder.fLog(static_cast<s32>(line), "step", "run.cpp", "fRun", line, 0);
            }
            recorder.fEndFrame(nullptr, false);
        }
        recorder.fStop();
        recorder.fUnregisterThread();
    }
    tSyncReader file;
    ASSERT_TRUE(file.fOpenFile(tFilePathPtr("earlier.sync")));
    std::vector<std::vector<u8>> bodies(3);
    for (std::vector<u8>& body : bodies)
    {
        ASSERT_TRUE(file.fReadFrame(body));
    }
    EXPECT_TRUE(bodies[1].empty());
    std::string report;
    EXPECT_TRUE(fCompareWithRecordedFrame(fRun(3), bodies[0], report, mDesync)) << report;
    EXPECT_TRUE(fCompareWithRecordedFrame(fRun(0), bodies[1], report, mDesync)) << report;
    EXPECT_TRUE(fCompareWithRecordedFrame(fRun(5), bodies[2], report, mDesync)) << report;
    EXPECT_FALSE(fCompareWithRecordedFrame(fRun(5, 4), bodies[2], report, tFilePathPtr()));
    EXPECT_EQ(report.rfind("Frames failed comparison:\n\t" + fRunText(4, -1) + " didn't match \n\t" +
                               fRunText(4, 4),
                           0),
              0u)
        << report;
    // Here the recorded side is longer: events 4 and 5 are left in B.
    EXPECT_FALSE(fCompareWithRecordedFrame(fRun(3), bodies[2], report, tFilePathPtr()));
    EXPECT_EQ(report.rfind("Frames have different buffer sizes", 0), 0u) << report;
    EXPECT_FALSE(fCompareWithRecordedFrame(fRun(1), bodies[1], report, tFilePathPtr()));

    // The stop wrote the frame it found pending (empty); after it the file ends.
    std::vector<u8> body{1};
    EXPECT_TRUE(file.fReadFrame(body));
    EXPECT_TRUE(body.empty());
    EXPECT_FALSE(file.fReadFrame(body));
    EXPECT_FALSE(file.fIsFileOpen());

    std::ifstream in(mFolder + "/earlier.sync", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ten bytes reach past the closing empty frame into the five-event one, so two reads succeed
    // and the third fails.
    fWriteRaw("cut.sync", whole.substr(0, whole.size() - 10));
    tSyncReader cut;
    ASSERT_TRUE(cut.fOpenFile(tFilePathPtr("cut.sync")));
    EXPECT_TRUE(cut.fReadFrame(body));
    EXPECT_TRUE(cut.fReadFrame(body));
    EXPECT_FALSE(cut.fReadFrame(body));
    EXPECT_TRUE(body.empty());
}

TEST(SyncFileName, OnlyNameCharactersAreKept)
{
    // In "../../etc/passwd" the second pair of dots follows a kept dot once the slashes are gone,
    // so one dot is left.
    const struct
    {
        const char* mIn;
        const char* mOut;
    } cases[] = {
        {"NoTitle", "NoTitle"},
        {"Level_01-b.v2", "Level_01-b.v2"},
        {"../../etc/passwd", ".etcpasswd"},
        {"a\\b:c d", "abcd"},
        {"x....y", "x.y"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(fSyncSafeFileName(c.mIn), c.mOut) << c.mIn;
    }
}
} // namespace Ekr
