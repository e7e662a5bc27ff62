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
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/sync/tSync.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    void fPause(bool paused) override
    {
        mPaused = paused;
        fNote(paused ? "pause" : "unpause");
    }
    bool fPaused() const override { return mPaused; }
    std::vector<Ekr::u8> fLevelStartSave(Ekr::f32& matchTimeBefore) const override
    {
        matchTimeBefore = mTimeBefore;
        return mSave;
    }
    void fLoadLevelFromSave(std::vector<Ekr::u8> save, Ekr::f32 matchTimeBefore) override
    {
        fNote("loadSave" + std::to_string(save.size()) + ":" + std::to_string(matchTimeBefore));
    }
    void fSetFixedFrameStep(Ekr::f32 seconds) override { mFrameStep = seconds; }
    void fExitGame() override { fNote("exit"); }
    void fExitGameWithStatus(Ekr::s32 status) override { fNote("exit" + std::to_string(status)); }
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
    Ekr::s32 fCurrentLevelRow() const override { return mRow; }
    std::string fCurrentLevelName() const override { return mLevelName; }
    bool fCanStartLevel(Ekr::s32 mapType, Ekr::s32, const std::string&) const override
    {
        return mapType != 9;
    }
    // Player i is a bot's seat when mBots says so (without a user), else a local user's.
    ePlayerKind fPlayerKind(Ekr::u32 index, Ekr::u32& localUser) const override
    {
        localUser = index;
        return index < mBots.size() && mBots[index] ? ePlayerKind::cBot : ePlayerKind::cLocalUser;
    }
    // A bot's decisions: the next of mBotRecords; what a replay hands it is noted.
    bool fTakeBotRecord(Ekr::u32 index, Ekr::tReplayRecord& record) override
    {
        if (index >= mBots.size() || !mBots[index])
        {
            return false;
        }
        record = Ekr::tReplayRecord{};
        if (mTakes < mBotRecords.size())
        {
            record = mBotRecords[mTakes];
        }
        ++mTakes;
        return true;
    }
    void fPlayBotRecord(Ekr::u32, const Ekr::tReplayRecord& record) override { mBotPlayed.push_back(record); }
    void fLoadLevel(Ekr::s32 mapType, Ekr::s32 row) override
    {
        fNote("load" + std::to_string(mapType) + ":" + std::to_string(row));
    }
    void fLogSyncState() override
    {
        Ekr::tSync::fInstance().fLog(mSyncValue, "state", "match", "value", 1, 0);
    }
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
    // A level played with other machines when mMatch holds the network manager's match; what a
    // playback hands the manager is noted by how it came and its first byte.
    bool fLevelOnSeveralMachines() const override { return !mMatch.empty(); }
    std::vector<Ekr::u8> fRecordedMatch() const override { return mMatch; }
    void fDeliverRecordedMessage(bool object, Ekr::s32, Ekr::s32, const std::vector<Ekr::u8>& bytes) override
    {
        fNote((object ? "object" : "peer") + std::to_string(bytes.empty() ? -1 : bytes[0]));
    }
    void fCarryOutRecordedMessages() override { fNote("carryOut"); }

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
    // The game's pause, and the rewind save the level was loaded from with its match's time.
    bool mPaused = false;
    std::vector<Ekr::u8> mSave;
    Ekr::f32 mTimeBefore = 0.0f;
    bool mJoining = false;
    bool mHasMenu = true;
    Ekr::s32 mMapType = 1;
    Ekr::s32 mRow = 0;
    std::string mLevelName = "level";
    std::vector<bool> mBots;
    std::vector<Ekr::tReplayRecord> mBotRecords;
    std::size_t mTakes = 0;
    std::vector<Ekr::tReplayRecord> mBotPlayed;
    Ekr::s32 mSyncValue = 0;
    Ekr::s32 mNetState = 0;
    Ekr::f32 mFrameStep = 0.0f;
    Ekr::tFilePathPtr mFolder;
    Ekr::u32 mSettingsFlags = 0;
    Ekr::tScriptObject mUiRoot;
    std::vector<Ekr::u8> mMatch;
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
// after the level and the primary player's user id in hexadecimal and holds the start record in
// blob 0. The level's first frame is the one its gameplay began in.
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
    EXPECT_EQ(mSession.fReplayWriter()->fPath().fView(), "rec\\r_level_ab12.rply");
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
    ASSERT_TRUE(reader->fOpen(Ekr::tFilePathPtr("rec/r_level_AB12.rply")));
    ASSERT_EQ(reader->fBlobs().size(), 2u);
    // Begun afresh: not paused, no time before it, no save.
    EXPECT_EQ(reader->fBlobs()[1], std::vector<Ekr::u8>(8, 0));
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

