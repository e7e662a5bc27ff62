#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/user/tUser.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tNetworkHub_test.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "game/player/tPlayer.hpp"
#include "nimbral/controllers/DefaultVoiceChatController.hpp"
#include "nimbral/controllers/OperationTracker.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/testing/GlobalEngineRecorder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
nimbral::sonvel::session::SessionInfo fInfo(Ekr::s32 session, Ekr::s32 host, Ekr::s32 local, Ekr::u64 lobby = 0)
{
    nimbral::sonvel::session::SessionInfo info;
    info.SetSessionRefId(session);
    info.SetHostPeerId(host);
    info.SetLocalPeerId(local);
    for (Ekr::s32 shift = 56; lobby != 0 && shift >= 0; shift -= 8)
    {
        info.sessionId.PushBack(static_cast<Ekr::u8>(lobby >> shift));
    }
    return info;
}

tOZMNetwork::tLocalPlayer fPlayer(Ekr::tUser* user, Ekr::u64 platformId, const std::u16string& name,
                                  bool hero = true)
{
    tOZMNetwork::tLocalPlayer player;
    player.mUser = user;
    player.mPlatformId = platformId;
    player.mName = name;
    if (hero)
    {
        player.mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
    }
    return player;
}

tLobbySlot fSlot(Ekr::s32 machine, Ekr::u64 platformId, Ekr::u8 localIndex = 0)
{
    tLobbySlot slot;
    slot.mMachineId = machine;
    slot.mPlatformUserId = platformId;
    slot.mOwnerId = platformId;
    slot.mGroupId = platformId;
    slot.mLocalIndex = localIndex;
    return slot;
}

std::vector<Ekr::u32> fKinds(const tOZMNetwork& network)
{
    std::vector<Ekr::u32> kinds;
    for (const tAppNotification& note : network.fQueuedNotifications())
    {
        kinds.push_back(note.mKind);
    }
    return kinds;
}

bool fQueued(const tOZMNetwork& network, Ekr::u32 kind)
{
    const std::vector<Ekr::u32> kinds = fKinds(network);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

const tAppNotification* fFind(const tOZMNetwork& network, Ekr::u32 kind)
{
    for (const tAppNotification& note : network.fQueuedNotifications())
    {
        if (note.mKind == kind)
        {
            return &note;
        }
    }
    return nullptr;
}

struct tStartedManagers
{
    explicit tStartedManagers(Ekr::u32 count, bool (*voiceBlocked)(Ekr::u32) = nullptr)
    {
        settings.mCore = scope.core;
        settings.mVoiceBlocked = voiceBlocked;
        settings.mClock = &clock;
        for (Ekr::u32 m = 0; m < count; ++m)
        {
            networks.push_back(std::make_unique<tOZMNetwork>(settings));
            users.emplace_back(new Ekr::tUser(false));
            networks.back()->fInitialize(1);
            hub.fAdd(*networks.back(), Ekr::s32(m));
        }
    }
    ~tStartedManagers()
    {
        for (auto& n : networks)
        {
            n->fOnLocalUserRemoved(n->fLocalUser(0) ? n->fLocalUser(0)->mUser : nullptr);
        }
    }
    tOZMNetwork& operator[](Ekr::u32 i) { return *networks[i]; }
    nimbral::Testing::GlobalEngineScope scope;
    tTestNetworkClock clock;
    tOZMNetwork::tSettings settings;
    tNetworkHub hub;
    std::vector<std::unique_ptr<tOZMNetwork>> networks;
    std::vector<Ekr::tRefCounterPtr<Ekr::tUser>> users;
};

// The party's host joins a game lobby: its join request names its user and, for each other
// machine of its party, a reserved place; the game's host takes them all and answers with the
// lobby, which completes the join.
TEST(tOZMNetworkJoins, AJoinedGameLobbyGetsTheRequestWithThePartysPlaces)
{
    tStartedManagers f(2);
    tOZMNetwork& host = f[0];
    tOZMNetwork& joiner = f[1];
    host.fGameSession().SetSessionRefId(9);
    host.fSetLocalMachineIds(-1, 0);
    host.fGameLobby().mHostMachineId = 0;
    host.fGameLobby().mLevelData.mModeFlags = tLevelData::cModeOnline;
    host.fGameLobby().mSlots[0] = fSlot(0, 100);
    host.fSetState(tOZMNetwork::cStateGameLobby);
    host.fOnLocalUserAdded(fPlayer(f.users[0].fGetRawPtr(), 100, u"Al"));

    // The joiner hosts a party (session 8) with a member on machine 2.
    joiner.fPartySession().SetSessionRefId(8);
    joiner.fSetLocalMachineIds(1, -1);
    tLobbyInfo& party = joiner.fPartyLobby();
    party.mHostMachineId = 1;
    party.mSlots[0] = fSlot(1, 200);
    party.mSlots[1] = fSlot(2, 300);
    party.mSlots[1].mDisplayName = u"Cy";
    party.mSlots[1].mGroupId = 200;
    joiner.fSetState(tOZMNetwork::cStateJoiningGameLobby);

    // Without a hero configuration nothing is asked.
    joiner.fOnLocalUserAdded(fPlayer(f.users[1].fGetRawPtr(), 200, u"Bea", false));
    joiner.fOnSessionJoined(fInfo(9, 0, 1));
    EXPECT_TRUE(f.hub.fQueue().empty());

    joiner.fLocalUserToChange(0)->mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
    joiner.fOnSessionJoined(fInfo(9, 0, 1));
    ASSERT_EQ(f.hub.fQueue().size(), 1u);
    EXPECT_EQ(f.hub.fQueue().front().mTo, 0);
    EXPECT_EQ(f.hub.fQueue().front().mSession, 9);
    f.hub.fSettle();

    const tLobbySlot* slots = host.fGameLobby().mSlots;
    EXPECT_EQ(slots[0].mPlatformUserId, 100u);
    EXPECT_EQ(slots[1].mPlatformUserId, 200u);
    EXPECT_EQ(slots[1].mMachineId, 1);
    EXPECT_EQ(slots[1].mOwnerId, 200u);
    EXPECT_EQ(slots[1].mGroupId, 200u) << "the group is the party's first player";
    EXPECT_EQ(slots[1].mDisplayName, u"Bea");
    EXPECT_EQ(slots[1].mReserved, 0);
    EXPECT_EQ(slots[2].mPlatformUserId, 300u);
    EXPECT_EQ(slots[2].mMachineId, 1) << "the joiner holds the place for its party";
    EXPECT_EQ(slots[2].mReserved, 1);
    EXPECT_EQ(slots[2].mReservationMs, 15000);
    EXPECT_EQ(slots[2].mDisplayName, u"Cy");
    EXPECT_EQ(slots[2].mChatterId, -1);
    EXPECT_EQ(joiner.fGameSession().sessionRefId, 9u);
    EXPECT_EQ(joiner.fState(), Ekr::u32(tOZMNetwork::cStateGameLobby)) << "the host's lobby record came";
    EXPECT_EQ(joiner.fGameLobby().mSlots[2].mPlatformUserId, 300u);
}

// A join request lost on the way, to a party's host or to a game lobby's, goes again each
// interval until the host's lobby record takes the joiner in; then nothing more goes.
TEST(tOZMNetworkJoins, ALostJoinRequestGoesAgainUntilTheLobbyTakesTheJoinerIn)
{
    struct tCase
    {
        const char* mWhat;
        bool mParty;
        Ekr::s32 mHostState;
        Ekr::s32 mJoinerState;
        Ekr::s32 mJoinedState;
    };
    const tCase cases[] = {
        {"a party", true, tOZMNetwork::cStatePartyLobby, 2, tOZMNetwork::cStatePartyLobby},
        {"a game lobby", false, tOZMNetwork::cStateGameLobby, tOZMNetwork::cStateJoiningGameLobby,
         tOZMNetwork::cStateGameLobby},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        tStartedManagers f(2);
        tOZMNetwork& host = f[0];
        tOZMNetwork& joiner = f[1];
        (c.mParty ? host.fPartySession() : host.fGameSession()).SetSessionRefId(9);
        host.fSetLocalMachineIds(c.mParty ? 0 : -1, c.mParty ? -1 : 0);
        tLobbyInfo& lobby = c.mParty ? host.fPartyLobby() : host.fGameLobby();
        lobby.mHostMachineId = 0;
        lobby.mLevelData.mModeFlags = tLevelData::cModeOnline;
        lobby.mSlots[0] = fSlot(0, 100);
        host.fSetState(c.mHostState);
        host.fOnLocalUserAdded(fPlayer(f.users[0].fGetRawPtr(), 100, u"Al"));
        joiner.fSetState(c.mJoinerState);
        // A party takes only the invited.
        joiner.fSetJoinByInvitation(c.mParty);
        joiner.fOnLocalUserAdded(fPlayer(f.users[1].fGetRawPtr(), 200, u"Bea"));

        Ekr::u32 toLose = 2;
        Ekr::u32 requests = 0;
        f.hub.mDrop = [&](const tNetworkHub::tPacket& packet)
        {
            if (tNetworkHub::fType(packet) != cMsgJoinRequest)
            {
                return false;
            }
            ++requests;
            return toLose != 0 && toLose-- != 0;
        };
        const auto round = [&]
        {
            host.fTick(0.016f);
            joiner.fTick(0.016f);
            f.hub.fSettle();
            f.clock.mNow += tOZMNetwork::cResendIntervalMs;
        };
        joiner.fOnSessionJoined(fInfo(9, 0, 1));
        f.hub.fSettle();
        EXPECT_EQ(requests, 1u);
        EXPECT_EQ(joiner.fState(), Ekr::u32(c.mJoinerState)) << "the first request was lost";
        for (Ekr::u32 i = 0; i < 6 && joiner.fState() == Ekr::u32(c.mJoinerState); ++i)
        {
            round();
        }
        EXPECT_EQ(joiner.fState(), Ekr::u32(c.mJoinedState));
        EXPECT_EQ(requests, 3u) << "sent until one arrived";
        EXPECT_EQ(lobby.mSlots[1].mPlatformUserId, 200u);
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            round();
        }
        EXPECT_EQ(requests, 3u) << "taken in: nothing more goes";
        f.hub.mDrop = nullptr;
    }
}

