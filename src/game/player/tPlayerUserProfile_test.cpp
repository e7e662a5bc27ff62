#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "LoadedTable.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "game/player/controls/tPlayerControlData.hpp"
#include "game/player/tPlayerHeroHost.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/profile/ProfileStorage.hpp"
#include "game/profile/tFakeProfileServices_test.hpp"
#include "game/profile/tHeroResourceBatch.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "platform/steam/SteamUser.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;

// Hears the settings a profile hands the game, and says whether a level is loaded.
class tProfileHost final : public tPlayerHost
{
public:
    tProfileHost() = default;
    // Answers while it lives.
    tScoped mInstalled{*this};
    tProfileHost(const tProfileHost&) = delete;
    tProfileHost& operator=(const tProfileHost&) = delete;

    struct tApplied
    {
        f32 mMusic, mSfx, mBrightness;
        u32 mListeningMode;
    };
    void fApplyProfileSettings(f32 music, f32 sfx, f32 brightness, u32 listeningMode) const override
    {
        mApplied.push_back({music, sfx, brightness, listeningMode});
    }
    bool fIsFrontEnd() const override { return mFrontEnd; }
    bool fLevelLoaded() const override { return mLevelLoaded; }
    tPlayer* fPrimaryPlayer() const override { return mPrimary; }
    void fRefreshPlayerHero(tPlayer& player, u32 value) const override
    {
        mHeroRefreshes.push_back({&player, value});
    }
    const Ekr::lip::tDataTableFile* fHeroDataFileOfRow(Ekr::s32 row) const override
    {
        return row >= 0 && static_cast<size_t>(row) < mHeroFiles.size() ? mHeroFiles[row] : nullptr;
    }

    mutable std::vector<tApplied> mApplied;
    mutable std::vector<std::pair<tPlayer*, u32>> mHeroRefreshes;
    std::vector<const Ekr::lip::tDataTableFile*> mHeroFiles;
    bool mFrontEnd = true;
    bool mLevelLoaded = false;
    tPlayer* mPrimary = nullptr;
};

// A local user with a viewport whose stored profile the tests choose; saves run at once.
class PlayerUserProfile : public ::testing::Test, public Ekr::tTempFolder
{
protected:
    PlayerUserProfile()
    {
        Platform::Steam::fSetRemoteStorageFolder(mFolder + "/steam");
        mProfileServices.mQueueSave = [this](Ekr::tSaveTask* task)
        {
            ++mSaves;
            Ekr::tSaveTaskPtr held(task);
            task->fStartOrFail();
            task->fWait(true);
            if (task->fHasEnded())
            {
                task->fOnFinished();
                task->mOnFinished.fFire(task);
            }
        };
    }
    ~PlayerUserProfile() override
    {
        Platform::Steam::fSetRemoteStorageFolder("");
    }

    // A signed-in local user whose storage holds the profile (or nothing), read into its cache
    // unless the binding is to read it.
    Ekr::tRefCounterPtr<Ekr::tUser> fUserWithStoredProfile(tUserProfile* stored, bool withViewport = true,
                                                           bool read = true)
    {
        Ekr::tUserInfo info;
        info.mIsLocal = 1;
        info.mSignInState = Ekr::SIGN_IN_ONLINE;
        Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(info));
        if (stored != nullptr)
        {
            Ekr::tByteArray sealed;
            EXPECT_TRUE(fSealedProfile(*stored, sealed));
            Ekr::tByteArray blob;
            fFrameProfileBlob(sealed.fBegin(), sealed.fCount(), blob);
            EXPECT_TRUE(user->fCloudProfileStore()->fWrite(blob.fBegin(), blob.fCount()));
        }
        if (read)
        {
            Ekr::tUser::fQueueProfileTask(user.fGetRawPtr(), {});
            for (u32 spins = 0; !user->fProfileLoaded() && spins < 100000; ++spins)
            {
                std::this_thread::yield();
            }
            EXPECT_TRUE(user->fProfileLoaded());
        }
        if (withViewport)
        {
            user->fSetViewport(nullptr, mViewport.fGetRawPtr());
        }
        return user;
    }

    tProfileHost mHost;
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    tFakeProfileServices mProfileServices;
    u32 mSaves = 0;
};

