/*
 * Runs downloads and batches against a test server and checks the poll result, the files left on
 * disk and the ranges the server recorded. fMake gives a download its part and new paths under
 * content/, and fRun plays the owner's role of polling and sending until the job ends. Files and
 * records carry over within a test, so cases that share them either clear them in between or count
 * them together.
 */
#include "game/webbackend/content/tFileDownload.hpp"

#include "game/webbackend/content/tContentFixture_test.hpp"

namespace Gav::Client
{
class tFileDownloadTest : public tContentTest
{
protected:
    static Ekr::tStringPtr fAssetUrl(const char* name)
    {
        return Ekr::tStringPtr(sServer->fUrl() + "/assets/" + name);
    }
    // Both paths are built from the asset's name, so making the same name again finds what the
    // earlier download left.
    tFileDownloadPtr fMake(const char* name, Ekr::u64 size, std::optional<Ekr::tMd5Digest> md5 = std::nullopt)
    {
        const std::string base = std::string("content/") + name;
        return tFileDownload::fCreate(Ekr::tFilePathPtr(base + ".part"), Ekr::tFilePathPtr(base + ".new"),
                                      fAssetUrl(name), size, md5);
    }
    // Sends whenever the job is idle and polls until it ends; its last poll value.
    ePoll fRun(tRequestBase& job)
    {
        ePoll poll = cPollIdle;
        EXPECT_TRUE(fFramesUntil(
            [&]
            {
                poll = job.fPoll();
                // A refused send has set its failure already, so the second poll picks it up at
                // once and the loop ends instead of sending again.
                if (poll == cPollIdle && !job.fTrySend(mClient->fContext()))
                {
                    poll = job.fPoll();
                }
                return poll == cPollDone || poll == cPollFailed;
            }));
        return poll;
    }
    // The "Range" header of every asset request.
    static std::vector<std::string> fRanges()
    {
        std::vector<std::string> ranges;
        // The records count from the server's last fReset, which is why a test resets it before
        // comparing a new list.
        const Ekr::tJsonArray records = fRecords();
        for (Ekr::u32 i = 0; i < records.fCount(); ++i)
        {
            ranges.push_back(fHeader(fRecord(records, i), "Range"));
        }
        return ranges;
    }
};

TEST_F(tFileDownloadTest, FetchesInRangedChunksAndChecksTheFile)
{
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
    const tFileDownloadPtr defaultChunk = fMake("a.sacb", 10, fTenBytesMd5());
    EXPECT_EQ(fRun(*defaultChunk), cPollDone);
    // The range follows the chunk size, not the file: 0 + 1048576 - 1 = 1048575, although 10 bytes
    // are expected.
    EXPECT_EQ(fRanges(), (std::vector<std::string>{"bytes=0-1048575"}));
    EXPECT_EQ(fRead("content/a.sacb.new"), cTenBytes);
    EXPECT_FALSE(fExists("content/a.sacb.part"));
    EXPECT_EQ(defaultChunk->fHttpStatus(), 200);

    // Resumes from what an earlier run left, four bytes at a time, on the URL's own port.
    ASSERT_TRUE(sServer->fReset());
    ASSERT_TRUE(sServer->fAsset("/assets/b.sacb", cTenBytes));
    fSetDevVar("GameClient_Downloads_ChunkSize", "4");
    mFolder.fWriteRaw("content/b.sacb.part", "012");
    const tFileDownloadPtr resumed = fMake("b.sacb", 10, fTenBytesMd5());
    EXPECT_EQ(resumed->fBytesDone(), 3u);
    EXPECT_EQ(fRun(*resumed), cPollDone);
    // The 3 bytes present move the start to 3; 4 more make 7, and the last range names 7 to 10
    // although only the 3 bytes 7 to 9 are left.
    EXPECT_EQ(fRanges(), (std::vector<std::string>{"bytes=3-6", "bytes=7-10"}));
    EXPECT_EQ(fText(fRecord(fRecords(), 0), "path"), "/assets/b.sacb");
    EXPECT_EQ(fRead("content/b.sacb.new"), cTenBytes);
}

TEST_F(tFileDownloadTest, PartFilesOfTheFullSizeOrLongerNeedNoResume)
{
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
    mFolder.fWriteRaw("content/full.sacb.part", cTenBytes);
    const tFileDownloadPtr full = fMake("full.sacb", 10, fTenBytesMd5());
    // 10 of 10 bytes are present before any request, so the first poll goes through fFinishFile to
    // the MD5 check and the move.
    EXPECT_EQ(full->fPoll(), cPollDone) << "renamed without a request";
    EXPECT_EQ(fRead("content/full.sacb.new"), cTenBytes);

    mFolder.fWriteRaw("content/empty.sacb.part", "");
    const tFileDownloadPtr empty = fMake("empty.sacb", 0);
    // 0 of 0 bytes are complete as well; without an MD5 the size alone decides.
    EXPECT_EQ(empty->fPoll(), cPollDone);
    EXPECT_EQ(fRead("content/empty.sacb.new"), "");
    EXPECT_TRUE(fRecords().fCount() == 0);

    // 13 bytes against a size of 10: the constructor empties such a file, so the run starts at
    // byte 0.
    mFolder.fWriteRaw("content/a.sacb.part", "0123456789abc");
    const tFileDownloadPtr longer = fMake("a.sacb", 10, fTenBytesMd5());
    EXPECT_EQ(longer->fBytesDone(), 0u) << "emptied";
    EXPECT_EQ(fRun(*longer), cPollDone);
    EXPECT_EQ(fRanges(), (std::vector<std::string>{"bytes=0-1048575"}));
    EXPECT_EQ(fRead("content/a.sacb.new"), cTenBytes);
}

TEST_F(tFileDownloadTest, BadRepliesAndFilesLeaveNoNewFile)
{
    struct tCase
    {
        const char* mMode;
        const char* mPart;
        bool mNewExists;
        const char* mWhy;
    };
    // In the cases with a bad reply, nothing may reach fWrite: in the second, appending the ten
    // bytes of the whole file to the five present would give 15. The last case transfers well and
    // fails only when fMoveFile finds the new path taken.
    const tCase cases[] = {
        {"ignore", "", false, "a reply ignoring the range"},
        {"ignore", "01234", false, "a whole-file reply to a resume"},
        {"overlong", "", false, "a chunk longer than asked"},
        {"stall", "", false, "a server that stalls"},
        {"cut", "", false, "a server that closes half way through the chunk"},
        {"cut", "012", false, "a server that closes half way through a resume"},
        {"flood", "", false, "a server that floods the chunk"},
        {"range", "", true, "an existing new file"},
    };
    // The stalling server is given up on by this timeout, so a short one keeps the test quick.
    fSetDevVar("HttpRequest_DefaultTimeoutS", "0.3");
    for (const tCase& test : cases)
    {
        ASSERT_TRUE(sServer->fReset());
        Ekr::FileSystem::fDeleteFile(Ekr::tFilePathPtr("content/a.sacb.new"));
        Ekr::FileSystem::fDeleteFile(Ekr::tFilePathPtr("content/a.sacb.part"));
        ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes, 1, test.mMode));
        mFolder.fWriteRaw("content/a.sacb.part", test.mPart);
        if (test.mNewExists)
        {
            mFolder.fWriteRaw("content/a.sacb.new", "old");
        }
        const tFileDownloadPtr download = fMake("a.sacb", 10, fTenBytesMd5());
        EXPECT_EQ(fRun(*download), cPollFailed) << test.mWhy;
        EXPECT_EQ(download->fHttpStatus(), 500) << test.mWhy;
        EXPECT_EQ(fRead("content/a.sacb.new"), test.mNewExists ? "old" : "<missing>") << test.mWhy;
        EXPECT_TRUE(fExists("content/a.sacb.part")) << test.mWhy << ": kept for the next run";
        // With the new file in the way, the part file holds the fetched bytes and not what the
        // case put there, so its content is compared in the other cases.
        if (!test.mNewExists)
        {
            EXPECT_EQ(fRead("content/a.sacb.part"), test.mPart)
                << test.mWhy << ": nothing of the reply is kept";
        }
    }
}