// A found session is joined by its index: a Steam lobby through the lobby, a session of the
// local network directly; the search's state then waits for the join.
TEST(tOZMNetworkJoins, AFoundSessionIsJoinedByItsIndex)
{
    tStartedManagers f(1);
    tOZMNetwork& network = f[0];
    tSteamLobbyController& controller = *network.fSessionController();
    network.fSetState(tOZMNetwork::cStateSearching);
    ASSERT_NE(controller.fMakeLobbyEntry(0x0186000000000042ull), nullptr);
    EXPECT_FALSE(network.fJoinSession(1));
    EXPECT_EQ(network.fState(), Ekr::u32(tOZMNetwork::cStateSearching));
    EXPECT_TRUE(network.fJoinSession(0));
    EXPECT_EQ(network.fState(), Ekr::u32(tOZMNetwork::cStateJoiningGameLobby));
    EXPECT_TRUE(controller.fRequestState().mJoining);
    EXPECT_TRUE(controller.fSearchResults().empty());

    // The local network's entry is gone once joined; its address was taken before.
    network.fSetState(tOZMNetwork::cStateSearching);
    nimbral::sonvel::lan::outEvent::DiscoveredSession discovered;
    discovered.sessionKey.PushBack(1);
    discovered.sessionKey.PushBack(2);
    discovered.hostPeerDescriptor.address.Set(nimbral::IpAddress("192.168.1.7", 3074));
    controller.OnEvent(discovered);
    ASSERT_EQ(controller.fSearchResults().size(), 1u);
    network.fJoinSession(0);
    EXPECT_TRUE(controller.fSearchResults().empty());
}

// A failed join tells the menu only of an invited join, with a reason it has a text for.
TEST(tOZMNetworkJoins, AFailedInvitedJoinShowsAKnownReasonOrUnreachable)
{
    struct tCase
    {
        Ekr::s32 mState;
        bool mInvited;
        const char* mReason;
        Ekr::u32 mKind; // 0: none
        const char* mShown;
        Ekr::u32 mNext;
    };
    const tCase cases[] = {
        {2, true, "LobbyIsFull", cNoteJoinPreGameLobbyFailed, "LobbyIsFull", 1},
        {2, true, "", cNoteJoinPreGameLobbyFailed, "Unreachable", 1},
        {7, true, "<b>you lost</b>", cNoteJoinGameLobbyFailed, "Unreachable", 6},
        {7, true, "WrongVersion", cNoteJoinGameLobbyFailed, "WrongVersion", 6},
        {7, false, "LobbyIsFull", 0, "", 6},
    };
    for (const tCase& c : cases)
    {
        tOZMNetwork network;
        network.fSetState(c.mState);
        network.fSetJoinByInvitation(c.mInvited && c.mState == 2);
        network.fSetJoinGameByInvitation(c.mInvited && c.mState == 7);
        network.fSetPendingInvitation(true);
        network.fOnSessionJoinFailed(c.mReason);
        EXPECT_EQ(network.fState(), c.mNext) << c.mReason;
        EXPECT_FALSE(network.fPendingInvitation());
        const tAppNotification* note = c.mKind != 0 ? fFind(network, c.mKind) : nullptr;
        if (c.mKind == 0)
        {
            EXPECT_FALSE(fQueued(network, cNoteJoinPreGameLobbyFailed) || fQueued(network, cNoteJoinGameLobbyFailed));
            continue;
        }
        ASSERT_NE(note, nullptr) << c.mReason;
        EXPECT_EQ(std::string(note->mName.fView()), c.mShown);
    }
}

// A created party is hosted here with the local users' slots; a refused one is played here
// alone from the local lobby, offline.
TEST(tOZMNetworkJoins, ACreatedPartyIsHostedHereAndAFailedOneIsPlayedAlone)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    {
        tOZMNetwork network;
        network.fSetState(3);
        network.fOnLocalUserAdded(fPlayer(user.fGetRawPtr(), 200, u"Bea"));
        network.fOnSessionCreated(fInfo(4, 3, 3, 0x0186000000000042ull));
        EXPECT_EQ(network.fState(), 4u);
        EXPECT_EQ(network.fPartySession().sessionRefId, 4u);
        EXPECT_EQ(network.fSessionController()->fCurrentLobby(), 0x0186000000000042ull);
        const tLobbyInfo& party = network.fPartyLobby();
        EXPECT_EQ(party.mHostMachineId, 3);
        EXPECT_EQ(party.mSlots[0].mMachineId, 3);
        EXPECT_EQ(party.mSlots[0].mPlatformUserId, 200u);
        EXPECT_EQ(party.mSlots[0].mOwnerId, 200u);
        EXPECT_EQ(party.mSlots[0].mGroupId, 200u);
        EXPECT_FALSE(party.mSlots[1].fIsOccupied());
        EXPECT_EQ(party.mLevelData.mKeys[0], Ekr::tStringPtr("GERMAN_EMPIRE"));
        EXPECT_TRUE(fQueued(network, cNoteLobbyChanged));
        EXPECT_TRUE(network.fIsPartySessionHost());
        // A second answer, outside the creation, changes nothing.
        network.fOnSessionCreated(fInfo(5, 1, 2));
        EXPECT_EQ(network.fPartySession().sessionRefId, 4u);
        network.fOnLocalUserRemoved(user.fGetRawPtr());
    }
    {
        tOZMNetwork network;
        network.fSetState(3);
        network.fOnLocalUserAdded(fPlayer(user.fGetRawPtr(), 200, u"Bea"));
        network.fOnSessionCreateFailed("NoSteam");
        EXPECT_EQ(network.fState(), 4u);
        EXPECT_FALSE(network.fIsNetworked());
        EXPECT_EQ(network.fPartySession().hostPeerId, 0);
        EXPECT_EQ(network.fPartySession().localPeerId, 0);
        const tLobbyInfo& party = network.fPartyLobby();
        EXPECT_EQ(party.mRecordNumber, tLobbyInfo::cPartyLobby);
        EXPECT_EQ(party.mSlots[0].mPlatformUserId, 200u);
        EXPECT_EQ(party.mSlots[0].mMachineId, 0);
        const tAppNotification* note = fFind(network, cNoteHostPreGameLobbyFailed);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->mName, Ekr::tStringPtr("NoSteam"));
        EXPECT_TRUE(network.fIsPartySessionHost());
        network.fOnLocalUserRemoved(user.fGetRawPtr());
    }
    {
        // Without the library the creation fails at once, the same way.
        tOZMNetwork network;
        network.fSetState(tOZMNetwork::cStateIdle);
        network.fOnLocalUserAdded(fPlayer(user.fGetRawPtr(), 200, u"Bea"));
        EXPECT_FALSE(network.fCreateSession());
        EXPECT_EQ(network.fState(), 4u);
        EXPECT_FALSE(network.fIsNetworked());
        EXPECT_EQ(network.fPartyLobby().mSlots[0].mPlatformUserId, 200u);
        EXPECT_NE(fFind(network, cNoteHostPreGameLobbyFailed), nullptr);
        network.fOnLocalUserRemoved(user.fGetRawPtr());
    }
}