// A replay file is outside input: a start record cut short, with a player count or a name length
// that lies, with bytes beyond its name, with a kind of player or of device streams it does not
// know, or with a level name a file could not be named after is refused, and so is a reader
// without one.
TEST_F(GameAppSession, AStartRecordThatDoesNotFitIsRefused)
{
    // Seed 7, flags 4, one player (user 0x10000AB12, a local user, local user 2), table 5, row 1,
    // a view of 320 x 180, the three device streams, no local player, and the name "dev".
    const std::vector<Ekr::u8> whole = {7, 0, 0, 0,    4,    0,    0,    0, 1, 0, 0,   0,   0x12, 0xAB, 0,
                                        0, 1, 0, 0,    0,    1,    0,    0, 0, 2, 0,   0,   0,    5,    0,
                                        0, 0, 1, 0,    0,    0,    64,   1, 0, 0, 180, 0,   0,    0,    3,
                                        0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0,   'd', 'e',  'v'};
    const std::optional<tGameAppSession::tStartRecord> read = tGameAppSession::fReadStartRecord(whole);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mSeed, 7u);
    EXPECT_EQ(read->mSettingsFlags, 4u);
    EXPECT_EQ(read->mUserIds, std::vector<Ekr::u64>{0x10000AB12ull});
    EXPECT_EQ(read->mPlayerKinds, std::vector<Ekr::u32>{tGameAppSession::cPlayerLocalUser});
    EXPECT_EQ(read->mLocalUsers, std::vector<Ekr::u32>{2});
    EXPECT_EQ(read->mMapType, 5);
    EXPECT_EQ(read->mLevelRow, 1);
    EXPECT_EQ(read->mViewWidth, 320u);
    EXPECT_EQ(read->mViewHeight, 180u);
    EXPECT_EQ(read->mDeviceStreams, tGameAppSession::cDeviceStreams);
    EXPECT_EQ(read->mLocalPlayer, -1);
    EXPECT_EQ(read->mLevelName, "dev");
    EXPECT_EQ(tGameAppSession::fWriteStartRecord(*read), whole);

    const auto changed = [&whole](std::size_t at, Ekr::u8 value)
    {
        std::vector<Ekr::u8> bytes = whole;
        bytes[at] = value;
        return bytes;
    };
    std::vector<Ekr::u8> longer = whole;
    longer.push_back('x');
    const std::vector<Ekr::u8> bad[] = {
        {},
        {7, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0},
        std::vector<Ekr::u8>(whole.begin(), whole.end() - 1),
        longer,
        changed(11, 0xFF), // a player count past the bytes
        changed(8, 2),     // two players
        changed(20, 3),    // a kind of player it does not know
        changed(44, 2),    // two device streams
        changed(52, 4),    // a name longer than its bytes
        changed(53, 1),    // a name of more than 256 bytes
        changed(57, '\\'), // a name no file can be named after
    };
    for (const std::vector<Ekr::u8>& bytes : bad)
    {
        EXPECT_FALSE(tGameAppSession::fReadStartRecord(bytes)) << bytes.size() << " bytes";
    }

    std::string why;
    EXPECT_FALSE(mSession.fInstallReplay(nullptr, &why));
    EXPECT_EQ(why, "no replay file is open");
    EXPECT_FALSE(mSession.fInstallReplay(std::make_unique<Ekr::tReplayReader>()));
    EXPECT_EQ(mSession.fReplayReader(), nullptr);
}

