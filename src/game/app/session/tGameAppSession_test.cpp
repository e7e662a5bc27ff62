#include "game/app/session/tGameAppSession.hpp"

#include "game/app/GameNetworkHandOver.hpp"
#include "game/app/session/tSystemMenu.hpp"
#include "game/app/session/tGameSessionHost.hpp"
#include "game/multiplayer/tAppNotification.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/app/replay/tReplayReader.hpp"
#include "engine/app/replay/tReplayWriter.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tRefCounterPtr;
using Ekr::tUser;

// A user whose previous and current sign-in states are the given ones, with a gamepad of its
// own.
tRefCounterPtr<tUser> fUser(Ekr::s32 previous, Ekr::s32 current, Ekr::u64 id = 0)
{
    Ekr::tUserInfo info;
    info.mPrevSignInState = previous;
    info.mSignInState = current;
    tRefCounterPtr<tUser> user(new tUser(info));
    // The record's id is set afterwards: an id would make the user online.
    const_cast<Ekr::tUserInfo&>(user->fInfo()).mUserId = id;
    tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(user.fGetRawPtr(), Ekr::tGamepad::cHistorySize));
    EXPECT_TRUE(user->fBindGamepad(pad.fGetRawPtr()));
    return user;
}

// The application as the session sees it, writing down what it is asked to do.
class tHost final : public tGameSessionHost
{
public:
    void fSetSimulationRunning(bool running) override { mRunning = running; }
    bool fSimulationRunning() const override { return mRunning; }
    void fPause(bool paused) override { fNote(paused ? "pause" : "unpause"); }
    void fSetFixedFrameStep(Ekr::f32 seconds) override { mFrameStep = seconds; }
    void fExitGame() override { fNote("exit"); }
    Ekr::tFilePathPtr fAppFolder() const override { return mFolder; }
    Ekr::u32 fGameSettingsFlags() const override { return mSettingsFlags; }
    Ekr::u32 fPlayerCount() const override { return static_cast<Ekr::u32>(mUsers.size()); }
    tUser* fPlayerUser(Ekr::u32 index) const override
    {
        return index < mUsers.size() ? mUsers[index].fGetRawPtr() : nullptr;
    }
    Ekr::u32 fLocalPlayerCount() const override { return static_cast<Ekr::u32>(mUsers.size()); }
    Ekr::s32 fPrimaryPlayerIndex() const override { return mUsers.empty() ? -1 : 0; }
    bool fHasJoiningPlayer() const override { return mJoining; }
    void fForcePlayerLeave(Ekr::u32 index) override { fNote("leave" + std::to_string(index)); }
    void fForceAllPlayersLeave() override { fNote("leaveAll"); }
    Ekr::s32 fCurrentMapType() const override { return mMapType; }
    bool fCurrentLevelOnline() const override { return false; }
    void fStartPendingLevelLoad() override { fNote("load"); }
    void fReturnToFrontEnd() override { fNote("frontEnd"); }
    void fShowErrorDialog(Ekr::u32 kind, Ekr::u32 low, Ekr::u32) override
    {
        fNote("error" + std::to_string(kind) + ":" + std::to_string(low));
    }
    void fForfeitMatchTo(Ekr::s32 team) override { fNote("forfeitTo" + std::to_string(team)); }
    tSystemMenu* fSystemMenu() const override { return mHasMenu ? &mMenu : nullptr; }
    tPlayer* fPlayerAt(Ekr::u32 index) const override
    {
        return index < mPlayers.size() ? mPlayers[index].fGetRawPtr() : nullptr;
    }
    Ekr::tScriptObject fUiRootScript() const override { return mUiRoot; }
    Ekr::s32 fNetworkState() const override { return mNetState; }
    void fLeaveSessions() override { fNote("leaveSessions"); }
    void fExitMultiplayer() override { fNote("exitMultiplayer"); }

