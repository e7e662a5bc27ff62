#include "game/app/GameNetworkHandOver.hpp"

#include "game/app/session/tGameAppSession.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/world/net/tNetLevelSync.hpp"

#include "engine/scene/world/tEntity.hpp"

#include "support/TableSource.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
// The settings carry the client version 1.0.0.0 packed one byte a number, and the content's
// version once it mounts; an unknown content version is none (-1).
TEST(GameNetworkHandOver, TheManagerGetsThePackedVersions)
{
    const Ekr::s32 unknown[4] = {-1, -1, -1, -1};
    const tOZMNetwork::tSettings settings = fGameNetworkSettings("-connect_lobby 5", unknown);
    EXPECT_EQ(settings.mCommandLine, "-connect_lobby 5");
    EXPECT_EQ(settings.mClientVersion, 0x01000000u);
    EXPECT_EQ(settings.mContentVersion, 0xFFFFFFFFu);
    EXPECT_NE(settings.mPunchUrl, nullptr);

    tOZMNetwork network;
    const Ekr::s32 mounted[4] = {2, 7, 0, 260};
    fHandOverContentVersion(network, mounted);
    EXPECT_EQ(network.fPackedContentVersion(), 0x02070004u);
}

// The level root the manager asks for is linked to the running level, which registers its units
// at once on the root's owner; without a level the root reaches nothing.
TEST(GameNetworkHandOver, TheLevelRootIsLinkedToTheRunningLevel)
{
    tGameNetworkAppSide side;
    {
        const tLevelLogicPtr level(new tLevelLogic());
        Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
        unit->fAcquireLogic(new tUnitLogic());
        level->fRegisterUnit(unit.fGetRawPtr());
        const tNetSyncComponentPtr root = side.fCreateLevelRoot(true, 4);
        auto* levelRoot = dynamic_cast<tNetLevelSync*>(root.fGetRawPtr());
        ASSERT_NE(levelRoot, nullptr);
        EXPECT_EQ(levelRoot->fSyncId(), 4u);
        EXPECT_EQ(level->fNetLevelSync(), root.fGetRawPtr());
        EXPECT_NE(levelRoot->fLink(), nullptr);
        ASSERT_EQ(levelRoot->fQueue().size(), 1u) << "the level's unit is registered";
        EXPECT_EQ(levelRoot->fQueue()[0].mType, tNetLevelSync::cTypeLevelUnit);
        level->fSetNetLevelSync({});
        EXPECT_EQ(levelRoot->fLink(), nullptr) << "a level that lets go unlinks its root";
    }
    ASSERT_EQ(tLevelLogic::fCurrent(), nullptr);
    const tNetSyncComponentPtr alone = side.fCreateLevelRoot(false, 1);
    ASSERT_NE(dynamic_cast<tNetLevelSync*>(alone.fGetRawPtr()), nullptr);
    EXPECT_EQ(static_cast<tNetLevelSync*>(alone.fGetRawPtr())->fLink(), nullptr);
}