namespace
{
// A record whose bytes tell the stream and frame apart.
Ekr::tReplayRecord fRecordOf(Ekr::u32 stream, Ekr::u32 frame)
{
    Ekr::tReplayRecord record{};
    record[0] = static_cast<Ekr::u8>(stream + 1);
    record[1] = static_cast<Ekr::u8>(frame);
    record[39] = 0xA5;
    return record;
}

// The keyboard of a frame: key 65 + frame % 3 held, the one before it held at the poll before.
Ekr::tKeyStates fKeysOf(Ekr::u32 frame)
{
    Ekr::tKeyStates keys{};
    keys.mDown[65 + frame % 3] = 1;
    keys.mDownBefore[65 + (frame + 2) % 3] = 1;
    return keys;
}

Ekr::tMouseState fMouseOf(Ekr::u32 frame)
{
    Ekr::tMouseState mouse;
    mouse.mX = static_cast<Ekr::s16>(10 * frame);
    mouse.mY = static_cast<Ekr::s16>(-3);
    mouse.mWheel = 120;
    mouse.mDeltaX = 10;
    mouse.mDeltaY = static_cast<Ekr::s16>(frame % 2);
    mouse.mWheelDelta = 0;
    mouse.mFlags =
        static_cast<Ekr::u16>(frame % 2 == 0 ? Ekr::tMouseState::cLeft | Ekr::tMouseState::cInside : 0);
    return mouse;
}
} // namespace

// A co-op machine's pacing wait at a frame's end ticks the network again and again, and each
// tick carries out what it took before the next takes more: a turret placed by one tick is made
// before a hero whose tree a later tick brings, and each draws its random numbers in that order.
// The recording notes the tick each message came in; its playback hands the manager a tick's
// messages, carries them out, then the next tick's. Messages noted without their tick (a wait
// that counted none, as older recordings) are one tick's. What came in the frame's own network
// tick is handed over at that tick, which carries it out itself.
TEST(GameAppSessionCoopReplay, APacingWaitPlaysBackTickByTick)
{
    const struct
    {
        std::vector<Ekr::u32> mTicks;
        std::string mPlayed;
    } cases[] = {
        {{1, 3, 3}, "object10 carryOut object11 peer12 carryOut"},
        {{0, 0, 0}, "object10 object11 peer12 carryOut"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPlayed);
        const Ekr::tTempFolder folder;
        tHost host;
        tGameAppSession session;
        session.fSetHost(&host);
        host.mFolder = Ekr::tFilePathPtr("rec");
        host.mUsers = {fUser(3, 3, 0xC0), fUser(3, 3, 0xC1)};
        host.mMatch = {1, 2, 3, 4};
        {
            const Ekr::tScopedDevVar record("Game_Record", "true");
            session.fBeginGameplay();
        }
        ASSERT_NE(session.fReplayWriter(), nullptr);
        session.fSetInPacingWait(true);
        Ekr::u32 ticks = 0;
        for (std::size_t i = 0; i < c.mTicks.size(); ++i)
        {
            for (; ticks < c.mTicks[i]; ++ticks)
            {
                session.fOnPacingWaitTick();
            }
            const Ekr::u8 byte = static_cast<Ekr::u8>(10 + i);
            session.fRecordReceivedMessage(i < 2, 1, 2, &byte, 1);
        }
        session.fSetInPacingWait(false);
        session.fTickInput();
        const Ekr::u8 inTick = 13;
        session.fRecordReceivedMessage(false, 1, 2, &inTick, 1);
        session.fTickInput();
        session.fEndGameplay(1);

        auto reader = std::make_unique<Ekr::tReplayReader>();
        ASSERT_TRUE(reader->fOpen(Ekr::tFilePathPtr("rec/r_level_C0.rply")));
        host.mUsers = {fUser(3, 3), fUser(3, 3)};
        ASSERT_TRUE(session.fInstallReplay(std::move(reader)));
        session.fBeginGameplay();
        host.fTake();
        // The wait ended the first frame; the next frame's input comes after it.
        session.fTickInput();
        EXPECT_EQ(host.fTake(), c.mPlayed);
        session.fOnNetworkTick();
        EXPECT_EQ(host.fTake(), "peer13");
    }
}

