/*
 * Runs whole content updates against a scripted local server and a test content folder. Each test
 * scripts the manifest and, where needed, the URL reply and package bytes, queues a job through
 * fStart and lets frames pass until it stops. It then checks the job's state, the reported
 * statuses and, depending on the case, the requests the server saw and the files left behind.
 * Scripts must be in place before the frames that send the matching request.
 */
#include "game/webbackend/content/tContentUpdate.hpp"

#include "game/webbackend/content/tContentFixture_test.hpp"

namespace Gav::Client
{
namespace
{
using tLines = std::vector<std::string>;

// Ids and sizes are written as JSON strings, not numbers. The arguments are pasted in unescaped,
// so a backslash in a URL must already be escaped for JSON.
std::string fAsset(const char* id, const char* url, const char* md5, const char* size)
{
    return std::string(R"({"id":")") + id + R"(","name":"n","url":")" + url + R"(","dependencies":["d"],)" +
           R"("crc32":"0","md5":")" + md5 + R"(","sizeInBytes":")" + size + R"("})";
}
} // namespace

class tContentUpdateTest : public tContentTest
{
protected:
    void SetUp() override
    {
        tContentTest::SetUp();
        ASSERT_TRUE(sServer->fRequireSession(false));
    }

    // The content version is fixed at 3.1, which the first test looks for in the record.
    void fScriptManifest(const std::string& assets)
    {
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/content",
                                     fScriptedReply(R"({"contentVersion":"3.1","assets":[)" + assets + "]}")));
    }
    // Listens before queueing, so that a completion reported early is not missed. The gate decides
    // how far the job runs by itself.
    tContentUpdatePtr fStart(Ekr::s32 gate)
    {
        const tContentUpdatePtr job = tContentUpdate::fCreate(mClient.fGetRawPtr(), gate, mContent);
        EXPECT_TRUE(job);
        if (job)
        {
            mCompletions.fListen(*job);
            EXPECT_TRUE(mClient->fQueueRequest(job.fGetRawPtr(), 0));
        }
        return job;
    }
    const Ekr::tFilePathPtr mContent{"content"};
    tCompletionLog mCompletions;
};

TEST_F(tContentUpdateTest, DownloadsWhatIsMissingAndTidiesLeftovers)
{
    // The manifest's own URL only supplies the file name; the bytes are fetched from the address
    // in the URL reply, which therefore points at the test server.
    const std::string assetUrl = sServer->fUrl() + "/assets/a.sacb";
    fScriptManifest(fAsset("1", "https://cdn.example/x/a.sacb", cTenBytesMd5, "10") + "," +
                    fAsset("2", "https://cdn.example/x/b.sacb", cTenBytesMd5, "10"));
    // Id 9 belongs to no download and must be ignored without disturbing id 1.
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/content/urls", fScriptedReply(R"([{"id":"1","url":")" + assetUrl +
                                                                        R"("},{"id":"9","url":"x"}])")));
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
    // b.sacb is installed with the right digest, so it is not fetched. Its part file carries the
    // matching name and must still go, because a good package needs no part. The gone.sacb files
    // match no asset at all.
    mFolder.fWriteRaw("content/b.sacb", cTenBytes);
    mFolder.fWriteRaw(std::string("content/b.sacb") + cTenBytesMd5 + ".part", "01");
    mFolder.fWriteRaw("content/gone.sacb.new", "x");
    mFolder.fWriteRaw("content/gone.sacb.part", "x");

    const tContentUpdatePtr job = fStart(6);
    ASSERT_TRUE(job);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(job->fState(), tContentUpdate::cStateFinished);
    EXPECT_EQ(job->fHttpStatus(), 200);
    EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{200}));
    // Only id 1 is asked for, which shows that b.sacb passed its MD5 check.
    EXPECT_EQ(fRequestLines(), (tLines{"GET /v2/game/content?clientversion=1.0.0.0",
                                       "GET /v1/game/content/urls?ids=1", "GET /assets/a.sacb"}));
    EXPECT_EQ(fRead("content/a.sacb.new"), cTenBytes);
    EXPECT_EQ(fRead("content/b.sacb"), cTenBytes) << "installed packages stay";
    EXPECT_FALSE(fExists((std::string("content/b.sacb") + cTenBytesMd5 + ".part").c_str()));
    EXPECT_FALSE(fExists("content/gone.sacb.new"));
    EXPECT_FALSE(fExists("content/gone.sacb.part"));
    EXPECT_EQ(job->fDownloadedCount(), 1u);
    EXPECT_EQ(job->fProgressPercent(), 100);
    // Both packages are recorded although only one was downloaded.
    ASSERT_EQ(job->fRecord()->mFiles.size(), 2u);
    EXPECT_EQ(job->fRecord()->mFiles[1].mName.fView(), "b.sacb");
    EXPECT_EQ(job->fRecord()->mContentVersion, Ekr::tVersionNumber(3, 1));
}