// A second player on the first one's account (or on none) plays as its guest in the party.
TEST(tOZMNetworkJoins, ASecondUserOnTheFirstsAccountIsItsGuest)
{
    struct tCase
    {
        Ekr::u64 mSecondId;
        Ekr::u64 mSlotId;
        std::u16string mName;
    };
    const tCase cases[] = {
        {200, 201, u"Bea-Guest"},
        {0, 201, u"Bea-Guest"},
        {555, 555, u"Dan"},
    };
    const Ekr::tRefCounterPtr<Ekr::tUser> first(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tUser> second(new Ekr::tUser(false));
    for (const tCase& c : cases)
    {
        tOZMNetwork network;
        network.fSetState(tOZMNetwork::cStatePartyLobby);
        network.fPartySession().SetSessionRefId(4);
        network.fSetLocalMachineIds(3, -1);
        network.fPartyLobby().mHostMachineId = 3;
        network.fOnLocalUserAdded(fPlayer(first.fGetRawPtr(), 200, u"Bea"));
        network.fPartyLobby().mSlots[0] = fSlot(3, 200);
        network.fOnLocalUserAdded(fPlayer(second.fGetRawPtr(), c.mSecondId, u"Dan"));
        const tLobbySlot& slot = network.fPartyLobby().mSlots[1];
        EXPECT_EQ(slot.mPlatformUserId, c.mSlotId);
        EXPECT_EQ(slot.mDisplayName, c.mName);
        EXPECT_EQ(slot.mLocalIndex, 1);
        EXPECT_EQ(slot.mMachineId, 3);
        EXPECT_EQ(slot.mOwnerId, 200u);
        EXPECT_EQ(slot.mGroupId, 200u);
        EXPECT_EQ(slot.mChatterId, -1) << "Network_HackDisablePlayer2Chatter is 1";
        ASSERT_NE(network.fLocalUser(1), nullptr);
        EXPECT_EQ(network.fLocalUser(1)->mPlatformId, c.mSlotId);
        EXPECT_TRUE(network.fLocalLobby().mSlots[0].fIsOccupied());
        EXPECT_TRUE(network.fLocalLobby().mSlots[1].fIsOccupied());

        // The host removes its leaving second user itself.
        network.fOnLocalUserRemoved(second.fGetRawPtr());
        EXPECT_FALSE(network.fPartyLobby().mSlots[1].fIsOccupied());
        EXPECT_EQ(network.fLocalUser(1), nullptr);
        EXPECT_FALSE(network.fLocalLobby().mSlots[1].fIsOccupied());
        EXPECT_TRUE(network.fPartyLobby().mSlots[0].fIsOccupied());
        network.fOnLocalUserRemoved(first.fGetRawPtr());
        EXPECT_EQ(network.fLocalUser(0), nullptr);
    }
}

// A member's leaving second user is removed by the host, asked once over a session serving both
// lobbies.
TEST(tOZMNetworkJoins, AMembersLeavingSecondUserIsRemovedByTheHost)
{
    tStartedManagers f(2);
    const Ekr::tRefCounterPtr<Ekr::tUser> second(new Ekr::tUser(false));
    for (Ekr::u32 m = 0; m < 2; ++m)
    {
        tOZMNetwork& n = f[m];
        n.fOnLocalUserAdded(fPlayer(f.users[m].fGetRawPtr(), 100 + m, u"P"));
        n.fPartySession().SetSessionRefId(7);
        n.fGameSession().SetSessionRefId(7);
        n.fSetLocalMachineIds(Ekr::s32(m), Ekr::s32(m));
        for (tLobbyInfo* lobby : {&n.fPartyLobby(), &n.fGameLobby()})
        {
            lobby->mHostMachineId = 0;
            lobby->mSlots[0] = fSlot(0, 100);
            lobby->mSlots[1] = fSlot(1, 101);
            lobby->mSlots[2] = fSlot(1, 555, 1);
        }
        n.fSetState(tOZMNetwork::cStateGameLobby);
    }
    f[1].fOnLocalUserAdded(fPlayer(second.fGetRawPtr(), 555, u"Dan"));
    f.hub.fQueue().clear();
    f[1].fOnLocalUserRemoved(second.fGetRawPtr());
    ASSERT_EQ(f.hub.fQueue().size(), 1u);
    const tNetworkHub::tPacket& asked = f.hub.fQueue().front();
    EXPECT_EQ(fReadMessageType(asked.mBytes.data(), Ekr::u32(asked.mBytes.size())), Ekr::u32(cMsgRemoveLocalUsers));
    EXPECT_EQ(asked.mTo, 0);
    f.hub.fSettle();
    EXPECT_FALSE(f[0].fGameLobby().mSlots[2].fIsOccupied());
    EXPECT_TRUE(f[0].fGameLobby().mSlots[1].fIsOccupied());
    EXPECT_FALSE(f[1].fGameLobby().mSlots[2].fIsOccupied()) << "the host's lobby record came back";
    EXPECT_EQ(f[1].fLocalUser(1), nullptr);

    // The host's own second user leaves both of its lobbies.
    const Ekr::tRefCounterPtr<Ekr::tUser> guest(new Ekr::tUser(false));
    f[0].fOnLocalUserAdded(fPlayer(guest.fGetRawPtr(), 777, u"Eve"));
    f[0].fPartyLobby().mSlots[3] = fSlot(0, 777, 1);
    f[0].fGameLobby().mSlots[3] = fSlot(0, 777, 1);
    f[0].fOnLocalUserRemoved(guest.fGetRawPtr());
    EXPECT_FALSE(f[0].fGameLobby().mSlots[3].fIsOccupied());
    EXPECT_FALSE(f[0].fPartyLobby().mSlots[3].fIsOccupied());
}

// A lost session is reported by how and where it was lost, and left.
TEST(tOZMNetworkJoins, ALostSessionIsReportedAndLeft)
{
    struct tCase
    {
        Ekr::s32 mState;
        Ekr::s32 mSession;
        Ekr::u32 mLeave;
        Ekr::u32 mKind; // 0: none
        const char* mReason;
        Ekr::u32 mNext;
        bool mGameKept;
        bool mPartyKept;
    };
    const tCase cases[] = {
        {10, 9, tOZMNetwork::cLeaveTimeOut, cNoteLostGameHost, "ConnectionTimeOut", 4, false, true},
        {10, 9, tOZMNetwork::cLeaveNormal, cNoteLostGameHost, "HostLeft", 4, false, true},
        {9, 9, tOZMNetwork::cLeaveNormal, 0, "", 4, false, true},
        {9, 9, tOZMNetwork::cLeaveLost, cNoteLostGameLobby, "HostLeft", 4, false, true},
        {4, 8, tOZMNetwork::cLeaveNormal, cNoteLostPreGameLobby, "HostLeft", 1, false, false},
        {9, 8, tOZMNetwork::cLeaveLost, 0, "", 9, true, true},
        {9, 5, tOZMNetwork::cLeaveLost, 0, "", 9, true, true},
    };
    for (const tCase& c : cases)
    {
        tOZMNetwork network;
        network.fGameSession().SetSessionRefId(c.mState == 4 ? -1 : 9);
        network.fPartySession().SetSessionRefId(8);
        network.fSetLocalMachineIds(1, c.mState == 4 ? -1 : 1);
        network.fGameLobby().mHostMachineId = 0;
        network.fGameLobby().mSlots[0] = fSlot(0, 100);
        network.fGameLobby().mSlots[1] = fSlot(1, 101);
        network.fSetState(c.mState);
        network.fOnSessionLost(c.mSession, c.mLeave);
        EXPECT_EQ(network.fState(), c.mNext) << c.mState << " " << c.mSession;
        EXPECT_EQ(network.fGameSession().sessionRefId != 0xFFFFFFFFu, c.mGameKept) << c.mState;
        EXPECT_EQ(network.fPartySession().sessionRefId != 0xFFFFFFFFu, c.mPartyKept) << c.mState;
        const bool reported = fQueued(network, cNoteLostGameHost) || fQueued(network, cNoteLostGameLobby) ||
                              fQueued(network, cNoteLostPreGameLobby);
        EXPECT_EQ(reported, c.mKind != 0) << c.mState << " " << c.mLeave;
        if (c.mKind != 0)
        {
            const tAppNotification* note = fFind(network, c.mKind);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(std::string(note->mName.fView()), c.mReason);
        }
        if (c.mKind == cNoteLostGameHost)
        {
            EXPECT_EQ(fFind(network, c.mKind)->mValue, 2) << "no mode bit 1: the peer-loss value 2";
        }
    }
}

// Going offline keeps the sessions' references; leaving forgets them and resets the lobbies.
TEST(tOZMNetworkJoins, GoingOfflineKeepsTheReferencesAndLeavingResetsEverything)
{
    tOZMNetwork network;
    network.fGameSession().SetSessionRefId(7);
    network.fPartySession().SetSessionRefId(7);
    network.fSetLocalMachineIds(1, 1);
    network.fGameLobby().mHostMachineId = 1;
    network.fGameLobby().mSlots[0] = fSlot(1, 100);
    network.fGameLobby().mCountdownElapsed = 30;
    network.fSetState(5);
    network.fGoOffline();
    EXPECT_FALSE(network.fIsNetworked());
    EXPECT_EQ(network.fState(), 4u) << "event 26 ends the search";
    EXPECT_EQ(network.fGameSession().sessionRefId, 7u);
    EXPECT_EQ(network.fPartySession().sessionRefId, 7u);

    network.fSetJoinByInvitation(true);
    EXPECT_TRUE(network.fLeaveSessions());
    EXPECT_EQ(network.fState(), 1u);
    EXPECT_EQ(network.fGameSession().sessionRefId, 0xFFFFFFFFu);
    EXPECT_EQ(network.fPartySession().sessionRefId, 0xFFFFFFFFu);
    EXPECT_FALSE(network.fJoinByInvitation());
    const tLobbyInfo& game = network.fGameLobby();
    EXPECT_FALSE(game.mSlots[0].fIsOccupied());
    EXPECT_EQ(game.mHostMachineId, -1);
    EXPECT_EQ(game.mCountdownElapsed, 0);
    EXPECT_EQ(game.mCountdownSeconds, 85);

    // Leaving multiplayer from a match goes back to the front end.
    tNetworkAppSide side;
    tOZMNetwork::tSettings settings;
    settings.mAppSide = &side;
    tOZMNetwork playing(settings);
    playing.fSetState(tOZMNetwork::cStateInGame);
    playing.fLeaveMultiplayer();
    EXPECT_EQ(playing.fState(), 1u);
    EXPECT_EQ(side.mFrontEndLoads, 1u);
}

// A party hosted here and lost while offline is made again, once; the game lobby only when the
// game session object allows it.
TEST(tOZMNetworkJoins, ALostHostedSessionIsMadeAgainOffline)
{
    struct tCase
    {
        Ekr::s32 mState;
        bool mAllowed;
        bool mNetworked;
        bool mRemade;
    };
    const tCase cases[] = {
        {4, true, false, true},
        {9, true, false, true},
        {9, false, false, false},
        {4, true, true, false},
        {6, true, false, false},
    };
    for (const tCase& c : cases)
    {
        nimbral::Testing::GlobalEngineScope scope;
        tTestNetworkClock clock;
        tNetworkAppSide side;
        side.mAllowRehost = c.mAllowed;
        tOZMNetwork::tSettings settings;
        settings.mCore = scope.core;
        settings.mClock = &clock;
        settings.mAppSide = &side;
        tOZMNetwork network(settings);
        network.fInitialize(1);
        ASSERT_TRUE(network.fIsInitialised());
        network.fPartySession().SetSessionRefId(4);
        network.fSetLocalMachineIds(0, 0);
        network.fPartyLobby().mHostMachineId = 0;
        network.fSetState(c.mState);
        if (!c.mNetworked)
        {
            network.fGoOffline();
        }
        network.fOnPlayerConnectivity();
        EXPECT_EQ(network.fState(), c.mRemade ? 3u : Ekr::u32(c.mState)) << c.mState << " " << c.mAllowed;
        EXPECT_EQ(network.fPendingState(), c.mRemade ? c.mState : -1) << c.mState;
        if (c.mRemade)
        {
            EXPECT_EQ(network.fPartySession().sessionRefId, 0xFFFFFFFFu) << "the old party was left";
            network.fOnPlayerConnectivity();
            EXPECT_EQ(network.fState(), 3u) << "one re-host at a time";
        }
    }
}

// Message 19 over a session serving both lobbies applies to the lobby of the state.
TEST(tOZMNetworkJoins, SlotOccupancyOnASharedSessionAppliesToTheStatesLobby)
{
    struct tCase
    {
        Ekr::s32 mState;
        Ekr::s32 mSender;
        bool mPartyCleared;
        bool mGameCleared;
    };
    const tCase cases[] = {
        {4, 0, true, false},
        {9, 0, false, true},
        {4, 2, false, false},
        {10, 2, false, false},
    };
    for (const tCase& c : cases)
    {
        tOZMNetwork network;
        network.fGameSession().SetSessionRefId(7);
        network.fPartySession().SetSessionRefId(7);
        network.fSetLocalMachineIds(1, 1);
        for (tLobbyInfo* lobby : {&network.fPartyLobby(), &network.fGameLobby()})
        {
            lobby->mHostMachineId = 0;
            lobby->mSlots[0] = fSlot(0, 100);
            lobby->mSlots[1] = fSlot(2, 102);
            lobby->mSlots[2] = fSlot(1, 101);
        }
        network.fSetState(c.mState);
        tSlotOccupancyMessage occupancy;
        occupancy.mMachineIds[0] = 0;
        occupancy.mMachineIds[1] = -1;
        occupancy.mMachineIds[2] = 1;
        occupancy.mMachineIds[3] = -1;
        const std::vector<Ekr::u8> bytes = fWriteMessage(occupancy);
        network.fDispatchMessage(bytes.data(), Ekr::u32(bytes.size()), 7, c.mSender);
        EXPECT_EQ(!network.fPartyLobby().mSlots[1].fIsOccupied(), c.mPartyCleared) << c.mState << " " << c.mSender;
        EXPECT_EQ(!network.fGameLobby().mSlots[1].fIsOccupied(), c.mGameCleared) << c.mState << " " << c.mSender;
        EXPECT_TRUE(network.fPartyLobby().mSlots[2].fIsOccupied());
        EXPECT_TRUE(network.fGameLobby().mSlots[2].fIsOccupied());
    }
}

// The level a match loads follows the game lobby's mode.
TEST(tOZMNetworkJoins, TheLevelLoadRecordFollowsTheLobbysMode)
{
    struct tCase
    {
        Ekr::u8 mMode;
        bool mOneOwner;
        Ekr::s32 mKind;
        Ekr::s32 mValue;
        Ekr::u32 mFlags;
        const char* mTheme;
    };
    // Level data: row 6 and value 8 for co-operative play, the customised level 12, the chosen
    // candidate 1 of the maps 30 and 31, the theme "RUSSIA".
    const tCase cases[] = {
        {tLevelData::cModeOnline | tLevelData::cModeCoop, false, 6, 8, 0x5, ""},
        {tLevelData::cModeCustomised, false, 0, 12, 0x40, "RUSSIA"},
        {tLevelData::cModeCustomised | tLevelData::cModeOnline, false, 0, 12, 0x44, "RUSSIA"},
        {tLevelData::cModeOnline, false, 0, 31, 0x4, ""},
        {tLevelData::cModeOnline | tLevelData::cModeCarriedIntoLoad, false, 0, 31, 0x84, ""},
        {tLevelData::cModeOnline, true, 0, 31, 0x0, ""},
        {tLevelData::cModeOnline | tLevelData::cModeCoop, true, 6, 8, 0x1, ""},
    };
    for (const tCase& c : cases)
    {
        tOZMNetwork network;
        tLevelData& level = network.fGameLobby().mLevelData;
        level.mModeFlags = c.mMode;
        level.mLevelTableIndex = 6;
        level.mLevelRow = 8;
        level.mCustomise[0] = 12;
        level.mMapIds = {30, 31};
        level.mReserved = 1;
        level.mKeys[0] = Ekr::tStringPtr("RUSSIA");
        network.fGameLobby().mSlots[0] = fSlot(0, 100);
        network.fGameLobby().mSlots[1] = fSlot(1, 101);
        if (c.mOneOwner)
        {
            network.fGameLobby().mSlots[1].mOwnerId = 100;
        }
        const tMatchLevelLoad load = network.fMatchLevelLoad();
        EXPECT_EQ(load.mKind, c.mKind) << int(c.mMode);
        EXPECT_EQ(load.mValue, c.mValue) << int(c.mMode);
        EXPECT_EQ(load.mLoadFlags, c.mFlags) << int(c.mMode) << " " << c.mOneOwner;
        EXPECT_EQ(std::string(load.mTheme.fView()), c.mTheme) << int(c.mMode);
        EXPECT_TRUE(load.mLevelFile.empty());
    }
    tOZMNetwork network;
    gNetworkDebugUseTestMap.mValue = 1;
    const tMatchLevelLoad test = network.fMatchLevelLoad();
    gNetworkDebugUseTestMap.mValue = 0;
    EXPECT_EQ(test.mLevelFile, "levels\\Greybox\\greybox_large_02_paths.zived");
    EXPECT_EQ(test.mLoadKind, 9);
}

Ekr::f32 gThemeRandom = 0.0f;
Ekr::f32 fThemeRandom()
{
    return gThemeRandom;
}

// An online ranked match takes the theme of a hero of the highest level (all heroes are level 1
// without an experience table), index floor((n - 1) x r + 0.5) among them; a slot without a
// hero takes no part.
TEST(tOZMNetworkJoins, TheThemeIsDrawnAmongTheStrongestHeroes)
{
    struct tCase
    {
        Ekr::f32 mR;
        const char* mTheme;
    };
    const tCase cases[] = {{0.0f, "A"}, {0.2f, "A"}, {0.3f, "B"}, {0.5f, "B"}, {0.9f, "C"}, {1.0f, "C"}};
    for (const tCase& c : cases)
    {
        gThemeRandom = c.mR;
        tOZMNetwork::tSettings settings;
        settings.mRandom = &fThemeRandom;
        tOZMNetwork network(settings);
        network.fSetLocalMachineIds(-1, 0);
        tLobbyInfo& lobby = network.fGameLobby();
        lobby.mHostMachineId = 0;
        lobby.mLevelData.mModeFlags = tLevelData::cModeOnline;
        lobby.mLevelData.mKeys[0] = Ekr::tStringPtr("KEPT");
        const char* keys[] = {"A", "B", "C"};
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            lobby.mSlots[i] = fSlot(Ekr::s32(i), 100 + i);
            lobby.mSlots[i].mReady = 1;
            if (i < 3)
            {
                lobby.mSlots[i].mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
                lobby.mSlots[i].mHeroConfig->fSetRow(Ekr::s32(i), Ekr::tStringPtr(keys[i]));
            }
        }
        network.fSetState(tOZMNetwork::cStateGameLobby);
        ASSERT_TRUE(network.fStartMatchIfReady());
        EXPECT_EQ(std::string(network.fGameLobby().mLevelData.mKeys[0].fView()), c.mTheme) << c.mR;
    }
    // Without a hero the theme stays.
    tOZMNetwork network;
    network.fSetLocalMachineIds(-1, 0);
    network.fGameLobby().mHostMachineId = 0;
    network.fGameLobby().mLevelData.mModeFlags = tLevelData::cModeOnline;
    network.fGameLobby().mLevelData.mKeys[0] = Ekr::tStringPtr("KEPT");
    network.fGameLobby().mSlots[0] = fSlot(0, 100);
    network.fGameLobby().mSlots[0].mReady = 1;
    network.fSetState(tOZMNetwork::cStateGameLobby);
    ASSERT_TRUE(network.fStartMatchIfReady());
    EXPECT_EQ(network.fGameLobby().mLevelData.mKeys[0], Ekr::tStringPtr("KEPT"));
}