// Each level a run records goes to a file of its own named after it; the same level once more
// gets a count. A level's frames are the frame it spawned in and every input frame after it, up
// to its end.
TEST_F(GameAppSession, EachLevelOfARunRecordsIntoAFileOfItsOwn)
{
    const Ekr::tTempFolder folder;
    mHost.mFolder = Ekr::tFilePathPtr("rec");
    mHost.mUsers = {fUser(3, 3, 0xC4)};
    const Ekr::tScopedDevVar record("Game_Record", "true");
    const struct
    {
        const char* mName;
        Ekr::u32 mFrames;
        const char* mFile;
    } levels[] = {{"frontend", 4, "rec/r_frontend_C4.rply"},
                  {"dev_level", 12, "rec/r_dev_level_C4.rply"},
                  {"dev_level", 1, "rec/r_dev_level-2_C4.rply"}};
    for (const auto& level : levels)
    {
        mHost.mLevelName = level.mName;
        mSession.fOnLevelSpawning();
        for (Ekr::u32 frame = 1; frame < level.mFrames; ++frame)
        {
            mSession.fTickInput();
        }
        mSession.fBeginGameplay();
        mSession.fEndGameplay(1);
    }
    for (const auto& level : levels)
    {
        Ekr::tReplayReader reader;
        ASSERT_TRUE(reader.fOpen(Ekr::tFilePathPtr(level.mFile))) << level.mFile;
        EXPECT_EQ(reader.fProblem(), "");
        EXPECT_EQ(reader.fFrameCount(), level.mFrames) << level.mFile;
        EXPECT_EQ(reader.fStreamCount(), 1u + tGameAppSession::cDeviceStreams);
        ASSERT_EQ(reader.fBlobs().size(), 2u);
        const std::optional<tGameAppSession::tStartRecord> start =
            tGameAppSession::fReadStartRecord(reader.fBlobs()[0]);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->mLevelName, level.mName);
    }
}

// A local user's gamepad, keyboard and mouse and a bot's decisions recorded frame by frame come
// back frame by frame: the gamepad to the user, the keyboard's tables (with their held frames
// counted anew) and the mouse's samples to the devices, and each bot record to the bot.
TEST_F(GameAppSession, DevicesAndABotsDecisionsReplayFrameByFrame)
{
    const Ekr::tTempFolder folder;
    mHost.mFolder = Ekr::tFilePathPtr("rec");
    mHost.mUsers = {fUser(3, 3, 0xD1), tRefCounterPtr<tUser>()};
    mHost.mBots = {false, true};
    constexpr Ekr::u32 cFrames = 14;
    for (Ekr::u32 frame = 0; frame < cFrames; ++frame)
    {
        mHost.mBotRecords.push_back(fRecordOf(1, frame));
    }
    const auto devices = [](Ekr::u32 frame)
    {
        Ekr::tKeyboard::fInstance().fSetState(fKeysOf(frame));
        Ekr::tMouse::fInstance().fPushState(fMouseOf(frame));
    };
    {
        const Ekr::tScopedDevVar record("Game_Record", "true");
        for (Ekr::u32 frame = 0; frame < cFrames; ++frame)
        {
            Ekr::tGamepadState pad;
            pad.mButtons = 100 + frame;
            mHost.mUsers[0]->fPushGamepadState(pad);
            devices(frame);
            frame == 0 ? mSession.fOnLevelSpawning() : mSession.fTickInput();
        }
        mSession.fOnProgramEnd();
    }
    EXPECT_EQ(mHost.mTakes, cFrames);

    auto reader = std::make_unique<Ekr::tReplayReader>();
    ASSERT_TRUE(reader->fOpen(Ekr::tFilePathPtr("rec/r_level_D1.rply")));
    EXPECT_EQ(reader->fStreamCount(), 2u + tGameAppSession::cDeviceStreams);
    EXPECT_EQ(reader->fFrameCount(), cFrames);
    mHost.mUsers = {fUser(3, 3), tRefCounterPtr<tUser>()};
    std::string why;
    ASSERT_TRUE(mSession.fInstallReplay(std::move(reader), &why)) << why;
    EXPECT_TRUE(mSession.fReplayFeedsInput());
    devices(99);
    mSession.fOnLevelSpawning();
    EXPECT_TRUE(mSession.fPlayingReplay());
    for (Ekr::u32 frame = 0; frame < cFrames; ++frame)
    {
        if (frame != 0)
        {
            mSession.fTickInput();
        }
        EXPECT_EQ(mHost.mUsers[0]->fNewestGamepadState().mButtons, 100 + frame);
        Ekr::tKeyStates keys = fKeysOf(frame);
        // Held since the replay began, and not at the poll before for the first of a run.
        for (Ekr::u32 key = 65; key < 68; ++key)
        {
            keys.mHeldFrames[key] = keys.mDown[key] != 0 ? 1 : 0;
        }
        const Ekr::tKeyStates& played = Ekr::tKeyboard::fInstance().fTables();
        EXPECT_EQ(std::memcmp(played.mDown, keys.mDown, 256), 0) << frame;
        EXPECT_EQ(std::memcmp(played.mDownBefore, keys.mDownBefore, 256), 0) << frame;
        EXPECT_EQ(std::memcmp(played.mHeldFrames, keys.mHeldFrames, 256), 0) << frame;
        const Ekr::tMouseState& mouse = Ekr::tMouse::fInstance().fNewestState();
        const Ekr::tMouseState want = fMouseOf(frame);
        EXPECT_EQ(mouse.mX, want.mX);
        EXPECT_EQ(mouse.mY, want.mY);
        EXPECT_EQ(mouse.mWheel, want.mWheel);
        EXPECT_EQ(mouse.mDeltaY, want.mDeltaY);
        EXPECT_EQ(mouse.mFlags, want.mFlags);
    }
    EXPECT_EQ(mHost.mBotPlayed, mHost.mBotRecords);
    mHost.fTake();
    mSession.fTickInput();
    EXPECT_EQ(mHost.fTake(), "exit");
}