// A part file whose bytes fail their MD5 is as long as it gets, so going on from its length
// would fail at once for good: it is deleted and fetched again from the start, twice at most in
// one run, and a download that still fails leaves no part file, so the next run fetches it anew.
TEST_F(tFileDownloadTest, BytesThatFailTheirMd5AreDeletedAndFetchedAgain)
{
    fSetDevVar("HttpRequest_DefaultTimeoutS", "2");
    const std::vector<std::string> whole = {"bytes=0-1048575"};

    // A full-size part of an earlier run, with one byte wrong.
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
    // The size is right, so only the MD5 can tell. The first poll deletes the file, opens an empty
    // one and turns idle, as nothing was sent yet; the send in fRun then makes the single request.
    mFolder.fWriteRaw("content/a.sacb.part", "0123456780");
    const tFileDownloadPtr stale = fMake("a.sacb", 10, fTenBytesMd5());
    EXPECT_EQ(fRun(*stale), cPollDone);
    EXPECT_EQ(fRanges(), whole);
    EXPECT_EQ(fRead("content/a.sacb.new"), cTenBytes);
    EXPECT_FALSE(fExists("content/a.sacb.part"));

    // Bytes that arrive wrong once, in one chunk and in three.
    for (const char* chunk : {"1048576", "4"})
    {
        SCOPED_TRACE(chunk);
        ASSERT_TRUE(sServer->fReset());
        ASSERT_TRUE(sServer->fAsset("/assets/b.sacb", cTenBytes, 1, "wrongonce"));
        fSetDevVar("GameClient_Downloads_ChunkSize", chunk);
        // The new file from the pass with the other chunk size would block the move.
        Ekr::FileSystem::fDeleteFile(Ekr::tFilePathPtr("content/b.sacb.new"));
        const tFileDownloadPtr once = fMake("b.sacb", 10, fTenBytesMd5());
        EXPECT_EQ(fRun(*once), cPollDone);
        // Chunks of 4 over 10 bytes ask for 0-3, 4-7 and 8-11, the last for the 2 bytes left.
        const std::vector<std::string> pass =
            chunk[0] == '4' ? std::vector<std::string>{"bytes=0-3", "bytes=4-7", "bytes=8-11"} : whole;
        // The refetch asks for the same ranges as the first pass, so the list is expected twice
        // over.
        std::vector<std::string> twice = pass;
        twice.insert(twice.end(), pass.begin(), pass.end());
        EXPECT_EQ(fRanges(), twice);
        EXPECT_EQ(fRead("content/b.sacb.new"), cTenBytes);
        EXPECT_FALSE(fExists("content/b.sacb.part"));
    }

    // Bytes that are always wrong: three fetches, then the failure, with nothing left behind.
    fSetDevVar("GameClient_Downloads_ChunkSize", "1048576");
    ASSERT_TRUE(sServer->fReset());
    ASSERT_TRUE(sServer->fAsset("/assets/c.sacb", cTenBytes, 1, "wrong"));
    // One fetch and cMaxRefetches = 2 repeats make 3 requests. The server is not reset between the
    // runs, so the second, whose new object counts its refetches from 0, brings the total to 6.
    for (const std::size_t requests : {3u, 6u})
    {
        const tFileDownloadPtr always = fMake("c.sacb", 10, fTenBytesMd5());
        EXPECT_EQ(fRun(*always), cPollFailed);
        EXPECT_EQ(always->fHttpStatus(), 500);
        EXPECT_EQ(fRanges(), std::vector<std::string>(requests, whole[0])) << "the next run asks again";
        EXPECT_FALSE(fExists("content/c.sacb.part"));
        EXPECT_FALSE(fExists("content/c.sacb.new"));
    }
}