// A full-size part file whose bytes fail the manifest's MD5 (it is named by that MD5, so every
// later update finds it again): the update fetches the package again rather than fail at once
// without a request.
TEST_F(tContentUpdateTest, APartThatFailsTheManifestsMd5IsFetchedAgain)
{
    const std::string assetUrl = sServer->fUrl() + "/assets/a.sacb";
    fScriptManifest(fAsset("1", "https://cdn.example/x/a.sacb", cTenBytesMd5, "10"));
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/content/urls",
                                 fScriptedReply(R"([{"id":"1","url":")" + assetUrl + R"("}])")));
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
    const std::string part = std::string("content/a.sacb") + cTenBytesMd5 + ".part";
    // Ten bytes, the size the manifest gives, so only the digest can show that this part is bad.
    mFolder.fWriteRaw(part, "0123456780");

    const tContentUpdatePtr job = fStart(6);
    ASSERT_TRUE(job);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{200}));
    EXPECT_EQ(fRequestLines(), (tLines{"GET /v2/game/content?clientversion=1.0.0.0",
                                       "GET /v1/game/content/urls?ids=1", "GET /assets/a.sacb"}));
    EXPECT_EQ(fRead("content/a.sacb.new"), cTenBytes);
    EXPECT_FALSE(fExists(part));
    EXPECT_EQ(job->fDownloadedCount(), 1u);
}

TEST_F(tContentUpdateTest, GateTwoStopsOnceTheSizeIsKnown)
{
    // A complete .new is kept; two assets of one name share a path; an empty MD5 is always
    // fetched, into "<name>.part"; names that are no plain package file are skipped.
    mFolder.fWriteRaw("content/a.sacb.new", cTenBytes);
    // c.sacb is installed, but its asset has no MD5 to check it by, so it is downloaded all the
    // same.
    mFolder.fWriteRaw("content/c.sacb", cTenBytes);
    // Asset 1 is satisfied by the .new file, 2 and 3 both name b.sacb, and 4 is fetched. Assets 5
    // to 9 are refused: "..", a name with backslashes and "..", a wrong extension, an empty name
    // and a colon. The four backslashes shrink to two in the JSON and to one in the parsed URL.
    fScriptManifest(fAsset("1", "https://cdn.example/a.sacb", cTenBytesMd5, "10") + "," +
                    fAsset("2", "https://cdn.example/one/b.sacb", "", "7") + "," +
                    fAsset("3", "https://cdn.example/two/b.sacb", "", "7") + "," +
                    fAsset("4", "https://cdn.example/c.sacb", "", "5") + "," +
                    fAsset("5", "https://cdn.example/..", "", "1") + "," +
                    fAsset("6", "https://cdn.example/a\\\\..\\\\x.sacb", "", "1") + "," +
                    fAsset("7", "https://cdn.example/evil.exe", "", "1") + "," +
                    fAsset("8", "https://cdn.example/", "", "1") + "," +
                    fAsset("9", "https://cdn.example/c:x.sacb", "", "1"));
    const tContentUpdatePtr job = fStart(2);
    ASSERT_TRUE(job);
    ASSERT_TRUE(fFramesUntil([&] { return !mCompletions.mStatuses.empty(); }));
    // Further frames poll the held job again; the single status below shows that the stop is
    // reported once, not on every poll.
    fFrames(3);
    EXPECT_EQ(job->fState(), tContentUpdate::cStateManifestRead);
    EXPECT_EQ(job->fPoll(), cPollRunning);
    // The manifest request itself ended with 200, which reads as 0 because the job is not in state
    // 6.
    EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{0}));
    EXPECT_EQ(job->fProgressPercent(), -1);
    // 7 for b.sacb, counted once although two assets name it, plus 5 for c.sacb.
    EXPECT_EQ(job->fTotalBytes(), 12u);
    ASSERT_EQ(job->fDownloads().size(), 2u);
    EXPECT_EQ(job->fDownloads()[0].mNewPath, Ekr::tFilePathPtr("content/b.sacb.new"));
    EXPECT_EQ(job->fDownloads()[0].mPartPath, Ekr::tFilePathPtr("content/b.sacb.part"));
    EXPECT_EQ(job->fDownloads()[1].mPartPath, Ekr::tFilePathPtr("content/c.sacb.part"));
    EXPECT_EQ(fRead("content/a.sacb.new"), cTenBytes);
    // One entry each for a and c and two for b: the record, unlike the download list, does not
    // merge assets of one name.
    EXPECT_EQ(job->fRecord()->mFiles.size(), 4u);
    EXPECT_EQ(fRequestLines().size(), 1u);

    // Scripted only now, because the held job must not have asked for URLs yet; the single request
    // line above confirms that.
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/content/urls", fScriptedReply("[]")));
    job->fSetMinState(6);
    ASSERT_TRUE(fFramesUntil([&] { return fRequestLines().size() == 2; }));
    // Ids 2 and 4 remain, 3 having given way to 2. The comma arrives percent-encoded.
    EXPECT_EQ(fRequestLines()[1], "GET /v1/game/content/urls?ids=2%2C4");
    job->fCancel();
    EXPECT_EQ(job->fState(), tContentUpdate::cStateFinished);
    // Cancelling drops the current request, and without one the status is 500.
    EXPECT_EQ(job->fHttpStatus(), 500);
    fFrames(3);
}