    void fNote(const std::string& what) { mJournal += (mJournal.empty() ? "" : " ") + what; }
    std::string fTake() { return std::exchange(mJournal, std::string()); }
    // The keys of the open dialogs, one text per dialog: "title/message/...".
    std::vector<std::string> fDialogKeys() const
    {
        std::vector<std::string> out;
        for (const tSystemMenuDialog* dialog : mMenu.fDialogs())
        {
            std::string keys;
            for (const Ekr::tStringPtr& key : dialog->mKeys)
            {
                keys += (keys.empty() ? "" : "/") + std::string(key.fView());
            }
            out.push_back(keys);
        }
        return out;
    }

    std::vector<tRefCounterPtr<tUser>> mUsers;
    bool mRunning = false;
    bool mJoining = false;
    bool mHasMenu = true;
    Ekr::s32 mMapType = 1;
    Ekr::s32 mNetState = 0;
    Ekr::f32 mFrameStep = 0.0f;
    Ekr::tFilePathPtr mFolder;
    Ekr::u32 mSettingsFlags = 0;
    Ekr::tScriptObject mUiRoot;
    mutable tSystemMenu mMenu;
    std::vector<tPlayerPtr> mPlayers{tPlayerPtr(new tPlayer), tPlayerPtr(new tPlayer)};
    std::string mJournal;
};

class GameAppSession : public ::testing::Test
{
protected:
    GameAppSession()
    {
        mHost.mUsers = {fUser(3, 3), fUser(3, 3)};
        mSession.fSetHost(&mHost);
    }

    tHost mHost;
    tGameAppSession mSession;
};

// The sign-in watch's table: a change to 0 signs out, from 0 signs in, losing or gaining the
// online half of the same kind of sign-in is an event, any other change is none.
TEST(GameAppSessionSignIn, EachChangeOfStatePostsItsEvent)
{
    struct
    {
        Ekr::s32 mPrevious;
        Ekr::s32 mCurrent;
        Ekr::u32 mEvent;
    } const cases[] = {
        {1, 3, tGameAppSession::cNoEvent},         {3, 1, tGameAppSession::cNoEvent},
        {2, 4, tGameAppSession::cNoEvent},         {1, 4, tGameAppSession::cNoEvent},
        {3, 3, tGameAppSession::cNoEvent},         {4, 3, tGameAppSession::cOnPlayerNoLive},
        {2, 1, tGameAppSession::cOnPlayerNoLive},  {3, 4, tGameAppSession::cOnPlayerYesLive},
        {1, 2, tGameAppSession::cOnPlayerYesLive}, {3, 0, tGameAppSession::cOnPlayerSignOut},
        {2, 0, tGameAppSession::cOnPlayerSignOut}, {0, 2, tGameAppSession::cOnPlayerSignIn},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tGameAppSession::fSignInEvent(c.mPrevious, c.mCurrent), c.mEvent)
            << c.mPrevious << " -> " << c.mCurrent;
    }
    EXPECT_EQ(tGameAppSession::cOnPlayerSignOut, 65555u);
    EXPECT_EQ(tGameAppSession::cOnPlayerNoLive, 65553u);
}

// The eight generators are seeded from eight draws of the subjective generator in index order:
// a draw k / 2^23 gives the seed k x 2^9.
TEST(GameAppSessionSeeds, EightDistinctSeedsInIndexOrder)
{
    Ekr::tRandom& subjective = Ekr::tRandom::fSubjectiveRand();
    const Ekr::u32 saved = subjective.fState();
    subjective.fSetState(20260101u);
    Ekr::u32 state = 20260101u;
    Ekr::u32 expected[tGameAppSession::cLevelTableCount];
    for (Ekr::u32& seed : expected)
    {
        state = state * 1103515245u + 12345u;
        seed = (state & 0x7FFFFFu) << 9;
    }
    const tGameAppSession session;
    subjective.fSetState(saved);
    for (Ekr::u32 i = 0; i < tGameAppSession::cLevelTableCount; ++i)
    {
        EXPECT_EQ(session.mLevelTableRandoms[i].fState(), expected[i]) << i;
        for (Ekr::u32 j = 0; j < i; ++j)
        {
            EXPECT_NE(expected[i], expected[j]);
        }
    }
}