TEST_F(tFileDownloadTest, OnlyHttpsUrlsAreFetched)
{
    // The first two fail on the scheme, the third for having nothing behind it, the fourth for its
    // unclosed bracket. The fifth gets through the splitting, and its port is left to fParseUrl.
    const char* const urls[] = {"http://127.0.0.1:1/assets/a.sacb", "ftp://127.0.0.1/a.sacb", "https://",
                                "https://[::1/a.sacb", "https://127.0.0.1:x/a.sacb", ""};
    for (const char* url : urls)
    {
        const tFileDownloadPtr download = tFileDownload::fCreate(
            Ekr::tFilePathPtr("content/a.sacb.part"), Ekr::tFilePathPtr("content/a.sacb.new"), Ekr::tStringPtr(url), 10);
        // The log listens before the send, since the failing send and the poll after it must add
        // up to one completion.
        tCompletionLog completions;
        completions.fListen(*download);
        EXPECT_FALSE(download->fTrySend(mClient->fContext())) << url;
        EXPECT_EQ(download->fPoll(), cPollFailed) << url;
        EXPECT_EQ(completions.mStatuses, (std::vector<Ekr::s32>{500})) << url;
    }
}

TEST_F(tFileDownloadTest, BatchRunsItsDownloadsAndReportsProgress)
{
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
    ASSERT_TRUE(sServer->fAsset("/assets/b.sacb", cTenBytes, 3));
    mFolder.fWriteRaw("content/a.sacb.part", "012");
    const tDownloadBatchPtr held(new tDownloadBatch(true));
    tDownloadBatch& batch = *held;
    EXPECT_EQ(batch.fPoll(), cPollIdle) << "no downloads";
    EXPECT_EQ(batch.fPercent(), 100u);
    const tFileDownloadPtr a = fMake("a.sacb", 10, fTenBytesMd5());
    const tFileDownloadPtr b = fMake("b.sacb", 30);
    batch.fAdd(a);
    // The second add finds the download at the end of the active list and drops it, which the
    // count of 2 shows.
    batch.fAdd(a);
    batch.fAdd(b);
    EXPECT_EQ(batch.fActive().fCount(), 2u);
    // 3 of 40 bytes: 7.5 %, rounded down.
    EXPECT_EQ(batch.fPercent(), 7u);
    tCompletionLog completions;
    completions.fListen(batch);
    EXPECT_EQ(fRun(batch), cPollDone);
    EXPECT_EQ(batch.fHttpStatus(), 200);
    EXPECT_EQ(batch.fFinished().fCount(), 2u);
    EXPECT_EQ(batch.fPercent(), 100u);
    EXPECT_EQ(completions.mStatuses, (std::vector<Ekr::s32>{200}));
    EXPECT_EQ(fRead("content/b.sacb.new"), std::string(cTenBytes) + cTenBytes + cTenBytes);

    ASSERT_TRUE(sServer->fAsset("/assets/c.sacb", cTenBytes, 1, "ignore"));
    const tDownloadBatchPtr heldFailing(new tDownloadBatch(false));
    tDownloadBatch& failing = *heldFailing;
    failing.fAdd(fMake("c.sacb", 10));
    EXPECT_EQ(fRun(failing), cPollFailed);
    EXPECT_EQ(failing.fHttpStatus(), 500);
    failing.fReleaseTransfer();
    EXPECT_EQ(failing.fActive().fCount(), 1u) << "failed downloads are active again";
    EXPECT_EQ(failing.fHttpStatus(), 0);

    // Sizes a manifest gives near 2^63 wrap neither the sum nor the percent: 3 bytes done of
    // 2^64 + 10 expected are 0 %.
    const tDownloadBatchPtr heldHuge(new tDownloadBatch(false));
    mFolder.fWriteRaw("content/d.sacb.part", "012");
    heldHuge->fAdd(fMake("e.sacb", 1ull << 63));
    // In 64 bits the total would wrap to 10, and 3 * 100 / 10 would show 30 %.
    heldHuge->fAdd(fMake("d.sacb", (1ull << 63) + 10));
    EXPECT_EQ(heldHuge->fPercent(), 0u);
}
} // namespace Gav::Client