// Back to the party: the host's message brings every member back once, over a shared session
// or a game session of its own (which the members then leave).
TEST(tOZMNetworkJoins, ReturningToThePartyBringsTheMembersBackOnce)
{
    for (const bool shared : {true, false})
    {
        tStartedManagers f(2);
        for (Ekr::u32 m = 0; m < 2; ++m)
        {
            tOZMNetwork& n = f[m];
            n.fOnLocalUserAdded(fPlayer(f.users[m].fGetRawPtr(), 100 + m, u"P"));
            n.fPartySession().SetSessionRefId(7);
            n.fGameSession().SetSessionRefId(shared ? 7 : 9);
            n.fSetLocalMachineIds(Ekr::s32(m), Ekr::s32(m));
            for (tLobbyInfo* lobby : {&n.fPartyLobby(), &n.fGameLobby()})
            {
                lobby->mHostMachineId = 0;
                lobby->mSlots[0] = fSlot(0, 100);
                lobby->mSlots[1] = fSlot(1, 101);
            }
            n.fSetState(tOZMNetwork::cStateGameLobby);
        }
        EXPECT_TRUE(f[0].fReturnToParty());
        f.hub.fSettle();
        EXPECT_TRUE(f.hub.fQueue().empty()) << "nobody sends it again";
        for (Ekr::u32 m = 0; m < 2; ++m)
        {
            EXPECT_EQ(f[m].fState(), Ekr::u32(tOZMNetwork::cStatePartyLobby)) << shared << m;
            EXPECT_FALSE(f[m].fGameLobby().mSlots[0].fIsOccupied()) << shared << m;
            EXPECT_TRUE(f[m].fPartyLobby().mSlots[1].fIsOccupied()) << shared << m;
            EXPECT_EQ(f[m].fGameSession().sessionRefId, shared ? 7u : 0xFFFFFFFFu) << shared << m;
        }
    }
}

