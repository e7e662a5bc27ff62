#include "game/app/GameNetworkHandOver.hpp"

#include "game/app/tGameAppSession.hpp"

#include <gtest/gtest.h>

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
} // namespace
} // namespace Gav