// Binding the user loads its stored profile, hands its settings to the game (percent as
// fractions) and grants the pending level-ups' blind boxes, saving once after them.
TEST_F(PlayerUserProfile, BindingAUserLoadsAppliesAndGrantsItsProfile)
{
    tUserProfile stored;
    stored.fSettings().mMusicVolume = 15;
    stored.fSettings().mSfxVolume = 40;
    stored.fSettings().mBrightness = 55;
    stored.fSettings().mListeningMode = 2;
    stored.fCommitSettings();
    stored.fAddTokens(77);
    stored.mPendingLevelUpRewards = 2;
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fUserWithStoredProfile(&stored);

    const tPlayerPtr player(new tPlayer(user));
    EXPECT_EQ(player->fGetUserProfile()->fTokens(), 77u);
    ASSERT_EQ(mHost.mApplied.size(), 1u);
    EXPECT_FLOAT_EQ(mHost.mApplied[0].mMusic, 0.15f);
    EXPECT_FLOAT_EQ(mHost.mApplied[0].mSfx, 0.40f);
    EXPECT_FLOAT_EQ(mHost.mApplied[0].mBrightness, 0.55f);
    EXPECT_EQ(mHost.mApplied[0].mListeningMode, 2u);
    EXPECT_EQ(player->fHeroHost().mBlindBoxesGranted, 2u);
    EXPECT_EQ(player->fGetUserProfile()->mPendingLevelUpRewards, 0u);
    EXPECT_EQ(mSaves, 1u);

    // Settings reach the game only from the primary player's user.
    const tPlayerPtr other(new tPlayer);
    mHost.mPrimary = other.fGetRawPtr();
    player->fApplyProfileSettings();
    EXPECT_EQ(mHost.mApplied.size(), 1u);
    mHost.mPrimary = player.fGetRawPtr();
    player->fApplyProfileSettings();
    EXPECT_EQ(mHost.mApplied.size(), 2u);
}

// As in the program: binding a user whose stored profile is still to be read makes it the
// profile user; the read starts with the users' update, and until it ends the player holds a
// default that it never saves. Then the stored profile is loaded, applied and its level-ups
// granted; a damaged file is kept aside and a saved default takes its place; with no file a new
// default is saved.
TEST_F(PlayerUserProfile, BindingAUserReadsItsStoredProfileBeforeAnythingIsSaved)
{
    tUserProfile stored;
    stored.fSettings().mMusicVolume = 15;
    stored.fCommitSettings();
    stored.fAddTokens(77);
    stored.mPendingLevelUpRewards = 2;
    enum class eFile
    {
        cValid,
        cDamaged,
        cNone,
    };
    const struct
    {
        eFile mFile;
        u32 mTokens;
        f32 mMusic;
        u32 mBoxes;
        bool mKeptAside;
    } cases[] = {
        {eFile::cValid, 77, 0.15f, 2, false},
        {eFile::cDamaged, 0, 1.0f, 0, true},
        {eFile::cNone, 0, 1.0f, 0, false},
    };
    const std::string storage = mFolder + "/steam";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mFile));
        std::filesystem::remove_all(storage);
        const Ekr::tRefCounterPtr<Ekr::tUser> user =
            fUserWithStoredProfile(c.mFile == eFile::cNone ? nullptr : &stored, true, false);
        if (c.mFile == eFile::cDamaged)
        {
            std::fstream file(storage + "/profile", std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(12);
            file.put('\x5A');
        }
        std::ifstream before(storage + "/profile", std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>()};
        mSaves = 0;
        mHost.mApplied.clear();

        tPlayerPtr player(new tPlayer(user));
        EXPECT_EQ(Ekr::tUser::fProfileUser(), user.fGetRawPtr());
        EXPECT_EQ(player->fGetUserProfile()->fTokens(), 0u);
        EXPECT_FALSE(player->fSaveProfile());
        player->fSetGameVar(Ekr::tStringPtr("Early"), 1);
        EXPECT_EQ(mSaves, 0u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Ekr::tUser::fProfileLoadState() != 3 && std::chrono::steady_clock::now() < deadline)
        {
            Ekr::tUser::fUpdateLocalUsers();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(Ekr::tUser::fProfileLoadState(), 3);

        EXPECT_EQ(player->fGetUserProfile()->fTokens(), c.mTokens);
        EXPECT_EQ(player->fGetUserProfile()->fGameVar(Ekr::tStringPtr("Early"), -1), -1);
        ASSERT_FALSE(mHost.mApplied.empty());
        EXPECT_FLOAT_EQ(mHost.mApplied.back().mMusic, c.mMusic);
        EXPECT_EQ(player->fHeroHost().mBlindBoxesGranted, c.mBoxes);
        // One save: the granted level-ups, or the default that replaced what did not load.
        EXPECT_EQ(mSaves, 1u);
        EXPECT_EQ(std::filesystem::exists(storage + "/profile.damaged"), c.mKeptAside);
        if (c.mKeptAside)
        {
            std::ifstream aside(storage + "/profile.damaged", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()),
                      file);
        }
        // A player bound to the user later loads what the save stored.
        player.fRelease();
        EXPECT_EQ(Ekr::tUser::fProfileUser(), nullptr);
        const tPlayerPtr next(new tPlayer(user));
        EXPECT_EQ(next->fGetUserProfile()->fTokens(), c.mTokens);
        EXPECT_EQ(next->fGetUserProfile()->mPendingLevelUpRewards, 0u);
        EXPECT_EQ(Ekr::tUser::fProfileUser(), nullptr);
    }
}

