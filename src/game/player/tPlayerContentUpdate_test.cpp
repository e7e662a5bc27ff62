// The player's content update against the fake backend: the job's end compared with the
// profile's manifest, the confirmation once the size is known, and the states a retry leaves
// alone.

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerContentUpdate.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/profile/tFakeProfileServices_test.hpp"
#include "game/profile/tUserProfile.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/webbackend/content/tContentFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
class tContentHost final : public tPlayerHost
{
public:
    tContentHost() = default;
    tContentHost(const tContentHost&) = delete;
    tContentHost& operator=(const tContentHost&) = delete;
    Ekr::tFilePathPtr fContentFolder() const override { return Ekr::tFilePathPtr("content"); }
    void fTakeContentManifest(const tContentManifest& manifest) const override { mTaken.push_back(manifest); }
    mutable std::vector<tContentManifest> mTaken;
    tScoped mInstalled{*this};
};

std::string fAsset(const char* id, const std::string& url)
{
    return std::string(R"({"id":")") + id + R"(","name":"n","url":")" + url + R"(","dependencies":[],)" +
           R"("crc32":"0","md5":")" + Client::cTenBytesMd5 + R"(","sizeInBytes":"10"})";
}

class PlayerContentUpdate : public Client::tContentTest
{
protected:
    void SetUp() override
    {
        Client::tContentTest::SetUp();
        ASSERT_TRUE(sServer->fRequireSession(false));
        mPlayer = tPlayerPtr(new tPlayer(mUser));
        ASSERT_EQ(mPlayer->fWebClient(), mClient.fGetRawPtr());
    }
    void TearDown() override
    {
        tPlayerProfile::fSetSavingEnabled(true);
        mPlayer.fRelease();
        Client::tContentTest::TearDown();
    }

    void fScriptManifest(const std::string& assets)
    {
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/content",
                                     Client::fScriptedReply(R"({"contentVersion":"3.1","assets":[)" + assets + "]}")));
    }
    tPlayerContentUpdate& fUpdate() { return mPlayer->fStoreCustomer().fContentUpdate(); }
    // The manifest of this client version holding b.sacb with the ten bytes' digest.
    static tContentManifest fInstalledManifest()
    {
        tContentManifest manifest;
        manifest.mVersion.mParts = {1, 0, 0, 0};
        tContentFile file;
        file.mPath = Ekr::tFilePathPtr("b.sacb");
        const Ekr::tMd5Digest digest = Client::fTenBytesMd5();
        std::copy(std::begin(digest.mBytes), std::end(digest.mBytes), file.mDigest.begin());
        manifest.mFiles.push_back(file);
        return manifest;
    }
    bool fFramesUntilEnded()
    {
        return fFramesUntil([&]
                            { return fUpdate().fContentUpdateState() != tPlayerContentUpdate::cWorking; });
    }

    tContentHost mHost;
    tPlayerPtr mPlayer;
};

// Everything installed and the manifest the profile keeps: done without a save. A retry after
// that starts nothing.
TEST_F(PlayerContentUpdate, AnIdenticalManifestFinishesWithoutSaving)
{
    mFolder.fWriteRaw("content/b.sacb", Client::cTenBytes);
    fScriptManifest(fAsset("2", "https://cdn.example/b.sacb"));
    mPlayer->fGetUserProfile()->mContentManifest = fInstalledManifest();
    const Ekr::u32 saves = mPlayer->mProfileSaves;
    EXPECT_EQ(fUpdate().fPercentComplete(), -1) << "no job yet";
    EXPECT_EQ(fUpdate().fTotalSize(), 0u);

    fUpdate().fRequestContentUpdate();
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cWorking);
    ASSERT_TRUE(fFramesUntilEnded());
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cDone);
    EXPECT_EQ(mPlayer->mProfileSaves, saves);
    EXPECT_EQ(fUpdate().fJob(), nullptr);
    ASSERT_EQ(mHost.mTaken.size(), 1u);
    EXPECT_TRUE(tPlayerContentUpdate::fSameManifest(mHost.mTaken[0], fInstalledManifest()));

    fUpdate().fRetry();
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cDone);
    fFrames(3);
    EXPECT_EQ(fRequestLines().size(), 1u) << "nothing asked again";
}