// A sign-out posted while a level loads waits for the first tick after gameplay begins with no
// user joining; the primary player's dialog returns everyone to the title screen when closed.
TEST_F(GameAppSession, SignOutWhileLoadingShowsOnceGameplayBegins)
{
    mSession.fEndGameplay(1);
    mHost.fTake();
    mHost.mUsers[0] = fUser(3, 0);
    mSession.fOnLocalUsersChanged();
    mSession.fTick(0.0f);
    EXPECT_EQ(mSession.fPendingAppEvents().fCount(), 1u);
    EXPECT_TRUE(mHost.fDialogKeys().empty());

    mSession.fBeginGameplay();
    mHost.mJoining = true;
    mSession.fTick(0.0f);
    EXPECT_TRUE(mHost.fDialogKeys().empty()) << "a joining user keeps the session busy";
    mHost.mJoining = false;
    mSession.fTick(0.0f);
    EXPECT_EQ(mSession.fPendingAppEvents().fCount(), 0u);
    ASSERT_EQ(mHost.fDialogKeys(), std::vector<std::string>{"Active_Profile_Signout/Returned_Titlescreen"});
    EXPECT_EQ(mHost.mMenu.fDialogs().front()->mHasOwner, 0u);
    EXPECT_EQ(mHost.fTake(), "leaveSessions pause");
    ASSERT_TRUE(mHost.mMenu.fCloseDialog());
    EXPECT_EQ(mHost.fTake(), "leaveAll frontEnd unpause");
}

// In the front end another player's sign-out shows nothing: that player leaves at once and the
// front end stays; in a level the same sign-out returns to the main menu after a dialog.
TEST_F(GameAppSession, OtherPlayersSignOutDependsOnTheFrontEnd)
{
    mHost.mMapType = 0;
    mSession.fPostAppEvent(tGameAppSession::cOnPlayerSignOut, 1);
    EXPECT_TRUE(mHost.fDialogKeys().empty());
    EXPECT_EQ(mHost.fTake(), "leave1 unpause");

    mHost.mMapType = 3;
    mSession.fPostAppEvent(tGameAppSession::cOnPlayerSignOut, 1);
    ASSERT_EQ(mHost.fDialogKeys(), std::vector<std::string>{"Active_Profile_Signout/Returned_Mainmenu"});
    mHost.mMenu.fCloseDialog();
    EXPECT_EQ(mHost.fTake(), "leaveSessions pause leave1 frontEnd unpause");

    // Without a system menu the event is dropped.
    mHost.mHasMenu = false;
    mSession.fPostAppEvent(tGameAppSession::cOnPlayerSignOut, 0);
    EXPECT_EQ(mHost.fTake(), "");
}

// User events of one frame are shown on consecutive frames, oldest first, only while the
// simulation runs.
TEST_F(GameAppSession, UserEventsShowOnePerFrameWhileTheSimulationRuns)
{
    mSession.fPostUserEvent(7, 11, 0);
    mSession.fPostUserEvent(8, 12, 0);
    mSession.fTick(0.0f);
    EXPECT_EQ(mHost.fTake(), "") << "posted events wait for the input tick";
    mSession.fTickInput();
    mHost.mRunning = false;
    mSession.fTick(0.0f);
    EXPECT_EQ(mHost.fTake(), "");
    mHost.mRunning = true;
    mSession.fTick(0.0f);
    EXPECT_EQ(mHost.fTake(), "error7:11");
    mSession.fTick(0.0f);
    EXPECT_EQ(mHost.fTake(), "error8:12");
    mSession.fTick(0.0f);
    EXPECT_EQ(mHost.fTake(), "");
}