// A guest at this machine (the development guests of split-screen play) shares the signed-in
// user's storage but has no profile there: binding it reads nothing (the profile user stays the
// one whose read is under way, or none), holds a default and never saves over the stored file.
TEST_F(PlayerUserProfile, AGuestNeitherReadsNorSavesTheStoredProfile)
{
    tUserProfile stored;
    stored.fAddTokens(77);
    const Ekr::tRefCounterPtr<Ekr::tUser> owner = fUserWithStoredProfile(&stored, true, false);
    const std::string storage = mFolder + "/steam";
    std::ifstream before(storage + "/profile", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(file.empty());
    const tPlayerPtr first(new tPlayer(owner));
    ASSERT_EQ(Ekr::tUser::fProfileUser(), owner.fGetRawPtr());

    const Ekr::tRefCounterPtr<Ekr::tUser> guest(new Ekr::tUser(true));
    guest->fSetViewport(nullptr, mViewport.fGetRawPtr());
    mSaves = 0;
    const tPlayerPtr second(new tPlayer(guest));
    EXPECT_EQ(Ekr::tUser::fProfileUser(), owner.fGetRawPtr()) << "the owner's read is kept";
    EXPECT_EQ(second->fGetUserProfile()->fTokens(), 0u);
    second->fSetGameVar(Ekr::tStringPtr("Guest"), 1);
    EXPECT_FALSE(second->fSaveProfile());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Ekr::tUser::fProfileLoadState() != 3 && std::chrono::steady_clock::now() < deadline)
    {
        Ekr::tUser::fUpdateLocalUsers();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Ekr::tUser::fProfileLoadState(), 3);
    EXPECT_EQ(first->fGetUserProfile()->fTokens(), 77u) << "the owner's profile loads";
    EXPECT_EQ(second->fGetUserProfile()->fTokens(), 0u);
    EXPECT_FALSE(second->fSaveProfile());
    std::ifstream after(storage + "/profile", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), file);
}

// The owner applies a setting written on its profile at once, from the working block; a profile
// it let go of, a copy, or one kept after the player went applies nothing.
TEST_F(PlayerUserProfile, ASettingWrittenOnTheProfileIsAppliedByItsOwner)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fUserWithStoredProfile(nullptr);
    tPlayerPtr player(new tPlayer(user));
    const tUserProfilePtr first = player->fProfile().fProfilePtr();
    const std::size_t before = mHost.mApplied.size();
    first->fSettings().mMusicVolume = 50;
    first->fApplySettings();
    ASSERT_EQ(mHost.mApplied.size(), before + 1);
    EXPECT_FLOAT_EQ(mHost.mApplied.back().mMusic, 0.5f);
    EXPECT_EQ(first->fCommittedSettings().mMusicVolume, 100) << "committing is left to the options";

    const tUserProfile copy = *first;
    copy.fApplySettings();
    player->fSetUserProfile(tUserProfilePtr(new tUserProfile));
    first->fApplySettings();
    EXPECT_EQ(mHost.mApplied.size(), before + 1);
    const tUserProfilePtr second = player->fProfile().fProfilePtr();
    second->fApplySettings();
    EXPECT_EQ(mHost.mApplied.size(), before + 2);
    EXPECT_FLOAT_EQ(mHost.mApplied.back().mMusic, 1.0f);

    player.fRelease();
    second->fApplySettings();
    EXPECT_EQ(mHost.mApplied.size(), before + 2);
}

// A profile bringing new hero records has the level logic refresh the player's hero (value 1):
// once when a user's stored profile is bound, once per replacing profile, and not for the
// profile the player let go of.
TEST_F(PlayerUserProfile, NewHeroRecordsRefreshThePlayersHero)
{
    tUserProfile stored;
    stored.fAddTokens(77);
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fUserWithStoredProfile(&stored);
    const tPlayerPtr player(new tPlayer(user));
    using tRefresh = std::pair<tPlayer*, u32>;
    ASSERT_EQ(mHost.mHeroRefreshes, (std::vector<tRefresh>{{player.fGetRawPtr(), 1u}}));
    const tUserProfilePtr first = player->fProfile().fProfilePtr();
    player->fSetUserProfile(tUserProfilePtr(new tUserProfile));
    EXPECT_EQ(mHost.mHeroRefreshes.size(), 2u);
    first->fReportHeroRecordsChanged();
    EXPECT_EQ(mHost.mHeroRefreshes.size(), 2u);
    player->fGetUserProfile()->fReportHeroRecordsChanged();
    EXPECT_EQ(mHost.mHeroRefreshes.size(), 3u);

    // Outside the front end the level logic refreshes nothing.
    mHost.mFrontEnd = false;
    player->fGetUserProfile()->fReportHeroRecordsChanged();
    player->fSetUserProfile(tUserProfilePtr(new tUserProfile));
    EXPECT_EQ(mHost.mHeroRefreshes.size(), 3u);
}

