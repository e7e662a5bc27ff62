#pragma once

// What the application gives its network manager: the command line, the packed client and
// content versions its lobbies publish and searches match, the online services' punch-through
// addresses, and the receiver of the manager's notifications on the game session object's side
// (its script hooks and message boxes are not there yet: the receiver keeps what it took).

#include "game/multiplayer/tOZMNetwork.hpp"

#include <memory>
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
    // Another machine's seat: a player of the seat's team made as the bot seat is, in no
    // roster, bound to the remote user; the seat's record keeps it, and what it does comes
    // from its machine's root (its build actions replayed here).
    tPlayer* fSeatRemotePlayer(Ekr::tUser& user, Ekr::s32 team) override;
    // A seat without a user: this machine's bot seat (once it holds no root), else for another
    // machine's seat a player of the seat's team made as the bot seat is, in no roster, which
    // the seat's record keeps.
    tPlayer* fSeatPlayerWithoutUser(Ekr::s32 playerId, Ekr::s32 team, bool local) override;
    // The root's build actions replay what the other machines send through the player; the
    // session host's root takes the level's waves (`fJoinLevelWaves`).
    void fOnSeatRootGiven(tPlayer& player, tPlayerActionNode& root) override;
    // The session host's root takes the ready level's waves, before play starts.
    void fOnLevelReady() override;
    // The level root (tNetLevelSync), linked to the running level, whose owner registers the
    // level's units and build sites at once.
    tNetSyncComponentPtr fCreateLevelRoot(bool authority, Ekr::u16 syncId) override;
    // The game session's recording keeps the packet.
    void fOnMessageReceived(bool object, Ekr::s32 session, Ekr::s32 sender, const Ekr::u8* bytes,
                            Ekr::u32 size) override;
    // The match's level: the level table's row, in the load's co-op and online modes (a
    // customised or head-to-head load is only kept, as the base does).
    void fLoadLevel(const tMatchLevelLoad& load) override;
    // This machine's own player takes back what the host refused (TurretBuildActions::fTakeBack).
    void fOnBuildActionRefused(Ekr::s32 playerNetId, Ekr::u32 type, Ekr::s32 x, Ekr::s32 z) override;
    // The host tells each client's player how far it has answered his build actions and the
    // uses of his action bar, after each tick that carried some out, settled one or refused one;
    // his machine keeps the answer.
    void fOnReceivedCarriedOut() override;
    void fOnBuildActionsAnswered(Ekr::s32 playerNetId, Ekr::u32 carriedOut, Ekr::u32 refused,
                                 Ekr::u32 usesSettled) override;
    // The game root's tables, scripts, levels and packages, read once.
    tDataDigest fDataDigest() override;

private:
    struct tReplay;
    tDataDigest mDataDigest;
    // The session host's root steers the current co-op level's waves on every machine:
    // its co-op wave lists follow the root's launches, and, once the root has its player, the
    // generators that name no player give their units trees below it. Each is taken once; a
    // machine whose root got its player before the level was ready joins as the level is ready,
    // one whose level was ready first as the root is given: both before play.
    void fJoinLevelWaves(tPlayerActionNode& root, tPlayer* player);
    // A root's replay of its player's build actions, for as long as the player holds the root.
    std::vector<std::shared_ptr<tReplay>> mReplays;
    // The players made for other machines' seats in the current match.
    std::vector<Ekr::tRefCounterPtr<tPlayer>> mRemoteSeats;
};

// The settings of the application's manager (its side is the application's); `contentValues` are the mounted content's four
// version numbers (negative when unknown); the library's log goes to `logFolder` where one is given.
tOZMNetwork::tSettings fGameNetworkSettings(const std::string& commandLine, const Ekr::s32 (&contentValues)[4],
                                            const std::string& logFolder = std::string());

// The mounted content's version, packed, for the manager's lobbies and searches.
void fHandOverContentVersion(tOZMNetwork& network, const Ekr::s32 (&contentValues)[4]) noexcept;

// A hero's perk or equipment slot changed in the UI: the live manager, when there is one, sends
// the local users' hero configurations to the lobbies' other machines.
void fHandOverHeroConfigChanges() noexcept;

// What the game session object does with a notification: a script hook of its script object,
// a refresh of a lobby UI service, or a message box of the end-game menu (a title key, the text's
// keys in order and a name or reason after a blank); in a match, losing the game host also leaves
// multiplayer.
struct tSessionReaction
{
    std::string mHook;
    std::string mRefresh;
    std::string mBoxTitle;
    std::vector<std::string> mBoxKeys;
    std::u16string mBoxName;
    bool mLeaveMultiplayer = false;
};
tSessionReaction fSessionReaction(const tAppNotification& note, bool inMatch);

// The game session object's side of the notifications. A session serving an application (one
// with a host) takes them itself: none while the level's map type is 2, in the front end only
// while the UI root has a script object, and each when its handler says so. Without a host none
// is taken while a level is loading, the rest in order, each with its reaction kept.
class tSessionNotificationReceiver final : public tAppNotificationReceiver
{
public:
    explicit tSessionNotificationReceiver(tGameAppSession& session, tOZMNetwork* network = nullptr,
                                          bool (*inMatch)() = nullptr) noexcept
        : mSession(session), mNetwork(network), mInMatch(inMatch)
    {
    }
    bool fAcceptsNotifications() const noexcept override;
    bool fDeliver(const tAppNotification& note) override;
    const std::vector<tAppNotification>& fTaken() const noexcept { return mTaken; }
    const std::vector<tSessionReaction>& fReactions() const noexcept { return mReactions; }

private:
    tGameAppSession& mSession;
    tOZMNetwork* mNetwork;
    bool (*mInMatch)();
    std::vector<tAppNotification> mTaken;
    std::vector<tSessionReaction> mReactions;
};

// Gives the manager the session object's receiver (one per process, as the application is); a
// match is running while the application shows a level other than the front end.
tSessionNotificationReceiver& fHandOverNotifications(tOZMNetwork& network, tGameAppSession& session);
} // namespace Gav