// A recorded run replays to the same frames from its file; once they run out the program ends,
// and the replay's seed is the synchronised generator's at the level's start. The file is named
// after the primary player's user id in hexadecimal and holds the start record in blob 0.
TEST_F(GameAppSession, ARecordedRunReplaysItsFrames)
{
    const Ekr::tTempFolder folder;
    mHost.mFolder = Ekr::tFilePathPtr("rec");
    mHost.mSettingsFlags = 4;
    mHost.mUsers = {fUser(3, 3, 0xAB12), fUser(3, 3, 0x100000007ull)};
    Ekr::tRandom::fSeedObjectiveRand(99u);
    {
        const Ekr::tScopedDevVar record("Game_Record", "true");
        mSession.fBeginGameplay();
    }
    ASSERT_NE(mSession.fReplayWriter(), nullptr);
    ASSERT_TRUE(mSession.fReplayWriter()->fIsOpen());
    // Engine paths keep their letters in lower case.
    EXPECT_EQ(mSession.fReplayWriter()->fPath().fView(), "rec\\r__ab12.rply");
    EXPECT_FLOAT_EQ(mHost.mFrameStep, 1.0f / 30.0f);
    // More frames than one chunk holds, so a flush in the middle is replayed too.
    constexpr Ekr::u32 cFrames = 13;
    std::vector<Ekr::u32> recorded;
    for (Ekr::u32 frame = 1; frame <= cFrames; ++frame)
    {
        for (Ekr::u32 player = 0; player < 2; ++player)
        {
            Ekr::tGamepadState state;
            state.mButtons = frame * 10 + player;
            mHost.mUsers[player]->fPushGamepadState(state);
            recorded.push_back(state.mButtons);
        }
        mSession.fTickInput();
    }
    mSession.fEndGameplay(1);
    EXPECT_EQ(mSession.fReplayWriter(), nullptr);

    auto reader = std::make_unique<Ekr::tReplayReader>();
    ASSERT_TRUE(reader->fOpen(Ekr::tFilePathPtr("rec/r__AB12.rply")));
    ASSERT_EQ(reader->fBlobs().size(), 1u);
    const std::optional<tGameAppSession::tStartRecord> start =
        tGameAppSession::fReadStartRecord(reader->fBlobs()[0]);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->mSeed, 99u);
    EXPECT_EQ(start->mSettingsFlags, 4u);
    EXPECT_EQ(start->mUserIds, (std::vector<Ekr::u64>{0xAB12, 0x100000007ull}));

    mHost.mUsers = {fUser(3, 3), fUser(3, 3)};
    ASSERT_TRUE(mSession.fInstallReplay(std::move(reader)));
    Ekr::tRandom::fSeedObjectiveRand(1u);
    mHost.fTake();
    mSession.fBeginGameplay();
    EXPECT_EQ(Ekr::tRandom::fObjectiveRand().fState(), 99u);
    EXPECT_EQ(mSession.fReplayWriter(), nullptr) << "a replay is not recorded again";
    std::vector<Ekr::u32> replayed;
    for (Ekr::u32 frame = 0; frame < cFrames; ++frame)
    {
        mSession.fTickInput();
        for (Ekr::u32 player = 0; player < 2; ++player)
        {
            replayed.push_back(mHost.mUsers[player]->fNewestGamepadState().mButtons);
        }
    }
    EXPECT_EQ(replayed, recorded);
    EXPECT_EQ(mHost.fTake(), "");
    mSession.fTickInput();
    EXPECT_EQ(mHost.fTake(), "exit");
}

// A replay file is outside input: a start record cut short, with a player count that lies or
// with bytes beyond its players is refused, and so is a reader without one.
TEST_F(GameAppSession, AStartRecordThatDoesNotFitIsRefused)
{
    const std::vector<Ekr::u8> whole = {7, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0x12, 0xAB, 0, 0, 1, 0, 0, 0};
    const std::optional<tGameAppSession::tStartRecord> read = tGameAppSession::fReadStartRecord(whole);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mSeed, 7u);
    EXPECT_EQ(read->mSettingsFlags, 4u);
    EXPECT_EQ(read->mUserIds, std::vector<Ekr::u64>{0x10000AB12ull});
    EXPECT_EQ(tGameAppSession::fWriteStartRecord(*read), whole);

    std::vector<Ekr::u8> longer = whole;
    longer.push_back(0);
    std::vector<Ekr::u8> huge = whole;
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    std::vector<Ekr::u8> twoPlayers = whole;
    twoPlayers[8] = 2;
    const std::vector<Ekr::u8> bad[] = {
        {},
        {7, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0},
        std::vector<Ekr::u8>(whole.begin(), whole.end() - 1),
        longer,
        huge,
        twoPlayers,
    };
    for (const std::vector<Ekr::u8>& bytes : bad)
    {
        EXPECT_FALSE(tGameAppSession::fReadStartRecord(bytes)) << bytes.size() << " bytes";
    }

    EXPECT_FALSE(mSession.fInstallReplay(nullptr));
    EXPECT_FALSE(mSession.fInstallReplay(std::make_unique<Ekr::tReplayReader>()));
    EXPECT_EQ(mSession.fReplayReader(), nullptr);
}