// A member's hero and name reach its slot in the host's party lobby.
TEST(tOZMNetworkJoins, TheLocalUsersDataReachTheirSlotsElsewhere)
{
    tStartedManagers f(2);
    for (Ekr::u32 m = 0; m < 2; ++m)
    {
        tOZMNetwork& n = f[m];
        n.fOnLocalUserAdded(fPlayer(f.users[m].fGetRawPtr(), 100 + m, u"P"));
        n.fPartySession().SetSessionRefId(4);
        n.fSetLocalMachineIds(Ekr::s32(m), -1);
        n.fPartyLobby().mHostMachineId = 0;
        n.fPartyLobby().mSlots[0] = fSlot(0, 100);
        n.fPartyLobby().mSlots[1] = fSlot(1, 101);
        n.fSetState(tOZMNetwork::cStatePartyLobby);
    }
    tOZMNetwork::tLocalPlayer& user = *f[1].fLocalUserToChange(0);
    user.mHeroConfig->fAddXP(1234);
    user.mName = u"Renamed";
    f[1].fSendHeroConfigs();
    f[1].fBroadcastPlayerNames();
    f.hub.fSettle();
    const tLobbySlot& seen = f[0].fPartyLobby().mSlots[1];
    ASSERT_TRUE(seen.mHeroConfig);
    EXPECT_EQ(seen.mHeroConfig->fXP(), 1234u);
    EXPECT_EQ(seen.mDisplayName, u"Renamed");
    ASSERT_TRUE(f[1].fPartyLobby().mSlots[1].mHeroConfig);
    EXPECT_EQ(f[1].fPartyLobby().mSlots[1].mHeroConfig->fXP(), 1234u) << "its own slot too";
    EXPECT_FALSE(f[0].fPartyLobby().mSlots[0].mHeroConfig) << "the host's own slot is untouched";
}

// The voice requests each operation makes, by their tracked names.
struct tVoiceScope
{
    explicit tVoiceScope(bool (*voiceBlocked)(Ekr::u32) = nullptr)
        : managers(1, voiceBlocked), network(managers[0])
    {
        network.fRequestTracker()->startedCallback = &fStarted;
        network.fRequestTracker()->userData = &names;
        nimbral::DefaultVoiceChatController& voice = *network.fVoiceChat();
        // Chatter 7 is this machine's, 9, 11 and 15 other machines'. The game's ids (those of
        // the slots) are the descriptors' values; the voice chat's own ids differ.
        nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter created(nimbral::EResult::Ok, 0);
        created.chatterId = 0x8007;
        fDescribe(created.descriptor, 7);
        voice.OnEvent(created);
        for (const nimbral::U32 id : {9u, 11u, 15u})
        {
            nimbral::sonvel::voicechat::outEvent::ChatterDiscovered discovered;
            discovered.chatterId = 0x100 + id;
            fDescribe(discovered.descriptor, id);
            voice.OnEvent(discovered);
        }
        // The game lobby: this machine (0) in team 0 with machine 1; machines 2 and 3 in team 1,
        // the last one's chatter unknown to the voice chat.
        network.fSetLocalMachineIds(-1, 0);
        const Ekr::s64 chatters[] = {7, 9, 11, 13};
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            network.fGameLobby().mSlots[i] = fSlot(Ekr::s32(i), 100 + i);
            network.fGameLobby().mSlots[i].mTeam = i < 2 ? 0 : 1;
            network.fGameLobby().mSlots[i].mChatterId = chatters[i];
        }
        network.fSetState(tOZMNetwork::cStateGameLobby);
    }
    static void fDescribe(nimbral::sonvel::OwnedDataContainer& container, nimbral::U64 id)
    {
        nimbral::DefaultChatterDescriptor descriptor;
        descriptor.value.Set(id);
        container.Set(descriptor);
    }
    static void fStarted(const char* name, nimbral::ResultRelayer&, nimbral::U32, void* names)
    {
        static_cast<std::vector<std::string>*>(names)->push_back(name);
    }
    std::vector<std::string> fTake()
    {
        std::vector<std::string> taken;
        taken.swap(names);
        return taken;
    }
    tStartedManagers managers;
    tOZMNetwork& network;
    std::vector<std::string> names;
};

using tNames = std::vector<std::string>;

TEST(tOZMNetworkVoice, RelationsGoFromLocalToKnownRemoteChatters)
{
    tVoiceScope v;
    v.fTake();
    v.network.fSetTeamRelations(1, false);
    EXPECT_EQ(v.fTake(), (tNames{"MuteRelation", "MuteRelation"})) << "9 and 11; 13 is not known";
    v.network.fSetTeamRelations(0, true);
    EXPECT_EQ(v.fTake(), (tNames{"MuteRelation"})) << "the other team's 11 only";
    v.network.fMuteRelationById(tOZMNetwork::cEveryChatter, 0);
    EXPECT_EQ(v.fTake(), (tNames{"MuteRelation", "MuteRelation", "MuteRelation"})) << "every remote chatter";
    v.network.fMuteRelationById(9, 1);
    EXPECT_EQ(v.fTake(), (tNames{"MuteRelation"}));
    v.network.fMuteRelationById(13, 1);
    EXPECT_TRUE(v.fTake().empty());
}

// A chatter's voice state, by the game's id: 0 while unknown or without a headset, then 3 with
// its microphone muted, 2 while talking and 1 otherwise.
TEST(tOZMNetworkVoice, AChattersVoiceStateReadsItsHeadsetMicrophoneAndTalk)
{
    tVoiceScope v;
    nimbral::DefaultVoiceChatController& voice = *v.network.fVoiceChat();
    EXPECT_EQ(v.network.fVoiceChatState(13), 0) << "unknown";
    EXPECT_EQ(v.network.fVoiceChatState(9), 0) << "discovered, no headset yet";
    nimbral::sonvel::voicechat::outEvent::ChatterReady ready;
    ready.chatterId = 0x109;
    ready.micMuted = 1;
    voice.OnEvent(ready);
    EXPECT_EQ(v.network.fVoiceChatState(9), 3);
    nimbral::sonvel::voicechat::outEvent::LocalChatterMuted open;
    open.chatterId = 0x109;
    open.micMuted = 0;
    voice.OnEvent(open);
    EXPECT_EQ(v.network.fVoiceChatState(9), 1);
    nimbral::sonvel::voicechat::outEvent::ChatterTalking talking;
    talking.chatterId = 0x109;
    voice.OnEvent(talking);
    EXPECT_EQ(v.network.fVoiceChatState(9), 2);
    nimbral::sonvel::voicechat::outEvent::HeadsetConnected unplugged;
    unplugged.chatterId = 0x109;
    unplugged.connected = 0;
    voice.OnEvent(unplugged);
    EXPECT_EQ(v.network.fVoiceChatState(9), 0);
}

// The microphone's mute wins over talking; the speaker's mute plays no part; no headset reads 0
// even while talking.
TEST(tOZMNetworkVoice, TheMicrophonesMuteOutranksTalkingAndTheSpeakersCountsForNothing)
{
    tVoiceScope v;
    nimbral::DefaultVoiceChatController& voice = *v.network.fVoiceChat();
    const struct
    {
        nimbral::U8 mHeadset, mMic, mSpeaker, mTalking;
        Ekr::s32 mState;
    } cases[] = {
        {1, 1, 0, 1, 3}, {1, 0, 1, 0, 1}, {1, 0, 1, 1, 2}, {0, 0, 0, 1, 0}, {1, 1, 1, 0, 3},
    };
    for (const auto& test : cases)
    {
        nimbral::sonvel::voicechat::outEvent::ChatterReady ready;
        ready.chatterId = 0x10b;
        ready.headsetConnected = test.mHeadset;
        ready.micMuted = test.mMic;
        ready.speakerMuted = test.mSpeaker;
        voice.OnEvent(ready);
        nimbral::sonvel::voicechat::outEvent::ChatterTalking talking;
        talking.chatterId = 0x10b;
        talking.talking = test.mTalking;
        voice.OnEvent(talking);
        EXPECT_EQ(v.network.fVoiceChatState(11), test.mState)
            << int(test.mHeadset) << int(test.mMic) << int(test.mSpeaker) << int(test.mTalking);
    }
}

// A chatter entering a session opens every relation from this machine's chatter to the known
// remote ones, the other team's too; readiness opens none.
TEST(tOZMNetworkVoice, EnteringASessionOpensTheRelationsOfBothTeams)
{
    tVoiceScope v;
    nimbral::DefaultVoiceChatController& voice = *v.network.fVoiceChat();
    v.fTake();
    nimbral::sonvel::voicechat::outEvent::ChatterReady ready;
    ready.chatterId = 0x10b;
    voice.OnEvent(ready);
    EXPECT_TRUE(v.fTake().empty());
    nimbral::sonvel::voicechat::outEvent::ChatterEnterSession entered;
    entered.chatterId = 0x10b;
    entered.sessionRefId = 3;
    voice.OnEvent(entered);
    EXPECT_EQ(v.fTake(), (tNames{"MuteRelation", "MuteRelation"})) << "9 of team 0 and 11 of team 1";
    ASSERT_NE(voice.FindChatter(0x10b), nullptr);
    EXPECT_EQ(voice.FindChatter(0x10b)->sessionRefId, 3) << "the library's own record still follows";
}