// The session's receiver takes the manager's notifications at the next tick, none while a
// level loads.
TEST(GameNetworkHandOver, TheSessionTakesNotificationsExceptWhileALevelLoads)
{
    tGameAppSession session;
    tOZMNetwork network;
    const tSessionNotificationReceiver& receiver = fHandOverNotifications(network, session);
    network.fQueueAppNotification(cNoteSearchUpdate);
    session.fSetLoadingLevel(true);
    network.fProcessAppNotifications();
    EXPECT_TRUE(receiver.fTaken().empty());
    EXPECT_EQ(network.fQueuedNotifications().size(), 1u);
    session.fSetLoadingLevel(false);
    network.fProcessAppNotifications();
    ASSERT_EQ(receiver.fTaken().size(), 1u);
    EXPECT_EQ(receiver.fTaken()[0].mKind, cNoteSearchUpdate);
    EXPECT_TRUE(network.fQueuedNotifications().empty());
    network.fSetNotificationReceiver(nullptr);
}
// Each notification's reaction on the session object's side, as a row: kind, step, whether a
// match runs, then the script hook, the refresh, or the box's title, keys and shown name.
TEST(GameNetworkHandOver, EachNotificationHasItsHookOrBox)
{
    struct tRow
    {
        Ekr::u32 mKind;
        Ekr::u32 mStep;
        bool mInMatch;
        const char* mHook;
        const char* mRefresh;
        const char* mTitle;
        std::vector<std::string> mKeys;
        std::u16string mName;
        bool mLeave;
    };
    const tRow rows[] = {
        {0, 0, false, "UpdateMultiplayerSearch", "", "", {}, u"", false},
        {1, 0, false, "MultiplayerStopLobbyCountdown", "", "", {}, u"", false},
        {2, 0, false, "MultiplayerBeginLobbyCountdown", "", "", {}, u"", false},
        {3, 0, false, "MultiplayerPauseLobbyCountdown", "", "", {}, u"", false},
        {4, 0, false, "", "LobbyMenu", "", {}, u"", false},
        {4, 1, false, "UpdatePlayerData", "", "", {}, u"", false},
        {5, 0, false, "", "MultiplayerCoopController.fRefresh", "", {}, u"", false},
        {6, 0, false, "AcceptFriendInvite", "", "", {}, u"", false},
        {7, 0, false, "OnGameStateChanged", "", "", {}, u"", false},
        {8, 0, false, "", "", "", {"OnLostConnectionWithPreGameLobby"}, u"HostLeft", false},
        {9, 0, false, "", "", "", {"OnLostConnectionWithGameLobby"}, u"", false},
        {10, 0, false, "", "", "", {"OnLostConnectionWithGameHost"}, u"", false},
        {10, 0, true, "", "", "", {"OnLostConnectionWithGameHost", "YouWillReturnToMainMenu"}, u"", true},
        {11, 0, false, "", "", "NetworkDialogHeader", {"OnPreGameLobbyPeerLostConnection"}, u"Bea", false},
        {12, 0, true, "", "", "NetworkDialogHeader", {"OnGameLobbyPeerLostConnection"}, u"Bea", false},
        {13, 0, false, "", "", "", {"OnInternetDisconnected", "OnlineFeaturesUnavailable"}, u"", false},
        {13, 0, true, "", "", "", {"OnInternetDisconnected", "YouWillReturnToMainMenu"}, u"", false},
        {14, 0, false, "", "", "", {"OnFailedToJoinPreGameLobby"}, u"HostLeft", false},
        {15, 0, false, "", "", "", {"OnFailedToJoinGameLobby"}, u"HostLeft", false},
        {16, 0, false, "", "", "", {"OnFailedToHostPreGameLobby", "OnlineFeaturesUnavailable"}, u"", false},
        {17, 0, false, "", "", "", {}, u"", false},
    };
    for (const tRow& row : rows)
    {
        tAppNotification note;
        note.mKind = row.mKind;
        note.mStep = row.mStep;
        // Peer names come as the text, reasons as the name.
        if (row.mKind == 11 || row.mKind == 12)
        {
            note.mText = u"Bea";
        }
        note.mName = Ekr::tStringPtr("HostLeft");
        const tSessionReaction reaction = fSessionReaction(note, row.mInMatch);
        SCOPED_TRACE(testing::Message() << "kind " << row.mKind << " step " << row.mStep);
        EXPECT_EQ(reaction.mHook, row.mHook);
        EXPECT_EQ(reaction.mRefresh, row.mRefresh);
        EXPECT_EQ(reaction.mBoxTitle, row.mTitle);
        EXPECT_EQ(reaction.mBoxKeys, row.mKeys);
        EXPECT_TRUE(reaction.mBoxName == row.mName);
        EXPECT_EQ(reaction.mLeaveMultiplayer, row.mLeave);
    }
}

// Every text a network notice's box shows, and every reason a join refusal or a lost host names,
// has its English line in the sample tree: a missing id shows as "@id@" in the box.
TEST(GameNetworkHandOver, EachNoticeBoxsTextIsInTheSampleTexts)
{
    const std::map<std::string, std::string> english =
        TestSupport::fTextSourceLines(std::string(GAV_SAMPLE_DATA_SOURCE) + "/loc/en/text.locml");
    std::set<std::string> shown = {"HostLeft",    "HostQuit",     "WrongVersion", "WrongData",
                                   "IsNotInvited", "LobbyIsFull", "HostAlreadyInGameMap", "Unreachable"};
    for (Ekr::u32 kind = 0; kind <= 17; ++kind)
    {
        for (const bool inMatch : {false, true})
        {
            tAppNotification note;
            note.mKind = kind;
            note.mName = Ekr::tStringPtr("HostLeft");
            const tSessionReaction reaction = fSessionReaction(note, inMatch);
            if (!std::string(reaction.mBoxTitle).empty())
            {
                shown.insert(reaction.mBoxTitle);
            }
            shown.insert(reaction.mBoxKeys.begin(), reaction.mBoxKeys.end());
        }
    }
    EXPECT_GE(shown.size(), 20u);
    for (const std::string& id : shown)
    {
        EXPECT_TRUE(english.count(id) != 0) << id;
    }
}
} // namespace
} // namespace Gav