// A new profile and every unlock count the toy sets: the heroes whose items are all unlocked
// (fully), some of them (partly), those of the core heroes (unlocked by default) apart, and the
// items unlocked; the "all" statistics once every hero, or every core hero, is complete.
TEST_F(PlayerUserProfile, UnlocksCountTheToySetsOfEveryHero)
{
    const Ekr::Testing::tLoadedTable heroes(R"(
[table Heros]
row    | UnlockedByDefault:b
usa    | true
german | false
)");
    const Ekr::Testing::tLoadedTable usaItems("[table p0]\nrow | Cost:n\nperk1 | 1\n[table w]\nrow | Cost:n\nwave1 | 1\n");
    const Ekr::Testing::tLoadedTable germanItems("[table w]\nrow | Cost:n\nwave1 | 1\n");
    ASSERT_TRUE(heroes.fOk() && usaItems.fOk() && germanItems.fOk());
    tHeroTable::fInstance().fSetTable(heroes.fFile().fFindTable(Ekr::tStringPtr("Heros")));
    mHost.mHeroFiles = {&usaItems.fFile(), &germanItems.fFile()};

    const tPlayerPtr player(new tPlayer);
    player->fSetUserProfile(tUserProfilePtr(new tUserProfile));
    const auto counts = [&]
    {
        std::vector<f32> values;
        for (const char* id :
             {"SESSION_STATS_TOY_SETS_FULLY_UNLOCKED", "SESSION_STATS_CORE_TOY_SETS_FULLY_UNLOCKED",
              "SESSION_STATS_TOY_SETS_PARTIALLY_UNLOCKED", "SESSION_STATS_CORE_TOY_SETS_PARTIALLY_UNLOCKED",
              "SESSION_STATS_TOYS_UNLOCKED", "SESSION_STATS_ALL_CORE_TOY_SETS_FULLY_UNLOCKED",
              "SESSION_STATS_ALL_TOY_SETS_FULLY_UNLOCKED"})
        {
            values.push_back(player->fStats().fStat(Ekr::tStringPtr(id)));
        }
        return values;
    };
    EXPECT_EQ(counts(), (std::vector<f32>{0, 0, 0, 0, 0, 0, 0}));
    const Ekr::tStringPtr usa("usa");
    const Ekr::tStringPtr german("german");
    player->fHeroProgress().fUnlockHeroItem(usa, Ekr::tStringPtr("w"), Ekr::tStringPtr("wave1"));
    EXPECT_EQ(counts(), (std::vector<f32>{0, 0, 1, 1, 1, 0, 0}));
    player->fHeroProgress().fUnlockHeroItem(german, Ekr::tStringPtr("w"), Ekr::tStringPtr("wave1"));
    EXPECT_EQ(counts(), (std::vector<f32>{1, 0, 1, 1, 2, 0, 0}));
    player->fHeroProgress().fUnlockHeroItem(usa, Ekr::tStringPtr("p0"), Ekr::tStringPtr("perk1"));
    EXPECT_EQ(counts(), (std::vector<f32>{2, 1, 0, 0, 3, 1, 1}));

    // A profile taken is counted at once.
    player->fSetUserProfile(tUserProfilePtr(new tUserProfile));
    EXPECT_EQ(counts(), (std::vector<f32>{0, 0, 0, 0, 0, 0, 0}));
    mHost.mHeroFiles.clear();
    tHeroTable::fInstance().fSetTable(nullptr);
}