TEST(tOZMNetworkVoice, LocalChatterRequestsGoToLocalChattersOnly)
{
    tVoiceScope v;
    v.fTake();
    EXPECT_EQ(v.network.fLocalChatterCount(), 1u);
    v.network.fSetPlaybackVolume(255);
    v.network.fMuteSpeaker(true);
    v.network.fMuteMic(false);
    EXPECT_EQ(v.fTake(), (tNames{"SetPlaybackVolume", "MuteSpeaker", "MuteMic"}));
    v.network.fApplyLocalVoiceBlocks();
    EXPECT_EQ(v.fTake(), (tNames{"MuteMic", "MuteSpeaker"}));
    ASSERT_TRUE(v.network.fRunDebugCommand("Network_MuteEnemy"));
    EXPECT_EQ(v.fTake(), (tNames{"MuteRelation"}));
    v.network.fDeleteChatter();
    EXPECT_EQ(v.fTake(), (tNames{"DeleteChatter"}));
    EXPECT_EQ(v.network.fChatterId(0), -1);
    EXPECT_EQ(v.network.fChatterId(1), -1);
}

TEST(tOZMNetworkVoice, UserOnesPlayerIsAddedAndRemovedOnlyWithAUser)
{
    tVoiceScope v;
    v.fTake();
    tOZMNetwork bare;
    EXPECT_FALSE(bare.fAddPlayer()) << "no library, no user";
    EXPECT_FALSE(v.network.fAddPlayer()) << "no user";
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    v.network.fOnLocalUserAdded(fPlayer(user.fGetRawPtr(), 200, u"Bea"));
    v.network.fAddPlayer();
    v.network.fRemovePlayer();
    EXPECT_EQ(v.fTake(), (tNames{"AddPlayer", "Remove Player"}));
    v.network.fOnLocalUserRemoved(user.fGetRawPtr());
}

// Versions go one byte a number, the first on top; a negative first or second is no version.
TEST(tOZMNetworkJoins, VersionsArePackedOneByteANumber)
{
    struct tCase
    {
        Ekr::s32 mNumbers[4];
        Ekr::s32 mPacked;
    };
    const tCase cases[] = {
        {{1, 0, 0, 3}, 0x01000003},
        {{300, 2, 0, 5}, 0x2C020005},
        {{1, 2, -1, 4}, 0x0102FF04},
        {{-1, 2, 0, 4}, -1},
        {{1, -2, 0, 4}, -1},
        {{255, 255, 255, 255}, -1 /* 0xFFFFFFFF */},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tOZMNetwork::fPackVersion(c.mNumbers[0], c.mNumbers[1], c.mNumbers[2], c.mNumbers[3]), c.mPacked)
            << c.mNumbers[0] << " " << c.mNumbers[1];
    }
}