// A missing package: once the size is known the update is confirmed at once and downloads; a
// retry meanwhile starts nothing. The new manifest is stored; a save that cannot start fails
// the update, and a failed update may be retried.
TEST_F(PlayerContentUpdate, ANewManifestIsDownloadedStoredAndSaved)
{
    fScriptManifest(fAsset("1", "https://cdn.example/a.sacb"));
    const std::string urls = R"([{"id":"1","url":")" + sServer->fUrl() + R"(/assets/a.sacb"}])";
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/content/urls", Client::fScriptedReply(urls)));
    ASSERT_TRUE(sServer->fAsset("/assets/a.sacb", Client::cTenBytes));
    tPlayerProfile::fSetSavingEnabled(false);

    fUpdate().fRequestContentUpdate();
    fUpdate().fRetry();
    fUpdate().fRequestContentUpdate();
    ASSERT_TRUE(fFramesUntilEnded());
    EXPECT_TRUE(fUpdate().fConfirmed());
    EXPECT_EQ(fUpdate().fAttempts(), 1u);
    EXPECT_EQ(fRead("content/a.sacb.new"), Client::cTenBytes);
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cFailed) << "the save could not start";
    const tContentManifest& stored = mPlayer->fGetUserProfile()->mContentManifest;
    ASSERT_EQ(stored.mFiles.size(), 1u);
    EXPECT_EQ(stored.mFiles[0].mPath, Ekr::tFilePathPtr("a.sacb"));

    // Confirmed now, the next job goes to the end at once; the stored manifest stands.
    fScriptManifest(fAsset("1", "https://cdn.example/a.sacb"));
    mFolder.fWriteRaw("content/a.sacb", Client::cTenBytes);
    fUpdate().fRetry();
    EXPECT_EQ(fUpdate().fJob()->fGate(), Client::tContentUpdate::cStateFinished);
    ASSERT_TRUE(fFramesUntilEnded());
    EXPECT_EQ(fUpdate().fAttempts(), 2u);
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cDone);
}

// Cancelling ends the job and fails the update; confirming outside the confirmation changes
// nothing. The profile never received a manifest, so the game is given none.
TEST_F(PlayerContentUpdate, CancellingFailsTheUpdate)
{
    fScriptManifest(fAsset("1", "https://cdn.example/a.sacb"));
    fUpdate().fCancel();
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cIdle) << "nothing to cancel";
    fUpdate().fRequestContentUpdate();
    fUpdate().fConfirmContentUpdate(false);
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cWorking);
    fUpdate().fCancel();
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cFailed);
    EXPECT_EQ(fUpdate().fJob(), nullptr);
    fFrames(3);
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cFailed);
    EXPECT_TRUE(mHost.mTaken.empty()) << "a profile without a manifest hands on no empty list";
}

// An update ending while saves are busy waits for them in the deferred-call queue, asking again
// at each tick; the player it was queued for may be gone by then.
class PlayerContentUpdateWhileSaving : public PlayerContentUpdate
{
protected:
    void SetUp() override
    {
        PlayerContentUpdate::SetUp();
        Ekr::tSceneGraph::fSetApplicationSceneGraph(mSceneGraph.fGetRawPtr());
        mSaves.mSavesBusy = [this]
        {
            ++mAsked;
            return mBusy;
        };
    }
    void TearDown() override
    {
        Ekr::tSceneGraph::fSetApplicationSceneGraph(nullptr);
        PlayerContentUpdate::TearDown();
    }
    // An update that finds everything installed, run until it has tried to end.
    void fEndWhileBusy()
    {
        mFolder.fWriteRaw("content/b.sacb", Client::cTenBytes);
        fScriptManifest(fAsset("2", "https://cdn.example/b.sacb"));
        mPlayer->fGetUserProfile()->mContentManifest = fInstalledManifest();
        fUpdate().fRequestContentUpdate();
        ASSERT_TRUE(fFramesUntil([&] { return mAsked != 0; }));
    }
    void fTicks(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            mSceneGraph->fTick(1.0f / 60.0f);
        }
    }

    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mSceneGraph{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    tFakeProfileServices mSaves;
    bool mBusy = true;
    Ekr::u32 mAsked = 0;
};

TEST_F(PlayerContentUpdateWhileSaving, TheEndWaitsUntilSavesAreDone)
{
    fEndWhileBusy();
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cWorking);
    fTicks(2);
    EXPECT_EQ(mAsked, 3u) << "asked once more at each tick";
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cWorking);
    EXPECT_TRUE(mHost.mTaken.empty());
    fUpdate().fCancel();
    EXPECT_EQ(mAsked, 3u) << "an end is already queued";

    mBusy = false;
    fTicks(1);
    EXPECT_EQ(fUpdate().fContentUpdateState(), tPlayerContentUpdate::cDone) << "the first end's result";
    EXPECT_EQ(fUpdate().fJob(), nullptr);
    ASSERT_EQ(mHost.mTaken.size(), 1u);
    EXPECT_TRUE(tPlayerContentUpdate::fSameManifest(mHost.mTaken[0], fInstalledManifest()));
    fTicks(2);
    EXPECT_EQ(mHost.mTaken.size(), 1u) << "ended once";
    EXPECT_EQ(mAsked, 4u);
}

TEST_F(PlayerContentUpdateWhileSaving, APlayerGoneDropsItsQueuedEnd)
{
    fEndWhileBusy();
    mPlayer.fRelease();
    mBusy = false;
    fTicks(2);
    EXPECT_EQ(mAsked, 1u);
    EXPECT_TRUE(mHost.mTaken.empty());
}
} // namespace
} // namespace Gav