// With its sync file a replay checks every frame: the input it plays and the match's state after
// it. A state that differs at frame 9 ends the program with status 4 at that frame and writes a
// desync file beside the replay; an input record changed in the file ends it at that record's
// frame, even while the state does not differ yet. The same replay played as recorded ends at
// its last frame without a word of a difference.
TEST_F(GameAppSession, AReplayCheckedAgainstItsSyncFileEndsAtTheFirstDifferentFrame)
{
    const Ekr::tTempFolder folder;
    mHost.mFolder = Ekr::tFilePathPtr("rec");
    mHost.mUsers = {tRefCounterPtr<tUser>()};
    mHost.mBots = {true};
    constexpr Ekr::u32 cFrames = 12;
    for (Ekr::u32 frame = 0; frame < cFrames; ++frame)
    {
        mHost.mBotRecords.push_back(fRecordOf(0, frame));
    }
    {
        const Ekr::tScopedDevVar record("Game_Record", "true");
        const Ekr::tScopedDevVar sync("Game_Record_Sync", "true");
        for (Ekr::u32 frame = 0; frame < cFrames; ++frame)
        {
            frame == 0 ? mSession.fOnLevelSpawning() : mSession.fTickInput();
            mHost.mSyncValue = static_cast<Ekr::s32>(3 * frame);
        }
        mSession.fOnProgramEnd();
    }
    EXPECT_FALSE(Ekr::tSync::fIsEnabled()) << "the switch is put back";
    const std::string file = "rec/r_level_0.rply";
    std::string bytes;
    {
        std::ifstream in(folder.mFolder + "/" + file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(bytes.empty());
    // The file ends with a chunk of frames 1 to 10 and one of frames 11 and 12, each a stream
    // count, a record count and the records. Frame 7's record is the seventh of the first.
    const std::size_t tenFrames = bytes.size() - (8 + 2 * 40) - (8 + 10 * 40);
    const std::size_t frame7 = tenFrames + 8 + 6 * 40 + 3;

    // Played as recorded; then with the state off at frame 9; then with frame 7's record changed.
    const struct
    {
        Ekr::u32 mStateOffFrom;
        bool mChangeRecord;
        Ekr::u32 mFramesPlayed;
        const char* mEnd;
    } runs[] = {{0, false, cFrames, "exit"}, {9, false, 9, "exit4"}, {0, true, 7, "exit4"}};
    for (const auto& run : runs)
    {
        std::string changed = bytes;
        if (run.mChangeRecord)
        {
            changed[frame7] = static_cast<char>(changed[frame7] ^ 0x40);
        }
        folder.fWriteRaw("play/r_level_0.rply", changed);
        std::filesystem::copy_file(folder.mFolder + "/" + file + ".sync",
                                   folder.mFolder + "/play/r_level_0.rply.sync",
                                   std::filesystem::copy_options::overwrite_existing);
        tGameAppSession session;
        session.fSetHost(&mHost);
        auto reader = std::make_unique<Ekr::tReplayReader>();
        ASSERT_TRUE(reader->fOpen(Ekr::tFilePathPtr("play/r_level_0.rply")));
        ASSERT_TRUE(session.fInstallReplay(std::move(reader)));
        mHost.fTake();
        Ekr::u32 played = 0;
        for (; played < cFrames + 5 && mHost.fTake().empty(); ++played)
        {
            played == 0 ? session.fOnLevelSpawning() : session.fTickInput();
            const Ekr::u32 frame = played + 1;
            mHost.mSyncValue =
                static_cast<Ekr::s32>(run.mStateOffFrom != 0 && frame >= run.mStateOffFrom ? -1 : 3 * played);
        }
        session.fOnProgramEnd();
        // The frame whose check failed is seen at the next frame's start.
        EXPECT_EQ(played, run.mFramesPlayed + 1) << run.mStateOffFrom << run.mChangeRecord;
        std::error_code error;
        const bool desync = std::filesystem::exists(folder.mFolder + "/play", error) &&
                            std::any_of(std::filesystem::directory_iterator(folder.mFolder + "/play"),
                                        std::filesystem::directory_iterator(),
                                        [](const std::filesystem::directory_entry& entry)
                                        { return entry.path().extension() == ".desync"; });
        EXPECT_EQ(desync, std::string(run.mEnd) == "exit4");
        std::filesystem::remove_all(folder.mFolder + "/play");
    }
}

// A replay whose file is damaged, whose streams are not the ones its start record names, whose
// start record lies or which recorded a level the program cannot start is refused with its
// reason. A level before the recorded one plays unrecorded and asks for the recorded level; a
// level of another name at its table and row ends the replay.
TEST_F(GameAppSession, AReplayThatCannotPlayIsRefusedWithItsReason)
{
    const Ekr::tTempFolder folder;
    mHost.mFolder = Ekr::tFilePathPtr("rec");
    mHost.mUsers = {fUser(3, 3, 0xE)};
    {
        const Ekr::tScopedDevVar record("Game_Record", "true");
        mSession.fOnLevelSpawning();
        mSession.fTickInput();
        mSession.fEndGameplay(1);
    }
    std::string bytes;
    {
        // Engine paths keep their letters in lower case.
        std::ifstream in(folder.mFolder + "/rec/r_level_e.rply", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto install = [&](const std::string& file)
    {
        folder.fWriteRaw("case.rply", file);
        auto reader = std::make_unique<Ekr::tReplayReader>();
        reader->fOpen(Ekr::tFilePathPtr("case.rply"));
        tGameAppSession session;
        session.fSetHost(&mHost);
        std::string why;
        return session.fInstallReplay(std::move(reader), &why) ? std::string("installed") : why;
    };
    EXPECT_EQ(install(bytes), "installed");
    EXPECT_EQ(install(bytes.substr(0, bytes.size() - 1)),
              "it is damaged: its frame chunk 1 is cut short in input stream 3");
    // The start record says there are no device streams.
    std::string noDevices = bytes;
    const std::size_t devices = noDevices.find(std::string("\x03\0\0\0\xFF\xFF\xFF\xFF", 8));
    ASSERT_NE(devices, std::string::npos);
    noDevices[devices] = 0;
    EXPECT_EQ(install(noDevices), "it holds 4 input streams where its start record names 1");
    // The view's width and height come before the device streams' count: each side is bounded.
    const auto withView = [&](Ekr::u32 width, Ekr::u32 height)
    {
        std::string viewed = bytes;
        for (int i = 0; i < 4; ++i)
        {
            viewed[devices - 8 + i] = static_cast<char>(width >> (8 * i));
            viewed[devices - 4 + i] = static_cast<char>(height >> (8 * i));
        }
        return viewed;
    };
    const struct
    {
        Ekr::u32 mWidth;
        Ekr::u32 mHeight;
        const char* mWhy;
    } views[] = {
        {16384, 16384, "installed"},
        {16385, 1, "its start record names a view of 16385x1; each side is at most 16384"},
        {1, 16385, "its start record names a view of 1x16385; each side is at most 16384"},
        {0xFFFFFFFFu, 0xFFFFFFFFu,
         "its start record names a view of 4294967295x4294967295; each side is at most 16384"},
    };
    for (const auto& view : views)
    {
        EXPECT_EQ(install(withView(view.mWidth, view.mHeight)), view.mWhy) << view.mWidth << "x" << view.mHeight;
    }
    std::string otherTable = bytes;
    otherTable[devices - 16] = 9;
    EXPECT_EQ(install(otherTable), "it recorded a level this program cannot start (table 9, row 0)");
    // The start record: seed, flags, the player count, one player of 16 bytes, then the map type.
    std::string lying = bytes;
    lying[devices - 16 - 16 - 4] = 5;
    EXPECT_EQ(install(lying), "its start record is damaged");

    mHost.mMapType = 5;
    mHost.mLevelName = "dev_level";
    {
        const Ekr::tScopedDevVar record("Game_Record", "true");
        mSession.fOnLevelSpawning();
        mSession.fEndGameplay(1);
    }
    auto reader = std::make_unique<Ekr::tReplayReader>();
    ASSERT_TRUE(reader->fOpen(Ekr::tFilePathPtr("rec/r_dev_level_E.rply")));
    tGameAppSession session;
    session.fSetHost(&mHost);
    ASSERT_TRUE(session.fInstallReplay(std::move(reader)));
    mHost.mMapType = 0;
    mHost.fTake();
    const Ekr::tScopedDevVar record("Game_Record", "true");
    session.fOnLevelSpawning();
    session.fBeginGameplay();
    EXPECT_FALSE(session.fPlayingReplay());
    EXPECT_EQ(session.fReplayWriter(), nullptr) << "a replay records nothing";
    session.fTick(0.0f);
    session.fTick(0.0f);
    EXPECT_EQ(mHost.fTake(), "load5:0") << "asked once";
    session.fEndGameplay(0);
    mHost.fTake();
    mHost.mMapType = 5;
    session.fOnLevelSpawning();
    EXPECT_TRUE(session.fPlayingReplay());
    EXPECT_EQ(mHost.fTake(), "");

    // The same table and row naming another level here: the replay ends at once.
    auto again = std::make_unique<Ekr::tReplayReader>();
    ASSERT_TRUE(again->fOpen(Ekr::tFilePathPtr("rec/r_dev_level_E.rply")));
    tGameAppSession renamed;
    renamed.fSetHost(&mHost);
    ASSERT_TRUE(renamed.fInstallReplay(std::move(again)));
    mHost.mLevelName = "skirmish_level";
    renamed.fOnLevelSpawning();
    EXPECT_EQ(mHost.fTake(), "exit4");
}

// A level loaded from a rewind save while the game was paused (the rewind field's reload) is
// recorded with that save and the match's time before it: its replay loads the level from the
// save, paused as the recording began, and ends when a level spawns again (the recorded level's
// end in a rewind). A record of the level's start that is cut short or names a time no match
// can have played is refused.
TEST_F(GameAppSession, ALevelLoadedFromASaveReplaysFromThatSave)
{
    const Ekr::tTempFolder folder;
    mHost.mFolder = Ekr::tFilePathPtr("rec");
    mHost.mUsers = {fUser(3, 3, 0xE)};
    mHost.mMapType = 5;
    mHost.mLevelName = "dev_level";
    mHost.mPaused = true;
    mHost.mSave = {9, 0, 5, 0, 0, 0};
    mHost.mTimeBefore = 12.5f;
    {
        const Ekr::tScopedDevVar record("Game_Record", "true");
        mSession.fOnLevelSpawning();
        mSession.fTickInput();
        mSession.fEndGameplay(1);
    }
    auto reader = std::make_unique<Ekr::tReplayReader>();
    ASSERT_TRUE(reader->fOpen(Ekr::tFilePathPtr("rec/r_dev_level_E.rply")));
    ASSERT_EQ(reader->fBlobs().size(), 2u);
    // Flags 1 (paused), 12.5 as a single float (0x41480000), then the save's bytes.
    EXPECT_EQ(reader->fBlobs()[1], (std::vector<Ekr::u8>{1, 0, 0, 0, 0, 0, 0x48, 0x41, 9, 0, 5, 0, 0, 0}));

    mHost.mPaused = false;
    mHost.mMapType = 0;
    mHost.fTake();
    ASSERT_TRUE(mSession.fInstallReplay(std::move(reader)));
    mSession.fBeginGameplay();
    mHost.fTake();
    mSession.fTick(0.0f);
    EXPECT_EQ(mHost.fTake(), "loadSave6:" + std::to_string(12.5f));
    mSession.fEndGameplay(0);
    mHost.fTake();
    mHost.mMapType = 5;
    mSession.fOnLevelSpawning();
    EXPECT_TRUE(mSession.fPlayingReplay());
    EXPECT_EQ(mHost.fTake(), "pause");
    mSession.fTickInput();
    mSession.fOnLevelSpawning();
    EXPECT_EQ(mHost.fTake(), "exit") << "the recorded level ended as another spawned";

    const std::vector<Ekr::u8> bad[] = {
        {1, 0, 0, 0, 0, 0, 0x48},                // cut short
        {0, 0, 0, 0, 0, 0, 0xC0, 0x7F},          // a time that is no number
        {0, 0, 0, 0, 0, 0, 0x80, 0xBF, 1, 2, 3}, // a time before the match
    };
    for (const std::vector<Ekr::u8>& bytes : bad)
    {
        EXPECT_FALSE(tGameAppSession::fReadLevelStart(bytes)) << bytes.size() << " bytes";
    }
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

// The other dialogs of lost and failed sessions, one a kind: their title and message keys and
// their owner, the primary player, except for a failed join of the pre-game lobby, which is the
// primary player's only when that player's user has an online id (else any player answers).
// None of them pauses or forfeits.
TEST_F(GameAppSession, SessionDialogsShowTheirKindsKeys)
{
    const struct
    {
        Ekr::u32 mKind;
        const char* mKeys;
        bool mOwned;
    } cases[] = {
        {cNoteLostPreGameLobby, "OnLostConnectionWithPreGameLobby/Why", true},
        {cNoteLostGameLobby, "OnLostConnectionWithGameLobby/Why", true},
        {cNotePreGameLobbyPeerLost, "NetworkDialogHeader/OnPreGameLobbyPeerLostConnection", true},
        {cNoteJoinPreGameLobbyFailed, "OnFailedToJoinPreGameLobby/Why", false},
        {cNoteJoinGameLobbyFailed, "OnFailedToJoinGameLobby/Why", true},
        {cNoteHostPreGameLobbyFailed, "OnFailedToHostPreGameLobby/Why/OnlineFeaturesUnavailable", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(mSession.fOnNotification(fNote(c.mKind, 1, "Why"))) << c.mKeys;
        ASSERT_EQ(mHost.fDialogKeys(), std::vector<std::string>{c.mKeys});
        EXPECT_EQ(mHost.mMenu.fDialogs().front()->fOwner(),
                  c.mOwned ? mHost.mPlayers[0].fGetRawPtr() : nullptr)
            << c.mKeys;
        mHost.mMenu.fCloseDialog();
        EXPECT_EQ(mHost.fTake(), "") << c.mKeys;
    }
    mHost.mUsers[0] = fUser(3, 3, 0x1234);
    EXPECT_TRUE(mSession.fOnNotification(fNote(cNoteJoinPreGameLobbyFailed, 1, "Why")));
    ASSERT_EQ(mHost.fDialogKeys().size(), 1u);
    EXPECT_EQ(mHost.mMenu.fDialogs().front()->fOwner(), mHost.mPlayers[0].fGetRawPtr());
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
    ASSERT_TRUE(
        fRun("::searches <- 0; ::root <- { function UpdateMultiplayerSearch() { ::searches += 1; } };"));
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
        {"one team",
         {{true, false, 1, cLinked}, {true, false, 1, cLinked}, freeSlot, freeSlot},
         {"Multiplayer_TwoTeamsRequired"}},
        {"three against one",
         {{true, false, 1, cLinked},
          {true, false, 1, cLinked},
          {true, false, 1, cLinked},
          {true, false, 0, cLinked}},
         {"Multiplayer_TeamTooBig"}},
        {"two against two, linked",
         {{true, false, 1, cLinked},
          {true, false, 0, cLinked},
          {true, false, 1, cLinked},
          {true, false, 0, cLinked}},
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