// The debug menu's network commands run on the last manager made.
TEST(tOZMNetworkJoins, DebugCommandsAreRegisteredWithTheMenu)
{
    tOZMNetwork::fRegisterDebugCommands();
    tOZMNetwork::fRegisterDebugCommands();
    for (const char* name : {"Network_Search", "Network_Host", "Network_ChangeSlot", "Network_UnuteAll",
                             "Network_InviteFriendsToGameSeesion", "Network_CheckInternetStatus"})
    {
        EXPECT_NE(Ekr::tDevMenu::fInstance().fFindVariable(name), nullptr) << name;
    }
    tNetworkAppSide side;
    tOZMNetwork::tSettings settings;
    settings.mAppSide = &side;
    tOZMNetwork network(settings);
    Ekr::tDevMenu::fInstance().fFindVariable("Network_UpdatePlayerList")->fSetFromText("");
    EXPECT_EQ(fKinds(network), (std::vector<Ekr::u32>{cNoteLobbyChanged, cNoteLobbyChanged}));
    Ekr::tDevMenu::fInstance().fFindVariable("Network_EnterCustomGame")->fSetFromText("");
    Ekr::tDevMenu::fInstance().fFindVariable("Network_ViewProfile")->fSetFromText("");
    EXPECT_EQ(side.mPreparedLobbies, (std::vector<Ekr::u32>{tNetworkAppSide::cLobbyCustomised}));
    EXPECT_EQ(side.mProfileViews, (std::vector<Ekr::u32>{0}));
    // A command that does nothing does nothing.
    Ekr::tDevMenu::fInstance().fFindVariable("Network_CheckInternetStatus")->fSetFromText("");
    EXPECT_EQ(network.fQueuedNotifications().size(), 2u);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// Stands for the voice engine between managers of one process: takes the voice requests the
// managers' controllers post (in place of the recording engine) and keeps what each asked.
class tVoiceEngineDouble final : public nimbral::Handler
{
public:
    explicit tVoiceEngineDouble(nimbral::Core& core) : mCore(core)
    {
        mCore.AddHandler(this, __FILE__, __LINE__);
        nimbral::sonvel::Engine* engine = nimbral::sonvel::GetEngineInstance();
        mKept = engine != nullptr ? engine->GetRequestHandler() : -1;
        if (engine != nullptr)
        {
            engine->SetRequestHandler(GetRefId());
        }
    }
    ~tVoiceEngineDouble() override
    {
        if (nimbral::sonvel::Engine* engine = nimbral::sonvel::GetEngineInstance())
        {
            engine->SetRequestHandler(mKept);
        }
        mCore.RemoveHandler(this);
    }
    nimbral::EResult OnEvent(nimbral::Event& event) noexcept override
    {
        namespace in = nimbral::sonvel::voicechat::inEvent;
        if (nimbral::IsA<in::MuteLocalMic>(event))
        {
            const auto& mute = static_cast<const in::MuteLocalMic&>(event);
            mRequests.push_back("mic " + std::to_string(mute.chatterId) + " " + std::to_string(mute.mute));
        }
        else if (nimbral::IsA<in::MuteLocalSpeaker>(event))
        {
            const auto& mute = static_cast<const in::MuteLocalSpeaker&>(event);
            mRequests.push_back("speaker " + std::to_string(mute.chatterId) + " " + std::to_string(mute.mute));
        }
        else if (nimbral::IsA<in::MuteRelation>(event))
        {
            const auto& mute = static_cast<const in::MuteRelation&>(event);
            mRequests.push_back("relation " + std::to_string(mute.fromChatterId) + " " +
                                std::to_string(mute.toChatterId) + " " + std::to_string(mute.mute));
        }
        else if (nimbral::IsA<in::SetChatterEventHandler>(event))
        {
            const auto& handler = static_cast<const in::SetChatterEventHandler&>(event);
            mRequests.push_back("listen " + std::to_string(handler.chatterId));
        }
        else if (nimbral::IsA<in::DeleteLocalChatter>(event))
        {
            mRequests.push_back("delete " +
                                std::to_string(static_cast<const in::DeleteLocalChatter&>(event).chatterId));
        }
        else if (nimbral::IsA<in::MoveLocalChatterToSession>(event))
        {
            const auto& move = static_cast<const in::MoveLocalChatterToSession&>(event);
            mRequests.push_back("move " + std::to_string(move.chatterId) + " " + std::to_string(move.sessionRefId));
        }
        return nimbral::EResult::Ok;
    }
    // What was asked since the last call, once the library's dispatcher has delivered it.
    std::vector<std::string> fTake(tOZMNetwork& network)
    {
        network.fGlobalController()->Update();
        std::vector<std::string> taken;
        taken.swap(mRequests);
        return taken;
    }

private:
    nimbral::Core& mCore;
    nimbral::S32 mKept = -1;
    std::vector<std::string> mRequests;
};

void fDescribeChatter(nimbral::sonvel::OwnedDataContainer& container, Ekr::s64 id)
{
    nimbral::DefaultChatterDescriptor descriptor;
    descriptor.value.Set(static_cast<nimbral::U64>(id));
    container.Set(descriptor);
}

// Two machines in one party (session 8 on both; machine 0 hosts). Each makes its user's chatter;
// the voice engine answers with its own ids (0x8001 on both machines) and replicates each
// chatter to the other machine under another id there (0x21). The manager opens the new local
// chatter's microphone and speaker, listens to the discovered remote chatter, and once that one
// is ready opens the relation from its own chatter to it; the party tick moves only chatters
// outside the party session.
TEST(tOZMNetworkVoice, ARemoteChatterBecomesReadyAndIsHeard)
{
    tStartedManagers f(2);
    tVoiceEngineDouble engine(*f.scope.core);
    ASSERT_NE(nimbral::sonvel::GetEngineInstance(), nullptr);
    for (Ekr::u32 m = 0; m < 2; ++m)
    {
        tOZMNetwork& n = f[m];
        n.fPartySession().SetSessionRefId(8);
        n.fSetLocalMachineIds(Ekr::s32(m), -1);
        n.fPartyLobby().mHostMachineId = 0;
        n.fSessionController()->fSetCurrentLobby(0x0186000000000042ull);
        ASSERT_TRUE(n.fCreateChatter(0));
        n.fSetState(tOZMNetwork::cStatePartyLobby);
    }
    const Ekr::s64 ids[2] = {f[0].fChatterId(0), f[1].fChatterId(0)};
    ASSERT_NE(ids[0], ids[1]) << "the library's fresh values tell the machines' chatters apart";
    for (Ekr::u32 m = 0; m < 2; ++m)
    {
        for (Ekr::u32 slot = 0; slot < 2; ++slot)
        {
            f[m].fPartyLobby().mSlots[slot] = fSlot(Ekr::s32(slot), 100 + slot);
            f[m].fPartyLobby().mSlots[slot].mChatterId = ids[slot];
        }
    }
    engine.fTake(f[0]);

    for (Ekr::u32 m = 0; m < 2; ++m)
    {
        tOZMNetwork& n = f[m];
        nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter created(nimbral::EResult::Ok, 0);
        created.chatterId = 0x8001;
        fDescribeChatter(created.descriptor, ids[m]);
        n.fVoiceChat()->OnEvent(created);
        EXPECT_EQ(engine.fTake(n), (std::vector<std::string>{"mic 32769 0", "speaker 32769 0"}));
        EXPECT_EQ(n.fLocalChatterCount(), 1u);
        // Not ready yet: nothing is moved.
        n.fTick(0.016f);
        EXPECT_TRUE(engine.fTake(n).empty());

        nimbral::sonvel::voicechat::outEvent::ChatterReady ready;
        ready.chatterId = 0x8001;
        n.fVoiceChat()->OnEvent(ready);
        EXPECT_TRUE(engine.fTake(n).empty()) << "a local chatter's readiness opens no relation";
        n.fTick(0.016f);
        EXPECT_EQ(engine.fTake(n), (std::vector<std::string>{"move 32769 8"}));
        nimbral::sonvel::voicechat::outEvent::ChatterEnterSession entered;
        entered.chatterId = 0x8001;
        entered.sessionRefId = 8;
        n.fVoiceChat()->OnEvent(entered);
        n.fTick(0.016f);
        EXPECT_TRUE(engine.fTake(n).empty()) << "already in the party session";
    }

    for (Ekr::u32 m = 0; m < 2; ++m)
    {
        tOZMNetwork& n = f[m];
        nimbral::sonvel::voicechat::outEvent::ChatterDiscovered discovered;
        discovered.chatterId = 0x21;
        fDescribeChatter(discovered.descriptor, ids[1 - m]);
        n.fVoiceChat()->OnEvent(discovered);
        EXPECT_EQ(engine.fTake(n), (std::vector<std::string>{"listen 33"}));
        ASSERT_NE(n.fVoiceChat()->FindChatter(0x21), nullptr);
        EXPECT_EQ(n.fVoiceChat()->FindChatter(0x21)->ready, 0);

        nimbral::sonvel::voicechat::outEvent::ChatterReady ready;
        ready.chatterId = 0x21;
        ready.isLocal = 0;
        n.fVoiceChat()->OnEvent(ready);
        EXPECT_EQ(n.fVoiceChat()->FindChatter(0x21)->ready, 1);
        EXPECT_TRUE(engine.fTake(n).empty()) << "readiness opens no relation";
        nimbral::sonvel::voicechat::outEvent::ChatterEnterSession entered;
        entered.chatterId = 0x21;
        entered.sessionRefId = 8;
        n.fVoiceChat()->OnEvent(entered);
        EXPECT_EQ(engine.fTake(n), (std::vector<std::string>{"relation 32769 33 0"}));
    }

    // A refused creation lets the user try again.
    f[0].fDeleteChatter();
    engine.fTake(f[0]);
    ASSERT_TRUE(f[0].fCreateChatter(0));
    nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter refused(nimbral::EResult::Failed, 0);
    f[0].fVoiceChat()->OnEvent(refused);
    EXPECT_EQ(f[0].fChatterId(0), -1);
    EXPECT_TRUE(engine.fTake(f[0]).empty());
}

// What the level asks of the match's voice chat, as the voice engine gets it (this machine's
// chatter 7 in team 0; 9 of team 0 and 11 of team 1 on other machines; 13 unknown to the voice
// chat): its first camera flight opens every relation from 7 (0, 0), then mutes the other
// team's (1, 1); the end-game transition mutes them all (1, 0).
TEST(tOZMNetworkVoice, TheLevelsRequestsOpenAndMuteTheRelationsOfTheLobby)
{
    tVoiceScope v;
    tVoiceEngineDouble engine(*v.managers.scope.core);
    ASSERT_NE(nimbral::sonvel::GetEngineInstance(), nullptr);
    using tRequests = std::vector<std::string>;
    const struct
    {
        Ekr::s32 mMute, mEnemiesOnly;
        tRequests mAsked;
    } steps[] = {
        {0, 0, {"relation 32775 265 0", "relation 32775 267 0"}},
        {1, 1, {"relation 32775 267 1"}},
        {1, 0, {"relation 32775 265 1", "relation 32775 267 1"}},
    };
    engine.fTake(v.network);
    for (const auto& step : steps)
    {
        v.network.fSetupVoiceRelations(step.mMute, step.mEnemiesOnly);
        EXPECT_EQ(engine.fTake(v.network), step.mAsked) << step.mMute << ", " << step.mEnemiesOnly;
    }
    // Out of the lobby's machines (no machine id of its own) this machine has no one to hear.
    v.network.fSetLocalMachineIds(-1, -1);
    v.network.fSetupVoiceRelations(0, 0);
    EXPECT_TRUE(engine.fTake(v.network).empty());
}

// What the platform says of a local player's voice.
bool sVoiceBlocked = false;
bool fVoiceBlocked(Ekr::u32)
{
    return sVoiceBlocked;
}

// Once the voice engine made a local chatter (with its microphone and speaker muted) every local
// chatter speaks and hears, as long as no local player's voice is blocked; a blocked one has
// every local chatter muted and deleted, and the users' chatter ids forgotten.
TEST(tOZMNetworkVoice, AMadeLocalChatterSpeaksAndHearsUnlessALocalPlayersVoiceIsBlocked)
{
    for (const bool blocked : {false, true})
    {
        SCOPED_TRACE(blocked ? "blocked" : "not blocked");
        sVoiceBlocked = blocked;
        tStartedManagers f(1, &fVoiceBlocked);
        tVoiceEngineDouble engine(*f.scope.core);
        tOZMNetwork& n = f[0];
        n.fOnLocalUserAdded(fPlayer(f.users[0].fGetRawPtr(), 200, u"Bea"));
        n.fPartySession().SetSessionRefId(8);
        n.fSetLocalMachineIds(0, -1);
        n.fSessionController()->fSetCurrentLobby(0x0186000000000042ull);
        ASSERT_TRUE(n.fCreateChatter(0));
        engine.fTake(n);
        // A second local chatter the table already lists (the second user's, say).
        nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter earlier(nimbral::EResult::Ok, 0);
        earlier.chatterId = 0x8002;
        fDescribeChatter(earlier.descriptor, 77);
        n.fVoiceChat()->OnEvent(earlier);
        engine.fTake(n);

        nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter created(nimbral::EResult::Ok, 0);
        created.chatterId = 0x8001;
        fDescribeChatter(created.descriptor, n.fChatterId(0));
        n.fVoiceChat()->OnEvent(created);
        if (blocked)
        {
            EXPECT_EQ(engine.fTake(n),
                      (std::vector<std::string>{"mic 32769 1", "mic 32770 1", "speaker 32769 1",
                                                "speaker 32770 1", "delete 32769", "delete 32770"}));
            EXPECT_EQ(n.fChatterId(0), -1);
        }
        else
        {
            EXPECT_EQ(engine.fTake(n), (std::vector<std::string>{"mic 32769 0", "mic 32770 0",
                                                                 "speaker 32769 0", "speaker 32770 0"}));
            EXPECT_NE(n.fChatterId(0), -1);
        }
    }
    sVoiceBlocked = false;
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The application's players as a test gives them: each found by its user and by its user's
// platform id.
class tPlayersSide final : public tNetworkAppSide
{
public:
    tPlayer& fAdd(Ekr::u64 platformId)
    {
        Ekr::tUserInfo info;
        info.mUserId = platformId;
        mPlayers.emplace_back(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
        return *mPlayers.back();
    }
    tPlayer* fPlayerOfUser(const Ekr::tUser* user) const override
    {
        for (const tPlayerPtr& player : mPlayers)
        {
            if (player->fUserPtr() == user)
            {
                return player.fGetRawPtr();
            }
        }
        return nullptr;
    }
    tPlayer* fPlayerOfPlatformId(Ekr::u64 platformId) const override
    {
        for (const tPlayerPtr& player : mPlayers)
        {
            if (player->fUserPtr()->fSteamId() == platformId)
            {
                return player.fGetRawPtr();
            }
        }
        return nullptr;
    }
    // Another machine's seat gets a player of its own, bound to the seat's remote user.
    tPlayer* fSeatRemotePlayer(Ekr::tUser& user, Ekr::s32 team) override
    {
        mPlayers.emplace_back(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(&user)));
        mPlayers.back()->fSetTeam(team);
        return mPlayers.back().fGetRawPtr();
    }
    std::vector<tPlayerPtr> mPlayers;
};

// A seat of another machine that the application seats: its record keeps the player (of the
// seat's team, with the seat's remote user), the player holds its machine's copy of its root
// once the streams are made, the set-up offers that seat nothing more, and leaving the session
// unbinds it.
TEST(tOZMNetworkPlayers, ARemoteSeatsPlayerHoldsItsMachinesRoot)
{
    tPlayersSide side;
    nimbral::Testing::GlobalEngineScope scope;
    tTestNetworkClock clock;
    tOZMNetwork::tSettings settings;
    settings.mCore = scope.core;
    settings.mClock = &clock;
    settings.mAppSide = &side;
    tOZMNetwork network(settings);
    network.fSetLocalMachineIds(1, 1);
    tLobbyInfo lobby{tLobbyInfo::cGameLobby};
    lobby.mHostMachineId = 2;
    lobby.mSlots[0] = fSlot(2, 300);
    lobby.mSlots[1] = fSlot(2, 200, 1);
    lobby.mSlots[1].mTeam = 1;
    lobby.mSlots[0].mTeam = 0;
    network.fAttachSlotPlayers(lobby);
    ASSERT_EQ(network.fSlotPlayers().size(), 2u);
    ASSERT_EQ(side.mPlayers.size(), 2u);
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        const tSessionPlayer& record = *network.fSlotPlayers()[i];
        EXPECT_EQ(record.mPlayer.fGetRawPtr(), side.mPlayers[i].fGetRawPtr()) << i;
        EXPECT_EQ(record.mPlayer->fUserPtr(), record.mUser.fGetRawPtr()) << i;
        EXPECT_EQ(record.mPlayer->fTeam(), Ekr::s32(i)) << i;
    }
    network.fCreateCommandStreams(5);
    ASSERT_EQ(network.fPeerLists().size(), 1u);
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        const tSessionPlayer& record = *network.fSlotPlayers()[i];
        const tPlayerActionNode* const root =
            tOZMNetwork::fPlayerRoot(network.fPeerLists()[0], Ekr::u16(record.mPlayerId));
        ASSERT_NE(root, nullptr) << i;
        EXPECT_FALSE(root->fIsAuthority()) << i;
        EXPECT_EQ(record.mPlayer->fActionNode(), root) << i;
    }
    EXPECT_EQ(network.fSeatPlayersWithoutUser(), 0u);
    EXPECT_TRUE(side.mRemoteSeatsAsked.empty());
    network.fRemoveSlotPlayers(2);
    EXPECT_EQ(side.mPlayers[0]->fUserPtr(), nullptr) << "a remote player loses its user";
}

