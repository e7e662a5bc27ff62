#include "game/profile/tPlayerProfile.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "game/profile/ProfileStorage.hpp"
#include "game/profile/tFakeProfileServices_test.hpp"
#include "platform/steam/SteamUser.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using Ekr::u8;

// The variable that tells the saving half of the restart test where to save.
constexpr const char* cRestartFolderVariable = "GAV_PROFILE_RESTART_FOLDER";

Ekr::tRefCounterPtr<Ekr::tUser> fLocalUser(Ekr::s32 signInState)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = signInState;
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
}

std::vector<u8> fArchiveBytes(tUserProfile& profile)
{
    Ekr::tBinaryStream stream;
    fWriteProfileArchive(stream, profile, cProfileArchiveVersion);
    return std::vector<u8>(stream.fBuffer().fBegin(), stream.fBuffer().fBegin() + stream.fBuffer().fCount());
}

// The profile the restart test saves in one run and expects in the next.
void fFillRestartProfile(tUserProfile& profile)
{
    profile.fAddTokens(321);
    profile.fSettings().mMusicVolume = 15;
    profile.fCommitSettings();
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("hero_restart"));
    tHeroRecord& hero = profile.fAddHeroRecord(Ekr::tStringPtr("hero_restart"));
    hero.fConfig().fAddXP(900);
    hero.fUnlockItem(Ekr::tStringPtr("w"), Ekr::tStringPtr("wave_3"));
    hero.fAddStat(Ekr::tStringPtr("kills"), 12.0f);
    profile.fSetGameVar(Ekr::tStringPtr("Intro"), 1);
}

// The restart profile sealed and framed, as the user's storage holds it.
Ekr::tByteArray fRestartBlob()
{
    tUserProfile stored;
    fFillRestartProfile(stored);
    Ekr::tByteArray sealed;
    EXPECT_TRUE(fSealedProfile(stored, sealed));
    Ekr::tByteArray blob;
    fFrameProfileBlob(sealed.fBegin(), sealed.fCount(), blob);
    return blob;
}

// The saving half of the restart test, a process of its own that no test list shows: when the
// program is started with the restart folder in its environment, it saves the restart profile
// into that folder's storage, writes the archive it saved beside it and ends before any test
// runs, with status 0 when all of that succeeded.
class tRestartSaver : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* const folder = std::getenv(cRestartFolderVariable);
        if (folder != nullptr)
        {
            std::_Exit(fSave(folder) ? 0 : 1);
        }
    }

private:
    static bool fSave(const std::string& folder)
    {
        Platform::Steam::fSetRemoteStorageFolder(folder);
        u32 queued = 0;
        bool saved = true;
        tFakeProfileServices services;
        services.mQueueSave = [&](Ekr::tSaveTask* task)
        {
            ++queued;
            Ekr::tSaveTaskPtr held(task);
            task->fStartOrFail();
            task->fWait(true);
            saved = saved && !task->fFailed();
        };
        Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser(Ekr::SIGN_IN_ONLINE);
        tPlayerProfile player;
        fFillRestartProfile(player.fProfile());
        saved = player.fSaveProfile(user.fGetRawPtr()) && saved && queued == 1;
        services.fEnd();
        // The archive as this run saved it, for the loading run to compare with (the statistics
        // carry the time they were last added to, so the loading run cannot rebuild it).
        const std::vector<u8> archive = fArchiveBytes(player.fProfile());
        std::ofstream out(folder + "/saved.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()),
                  static_cast<std::streamsize>(archive.size()));
        out.close();
        return saved && !archive.empty() && out.good();
    }
};
::testing::Environment* const gRestartSaver = ::testing::AddGlobalTestEnvironment(new tRestartSaver);

// Saves run at once, on the queue's call, to their end.
class PlayerProfile : public ::testing::Test, public Ekr::tTempFolder
{
protected:
    PlayerProfile()
    {
        Platform::Steam::fSetRemoteStorageFolder(mFolder + "/steam");
        mProfileServices.mQueueSave = [this](Ekr::tSaveTask* task)
        {
            ++mQueued;
            Ekr::tSaveTaskPtr held(task);
            task->fStartOrFail();
            task->fWait(true);
            EXPECT_FALSE(task->fFailed());
        };
    }
    ~PlayerProfile() override
    {
        Platform::Steam::fSetRemoteStorageFolder("");
    }