// Three packages of 2^63 - 1 bytes each: the total stops at the largest size rather than wrap.
TEST_F(tContentUpdateTest, SizesNear2To63DoNotWrapTheTotal)
{
    // The largest signed 64-bit value, so it still parses as a size. Two of them fit in the
    // unsigned total, at 2^64 - 2; it takes the third to overflow it.
    const char* const huge = "9223372036854775807";
    fScriptManifest(fAsset("1", "https://cdn.example/a.sacb", "", huge) + "," +
                    fAsset("2", "https://cdn.example/b.sacb", "", huge) + "," +
                    fAsset("3", "https://cdn.example/c.sacb", "", huge));
    const tContentUpdatePtr job = fStart(2);
    ASSERT_TRUE(job);
    ASSERT_TRUE(fFramesUntil([&] { return !mCompletions.mStatuses.empty(); }));
    EXPECT_EQ(job->fDownloads().size(), 3u);
    EXPECT_EQ(job->fTotalBytes(), ~Ekr::u64(0));
    job->fCancel();
    fFrames(3);
}

// Every reply is scripted to succeed, so the 500 can come only from the switch under test. Each
// pass stops one stage later than the one before.
TEST_F(tContentUpdateTest, ForcedFailuresEndInStateSixWith500)
{
    const char* const switches[] = {"Network_RequestUpdateContent_ForceFail_GetInfo",
                                    "Network_RequestUpdateContent_ForceFail_GetUrls",
                                    "Network_RequestUpdateContent_ForceFail_GetContent"};
    for (const char* name : switches)
    {
        // The server starts afresh in each pass, so the session setting made in SetUp has to be
        // repeated along with the scripts.
        ASSERT_TRUE(sServer->fReset());
        ASSERT_TRUE(sServer->fRequireSession(false));
        const std::string assetUrl = sServer->fUrl() + "/assets/a.sacb";
        fScriptManifest(fAsset("1", "https://cdn.example/a.sacb", cTenBytesMd5, "10"));
        ASSERT_TRUE(sServer->fScript("GET", "/v1/game/content/urls",
                                     fScriptedReply(R"([{"id":"1","url":")" + assetUrl + R"("}])")));
        ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", cTenBytes));
        fSetDevVar(name, "true");
        mCompletions.mStatuses.clear();
        const tContentUpdatePtr job = fStart(6);
        ASSERT_TRUE(job);
        EXPECT_TRUE(fFramesUntilIdle()) << name;
        // Switched off before the checks, so that it does not carry over into the next pass.
        fSetDevVar(name, "false");
        EXPECT_EQ(job->fState(), tContentUpdate::cStateFinished) << name;
        EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{500})) << name;
        // The GetContent failure strikes after the batch is complete, so the file is already
        // there. Left in place, it would pass the MD5 check of a later run, which would then
        // finish without asking for URLs.
        Ekr::FileSystem::fDeleteFile(Ekr::tFilePathPtr("content/a.sacb.new"));
    }
}

TEST_F(tContentUpdateTest, ManifestsThatCannotBeReadFetchNothing)
{
    // In turn: not an object, an element that is not an object, an MD5 of three characters,
    // "assets" that is not an array, and a readable manifest without assets whose version "1" is
    // expected to leave the default version.
    const char* const bodies[] = {
        "[]",
        R"({"assets":[1]})",
        R"({"assets":[{"id":"1","url":"https://x/a.sacb","md5":"xyz","sizeInBytes":"1"}]})",
        R"({"assets":{"id":"1"}})",
        R"({"contentVersion":"1","assets":[]})",
    };
    for (const char* body : bodies)
    {
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/content", fScriptedReply(body)));
        mCompletions.mStatuses.clear();
        const tContentUpdatePtr job = fStart(6);
        ASSERT_TRUE(job);
        EXPECT_TRUE(fFramesUntilIdle()) << body;
        EXPECT_EQ(job->fState(), tContentUpdate::cStateFinished) << body;
        // An unreadable manifest is not a failure: it yields no downloads, so the job finishes
        // with the manifest request's own 200.
        EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{200})) << body;
        EXPECT_TRUE(job->fDownloads().empty()) << body;
        EXPECT_EQ(job->fRecord()->mContentVersion, Ekr::tVersionNumber()) << body;
    }
    EXPECT_FALSE(tContentUpdate::fCreate(mClient.fGetRawPtr(), 6, Ekr::tFilePathPtr()));
    EXPECT_FALSE(tContentUpdate::fCreate(nullptr, 6, mContent));
}
} // namespace Gav::Client