// A peer's name is escaped for markup, ampersands first, so the entities are not escaped again.
TEST(GameAppSessionMarkup, PeerNamesAreEscapedAmpersandFirst)
{
    const struct
    {
        const char* mName;
        const char16_t* mEscaped;
    } cases[] = {
        {"Bea", u"Bea"},
        {"A&B<C>\"D'", u"A&amp;B&lt;C&gt;&quot;D&apos;"},
        {"&lt;", u"&amp;lt;"},
        {"", u""},
    };
    for (const auto& c : cases)
    {
        const Ekr::tLocalizedString escaped =
            tGameAppSession::fEscapeMarkup(Ekr::tLocalizedString::fFromCString(c.mName));
        EXPECT_EQ(std::u16string(escaped.fView()), std::u16string(c.mEscaped)) << c.mName;
    }
}

tAppNotification fNote(Ekr::u32 kind, Ekr::s32 value = -1, const char* payload = nullptr)
{
    tAppNotification note;
    note.mKind = kind;
    note.mValue = value;
    note.mName = Ekr::tStringPtr(payload);
    return note;
}

// Losing the game host: value 2 pauses and returns to the front end when closed; another value
// forfeits the match to that team; after gameplay the notification waits.
TEST_F(GameAppSession, LostGameHostPausesOrForfeits)
{
    EXPECT_TRUE(mSession.fOnNotification(fNote(cNoteLostGameHost, 2, "HostQuit")));
    EXPECT_EQ(mHost.fTake(), "pause");
    ASSERT_EQ(mHost.fDialogKeys(),
              std::vector<std::string>{"OnLostConnectionWithGameHost/HostQuit/YouWillReturnToMainMenu"});
    EXPECT_EQ(mHost.mMenu.fDialogs().front()->fOwner(), mHost.mPlayers[0].fGetRawPtr());
    mHost.mMenu.fCloseDialog();
    EXPECT_EQ(mHost.fTake(), "unpause frontEnd");

    EXPECT_TRUE(mSession.fOnNotification(fNote(cNoteGameLobbyPeerLost, 1)));
    EXPECT_EQ(mHost.fTake(), "forfeitTo1");
    EXPECT_TRUE(mSession.fOnNotification(fNote(cNoteGameLobbyPeerLost, 2)));
    EXPECT_EQ(mHost.fTake(), "");
    EXPECT_EQ(mHost.fDialogKeys().size(), 2u);

    mSession.fEndGameplay(1);
    mHost.fTake();
    EXPECT_FALSE(mSession.fOnNotification(fNote(cNoteLostGameHost, 2)));
    EXPECT_EQ(mHost.fTake(), "");
}

// Internet loss is consumed without a dialog for a value other than 0 and below network
// state 4; otherwise multiplayer ends with the online features unavailable.
TEST_F(GameAppSession, InternetLossIsConsumedQuietlyOrEndsMultiplayer)
{
    const struct
    {
        Ekr::s32 mValue;
        Ekr::s32 mState;
    } quiet[] = {{1, 4}, {-1, 4}, {0, 3}};
    for (const auto& c : quiet)
    {
        mHost.mNetState = c.mState;
        EXPECT_TRUE(mSession.fOnNotification(fNote(cNoteInternetDisconnected, c.mValue)));
        EXPECT_TRUE(mHost.fDialogKeys().empty()) << c.mValue << " " << c.mState;
        EXPECT_EQ(mHost.fTake(), "");
    }
    mHost.mNetState = 4;
    mHost.mHasMenu = false;
    EXPECT_FALSE(mSession.fOnNotification(fNote(cNoteInternetDisconnected, 0)));
    mHost.mHasMenu = true;
    EXPECT_TRUE(mSession.fOnNotification(fNote(cNoteInternetDisconnected, 0, "Cable")));
    EXPECT_EQ(mHost.fTake(), "exitMultiplayer");
    EXPECT_EQ(mHost.fDialogKeys(),
              std::vector<std::string>{"OnInternetDisconnected/Cable/OnlineFeaturesUnavailable"});
}

