#include "game/app/tGameAppOnRoot_test.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
bool fInternetThere()
{
    return true;
}

// The application with a network manager that sees the internet, and the session's members of
// the UI's data store.
class GameAppSessionFlash : public tGameAppOnRoot
{
protected:
    void SetUp() override
    {
        tOZMNetwork::tSettings settings;
        settings.mInternetAvailable = &fInternetThere;
        mNetwork = new tOZMNetwork(settings);
        mApp.fSetNetwork(mNetwork);
        mApp.fRegisterDataStore();
    }
    void TearDown() override { mApp.fSetNetwork(tOZMNetworkPtr()); }

    Ekr::tDataStoreResult fCall(const char* name, Ekr::tDataStoreResult::eKind kind,
                                Ekr::tFuiFunctionArgs args = {})
    {
        Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
        Ekr::tDataStoreResult session;
        EXPECT_TRUE(store.fRequest(store.fFindInstance("gameApp"), "gameAppSession",
                                   Ekr::tDataStoreResult::cObject, {}, session));
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(store.fRequest(session.mObject, name, kind, args, result)) << name;
        return result;
    }
    Ekr::s32 fInt(const char* name, Ekr::tFuiFunctionArgs args = {})
    {
        return fCall(name, Ekr::tDataStoreResult::cInt, args).mInt;
    }
    bool fQueued(Ekr::u32 kind) const
    {
        for (const tAppNotification& note : mNetwork->fQueuedNotifications())
        {
            if (note.mKind == kind)
            {
                return true;
            }
        }
        return false;
    }

    tOZMNetworkPtr mNetwork;
};

// The multiplayer search is the window game's search of the local network where the program
// set one (it starts the network, and later searches again), asked once a call, its answer the
// member's; without that search the network's own scan answers, which refuses here (no party
// session).
TEST_F(GameAppSessionFlash, TheSearchStartsTheWindowGamesLocalSearchBeforeTheNetworkHasStarted)
{
    ASSERT_FALSE(mNetwork->fIsStarted());
    EXPECT_EQ(fInt("StartMultiplayerSearch"), 0) << "no local search: the network's scan refuses";
    int asked = 0;
    bool answer = true;
    mApp.fSetLocalNetworkSearch(
        [&]
        {
            ++asked;
            return answer;
        });
    EXPECT_EQ(fInt("StartMultiplayerSearch"), 1);
    answer = false;
    EXPECT_EQ(fInt("StartMultiplayerSearch"), 0);
    EXPECT_EQ(asked, 2);
    mApp.fSetLocalNetworkSearch({});
}

// Only the party's host sets the game mode. A customised game takes its money and goal-box
// health from the customise table's first row, and the network takes the lobby as its settings.
TEST_F(GameAppSessionFlash, TheGameModeIsTheHostsAndCustomGamesTakeTheTablesValues)
{
    tLevelData& offline = mApp.fFirstLobbyInfo().mLevelData;
    EXPECT_EQ(&mApp.fFirstLobbyInfo(), &mNetwork->fPartyLobby());
    EXPECT_EQ(&mApp.fSecondLobbyInfo(), &mNetwork->fGameLobby());
    offline.mModeFlags = 0x02;
    EXPECT_EQ(fInt("SetGameMode", {"Online"}), 0) << "networked without a party: not its host";
    EXPECT_EQ(offline.mModeFlags, 0x02);

    // Offline, this machine hosts its own party.
    mNetwork->fSetNetworked(false, "");
    mApp.fSetKeptTable(tGameApp::cMultiplayerCustomizeTable,
                       fTable("datatables/multiplayercustomize.tab",
                              "[table Customize]\nrow | StartingMoney:n | ToyBoxHPPercentage:n\n"
                              "first | 1500 | 80\nsecond | 7 | 7\n"));
    const std::size_t before = mNetwork->fQueuedNotifications().size();
    EXPECT_EQ(fInt("SetGameMode", {"OnlineCustomize"}), 1);
    // Bit 1 kept, co-op cleared, online (the internet is there), customised and round based.
    EXPECT_EQ(offline.mModeFlags, 0xC6);
    EXPECT_EQ(offline.mCustomise[1], 80);
    EXPECT_EQ(offline.mCustomise[2], 1500);
    EXPECT_GT(mNetwork->fQueuedNotifications().size(), before);
    EXPECT_TRUE(fQueued(cNoteLobbyChanged)) << "the lobby is adopted";

    EXPECT_EQ(fInt("SetGameMode", {"Versus"}), 1) << "an unknown mode changes nothing";
    EXPECT_EQ(offline.mModeFlags, 0xC6);

    // The mode shown is the game lobby's; offline play (state 4) is "Offline" whatever it holds.
    mApp.fSecondLobbyInfo().mLevelData.mModeFlags = 0x45;
    mNetwork->fSetState(9);
    EXPECT_EQ(fCall("GetGameMode", Ekr::tDataStoreResult::cString).mString, "OnlineCoop");
    EXPECT_EQ(fInt("GameModeHasFlag", {6}), 1);
    EXPECT_EQ(fInt("GameModeHasFlag", {8}), 0);
    mNetwork->fSetState(4);
    EXPECT_EQ(fCall("GetGameMode", Ekr::tDataStoreResult::cString).mString, "Offline");
    EXPECT_EQ(fInt("GameModeHasFlag", {6}), 0);
}