// The current hero's files are requested for a user with storage, anew when the hero changes;
// a user with neither storage nor an online identity, or no depot, requests nothing.
TEST_F(PlayerUserProfile, TheCurrentHerosResourcesArePreloaded)
{
    const Ekr::Testing::tLoadedTable heroes(R"(
[table Heros]
row    | HeroTable:f             | Ekrml:f
usa    | DataTables/Hero_USA.tab | heroes/usa.ekrml
german | DataTables/Hero_GER.tab | heroes/german.ekrml
)");
    ASSERT_TRUE(heroes.fOk()) << heroes.fError();
    tHeroTable::fInstance().fSetTable(heroes.fFile().fFindTable(Ekr::tStringPtr("Heros")));
    Ekr::tResourceDepot depot;
    Ekr::fSetSceneDepot(&depot);
    const auto paths = [](const tPlayer& player)
    {
        std::vector<std::string> texts;
        const auto* batch = static_cast<const tHeroResourceBatch*>(player.fControlData().mHeroResourceBatch.fGetRawPtr());
        for (const Ekr::tFilePathPtr& path : batch != nullptr ? batch->fPaths() : std::vector<Ekr::tFilePathPtr>{})
        {
            texts.emplace_back(path.fView());
        }
        return texts;
    };

    const tPlayerPtr player(new tPlayer(fUserWithStoredProfile(nullptr)));
    ASSERT_EQ(player->fGetUserProfile()->fSelectedHeroKey().fView(), "usa");
    EXPECT_EQ(paths(*player), (std::vector<std::string>{std::string(Ekr::tFilePathPtr("DataTables/Hero_USA.tab").fView()),
                                                        std::string(Ekr::tFilePathPtr("heroes/usa.ekrml").fView())}));
    const Ekr::tRefCounterPtr<Ekr::tRefCounter> first = player->fControlData().mHeroResourceBatch;
    player->fSelectHero(Ekr::tStringPtr("german"));
    EXPECT_NE(player->fControlData().mHeroResourceBatch, first);
    EXPECT_EQ(paths(*player).size(), 2u);
    EXPECT_EQ(paths(*player).at(1), std::string(Ekr::tFilePathPtr("heroes/german.ekrml").fView()));

    Ekr::tUserInfo remote;
    const tPlayerPtr offline(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(remote))));
    offline->fPreloadHeroResources();
    EXPECT_FALSE(offline->fControlData().mHeroResourceBatch);
    Ekr::fSetSceneDepot(nullptr);
    const tPlayerPtr noDepot(new tPlayer(fUserWithStoredProfile(nullptr)));
    EXPECT_FALSE(noDepot->fControlData().mHeroResourceBatch);
    tHeroTable::fInstance().fSetTable(nullptr);
}

// Every profile the player takes holds a record for each hero of the hero table, on its row;
// a stored record keeps what it holds and finds its row again in a table whose rows moved; the
// first hero is selected only when the profile selects none.
TEST_F(PlayerUserProfile, ATakenProfileHasARecordForEveryHeroOfTheTable)
{
    const Ekr::Testing::tLoadedTable file(R"(
[table Heros]
row    | UnitID:s
usa    | GI
german | KAISER
)");
    ASSERT_TRUE(file.fOk()) << file.fError();
    tHeroTable::fInstance().fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("Heros")));

    tUserProfile stored;
    tHeroConfigInfoPtr storedConfig(new tHeroConfigInfo);
    storedConfig->fSetRow(0, Ekr::tStringPtr("german"));
    stored.mHeroRecords[Ekr::tStringPtr("german")] = tHeroRecordPtr(new tHeroRecord(storedConfig));
    stored.fHeroRecord(Ekr::tStringPtr("german"))->fConfig().fAddXP(30);
    stored.fSetSelectedHeroKey(Ekr::tStringPtr("german"));
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fUserWithStoredProfile(&stored);
    const tPlayerPtr player(new tPlayer(user));

    const tUserProfile& loaded = *player->fGetUserProfile();
    ASSERT_EQ(loaded.mHeroRecords.size(), 2u);
    const tHeroRecord* const german = loaded.fHeroRecord(Ekr::tStringPtr("german"));
    const tHeroRecord* const usa = loaded.fHeroRecord(Ekr::tStringPtr("usa"));
    ASSERT_TRUE(german != nullptr && usa != nullptr);
    EXPECT_EQ(german->fConfig().fRow(), 1) << "row 0 was stored; the table has german on row 1";
    EXPECT_EQ(german->fConfig().fXP(), 30u);
    EXPECT_EQ(usa->fConfig().fRow(), 0);
    EXPECT_EQ(usa->fConfig().fHeroKey().fView(), "usa");
    EXPECT_EQ(loaded.fSelectedHeroKey().fView(), "german");

    player->fResetProfile();
    EXPECT_EQ(player->fGetUserProfile()->mHeroRecords.size(), 2u);
    EXPECT_EQ(player->fGetUserProfile()->fSelectedHeroKey().fView(), "usa");
    tHeroTable::fInstance().fSetTable(nullptr);

    // Without a hero table a new profile holds no hero.
    player->fResetProfile();
    EXPECT_TRUE(player->fGetUserProfile()->mHeroRecords.empty());
    EXPECT_TRUE(player->fGetUserProfile()->fSelectedHeroKey().fEmpty());
}

