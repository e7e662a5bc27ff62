/*
 * Runs real save requests on their worker threads against a temporary roaming folder and compares
 * what comes back from disk. The fixture's helpers turn each asynchronous request into a blocking
 * call that yields a status or a string, so most tests read as plain sequences of writes, reads
 * and listings. The later tests cover an interruption before the replacement, other writers
 * working on the same file, and workers that fail to start.
 */
#include "engine/resource/save/tSaveGameStorage.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/resource/save/SaveFolder.hpp"
#include "platform/thread/Thread.hpp"
#include "support/FileSwapper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

namespace Ekr
{
namespace
{
// The temporary folder is a base class, so it exists before the constructor maps the drive to it
// and is still there when the destructor body removes the mapping.
class SaveGameStorage : public ::testing::Test, public tTempFolder
{
protected:
    SaveGameStorage() { Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, mFolder + "/roaming"); }
    ~SaveGameStorage() override
    {
        fSetSaveTitle(tFilePathPtr());
        Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, "");
    }

    static tSaveGameEntry fEntry(const char* name) { return {0, tStringPtr(name), {}}; }

    // Runs the request to its end; its status.
    static u32 fRun(tSaveGameStorageRequest& request, const char* name)
    {
        EXPECT_TRUE(request.fStart(tSaveUserPtr(), fEntry(name)));
        // Finished means more than a status other than cRunning: the thread must have stopped too,
        // so the request can be read or destroyed without waiting for its worker.
        EXPECT_TRUE(fEventually([&] { return request.fIsFinished(); }));
        return request.fStatus();
    }

    static u32 fWrite(const char* name, const std::string& bytes,
                      std::function<bool()> beforeReplace = nullptr)
    {
        tByteArray block;
        for (const char c : bytes)
        {
            block.fPushBack(static_cast<u8>(c));
        }
        tSaveGameWriteRequest write;
        // fSetData swaps the blocks instead of copying them, which is why the caller's block must
        // be empty afterwards.
        write.fSetData(block);
        EXPECT_EQ(block.fCount(), 0u) << "the request took the block";
        // Has to be set before fRun, because the worker may read the hook as soon as it starts.
        write.mBeforeReplace = std::move(beforeReplace);
        return fRun(write, name);
    }

    // The bytes read back, or "<failed>".
    static std::string fRead(const char* name)
    {
        tSaveGameReadRequest read;
        // A read that worked leaves the status at cIdle, the same value as before the start, so
        // only the status after finishing tells success from failure.
        if (fRun(read, name) != tSaveGameStorageRequest::cIdle)
        {
            return "<failed>";
        }
        tByteArray data;
        read.fTakeData(data);
        tByteArray again;
        read.fTakeData(again);
        EXPECT_EQ(again.fCount(), 0u) << "the block is handed out once";
        return std::string(reinterpret_cast<const char*>(data.fBegin()), data.fCount());
    }

    static std::string fList()
    {
        tSaveGameListRequest list;
        // The two numbers are stored by the request and play no part in the listing.
        EXPECT_TRUE(list.fStart(tSaveUserPtr(), 1, 2));
        EXPECT_TRUE(fEventually([&] { return !list.fIsListing(); }));
        std::vector<std::string> names;
        for (const tSaveGameEntry& entry : list.fEntries())
        {
            EXPECT_EQ(entry.mKind, 0u);
            // Counts UTF-16 units against UTF-8 bytes, which agree only for ASCII names such as
            // those used here.
            EXPECT_EQ(std::u16string_view(entry.mDisplayName).size(), entry.mFileName.fView().size());
            names.emplace_back(entry.mFileName.fView());
        }
        // The order in which a folder lists its files is not fixed, so the names are sorted to
        // make the result comparable.
        std::sort(names.begin(), names.end());
        std::string listed;
        for (const std::string& name : names)
        {
            listed += name + " ";
        }
        return listed;
    }
};
} // namespace

TEST_F(SaveGameStorage, SavesRoundTripAndAreListed)
{
    EXPECT_EQ(fList(), "") << "an empty save folder";
    // The length is given because the second byte is zero, where a string built from the literal
    // alone would end. The bytes 0, 1 and 0xFF show that the content is treated as binary, not as
    // text.
    const std::string bytes("\x01\x00save\xff", 7);
    EXPECT_EQ(fWrite("slot1.sav", bytes), tSaveGameStorageRequest::cIdle);
    EXPECT_EQ(fRead("slot1.sav"), bytes);
    EXPECT_TRUE(std::filesystem::exists(mFolder + "/roaming/unknown quorvel title/saves/slot1.sav"));

    EXPECT_EQ(fWrite("empty.sav", ""), tSaveGameStorageRequest::cIdle);
    // An empty file takes the read's second path: the whole-file read refuses it, and fRead then
    // succeeds because the file exists with size 0.
    EXPECT_EQ(fRead("empty.sav"), "") << "an empty save reads back empty, with success";
    EXPECT_EQ(fWrite("slot1.sav", "second"), tSaveGameStorageRequest::cIdle);
    EXPECT_EQ(fRead("slot1.sav"), "second");
    EXPECT_EQ(fList(), "empty.sav slot1.sav ");

    EXPECT_EQ(fRead("missing.sav"), "<failed>");
    // The backslash makes the name more than a plain file name, so both the write and the read
    // below are refused before a path is built from it.
    EXPECT_EQ(fWrite("..\\escape.sav", "x"), tSaveGameStorageRequest::cFailed);
    EXPECT_EQ(fRead("..\\slot1.sav"), "<failed>");
}

