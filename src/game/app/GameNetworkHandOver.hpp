#pragma once

// What the application gives its network manager: the command line, the packed client and
// content versions its lobbies publish and searches match, the online services' punch-through
// addresses, and the receiver of the manager's notifications on the game session object's side
// (its script hooks and message boxes are not there yet: the receiver keeps what it took).

#include "game/multiplayer/tOZMNetwork.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tGameAppSession;

// The application's side of the manager: its players are the application's (the rest of what
// the manager asks is kept, as the base does).
class tGameNetworkAppSide final : public tNetworkAppSide
{
public:
    tPlayer* fPlayerOfUser(const Ekr::tUser* user) const override;
    tPlayer* fPlayerOfPlatformId(Ekr::u64 platformId) const override;
};

// The settings of the application's manager (its side is the application's); `contentValues` are the mounted content's four
// version numbers (negative when unknown).
tOZMNetwork::tSettings fGameNetworkSettings(const std::string& commandLine, const Ekr::s32 (&contentValues)[4]);

// The mounted content's version, packed, for the manager's lobbies and searches.
void fHandOverContentVersion(tOZMNetwork& network, const Ekr::s32 (&contentValues)[4]) noexcept;

// The game session object's side of the notifications: none is taken while a level is loading;
// the rest are kept, in order.
class tSessionNotificationReceiver final : public tAppNotificationReceiver
{
public:
    explicit tSessionNotificationReceiver(const tGameAppSession& session) noexcept : mSession(session) {}
    bool fAcceptsNotifications() const noexcept override;
    bool fDeliver(const tAppNotification& note) override;
    const std::vector<tAppNotification>& fTaken() const noexcept { return mTaken; }

private:
    const tGameAppSession& mSession;
    std::vector<tAppNotification> mTaken;
};

// Gives the manager the session object's receiver (one per process, as the application is).
tSessionNotificationReceiver& fHandOverNotifications(tOZMNetwork& network, const tGameAppSession& session);
} // namespace Gav