class GameAppSessionScript : public Ekr::tScriptTestVm
{
};

// A search update raised during a level reaches the front end's script once the front end is
// back; nothing is offered while the map type is 2.
TEST_F(GameAppSessionScript, FrontEndHooksWaitForTheFrontEnd)
{
    ASSERT_TRUE(fRun("::searches <- 0; ::root <- { function UpdateMultiplayerSearch() { ::searches += 1; } };"));
    tHost host;
    host.mUsers = {fUser(3, 3)};
    tGameAppSession session;
    session.fSetHost(&host);
    tOZMNetwork network;
    const tSessionNotificationReceiver& receiver = fHandOverNotifications(network, session);
    network.fQueueAppNotification(cNoteSearchUpdate);
    host.mMapType = 2;
    network.fProcessAppNotifications();
    host.mMapType = 3;
    network.fProcessAppNotifications();
    EXPECT_EQ(network.fQueuedNotifications().size(), 1u);
    host.mMapType = 0;
    network.fProcessAppNotifications();
    EXPECT_EQ(network.fQueuedNotifications().size(), 1u) << "no UI root script yet";
    EXPECT_EQ(fEval<Ekr::s32>("::searches"), 0);
    host.mUiRoot = fEval<Ekr::tScriptObject>("::root");
    network.fProcessAppNotifications();
    EXPECT_TRUE(network.fQueuedNotifications().empty());
    EXPECT_EQ(receiver.fTaken().size(), 1u);
    EXPECT_EQ(fEval<Ekr::s32>("::searches"), 1);
    network.fSetNotificationReceiver(nullptr);
    host.mUiRoot = Ekr::tScriptObject();
}

// The two-team rule over the four slots: each case's slots as (team, local, account status),
// and the keys of what keeps the game from starting.
TEST(GameAppSessionRules, TwoTeamsOfAtMostTwoWithLinkedAccounts)
{
    using tSlot = tGameAppSession::tTeamSlot;
    constexpr Ekr::s32 cLinked = 2;
    constexpr Ekr::s32 cUnlinked = 1;
    const tSlot freeSlot{};
    const struct
    {
        const char* mName;
        tSlot mSlots[4];
        std::vector<std::string> mKeys;
    } cases[] = {
        {"one team", {{true, false, 1, cLinked}, {true, false, 1, cLinked}, freeSlot, freeSlot},
         {"Multiplayer_TwoTeamsRequired"}},
        {"three against one",
         {{true, false, 1, cLinked}, {true, false, 1, cLinked}, {true, false, 1, cLinked}, {true, false, 0, cLinked}},
         {"Multiplayer_TeamTooBig"}},
        {"two against two, linked",
         {{true, false, 1, cLinked}, {true, false, 0, cLinked}, {true, false, 1, cLinked}, {true, false, 0, cLinked}},
         {}},
        {"two against two, all local",
         {{true, true, 1, cUnlinked}, {true, true, 0, cUnlinked}, {true, true, 1, 0}, {true, true, 0, 0}},
         {}},
        {"a remote unlinked player",
         {{true, true, 1, cLinked}, {true, false, 0, cUnlinked}, freeSlot, freeSlot},
         {"Multiplayer_OrviaOnline"}},
        {"a local guest after a local linked player",
         {{true, true, 1, cLinked}, {true, true, 0, cUnlinked}, {true, false, 0, cLinked}, freeSlot},
         {}},
        {"empty lobby", {freeSlot, freeSlot, freeSlot, freeSlot}, {"Multiplayer_TwoTeamsRequired"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> keys;
        for (const Ekr::tStringPtr& key : tGameAppSession::fTeamRuleKeys(c.mSlots))
        {
            keys.emplace_back(key.fView());
        }
        EXPECT_EQ(keys, c.mKeys) << c.mName;
    }
    // Each message ends in a newline; a met rule gives the empty text.
    const tSlot oneTeam[4] = {{true, false, 1, cLinked}, {true, false, 1, cLinked}, freeSlot, freeSlot};
    const std::u16string text(tGameAppSession::fTeamRuleText(oneTeam).fView());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), u'\n');
}