// The reload command reads the primary player's stored profile again: what changed since is
// gone once the main thread hands the read bytes to the player.
TEST_F(PlayerUserProfile, TheReloadCommandReadsThePrimaryPlayersProfileAgain)
{
    tUserProfile stored;
    stored.fAddTokens(77);
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fUserWithStoredProfile(&stored);
    const tPlayerPtr player(new tPlayer(user));
    mHost.mPrimary = player.fGetRawPtr();
    player->fGetUserProfile()->fAddTokens(10);
    ASSERT_EQ(player->fGetUserProfile()->fTokens(), 87u);
    Ekr::tDevVarBase* const command = Ekr::tDevMenu::fInstance().fFindVariable("AAACheats_ReloadProfile");
    ASSERT_NE(command, nullptr);
    command->fSetFromText("");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (player->fGetUserProfile()->fTokens() != 77u && std::chrono::steady_clock::now() < deadline)
    {
        Ekr::tUser::fUpdateLocalUsers();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(player->fGetUserProfile()->fTokens(), 77u);
    mHost.mPrimary = nullptr;
}

// Nothing stored: a default profile is saved at once. A user without a viewport loads nothing.
TEST_F(PlayerUserProfile, AMissingProfileIsReplacedByASavedDefaultAndViewportlessUsersLoadNothing)
{
    const tPlayerPtr player(new tPlayer(fUserWithStoredProfile(nullptr)));
    EXPECT_EQ(mSaves, 1u);
    // The reset applies the default's settings, and the load applies them once more.
    ASSERT_FALSE(mHost.mApplied.empty());
    EXPECT_FLOAT_EQ(mHost.mApplied.back().mBrightness, 0.30f);
    EXPECT_EQ(mHost.mApplied.back().mListeningMode, 1u);

    tUserProfile stored;
    stored.fAddTokens(9);
    const tPlayerPtr blind(new tPlayer(fUserWithStoredProfile(&stored, false)));
    EXPECT_EQ(blind->fGetUserProfile()->fTokens(), 0u);
    EXPECT_EQ(mSaves, 1u);
}

// The session statistics read the profile's long-term values through the player, also after
// the profile was replaced.
TEST_F(PlayerUserProfile, SessionStatisticsReadTheCurrentProfilesLongTermValues)
{
    const tPlayerPtr player(new tPlayer);
    const Ekr::tStringPtr kills("SESSION_STATS_TEST_KILLS");
    tUserProfilePtr profile(new tUserProfile);
    profile->fAddHeroRecord(Ekr::tStringPtr("hero_a")).fAddStat(kills, 4.0f);
    profile->fAddHeroRecord(Ekr::tStringPtr("hero_b")).fAddStat(kills, 6.0f);
    profile->fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));
    player->fSetUserProfile(profile);
    player->fStats().fIncStat(kills, 1.0f);
    EXPECT_FLOAT_EQ(player->fStats().fAggStat(kills, "Sum"), 10.0f);
    EXPECT_FLOAT_EQ(player->fStats().fAggStat(kills, "HeroSum"), 4.0f);
    EXPECT_FLOAT_EQ(player->fStats().fAggStat(kills, "Session+Sum"), 11.0f);
    EXPECT_TRUE(player->fStats().fHasStat(kills));

    // A new level's statistics read the profile too; a profile put back to default has none.
    player->fNewSessionStats();
    EXPECT_FLOAT_EQ(player->fStats().fAggStat(kills, "Sum"), 10.0f);
    player->fSetUserProfile({});
    EXPECT_FLOAT_EQ(player->fStats().fAggStat(kills, "Sum"), 0.0f);
}