// A changed online session refreshes what the manager keeps of each local user's platform
// state: its player's account status (0, unknown, for a user without online services) and
// platform pair (known and linked: 1, 1), its local slot's status with it. A user whose
// player the application does not know keeps its values.
TEST(tOZMNetworkPlayers, TheOnlineSessionsChangeRefreshesTheUsersPlatformState)
{
    tPlayersSide side;
    nimbral::Testing::GlobalEngineScope scope;
    tTestNetworkClock clock;
    tOZMNetwork::tSettings settings;
    settings.mCore = scope.core;
    settings.mClock = &clock;
    settings.mAppSide = &side;
    tOZMNetwork network(settings);
    tPlayer& own = side.fAdd(100);
    tOZMNetwork::tLocalPlayer first = fPlayer(own.fUserPtr(), 100, u"Al");
    first.mAccountStatus = 2;
    network.fOnLocalUserAdded(first);
    const Ekr::tRefCounterPtr<Ekr::tUser> stranger(new Ekr::tUser(false));
    tOZMNetwork::tLocalPlayer second = fPlayer(stranger.fGetRawPtr(), 200, u"Bo");
    second.mAccountStatus = 1;
    second.mPlatformState[0] = 1;
    network.fOnLocalUserAdded(second);
    own.fPlatformLinkState() = true;
    network.fRefreshPlatformState();
    ASSERT_NE(network.fLocalUser(0), nullptr);
    EXPECT_EQ(network.fLocalUser(0)->mAccountStatus, 0);
    EXPECT_EQ(network.fLocalUser(0)->mPlatformState[0], 1u);
    EXPECT_EQ(network.fLocalUser(0)->mPlatformState[1], 1u);
    ASSERT_NE(network.fLocalUser(1), nullptr);
    EXPECT_EQ(network.fLocalUser(1)->mAccountStatus, 1);
    EXPECT_EQ(network.fLocalUser(1)->mPlatformState[0], 1u);
    std::vector<Ekr::s32> statuses;
    for (const tLobbySlot& slot : network.fLocalLobby().mSlots)
    {
        if (slot.fIsOccupied())
        {
            statuses.push_back(slot.mAccountStatus);
        }
    }
    EXPECT_EQ(statuses, (std::vector<Ekr::s32>{0, 1}));
    network.fOnLocalUserRemoved(stranger.fGetRawPtr());
    network.fOnLocalUserRemoved(own.fUserPtr());
}

// The manager's players are the application's: its users' players, the game host's first slot's
// and those of the game lobby's occupied slots in slot order, each by the slot's platform id (a
// local user's slot by the id the manager gave him).
TEST(tOZMNetworkPlayers, SlotsNameTheApplicationsPlayers)
{
    tPlayersSide side;
    // A first local user starts the library: the recording engine plays it.
    nimbral::Testing::GlobalEngineScope scope;
    tTestNetworkClock clock;
    tOZMNetwork::tSettings settings;
    settings.mCore = scope.core;
    settings.mClock = &clock;
    settings.mAppSide = &side;
    tOZMNetwork network(settings);
    tPlayer& own = side.fAdd(100);
    tPlayer& host = side.fAdd(300);
    tPlayer& other = side.fAdd(200);
    EXPECT_EQ(network.fUser(0), nullptr);
    EXPECT_EQ(network.fPlayerOfUser(0), nullptr);
    EXPECT_EQ(network.fHostPlayer(), nullptr) << "no game lobby";
    EXPECT_EQ(network.fRequiredPlayerCount(), 2);

    network.fOnLocalUserAdded(fPlayer(own.fUserPtr(), 100, u"Al"));
    EXPECT_EQ(network.fUser(0), own.fUserPtr());
    EXPECT_EQ(network.fPlayerOfUser(0), &own);
    EXPECT_EQ(network.fPlayerOfUser(1), nullptr);

    // Machine 2 hosts; its first slot is slot 1. Slot 3 names a player the application lacks.
    tLobbyInfo& lobby = network.fGameLobby();
    lobby.mHostMachineId = 2;
    lobby.mSlots[0] = fSlot(1, 100);
    lobby.mSlots[1] = fSlot(2, 300);
    lobby.mSlots[2] = fSlot(2, 200, 1);
    lobby.mSlots[3] = fSlot(3, 999);
    EXPECT_EQ(network.fHostPlayer(), &host);
    std::vector<tPlayer*> players{nullptr};
    network.fSlotPlayers(players);
    EXPECT_EQ(players, (std::vector<tPlayer*>{nullptr, &own, &host, &other})) << "appended";

    // A guest on the first user's account (the platform gives every local user its one id): the
    // manager names him by the first's id plus 1, which no user of the application has, and his
    // slot names his player all the same, as the first's names the first's.
    tPlayer& guest = side.fAdd(100);
    network.fOnLocalUserAdded(fPlayer(guest.fUserPtr(), 100, u"Al"));
    ASSERT_NE(network.fLocalUser(1), nullptr);
    EXPECT_EQ(network.fLocalUser(1)->mPlatformId, 101u);
    EXPECT_EQ(network.fPlayerOfUser(1), &guest);
    lobby.mSlots[3] = fSlot(1, 101, 1);
    players.clear();
    network.fSlotPlayers(players);
    EXPECT_EQ(players, (std::vector<tPlayer*>{&own, &host, &other, &guest}));
    network.fOnLocalUserRemoved(guest.fUserPtr());
    network.fOnLocalUserRemoved(own.fUserPtr());
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A build refusal (this game's message 36) and a build answer (37) are heard only from the
// game's host, in a match, by a machine that does not host it, a refusal for one of the seven
// build-action types; the application side hears each one heard.
TEST(tOZMNetworkJoins, ABuildRefusalIsHeardOnlyFromTheMatchsHost)
{
    struct tCase
    {
        const char* mName;
        Ekr::s32 mState;
        Ekr::s32 mSender;
        Ekr::s32 mLocal;
        Ekr::u32 mType;
        bool mHeard;
        bool mAnswerHeard;
    };
    const tCase cases[] = {
        {"the host's, in the match", 10, 0, 1, 0, true, true},
        {"another machine's", 10, 2, 1, 0, false, false},
        {"in the lobby", 9, 0, 1, 0, false, false},
        {"of a type past the seven", 10, 0, 1, 7, false, true},
        {"heard by the host", 10, 0, 0, 0, false, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tNetworkAppSide side;
        tOZMNetwork::tSettings settings;
        settings.mAppSide = &side;
        tOZMNetwork network(settings);
        network.fGameSession().SetSessionRefId(7);
        network.fSetLocalMachineIds(c.mLocal, c.mLocal);
        network.fGameLobby().mHostMachineId = 0;
        network.fGameLobby().mSlots[0] = fSlot(0, 100);
        network.fGameLobby().mSlots[1] = fSlot(1, 101);
        network.fSetState(c.mState);
        tBuildRefusedMessage refusal;
        refusal.mPlayerNetId = 200000;
        refusal.mActionType = c.mType;
        refusal.mX = 12;
        refusal.mZ = -6;
        const std::vector<Ekr::u8> bytes = fWriteMessage(refusal);
        // Type 36, then the id, the type and the key, little-endian.
        ASSERT_EQ(bytes.size(), 20u);
        EXPECT_EQ(bytes[0], 36);
        network.fDispatchMessage(bytes.data(), Ekr::u32(bytes.size()), 7, c.mSender);
        EXPECT_EQ(side.mBuildRefusals, c.mHeard ? 1u : 0u);

        tBuildAnswersMessage answers;
        answers.mPlayerNetId = 200000;
        answers.mCarriedOut = 3;
        answers.mRefused = 1;
        answers.mUsesSettled = 2;
        const std::vector<Ekr::u8> answered = fWriteMessage(answers);
        // Type 37, then the id and the three counts.
        ASSERT_EQ(answered.size(), 20u);
        EXPECT_EQ(answered[0], 37);
        network.fDispatchMessage(answered.data(), Ekr::u32(answered.size()), 7, c.mSender);
        EXPECT_EQ(side.mBuildAnswers, c.mAnswerHeard ? 1u : 0u);
    }
}
} // namespace
} // namespace Gav