// The countdown never goes below 0; the game mode's flags and name.
TEST(GameAppSessionRules, CountdownAndGameModes)
{
    EXPECT_EQ(tGameAppSession::fCountdownTimeLeft(30, 12), 18u);
    EXPECT_EQ(tGameAppSession::fCountdownTimeLeft(30, 30), 0u);
    EXPECT_EQ(tGameAppSession::fCountdownTimeLeft(30, 45), 0u);

    bool adopt = true;
    // "Online" clears co-op and customised, sets online and, when asked, round based.
    EXPECT_EQ(tGameAppSession::fGameModeFlags(0x43, "Online", true, false, false, adopt), 0x86);
    EXPECT_FALSE(adopt);
    EXPECT_EQ(tGameAppSession::fGameModeFlags(0x43, "Online", false, false, false, adopt), 0x06);
    // "OnlineCoop" keeps bits 1 to 5 and sets co-op; online only with two distinct slot ids.
    EXPECT_EQ(tGameAppSession::fGameModeFlags(0xC2, "OnlineCoop", true, true, false, adopt), 0x03);
    EXPECT_TRUE(adopt);
    EXPECT_EQ(tGameAppSession::fGameModeFlags(0x00, "OnlineCoop", true, true, true, adopt), 0x05);
    // "OnlineCustomize": online with the internet, co-op cleared, customised set.
    EXPECT_EQ(tGameAppSession::fGameModeFlags(0x01, "OnlineCustomize", true, true, false, adopt), 0xC4);
    EXPECT_EQ(tGameAppSession::fGameModeFlags(0x01, "OnlineCustomize", false, false, false, adopt), 0x40);
    EXPECT_EQ(tGameAppSession::fGameModeFlags(0x5A, "Versus", true, true, true, adopt), 0x5A);
    EXPECT_FALSE(adopt);

    EXPECT_STREQ(tGameAppSession::fGameModeName(4, 0x45), "Offline");
    EXPECT_STREQ(tGameAppSession::fGameModeName(9, 0x45), "OnlineCoop");
    EXPECT_STREQ(tGameAppSession::fGameModeName(9, 0x44), "OnlineCustomize");
    EXPECT_STREQ(tGameAppSession::fGameModeName(9, 0x04), "Online");
    EXPECT_STREQ(tGameAppSession::fGameModeName(9, 0x80), "Offline");
    EXPECT_TRUE(tGameAppSession::fGameModeHasFlag(9, 0x80, 7));
    EXPECT_FALSE(tGameAppSession::fGameModeHasFlag(4, 0x80, 7)) << "offline play has no flags";
    EXPECT_FALSE(tGameAppSession::fGameModeHasFlag(9, 0xFF, 8));
}

// The overlay lists no users: its headings and legend.
TEST(GameAppSessionOverlay, TextBeginsWithTheHeadingAndTheLocalUsers)
{
    const tGameAppSession session;
    const std::string text = session.fDebugText();
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "GameAppSession Debug\nLocalUsers (4294967295):\n");

    // A user's line: its flags by sign-in state (privileges granted, no party).
    const struct
    {
        Ekr::s32 mState;
        const char* mLine;
    } cases[] = {{0, "    3Bea (-----)"},
                 {1, "    3Bea (s--g-)"},
                 {2, "    3Bea (somg-)"},
                 {3, "    3Bea (s----)"},
                 {4, "    3Bea (som--)"}};
    for (const auto& c : cases)
    {
        Ekr::tUserInfo info;
        info.mSignInState = c.mState;
        info.mName = Ekr::tLocalizedString::fFromCString("Bea");
        const tRefCounterPtr<tUser> user(new tUser(info));
        EXPECT_EQ(tGameAppSession::fDebugUserLine(3, *user), c.mLine) << c.mState;
    }
}
} // namespace
} // namespace Gav