    // The user's cache filled from storage, as the sign-in does.
    static void fReadStoredProfile(Ekr::tUser& user)
    {
        Ekr::tUser::fQueueProfileTask(&user, {});
        // The read runs on a worker; a busy machine can keep it waiting for a while.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!user.fProfileLoaded() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(user.fProfileLoaded());
    }

    // The user's cache filled as the program fills it: the user becomes the profile user, whose
    // load the users' update starts; true once the load has told its task.
    static bool fReadAsTheProgramDoes(Ekr::tUser& user)
    {
        bool told = false;
        Ekr::tUser::fSetProfileUser(&user, [&told](bool) { told = true; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!told && std::chrono::steady_clock::now() < deadline)
        {
            Ekr::tUser::fUpdateLocalUsers();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Ekr::tUser::fClearProfileUser();
        return told;
    }

    tFakeProfileServices mProfileServices;
    u32 mQueued = 0;
};

TEST_F(PlayerProfile, OnlySignedInLocalNonGuestsSave)
{
    tPlayerProfile player;
    struct tCase
    {
        Ekr::s32 signInState;
        bool saves;
    };
    for (const tCase c : {tCase{0, false}, tCase{1, false}, tCase{2, false}, tCase{3, true}, tCase{4, true}})
    {
        Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser(c.signInState);
        mQueued = 0;
        EXPECT_EQ(player.fSaveProfile(user.fGetRawPtr()), c.saves) << c.signInState;
        EXPECT_EQ(mQueued, c.saves ? 1u : 0u) << c.signInState;
    }
    Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser(Ekr::SIGN_IN_ONLINE);
    mQueued = 0;
    EXPECT_FALSE(player.fSaveProfile(user.fGetRawPtr(), nullptr, true)) << "granting rewards";
    EXPECT_FALSE(player.fSaveProfile(nullptr));
    tPlayerProfile::fSetSavingEnabled(false);
    EXPECT_FALSE(player.fSaveProfile(user.fGetRawPtr()));
    tPlayerProfile::fSetSavingEnabled(true);
    EXPECT_EQ(mQueued, 0u);
}

// A stored blob with the wrong format word is refused; the player gets a default profile and
// saves it over the refused one at once. The abandon switch ignores a sound profile likewise.
TEST_F(PlayerProfile, ARefusedStoredProfileIsReplacedByASavedDefault)
{
    Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser(Ekr::SIGN_IN_OFFLINE);
    Ekr::tByteArray blob = fRestartBlob();
    blob[4] = 10;
    ASSERT_TRUE(user->fCloudProfileStore()->fWrite(blob.fBegin(), blob.fCount()));
    std::vector<u8> refused;
    ASSERT_TRUE(user->fCloudProfileStore()->fRead(refused));
    fReadStoredProfile(*user);

    tPlayerProfile player;
    player.fProfile().fAddTokens(5);
    EXPECT_FALSE(player.fLoadOrResetProfile(user.fGetRawPtr()));
    tUserProfile fresh;
    EXPECT_EQ(fArchiveBytes(player.fProfile()), fArchiveBytes(fresh));
    EXPECT_EQ(mQueued, 1u);
    // The refused file was kept aside first, as it was.
    {
        std::ifstream aside(mFolder + "/steam/profile.damaged", std::ios::binary);
        const std::vector<u8> kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        ASSERT_EQ(kept.size(), refused.size() + 1);
        EXPECT_TRUE(std::equal(refused.begin(), refused.end(), kept.begin()));
    }

    // The file now holds the default profile, framed with word 11.
    std::vector<u8> file;
    ASSERT_TRUE(user->fCloudProfileStore()->fRead(file));
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file[4], 11);
    tUserProfile reread;
    ASSERT_TRUE(fLoadProfileBlob(file.data(), static_cast<u32>(file.size()), reread));
    EXPECT_EQ(fArchiveBytes(reread), fArchiveBytes(fresh));

    // With the abandon switch, even the sound stored profile is ignored.
    // (A new user, so that its cache is filled afresh.)
    blob[4] = 11;
    ASSERT_TRUE(user->fCloudProfileStore()->fWrite(blob.fBegin(), blob.fCount()));
    Ekr::tRefCounterPtr<Ekr::tUser> next = fLocalUser(Ekr::SIGN_IN_OFFLINE);
    fReadStoredProfile(*next);
    gProfileForceAbandon.mValue = 1;
    EXPECT_FALSE(player.fLoadProfile(next.fGetRawPtr()));
    gProfileForceAbandon.mValue = 0;
    EXPECT_EQ(player.fProfile().fTokens(), 0u);
    EXPECT_TRUE(player.fLoadProfile(next.fGetRawPtr()));
    EXPECT_EQ(player.fProfile().fTokens(), 321u);
    EXPECT_FALSE(player.fLoadProfile(nullptr));
}

// The owner hears once per profile that replaces the held one, already holding the new one, and
// whenever the held profile reports; a replaced profile, a copy or a profile outliving its
// holder tells no one.
TEST_F(PlayerProfile, TheOwnerHearsOfNewHeroRecords)
{
    Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser(Ekr::SIGN_IN_OFFLINE);
    Ekr::tByteArray blob = fRestartBlob();
    ASSERT_TRUE(user->fCloudProfileStore()->fWrite(blob.fBegin(), blob.fCount()));
    fReadStoredProfile(*user);

    tUserProfilePtr kept;
    std::vector<u32> heard;
    {
        tPlayerProfile player;
        player.fSetHeroRecordsListener([&] { heard.push_back(player.fProfile().fTokens()); });
        player.fProfile().fAddTokens(5);
        player.fResetProfile();
        EXPECT_EQ(heard, (std::vector<u32>{0u}));
        // A load that succeeds replaces the profile once: the listener sees the stored tokens.
        EXPECT_TRUE(player.fLoadProfile(user.fGetRawPtr()));
        EXPECT_EQ(heard, (std::vector<u32>{0u, 321u}));
        // A refused load (no user) leaves one new default.
        EXPECT_FALSE(player.fLoadOrResetProfile(nullptr));
        EXPECT_EQ(heard, (std::vector<u32>{0u, 321u, 0u}));
        player.fProfile().fAddTokens(7);
        player.fProfile().fReportHeroRecordsChanged();
        EXPECT_EQ(heard, (std::vector<u32>{0u, 321u, 0u, 7u}));

        const tUserProfile copy = player.fProfile();
        copy.fReportHeroRecordsChanged();
        tUserProfilePtr old = player.fProfilePtr();
        player.fResetProfile();
        old->fReportHeroRecordsChanged();
        EXPECT_EQ(heard.size(), 5u);
        kept = player.fProfilePtr();
    }
    kept->fReportHeroRecordsChanged();
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(PlayerProfile, SelectingTheCurrentHeroDoesNothing)
{
    tPlayerProfile player;
    u32 stores = 0;
    EXPECT_TRUE(player.fSelectHero(Ekr::tStringPtr("hero_a"), [&] { ++stores; }));
    EXPECT_EQ(stores, 1u);
    EXPECT_FALSE(player.fSelectHero(Ekr::tStringPtr("hero_a"), [&] { ++stores; }));
    EXPECT_EQ(stores, 1u);
    EXPECT_EQ(player.fProfile().fSelectedHeroKey().fView(), "hero_a");

    // The session's values go into the selected hero's record.
    player.fProfile().fAddHeroRecord(Ekr::tStringPtr("hero_a"));
    player.fStoreStatsInHeroRecord({{Ekr::tStringPtr("kills"), 4.0f}, {Ekr::tStringPtr("kills"), 2.0f}});
    EXPECT_EQ(player.fCurrentHeroRecord()->fStatTotal(Ekr::tStringPtr("kills")), 6.0f);
    EXPECT_EQ(player.fCurrentHeroRecord()->fStat(Ekr::tStringPtr("kills"))->mBest, 4.0f);
}

TEST_F(PlayerProfile, PendingLevelUpRewardsAreGrantedOnceAndSaved)
{
    Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser(Ekr::SIGN_IN_ONLINE);
    tPlayerProfile player;
    u32 boxes = 0;
    player.fGrantPendingLevelUpRewards(user.fGetRawPtr(), [&] { ++boxes; });
    EXPECT_EQ(boxes, 0u);
    EXPECT_EQ(mQueued, 0u);

    player.fProfile().mPendingLevelUpRewards = 3;
    // A box's own save is refused while the boxes are granted.
    player.fGrantPendingLevelUpRewards(user.fGetRawPtr(),
                                       [&]
                                       {
                                           ++boxes;
                                           EXPECT_FALSE(player.fSaveProfile(user.fGetRawPtr()));
                                       });
    EXPECT_EQ(boxes, 3u);
    EXPECT_EQ(player.fProfile().mPendingLevelUpRewards, 0u);
    EXPECT_EQ(mQueued, 1u);
    EXPECT_FALSE(player.fGrantingRewards());

    player.fProfile().fSettings() = {0, 80, 25, 100, 45, 2};
    player.fProfile().fCommitSettings();
    const tPlayerProfile::tAppliedSettings applied = player.fAppliedSettings();
    EXPECT_FLOAT_EQ(applied.mMusicVolume, 0.8f);
    EXPECT_FLOAT_EQ(applied.mSfxVolume, 0.25f);
    EXPECT_FLOAT_EQ(applied.mBrightness, 0.45f);
    EXPECT_EQ(applied.mListeningMode, 2);
}

// One run of the program saves the profile and ends (the restart saver above, started as a
// process of its own); the next reads it back from the same storage.
TEST_F(PlayerProfile, AProfileSavedSurvivesARestart)
{
    ASSERT_EQ(std::getenv(cRestartFolderVariable), nullptr) << "the restart saver ends such a run first";
    const std::string folder = mFolder + "/restart";
    const std::string variable = std::string(cRestartFolderVariable) + "=" + folder;
    // The filter names this test, so that the program sets its environments up (the saver among
    // them) and runs no test.
    TestSupport::tChildRun saver;
    // This program's own file (a path through /proc/self would name the starter's).
    saver.mProgram = std::filesystem::read_symlink("/proc/self/exe").string();
    saver.mArguments = {"--gtest_filter=PlayerProfile.AProfileSavedSurvivesARestart"};
    saver.mEnvironment = {variable};
    const TestSupport::tChildResult restart = TestSupport::fRunChild(saver);
    ASSERT_EQ(restart.fExitCode(), 0) << restart.mOutput << restart.mErrors;

    Platform::Steam::fSetRemoteStorageFolder(folder);
    Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser(Ekr::SIGN_IN_ONLINE);
    fReadStoredProfile(*user);
    tPlayerProfile player;
    ASSERT_TRUE(player.fLoadProfile(user.fGetRawPtr()));
    std::ifstream savedFile(folder + "/saved.bin", std::ios::binary);
    const std::vector<u8> saved((std::istreambuf_iterator<char>(savedFile)),
                                std::istreambuf_iterator<char>());
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(fArchiveBytes(player.fProfile()), saved);
    EXPECT_EQ(player.fProfile().fTokens(), 321u);
    EXPECT_TRUE(
        player.fCurrentHeroRecord()->fIsItemUnlocked(Ekr::tStringPtr("w"), Ekr::tStringPtr("wave_3")));

    // Read as the program reads it: a profile waiting for the user's load saves nothing, then
    // loads what the earlier run saved, and the file stays as that run left it.
    std::ifstream storedFile(folder + "/profile", std::ios::binary);
    const std::vector<u8> stored((std::istreambuf_iterator<char>(storedFile)),
                                 std::istreambuf_iterator<char>());
    Ekr::tRefCounterPtr<Ekr::tUser> bound = fLocalUser(Ekr::SIGN_IN_ONLINE);
    tPlayerProfile waiting;
    waiting.fAwaitStoredProfile();
    EXPECT_FALSE(waiting.fSaveProfile(bound.fGetRawPtr()));
    EXPECT_EQ(waiting.fLoadStoredProfile(bound.fGetRawPtr()), tPlayerProfile::eStored::cUnread);
    EXPECT_FALSE(waiting.fLoadOrResetProfile(bound.fGetRawPtr()));
    ASSERT_TRUE(fReadAsTheProgramDoes(*bound));
    EXPECT_EQ(waiting.fLoadStoredProfile(bound.fGetRawPtr()), tPlayerProfile::eStored::cLoaded);
    EXPECT_EQ(fArchiveBytes(waiting.fProfile()), saved);
    EXPECT_EQ(mQueued, 0u);
    std::ifstream again(folder + "/profile", std::ios::binary);
    EXPECT_EQ(std::vector<u8>((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
              stored);
    EXPECT_TRUE(waiting.fSaveProfile(bound.fGetRawPtr()));
}
} // namespace
} // namespace Gav
