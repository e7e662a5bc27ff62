#pragma once

// What the network manager tells the game session object: records queued by the manager (a
// search result, a countdown, a lost connection, a failed join, ...) and delivered at the start
// of the next tick to the receiver the application installs. A record the receiver cannot take
// yet (no menu to show it in, a screen that takes none) stays queued for the tick after.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string>

namespace Gav
{
enum tAppNotificationKind : Ekr::u32
{
    cNoteSearchUpdate = 0,
    cNoteStopCountdown = 1,
    cNoteBeginCountdown = 2,
    cNotePauseCountdown = 3,
    // Two records: the lobby menu refreshes (step 0), then the player data (step 1).
    cNoteLobbyChanged = 4,
    cNoteCoopChanged = 5,
    cNoteAcceptFriendInvite = 6,
    cNoteGameStateChanged = 7,
    cNoteLostPreGameLobby = 8,
    cNoteLostGameLobby = 9,
    cNoteLostGameHost = 10,
    cNotePreGameLobbyPeerLost = 11,
    cNoteGameLobbyPeerLost = 12,
    cNoteInternetDisconnected = 13,
    cNoteJoinPreGameLobbyFailed = 14,
    cNoteJoinGameLobbyFailed = 15,
    cNoteHostPreGameLobbyFailed = 16,
};

struct tAppNotification
{
    Ekr::u32 mKind = 0;
    // Which of the records of one kind this is (kind 4 queues steps 0 and 1).
    Ekr::u32 mStep = 0;
    Ekr::tStringPtr mName;
    // -1 when the kind needs none.
    Ekr::s32 mValue = -1;
    std::u16string mText;
};

// The game session object's side.
class tAppNotificationReceiver
{
public:
    virtual ~tAppNotificationReceiver() = default;
    // False while nothing can be shown (the whole queue then waits).
    virtual bool fAcceptsNotifications() const noexcept { return true; }
    // True when the record is done with and leaves the queue.
    virtual bool fDeliver(const tAppNotification& note) = 0;
};
} // namespace Gav