// The lobby's countdown never reads below 0; hosting a party only from the idle state, and
// leaving multiplayer through the session, end a quick match.
TEST_F(GameAppSessionFlash, CountdownHostingAndLeaving)
{
    tLobbyInfo& online = mApp.fSecondLobbyInfo();
    online.mCountdownSeconds = 30;
    online.mCountdownElapsed = 45;
    EXPECT_EQ(fInt("LobbyCountdownTimeLeftInSec"), 0);
    online.mCountdownElapsed = 12;
    EXPECT_EQ(fInt("LobbyCountdownTimeLeftInSec"), 18);
    EXPECT_EQ(fInt("LobbyCountdownTotalTimeInSec"), 30);

    tGameAppSession& session = mApp.fSessionData().mSession;
    session.mIsQuickMatch = 1;
    mNetwork->fSetState(4);
    EXPECT_EQ(fInt("HostPartyLobby"), 0);
    EXPECT_EQ(session.mIsQuickMatch, 1u) << "not asked: the quick match stands";
    mNetwork->fSetState(1);
    fInt("HostPartyLobby");
    EXPECT_EQ(session.mIsQuickMatch, 0u);

    session.mIsQuickMatch = 1;
    fInt("ExitMultiplayer");
    EXPECT_EQ(session.mIsQuickMatch, 0u);

    // Leaving the game lobby of a session goes back to the party; elsewhere it leaves
    // multiplayer.
    session.mIsQuickMatch = 1;
    mNetwork->fGameSession().SetSessionRefId(7);
    mNetwork->fPartySession().SetSessionRefId(7);
    mNetwork->fSetState(9);
    EXPECT_EQ(fInt("MultiplayerExitLobby"), 1);
    EXPECT_EQ(mNetwork->fState(), 4u) << "the party lobby";
    EXPECT_EQ(session.mIsQuickMatch, 1u);
    fInt("MultiplayerExitLobby");
    EXPECT_EQ(session.mIsQuickMatch, 0u);

    // Requests that always answer true, and a match start this machine cannot make.
    EXPECT_EQ(fInt("MultiplayerBeginMatch"), 0) << "this machine hosts no game lobby";
    EXPECT_EQ(fInt("EnterMultiplayerMap"), 1);
    EXPECT_EQ(fInt("ViewProfile", {7}), 1);
    EXPECT_EQ(fInt("ChangeGameLobbySlot", {1, 1}), 1);
    EXPECT_EQ(fInt("MuteAllPlayers", {1}), 1);
    EXPECT_EQ(fInt("IsInternetAvailable"), 1);
}

// A player's voice state is that of the player's slot in the game lobby; without a player, a
// user or a slot it is 0, as it is for a slot whose chatter the voice chat does not know.
TEST_F(GameAppSessionFlash, VoiceChatStateAndCount)
{
    EXPECT_EQ(fInt("VoiceChatState", {0}), 0) << "no player";
    tLobbyInfo& online = mApp.fSecondLobbyInfo();
    online.mSlots[1].mPlatformUserId = 77;
    online.mSlots[1].mChatterId = 5;
    online.mSlots[3].mSecondUserId = 78;
    EXPECT_EQ(fInt("VoiceChatCount"), 2);
    EXPECT_EQ(fInt("VoiceChatState", {-1}), 0);
}

// The team rule sees a slot as local when one of the application's players has its user: an
// unlinked account keeps the game from starting only on another machine (one message, one
// line; the test has no string tables).
TEST_F(GameAppSessionFlash, TheTeamRuleSeesTheApplicationsPlayersAsLocal)
{
    tLobbyInfo& online = mApp.fSecondLobbyInfo();
    online.mSlots[0].mPlatformUserId = 77;
    online.mSlots[0].mTeam = 1;
    online.mSlots[0].mAccountStatus = 2;
    online.mSlots[1].mPlatformUserId = 78;
    online.mSlots[1].mTeam = 0;
    online.mSlots[1].mAccountStatus = 1;
    const auto text = [&]
    { return fCall("CustomGameRequirementsMet", Ekr::tDataStoreResult::cText).mText.fToCString(); };
    EXPECT_EQ(text(), "\n") << "78 plays elsewhere, unlinked";

    for (const Ekr::u64 id : {77u, 78u})
    {
        Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(id == 78u));
        const_cast<Ekr::tUserInfo&>(user->fInfo()).mUserId = id;
        mApp.fJoinLocalPlayer(user);
    }
    EXPECT_EQ(text(), "") << "both players are this machine's";
}
} // namespace
} // namespace Gav