TEST_F(SaveGameStorage, AnInterruptedSaveLeavesThePreviousOneReadable)
{
    ASSERT_EQ(fWrite("quick.sav", "previous"), tSaveGameStorageRequest::cIdle);
    // Proves that the write got as far as the hook; without it, a failure at an earlier step would
    // pass the test as well.
    bool reached = false;
    EXPECT_EQ(fWrite("quick.sav", "next, never finished",
                     [&]
                     {
                         reached = true;
                         return false;
                     }),
              tSaveGameStorageRequest::cFailed);
    EXPECT_TRUE(reached);
    EXPECT_EQ(fRead("quick.sav"), "previous");
    EXPECT_EQ(fList(), "quick.sav ") << "the unfinished file is not a save";
    // The interrupted attempt must not block a later save of the same name.
    EXPECT_EQ(fWrite("quick.sav", "next"), tSaveGameStorageRequest::cIdle);
    EXPECT_EQ(fRead("quick.sav"), "next");
}

// Another game on the same user folder saves over the file while this one loads it: every load
// gives one save whole, never the old one's length of the new one's bytes.
TEST_F(SaveGameStorage, ASaveReplacedWhileItIsReadIsReadWhole)
{
    const std::string shortSave = "short";
    // The two saves differ greatly in length, 5 bytes against 65536, and share no letters, so a
    // mixture of length and content equals neither of them.
    const std::string longSave(64 * 1024, 'L');
    ASSERT_EQ(fWrite("shared.sav", shortSave), tSaveGameStorageRequest::cIdle);
    const std::string os = mFolder + "/roaming/unknown quorvel title/saves/shared.sav";
    std::size_t torn = 0;
    {
        const TestSupport::tFileSwapper swapper(os, longSave, shortSave);
        for (int read = 0; read < 1000; ++read)
        {
            const std::string text = fRead("shared.sav");
            // The condition covers the whole comparison, so one read adds at most 1. A failed read
            // counts as torn too, since "<failed>" matches neither save.
            torn += text != shortSave && text != longSave ? 1 : 0;
        }
    }
    EXPECT_EQ(torn, 0u);
}

// Two games on one user folder save the same file at once (a rewind point of the same wave): both
// saves succeed and the file is one of them whole, never the bytes of both.
TEST_F(SaveGameStorage, TwoSavesOfOneFileAtOnceLeaveOneWhole)
{
    const std::string longSave(256 * 1024, 'A');
    const std::string shortSave(1024, 'B');
    std::size_t failed = 0;
    for (int round = 0; round < 100; ++round)
    {
        const auto block = [](const std::string& bytes)
        {
            tByteArray data;
            // The block gets its full size first because std::copy writes into existing elements
            // and does not grow the array.
            data.fSetCount(static_cast<u32>(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), data.fBegin());
            return data;
        };
        tSaveGameWriteRequest first;
        tSaveGameWriteRequest second;
        // Named blocks are needed because fSetData takes a non-const reference, to which a
        // temporary cannot bind.
        tByteArray firstBytes = block(longSave);
        tByteArray secondBytes = block(shortSave);
        first.fSetData(firstBytes);
        second.fSetData(secondBytes);
        ASSERT_TRUE(first.fStart(tSaveUserPtr(), fEntry("rewind.sav")));
        // Both writes are started before either is waited for, which gives the two workers the
        // chance to overlap; a single round might miss the clash, hence the repetition.
        ASSERT_TRUE(second.fStart(tSaveUserPtr(), fEntry("rewind.sav")));
        ASSERT_TRUE(fEventually([&] { return first.fIsFinished() && second.fIsFinished(); }));
        failed += first.fStatus() != tSaveGameStorageRequest::cIdle ? 1 : 0;
        failed += second.fStatus() != tSaveGameStorageRequest::cIdle ? 1 : 0;
        const std::string text = fRead("rewind.sav");
        // Either save may win the race, so only content that is neither of them counts as a
        // failure.
        failed += text != longSave && text != shortSave ? 1 : 0;
    }
    EXPECT_EQ(failed, 0u);
    const std::filesystem::path folder = mFolder + "/roaming/unknown quorvel title/saves";
    // One entry is "rewind.sav" itself, so a leftover temporary file from any of the 200 writes
    // would raise the count.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no file of either write is left beside it";
}

TEST_F(SaveGameStorage, AWorkerThatCannotStartIsAFinishedFailure)
{
    tSaveGameWriteRequest write;
    // The count covers one start, so the retry further down meets a thread that starts normally.
    Platform::fInjectThreadStartFailures(1);
    EXPECT_FALSE(write.fStart(tSaveUserPtr(), fEntry("slot.sav")));
    EXPECT_TRUE(write.fIsFinished());
    EXPECT_EQ(write.fStatus(), tSaveGameStorageRequest::cFailed);
    // fStart turns away only a running request, so cFailed does not stand in the way. No data was
    // set, which makes this an empty save.
    EXPECT_EQ(fRun(write, "slot.sav"), tSaveGameStorageRequest::cIdle) << "it can be started again";

    tSaveGameListRequest list;
    Platform::fInjectThreadStartFailures(1);
    EXPECT_FALSE(list.fStart(tSaveUserPtr(), 0, 0));
    // fStart sets the listing flag before it starts the thread and must clear it again on failure,
    // or a caller polling fIsListing would wait for ever.
    EXPECT_FALSE(list.fIsListing());
    EXPECT_TRUE(list.fEntries().empty());
}
} // namespace Ekr