// Levels gained through the player: the tokens count as purchased in the session statistics,
// the HUD hears the level-up, and a purchase counts a direct unlock.
TEST_F(PlayerUserProfile, HeroProgressReachesTheSessionStatisticsAndTheHud)
{
    const tPlayerPtr player(new tPlayer);
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));
    profile.fAddHeroRecord(Ekr::tStringPtr("hero_a"));
    // Levels 2 and 3 at 100 and 250 points, granting 5 and 7 tokens.
    const Ekr::Testing::tLoadedTable experience("[table Levels]\nrow | XP:n | Reward:n\n"
                                                "l1 | 100 | 0\nl2 | 150 | 5\nl3 | 0 | 7\n");
    ASSERT_TRUE(experience.fOk()) << experience.fError();
    tHeroConfigInfo::fSetExperienceTable(&experience.fFile());

    player->fHeroProgress().fAddHeroXP(300);
    EXPECT_EQ(profile.fTokens(), 12u);
    EXPECT_FLOAT_EQ(player->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_TOKENS_PURCHASED")), 12.0f);
    EXPECT_EQ(profile.mPendingLevelUpRewards, 2u);
    ASSERT_EQ(player->fHeroHost().mLevelUpMessages.size(), 1u);
    EXPECT_EQ(player->fHeroHost().mLevelUpMessages[0].mHeroName, "hero_a");
    EXPECT_EQ(player->fHeroHost().mLevelUpMessages[0].mLevel, 3u);

    EXPECT_TRUE(player->fHeroProgress().fPurchaseUnlock(10, Ekr::tStringPtr("hero_a"), Ekr::tStringPtr("w"),
                                                        Ekr::tStringPtr("wave_1")));
    EXPECT_EQ(profile.fTokens(), 2u);
    EXPECT_FLOAT_EQ(player->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_DIRECT_UNLOCKS_PURCHASED")), 1.0f);
    EXPECT_EQ(player->fHeroHost().mHeroDataChanges, 1u);
    tHeroConfigInfo::fSetExperienceTable(nullptr);
}

// A kill gives the player's hero the experience of the victim's unit type: an infantry unit
// (type 3) 40 points, a turret (type 1) none, a type past the list none.
TEST_F(PlayerUserProfile, KillsGiveTheHeroTheExperienceOfTheVictimsType)
{
    const Ekr::Testing::tLoadedTable experience("[table Levels]\nrow | XP:n | Reward:n\nl1 | 100 | 0\nl2 | 0 | 3\n"
                                                "[table Awards]\nrow | XP:n\nINFANTRY | 40\nTURRET | 0\n");
    ASSERT_TRUE(experience.fOk()) << experience.fError();
    tHeroConfigInfo::fSetExperienceTable(&experience.fFile());
    const tPlayerPtr player(new tPlayer);
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));
    const tHeroConfigInfo& config = profile.fAddHeroRecord(Ekr::tStringPtr("hero_a")).fConfig();
    tKillContext context;
    context.mKiller = player.fGetRawPtr();
    for (const Ekr::s32 type : {1, 3, 99, 3, 3})
    {
        tKillVictim victim;
        victim.mType = type;
        player->fOnKill(context, 0, victim, false, 1);
    }
    EXPECT_EQ(config.fXP(), 120u);
    EXPECT_EQ(config.fLevel(), 2u);
    EXPECT_EQ(profile.fTokens(), 3u);
    tHeroConfigInfo::fSetExperienceTable(nullptr);
}

// A local player's level start in a loaded level takes back the experience and tokens gained
// since the level began; outside a loaded level nothing changes.
TEST_F(PlayerUserProfile, LevelReadyRestoresStartExperienceAndTokens)
{
    const tPlayerPtr player(new tPlayer(fUserWithStoredProfile(nullptr)));
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));
    tHeroConfigInfo& config = profile.fAddHeroRecord(Ekr::tStringPtr("hero_a")).fConfig();
    config.fAddXP(40);
    config.fMarkLevelStart();
    profile.mOriginalSilverTokens = 3;
    config.fAddXP(25);
    profile.mSilverTokens = 8;

    player->fOnLevelReady();
    EXPECT_EQ(config.fXP(), 65u);
    EXPECT_EQ(profile.mSilverTokens, 8u);
    mHost.mLevelLoaded = true;
    player->fOnLevelReady();
    EXPECT_EQ(config.fXP(), 40u);
    EXPECT_EQ(profile.mSilverTokens, 3u);
}
// The stored device is the chooser's until a choice ends: the user's storage becomes device 0
// in the profile, which is saved; a player without storage is told that none was chosen.
TEST_F(PlayerUserProfile, AChoiceOfSaveDeviceEndsAtTheNextTickAndIsStored)
{
    tUserProfile stored;
    stored.mStorageDeviceId = 5;
    const tPlayerPtr player(new tPlayer(fUserWithStoredProfile(&stored)));
    EXPECT_TRUE(player->fDidChooseSaveDeviceId());
    EXPECT_FALSE(player->fNeedsToChooseSaveDevice());
    const u32 saves = mSaves;

    player->fTick(0.0f);
    EXPECT_EQ(player->mDeviceSelections.fCount(), 0u);
    player->fChooseSaveDeviceId(0);
    player->fTick(0.0f);
    ASSERT_EQ(player->mDeviceSelections.fCount(), 1u);
    EXPECT_EQ(player->mDeviceSelections[0], 1u);
    EXPECT_EQ(player->fGetUserProfile()->mStorageDeviceId, 0);
    EXPECT_EQ(mSaves, saves + 1);
    player->fTick(0.0f);
    EXPECT_EQ(player->mDeviceSelections.fCount(), 1u);

    const tPlayerPtr remote(new tPlayer);
    remote->fChooseSaveDeviceId(0);
    remote->fTick(0.0f);
    ASSERT_EQ(remote->mDeviceSelections.fCount(), 1u);
    EXPECT_EQ(remote->mDeviceSelections[0], 0u);
    EXPECT_EQ(remote->mDoesntWantRewind, 1u);
    EXPECT_FALSE(remote->fDidChooseSaveDeviceId());
    EXPECT_EQ(mSaves, saves + 1);
}
// A content update's save reports how it ended: done for a written profile, failed for a save
// that could not start.
TEST_F(PlayerUserProfile, AContentUpdatesSaveFinishesTheUpdate)
{
    const tPlayerPtr player(new tPlayer(fUserWithStoredProfile(nullptr)));
    player->fSaveProfileForContentUpdate();
    ASSERT_EQ(player->mContentUpdatesFinished.fCount(), 1u);
    EXPECT_EQ(player->mContentUpdatesFinished[0], 1u);

    tPlayerProfile::fSetSavingEnabled(false);
    player->fSaveProfileForContentUpdate();
    tPlayerProfile::fSetSavingEnabled(true);
    ASSERT_EQ(player->mContentUpdatesFinished.fCount(), 2u);
    EXPECT_EQ(player->mContentUpdatesFinished[1], 0u);
}

