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
    EXPECT_EQ(fRanges(), (std::vector<std::string>{"bytes=3-6", "bytes=7-10"}));
    EXPECT_EQ(fText(fRecord(fRecords(), 0), "path"), "/assets/b.sacb");
    EXPECT_EQ(fRead("content/b.sacb.new"), cTenBytes);
}

TEST_F(tFileDownloadTest, PartFilesOfTheFullSizeOrLongerNeedNoResume)
{
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
    mFolder.fWriteRaw("content/full.sacb.part", cTenBytes);
    const tFileDownloadPtr full = fMake("full.sacb", 10, fTenBytesMd5());
    EXPECT_EQ(full->fPoll(), cPollDone) << "renamed without a request";
    EXPECT_EQ(fRead("content/full.sacb.new"), cTenBytes);

    mFolder.fWriteRaw("content/empty.sacb.part", "");
    const tFileDownloadPtr empty = fMake("empty.sacb", 0);
    EXPECT_EQ(empty->fPoll(), cPollDone);
    EXPECT_EQ(fRead("content/empty.sacb.new"), "");
    EXPECT_TRUE(fRecords().fCount() == 0);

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
        bool mWrongMd5;
        bool mNewExists;
        const char* mWhy;
    };
    const tCase cases[] = {
        {"ignore", "", false, false, "a reply ignoring the range"},
        {"ignore", "01234", false, false, "a whole-file reply to a resume"},
        {"overlong", "", false, false, "a chunk longer than asked"},
        {"stall", "", false, false, "a server that stalls"},
        {"range", "", true, false, "an MD5 mismatch"},
        {"range", "", false, true, "an existing new file"},
    };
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
        Ekr::tMd5Digest md5 = fTenBytesMd5();
        md5.mBytes[0] ^= test.mWrongMd5 ? 1 : 0;
        const tFileDownloadPtr download = fMake("a.sacb", 10, md5);
        EXPECT_EQ(fRun(*download), cPollFailed) << test.mWhy;
        EXPECT_EQ(download->fHttpStatus(), 500) << test.mWhy;
        EXPECT_EQ(fRead("content/a.sacb.new"), test.mNewExists ? "old" : "<missing>") << test.mWhy;
        EXPECT_TRUE(fExists("content/a.sacb.part")) << test.mWhy << ": kept for the next run";
    }
}

TEST_F(tFileDownloadTest, OnlyHttpsUrlsAreFetched)
{
    const char* const urls[] = {"http://127.0.0.1:1/assets/a.sacb", "ftp://127.0.0.1/a.sacb", "https://",
                                "https://[::1/a.sacb", "https://127.0.0.1:x/a.sacb", ""};
    for (const char* url : urls)
    {
        const tFileDownloadPtr download = tFileDownload::fCreate(
            Ekr::tFilePathPtr("content/a.sacb.part"), Ekr::tFilePathPtr("content/a.sacb.new"), Ekr::tStringPtr(url), 10);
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
}
} // namespace Gav::Client