// Only a local player whose user has an online identity shows a boss stage, counted from 1.
TEST_F(PlayerUserProfile, BossStagesShowForOnlineLocalPlayers)
{
    const Ekr::tStringPtr text("Boss_Stage_Title");
    const tPlayerPtr remote(new tPlayer);
    remote->fShowBossStageNumber(text, 0);
    EXPECT_TRUE(remote->fHeroHost().mMenuMessages.empty());

    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = Ekr::SIGN_IN_ONLINE;
    const tPlayerPtr offline(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    offline->fShowBossStageNumber(text, 0);
    EXPECT_TRUE(offline->fHeroHost().mMenuMessages.empty());

    info.mUserId = 76561198000000001ull;
    const tPlayerPtr online(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    online->fShowBossStageNumber(text, 2);
    ASSERT_EQ(online->fHeroHost().mMenuMessages.size(), 1u);
    EXPECT_EQ(online->fHeroHost().mMenuMessages[0].mId, 57u);
    EXPECT_EQ(online->fHeroHost().mMenuMessages[0].mTexts,
              (std::vector<std::string>{"Boss_Stage_Title", "Boss_Stage_Number number=3"}));
}
// Changing hero stores the session's values in the old hero's record: only the rows with 0 in
// column 5 that the session holds. The current hero changes nothing.
TEST_F(PlayerUserProfile, ChangingHeroStoresTheSessionInTheOldHero)
{
    const Ekr::Testing::tLoadedTable table(R"(
[table SessionStat]
row                | A:n | B:n | C:n | D:n | E:n | SessionOnly:n
SESSION_STATS_KEPT | 0   | 0   | 0   | 0   | 0   | 0
SESSION_STATS_ONLY | 0   | 0   | 0   | 0   | 0   | 1
SESSION_STATS_NONE | 0   | 0   | 0   | 0   | 0   | 0
)");
    ASSERT_TRUE(table.fOk()) << table.fError();
    tGameSessionStats::fSetSessionStatsTable({}, table.fFile().fFindTable(Ekr::tStringPtr("SessionStat")));
    const tPlayerPtr player(new tPlayer(fUserWithStoredProfile(nullptr)));
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));
    tHeroRecord& hero = profile.fAddHeroRecord(Ekr::tStringPtr("hero_a"));
    player->fStats().fIncStat(Ekr::tStringPtr("SESSION_STATS_KEPT"), 3.0f);
    player->fStats().fIncStat(Ekr::tStringPtr("SESSION_STATS_ONLY"), 4.0f);

    player->fSelectHero(Ekr::tStringPtr("hero_a"));
    EXPECT_EQ(hero.fStat(Ekr::tStringPtr("SESSION_STATS_KEPT")), nullptr);

    player->fSelectHero(Ekr::tStringPtr("hero_b"));
    EXPECT_EQ(profile.fSelectedHeroKey().fView(), "hero_b");
    const Ekr::tStringPtr kept("SESSION_STATS_KEPT");
    EXPECT_FLOAT_EQ(hero.fStatTotal(kept), 3.0f);
    EXPECT_EQ(hero.fStat(Ekr::tStringPtr("SESSION_STATS_ONLY")), nullptr);
    EXPECT_EQ(hero.fStat(Ekr::tStringPtr("SESSION_STATS_NONE")), nullptr);
    // The player starts the new hero with fresh statistics.
    EXPECT_FLOAT_EQ(player->fStats().fStat(kept), 0.0f);

    // Stores repeat (every idle frame of the front end): the record takes only what the session
    // gained since the last store (3 + 4 + 1), its best the session's value (5, not a gain).
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));
    player->fStats().fIncStat(kept, 4.0f);
    player->fStoreStatsInCurrentHero();
    player->fStoreStatsInCurrentHero();
    EXPECT_FLOAT_EQ(hero.fStatTotal(kept), 7.0f);
    player->fStats().fIncStat(kept, 1.0f);
    player->fStoreStatsInCurrentHero();
    EXPECT_FLOAT_EQ(hero.fStatTotal(kept), 8.0f);
    EXPECT_FLOAT_EQ(hero.fStat(kept)->mBest, 5.0f);
    tGameSessionStats::fSetSessionStatsTable({}, nullptr);
}
} // namespace
} // namespace Gav
