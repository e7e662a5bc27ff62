#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/user/tUser.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/multiplayer/tNetworkClock.hpp"
#include "game/multiplayer/tNetworkHub_test.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "nimbral/testing/GlobalEngineRecorder.hpp"
#include "platform/steam/SteamUser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
Ekr::f32 gNextRandom = 0.25f;
Ekr::u8 gModeByte = 0;
Ekr::u8 fModeByte()
{
    return gModeByte;
}
Ekr::f32 fRandom()
{
    return gNextRandom;
}

// The list's first player root's next send carries one action (a hero delivery, which a root
// without its player keeps in its received list).
void fQueueAction(const tOZMNetwork::tStreamList& list)
{
    ASSERT_FALSE(list.mRoots.empty());
    tPlayerActionNode* const player = tOZMNetwork::fPlayerRoot(list, list.mRoots[0]->fSyncId());
    ASSERT_NE(player, nullptr);
    player->fQueue(tHeroDeliveryAction::cActionKind, tNetActionRecordPtr(new tHeroDeliveryAction()));
}

// A child of a root that records what the root passes down.
struct tProbe final : tNetSyncComponent
{
    tProbe(bool authority, Ekr::u16 id) : tNetSyncComponent(authority, id) {}
    void fOnPlayerLeft(Ekr::s32 slot) override { mLeft.push_back(slot); }
    void fDeleteOwnedObjects() override { ++mDeletes; }
    std::vector<Ekr::s32> mLeft;
    Ekr::u32 mDeletes = 0;
};
tProbe& fAddProbe(tNetSyncComponent& root)
{
    return static_cast<tProbe&>(*root.fAddChild(new tProbe(root.fIsAuthority(), root.fTakeNextChildId())));
}

// The state machine's table as the session flow describes it: state, then event > next state.
const std::map<Ekr::s32, std::map<Ekr::u32, Ekr::s32>> cTable = {
    {0, {{0, 1}, {1, 1}}},
    {1, {{2, 3}, {9, 2}}},
    {2, {{10, 4}, {17, 1}, {21, 1}}},
    {3, {{19, 4}, {20, 4}, {16, 1}}},
    {4, {{2, 8}, {3, 5}, {5, 9}, {7, 7}, {9, 7}, {16, 1}, {23, 1}}},
    {5, {{4, 6}, {16, 4}, {26, 4}}},
    {6, {{2, 8}, {8, 7}, {5, 9}}},
    {7, {{10, 9}, {17, 6}, {21, 6}, {16, 1}}},
    {8, {{20, 9}, {19, 4}}},
    {9, {{3, 5}, {5, 9}, {6, 4}, {22, 4}, {7, 7}, {11, 10}, {13, 10}, {16, 1}}},
    {10, {{12, 9}, {14, 9}, {15, 9}, {27, 9}, {16, 1}, {22, 4}}},
};

TEST(tOZMNetworkSessions, TheStateMachineFollowsItsTableAndNothingElse)
{
    for (Ekr::s32 state = 0; state <= 10; ++state)
    {
        for (Ekr::u32 event = 0; event <= 28; ++event)
        {
            tOZMNetwork network;
            network.fSetState(state);
            const auto& row = cTable.at(state);
            const auto found = row.find(event);
            const Ekr::s32 next = found != row.end() ? found->second : state;
            const bool changes = next != state;
            EXPECT_EQ(network.fHandleStateEvent(event), changes) << state << " " << event;
            EXPECT_EQ(network.fState(), Ekr::u32(next)) << state << " " << event;
            const auto& notes = network.fQueuedNotifications();
            if (changes)
            {
                ASSERT_FALSE(notes.empty());
                EXPECT_EQ(notes.front().mKind, cNoteGameStateChanged);
                EXPECT_EQ(notes.front().mValue, -1);
            }
            else
            {
                EXPECT_TRUE(notes.empty()) << state << " " << event;
            }
        }
    }
}

TEST(tOZMNetworkSessions, LeavingTheLobbyStopsTheCountdownAndIdleForgetsInvitations)
{
    tOZMNetwork network;
    network.fSetState(tOZMNetwork::cStateGameLobby);
    network.fSetCountdownPhase(1);
    EXPECT_TRUE(network.fHandleStateEvent(6));
    EXPECT_EQ(network.fCountdownPhase(), 0);
    std::vector<Ekr::u32> kinds;
    for (const tAppNotification& note : network.fQueuedNotifications())
    {
        kinds.push_back(note.mKind);
    }
    EXPECT_EQ(kinds, (std::vector<Ekr::u32>{cNoteGameStateChanged, cNoteStopCountdown}));

    network.fSetJoinByInvitation(true);
    network.fSetJoinGameByInvitation(true);
    EXPECT_TRUE(network.fHandleStateEvent(16));
    EXPECT_EQ(network.fState(), 1u);
    EXPECT_FALSE(network.fJoinByInvitation());
    EXPECT_FALSE(network.fJoinGameByInvitation());
    // Searching, leaving goes back to the party.
    network.fSetState(5);
    EXPECT_TRUE(network.fHandleStateEvent(16));
    EXPECT_EQ(network.fState(), 4u);
}

TEST(tOZMNetworkSessions, TheRandomBaseIsFormedInSixtyFourBits)
{
    struct tCase
    {
        Ekr::f64 mR;
        Ekr::u32 mBase;
    };
    // floor(r x 2^32 + 0.5), its low 32 bits: 2^30 for a quarter, 0 again at 1.
    const tCase cases[] = {{0.0, 0u},
                           {0.25, 1073741824u},
                           {0.5, 2147483648u},
                           {1.0, 0u},
                           {1.0 - 1.0 / 8589934592.0, 0u},
                           {1.0 / 4294967296.0, 1u}};
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tOZMNetwork::fRandomBaseOf(c.mR), c.mBase) << c.mR;
    }
}

TEST(tOZMNetworkSessions, SlotPlayersAreNumberedPerTeam)
{
    struct tCase
    {
        Ekr::s32 mTeams[4];
        Ekr::s32 mIds[4];
    };
    const tCase cases[] = {
        {{0, 0, 1, 1}, {0, 1, 2, 3}},
        {{2, 2, 0, 1}, {4, 5, 0, 2}},
        {{1, 0, 1, 0}, {2, 0, 3, 1}},
    };
    for (const tCase& c : cases)
    {
        tOZMNetwork network;
        tLobbyInfo lobby;
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            lobby.mSlots[i].mMachineId = Ekr::s32(i);
            lobby.mSlots[i].mPlatformUserId = 100 + i;
            lobby.mSlots[i].mTeam = c.mTeams[i];
        }
        network.fAttachSlotPlayers(lobby);
        ASSERT_EQ(network.fSlotPlayers().size(), 4u);
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            EXPECT_EQ(network.fSlotPlayers()[i]->mPlayerId, c.mIds[i]) << i;
        }
        // Every seat is another machine's here: its record holds a remote user made from the
        // seat's id, and no player while the application seats none.
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            const tSessionPlayer& record = *network.fSlotPlayers()[i];
            ASSERT_TRUE(record.mUser) << i;
            EXPECT_EQ(record.mUser->fSteamId(), 100u + i) << i;
            EXPECT_FALSE(record.mUser->fIsLocal()) << i;
            EXPECT_FALSE(record.mPlayer) << i;
            EXPECT_EQ(record.mMachineId, Ekr::s32(i)) << i;
        }
        EXPECT_EQ(network.fAppSide().mSeatedRemoteUsers, (std::vector<Ekr::u64>{100, 101, 102, 103}));
        // A slot whose user already has a player gets no second one.
        network.fAttachSlotPlayers(lobby);
        ASSERT_EQ(network.fSlotPlayers().size(), 4u);
        EXPECT_EQ(network.fAppSide().mSeatedRemoteUsers.size(), 4u);
        // A machine's records go with it; the others keep their order.
        const tSessionPlayerPtr leaving = network.fSlotPlayers()[1];
        network.fRemoveSlotPlayers(1);
        ASSERT_EQ(network.fSlotPlayers().size(), 3u);
        EXPECT_EQ(network.fSlotPlayers()[1]->mMachineId, 2);
        EXPECT_FALSE(leaving->mUser) << "a removed record is reset";
        EXPECT_EQ(leaving->mMachineId, -1);
    }
}

TEST(tOZMNetworkSessions, TheChatterNameIsSixteenHexDigits)
{
    EXPECT_EQ(tOZMNetwork::fChatterName(0x1234), "0000000000001234");
    EXPECT_EQ(tOZMNetwork::fChatterName(-1), "FFFFFFFFFFFFFFFF");
}

// Four started managers on a hub: machine i holds slot i of the game lobby (session 7, the
// party turned into the game lobby), machine 0 hosting it; an online ranked lobby.
// Each machine may have an application side of the test's (the managers' own without).
struct tFourMachines
{
    explicit tFourMachines(std::array<tNetworkAppSide*, 4> sides = {})
    {
        gNextRandom = 0.25f;
        settings.mCore = scope.core;
        settings.mClock = &clock;
        settings.mRandom = &fRandom;
        settings.mAppModeByte = &fModeByte;
        for (Ekr::s32 m = 0; m < 4; ++m)
        {
            settings.mAppSide = sides[static_cast<Ekr::u32>(m)];
            networks.push_back(std::make_unique<tOZMNetwork>(settings));
            users.emplace_back(new Ekr::tUser(false));
            tOZMNetwork& n = *networks.back();
            n.fInitialize(1);
            n.fSetFirstLocalUser(users.back().fGetRawPtr());
            n.fGameSession().SetSessionRefId(7);
            n.fPartySession().SetSessionRefId(7);
            n.fSetLocalMachineIds(m, m);
            n.fGameLobby() = fLobby();
            n.fPartyLobby().mSlots[0].mGroupId = 500;
            n.fSetState(tOZMNetwork::cStateGameLobby);
            hub.fAdd(n, m);
        }
    }
    ~tFourMachines()
    {
        for (auto& n : networks)
        {
            n->fSetFirstLocalUser(nullptr);
        }
    }
    static tLobbyInfo fLobby()
    {
        tLobbyInfo lobby{tLobbyInfo::cGameLobby};
        lobby.mHostMachineId = 0;
        lobby.mLevelData.mModeFlags = tLevelData::cModeOnline;
        lobby.mLevelData.mMapIds = {3, 4};
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            lobby.mSlots[i].mMachineId = Ekr::s32(i);
            lobby.mSlots[i].mPlatformUserId = 100 + i;
            lobby.mSlots[i].mOwnerId = 100 + i;
            lobby.mSlots[i].mGroupId = 500 + i;
        }
        return lobby;
    }
    void fTickAll(Ekr::f32 dt)
    {
        for (auto& n : networks)
        {
            n->fTick(dt);
        }
        hub.fSettle();
    }
    tOZMNetwork& operator[](Ekr::u32 i) { return *networks[i]; }
    static void fClearNotes(tOZMNetwork& network)
    {
        struct tTaker final : tAppNotificationReceiver
        {
            bool fDeliver(const tAppNotification&) override { return true; }
        } taker;
        network.fSetNotificationReceiver(&taker);
        network.fProcessAppNotifications();
        network.fSetNotificationReceiver(nullptr);
    }
    std::vector<Ekr::s32> fTeams(Ekr::u32 i)
    {
        std::vector<Ekr::s32> teams;
        for (const tLobbySlot& slot : networks[i]->fGameLobby().mSlots)
        {
            teams.push_back(slot.mTeam);
        }
        return teams;
    }
    nimbral::Testing::GlobalEngineScope scope;
    tTestNetworkClock clock;
    tOZMNetwork::tSettings settings;
    tNetworkHub hub;
    std::vector<std::unique_ptr<tOZMNetwork>> networks;
    std::vector<Ekr::tRefCounterPtr<Ekr::tUser>> users;
};

// The host's refusals of a member's builds and its answers to them reach the member in the
// match, and also after the host's own match has ended while it still takes the member's last
// records; not once it takes them no more.
TEST(tOZMNetworkSessions, TheHostAnswersBuildsWhileItTakesRecordsAfterItsEnd)
{
    tFourMachines f;
    f[1].fSetState(tOZMNetwork::cStateInGame);
    struct tCase
    {
        const char* mName;
        Ekr::s32 mHostState;
        bool mTakesRecords;
        bool mHeard;
    };
    const tCase cases[] = {
        {"in the match", tOZMNetwork::cStateInGame, false, true},
        {"after its end, taking the last records", tOZMNetwork::cStateGameLobby, true, true},
        {"after its end", tOZMNetwork::cStateGameLobby, false, false},
    };
    Ekr::u32 heard = 0;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        f[0].fSetState(c.mHostState);
        f[0].fTakeRecordsAfterTheEnd(c.mTakesRecords);
        f[0].fSendBuildRefusal(200000, 3, 4, 9);
        f[0].fSendBuildAnswers(200000, 2, 1, 0);
        f.hub.fSettle();
        heard += c.mHeard ? 1u : 0u;
        EXPECT_EQ(f[1].fAppSide().mBuildRefusals, heard);
        EXPECT_EQ(f[1].fAppSide().mBuildAnswers, heard);
    }
    f[0].fTakeRecordsAfterTheEnd(false);
}

TEST(tOZMNetworkSessions, FourMachinesAgreeOnTeamsVotesAndTheMatchStart)
{
    tFourMachines f;
    // Everyone marks itself ready; with every team empty no countdown starts.
    f.fTickAll(0.016f);
    f.fTickAll(0.016f);
    for (const tLobbySlot& slot : f[0].fGameLobby().mSlots)
    {
        EXPECT_EQ(slot.mReady, 1);
    }
    EXPECT_EQ(f[0].fCountdownPhase(), 0);

    // The host's party is one group: it stays on team 0, the others share out.
    f[0].fBalanceTeams();
    f.hub.fSettle();
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        EXPECT_EQ(f.fTeams(m), (std::vector<Ekr::s32>{0, 1, 0, 1})) << m;
    }
    f.fTickAll(0.016f);
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        EXPECT_EQ(f[m].fCountdownPhase(), 1) << m;
        EXPECT_EQ(f[m].fGameLobby().mCountdownSeconds, 85) << m;
    }

    // Forged by member 2: a match start and a lobby record to the host and member 1, a kick
    // to member 1, a move of machine 1's slot to the host. Nothing changes anywhere.
    const auto lobbyBytes = [&](Ekr::u32 m)
    {
        tLobbyRecordMessage record;
        record.mLobby = f[m].fGameLobby();
        return fWriteMessage(record);
    };
    const std::vector<Ekr::u8> host = lobbyBytes(0);
    const std::vector<Ekr::u8> member = lobbyBytes(1);
    tMatchStartMessage start;
    start.mLobby = f[2].fGameLobby();
    start.mRandomBase = 99;
    tLobbyRecordMessage record;
    record.mLobby = f[2].fGameLobby();
    record.mLobby.mSlots[1].fClear();
    tRemoveLocalUsersMessage kick;
    kick.mMask = 1;
    tChangeSlotMessage move;
    move.mFrom = 1;
    move.mTo = 3;
    for (Ekr::s32 target : {0, 1})
    {
        f[2].fSendMessage(start, target, 7);
        f[2].fSendMessage(record, target, 7);
    }
    f[2].fSendMessage(kick, 1, 7);
    f[2].fSendMessage(move, 0, 7);
    const Ekr::u32 refusedBefore = f[0].fRefusedCount() + f[1].fRefusedCount();
    f.hub.fSettle();
    EXPECT_EQ(f[0].fRefusedCount() + f[1].fRefusedCount(), refusedBefore + 6);
    EXPECT_EQ(lobbyBytes(0), host);
    EXPECT_EQ(lobbyBytes(1), member);
    EXPECT_EQ(f[0].fState(), 9u);
    EXPECT_EQ(f[1].fState(), 9u);
    EXPECT_EQ(f[1].fNotices().mMultiplayerLeaves, 0u);

    // Four equal votes start the match at once, from one base on every machine.
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        f[m].fVoteForMap(0, 1);
    }
    f.hub.fSettle();
    f.fTickAll(0.016f);
    const Ekr::s32 ids[] = {0, 2, 1, 3};
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        tOZMNetwork& n = f[m];
        EXPECT_EQ(n.fState(), 10u) << m;
        EXPECT_EQ(n.fRandomBase(), 1073741824u) << m;
        EXPECT_EQ(n.fGameLobby().mLevelData.mReserved, 1u) << m;
        ASSERT_EQ(n.fSlotPlayers().size(), 4u);
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            EXPECT_EQ(n.fSlotPlayers()[i]->mPlayerId, ids[i]) << m << " " << i;
        }
        // One root per player, named by its player id, the authority where it plays.
        ASSERT_EQ(n.fHostList().mRoots.size(), 1u);
        EXPECT_EQ(n.fHostList().mRoots[0]->fSyncId(), Ekr::u32(ids[m]));
        EXPECT_TRUE(n.fHostList().mRoots[0]->fIsAuthority());
        ASSERT_EQ(n.fPeerLists().size(), 3u);
        for (const tOZMNetwork::tStreamList& list : n.fPeerLists())
        {
            ASSERT_EQ(list.mRoots.size(), 1u);
            EXPECT_EQ(list.mRoots[0]->fSyncId(), Ekr::u32(ids[list.mMachineId]));
            EXPECT_FALSE(list.mRoots[0]->fIsAuthority());
        }
    }
    // Every machine seeds a player's root alike (base + the owner's machine), each owner's
    // differently.
    for (Ekr::u32 owner = 0; owner < 4; ++owner)
    {
        const Ekr::u32 seed =
            tOZMNetwork::fPlayerRoot(f[owner].fHostList(), Ekr::u16(ids[owner]))->fOwnUnitSeed();
        EXPECT_NE(seed,
                  tOZMNetwork::fPlayerRoot(f[(owner + 1) % 4].fHostList(), Ekr::u16(ids[(owner + 1) % 4]))
                      ->fOwnUnitSeed());
        for (Ekr::u32 m = 0; m < 4; ++m)
        {
            for (const tOZMNetwork::tStreamList& list : f[m].fPeerLists())
            {
                if (list.mMachineId == Ekr::s32(owner))
                {
                    EXPECT_EQ(tOZMNetwork::fPlayerRoot(list, Ekr::u16(ids[owner]))->fOwnUnitSeed(), seed)
                        << m;
                }
            }
        }
    }

    // The level loads, every machine reports it running, then the host sets the match up.
    f.fTickAll(0.016f);
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        EXPECT_EQ(f[m].fNotices().mLevelLoads, 1u);
        f[m].fReportLevelReady();
        // The application ties its level to the roots made at the match's start.
        EXPECT_EQ(f[m].fAppSide().mLevelReadies, 1u) << m;
        f[m].fOnMasterObjectSeen(1, 9);
    }
    f.hub.fSettle();
    f.fTickAll(0.016f);
    EXPECT_TRUE(f[1].fMatchSetUp());
    // The host's level root follows its player's root, on the host and on the others.
    ASSERT_EQ(f[0].fHostList().mRoots.size(), 2u);
    EXPECT_EQ(f[0].fHostList().mRoots[1]->fSyncId(), 1u);
    EXPECT_TRUE(f[0].fHostList().mRoots[1]->fIsAuthority());
    ASSERT_EQ(f[1].fPeerLists().size(), 3u);
    EXPECT_EQ(f[1].fPeerLists()[0].mMachineId, 0);
    ASSERT_EQ(f[1].fPeerLists()[0].mRoots.size(), 2u);
    EXPECT_EQ(f[1].fPeerLists()[0].mRoots[1]->fSyncId(), 1u);
    EXPECT_FALSE(f[1].fPeerLists()[0].mRoots[1]->fIsAuthority());

    // A root with something to say sends its tree every 100 ms, and nothing without.
    const auto objectPackets = [&]
    {
        Ekr::u32 count = 0;
        for (const tNetworkHub::tPacket& packet : f.hub.mLog)
        {
            count += packet.mObject ? 1 : 0;
        }
        return count;
    };
    const Ekr::u32 sentBefore = f[0].fSentBytes();
    f.fTickAll(0.1f);
    EXPECT_EQ(objectPackets(), 0u);
    fQueueAction(f[0].fHostList());
    f.fTickAll(0.05f);
    EXPECT_EQ(objectPackets(), 0u);
    f.fTickAll(0.05f);
    EXPECT_EQ(objectPackets(), 3u);
    const Ekr::u32 size = Ekr::u32(f.hub.mLog.back().mBytes.size());
    EXPECT_EQ(f[0].fSentBytes(), sentBefore + size);
    EXPECT_EQ(f[1].fReceivedBytes(), size);
    // Each other machine's copy of the root applies the tree in its next frame: the action.
    for (Ekr::u32 m = 1; m < 4; ++m)
    {
        ASSERT_EQ(f[m].fPeerLists().size(), 3u) << m;
        const tPlayerActionNode* copy = tOZMNetwork::fPlayerRoot(f[m].fPeerLists()[0], 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->fReceived().size(), 0u) << "not before the frame";
    }
    f.fTickAll(0.016f);
    for (Ekr::u32 m = 1; m < 4; ++m)
    {
        ASSERT_EQ(f[m].fPeerLists().size(), 3u) << m;
        const tPlayerActionNode* copy = tOZMNetwork::fPlayerRoot(f[m].fPeerLists()[0], 0);
        ASSERT_NE(copy, nullptr) << m;
        ASSERT_EQ(copy->fReceived().size(), 1u) << m;
        EXPECT_EQ(copy->fReceived()[0].mKind, tHeroDeliveryAction::cActionKind);
    }
    f.fTickAll(0.1f);
    EXPECT_EQ(objectPackets(), 3u);

    // Only the host reaches its level root's copies (the match's end comes that way): the same
    // stream id from another member lands in that member's own list (machine 2's player root
    // has id 1 too) or, as a list for this machine, in this machine's own, and never here.
    {
        tNetSyncEntry entry;
        entry.mId = 1;
        // No bytes: what the roots would read of it does not matter here.
        Ekr::tBinaryStream tree;
        entry.fWrite(tree);
        const auto deliver = [&](Ekr::s32 sender, Ekr::u8 listFlag)
        {
            tCommandStreamMessage packet;
            packet.mStreamId = 1;
            packet.mListFlag = listFlag;
            packet.mCommands.assign(tree.fBuffer().fBegin(),
                                    tree.fBuffer().fBegin() + tree.fBuffer().fCount());
            const tNimbralMessage message(fWriteMessage(packet));
            f[1].fOnNetObjectMessage(&message, 7, sender);
        };
        ASSERT_EQ(f[1].fPeerLists().size(), 3u);
        ASSERT_EQ(f[1].fPeerLists()[0].mRoots.size(), 2u);
        const tNetSyncComponent& levelCopy = *f[1].fPeerLists()[0].mRoots[1];
        deliver(2, 1);
        deliver(2, 0);
        deliver(3, 1);
        EXPECT_EQ(levelCopy.fPendingEntryCount(), 0u);
        const tNetSyncComponent* const memberRoot = tOZMNetwork::fPlayerRoot(f[1].fPeerLists()[1], 1);
        ASSERT_NE(memberRoot, nullptr);
        EXPECT_EQ(f[1].fPeerLists()[1].mMachineId, 2);
        EXPECT_EQ(memberRoot->fPendingEntryCount(), 1u) << "machine 2's own root";
        deliver(0, 1);
        EXPECT_EQ(levelCopy.fPendingEntryCount(), 1u);
    }

    // The match ends: back to the lobby with the return countdown and no votes.
    f[0].fOnMatchEnded();
    f.hub.fSettle();
    EXPECT_EQ(f[0].fState(), 9u);
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        EXPECT_EQ(f[m].fGameLobby().mCountdownSeconds, 15) << m;
        for (const tLobbySlot& slot : f[m].fGameLobby().mSlots)
        {
            EXPECT_EQ(slot.mMapVote, -1) << m;
        }
    }
}
// What the way to the match cannot do without goes again until its answer comes: here the
// first ready mark of machine 1, the first match start to machine 2, every machine's first
// level mark and the first set-up to machine 3 are lost. Each arrives later, once; the copies
// change nothing, and once everything is there nothing more goes.
TEST(tOZMNetworkSessions, TheWayToTheMatchSurvivesLostMessages)
{
    tFourMachines f;
    std::map<std::pair<Ekr::u32, Ekr::s32>, Ekr::u32> toLose = {
        {{cMsgReady, 0}, 1}, {{cMsgMatchStart, 2}, 1}, {{cMsgMatchSetUp, 3}, 1}};
    std::set<std::pair<Ekr::s32, Ekr::s32>> levelMarksLost;
    f.hub.mDrop = [&](const tNetworkHub::tPacket& packet)
    {
        const Ekr::u32 type = tNetworkHub::fType(packet);
        if (type == cMsgLevelReady && packet.mFrom != packet.mTo)
        {
            // The first mark of each machine to each other machine.
            return levelMarksLost.insert({packet.mFrom, packet.mTo}).second;
        }
        const auto lost = toLose.find({type, packet.mTo});
        if (lost == toLose.end() || lost->second == 0 || (type == cMsgReady && packet.mFrom != 1))
        {
            return false;
        }
        --lost->second;
        return true;
    };
    const auto sent = [&](Ekr::u32 type)
    {
        Ekr::u32 count = 0;
        for (const tNetworkHub::tPacket& packet : f.hub.mLog)
        {
            count += tNetworkHub::fType(packet) == type && packet.mFrom != packet.mTo ? 1 : 0;
        }
        return count;
    };
    // A round of resends: the interval passes, every machine ticks, the hub delivers.
    const auto later = [&]
    {
        f.clock.mNow += tOZMNetwork::cResendIntervalMs;
        f.fTickAll(0.016f);
    };
    f.fTickAll(0.016f);
    f.fTickAll(0.016f);
    EXPECT_EQ(f[0].fGameLobby().mSlots[1].mReady, 0) << "machine 1's mark was lost";
    later();
    later();
    for (const tLobbySlot& slot : f[0].fGameLobby().mSlots)
    {
        EXPECT_EQ(slot.mReady, 1) << "the host sent its lobby again and machine 1 marked itself again";
    }
    EXPECT_GE(f[0].fResentCount(cMsgLobbyRecord), 1u);

    // The teams are shared out, the countdown runs, and four equal votes start the match.
    f[0].fBalanceTeams();
    f.hub.fSettle();
    f.fTickAll(0.016f);
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        f[m].fVoteForMap(0, 1);
    }
    f.hub.fSettle();
    f.fTickAll(0.016f);
    EXPECT_EQ(f[1].fState(), 10u);
    EXPECT_EQ(f[2].fState(), 9u) << "its match start was lost";
    later();
    EXPECT_EQ(f[2].fState(), 10u);
    EXPECT_EQ(f[2].fRandomBase(), f[0].fRandomBase());
    // A start that comes again to a machine in its match changes nothing there.
    EXPECT_EQ(f[1].fSlotPlayers().size(), 4u);
    EXPECT_EQ(f[1].fHostList().mRoots.size(), 1u);

    // Every level loads and runs; every first mark is lost.
    f.fTickAll(0.016f);
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        f[m].fReportLevelReady();
        f[m].fOnMasterObjectSeen(1, 9);
    }
    f.hub.fSettle();
    f.fTickAll(0.016f);
    EXPECT_FALSE(f[0].fMatchSetUp());
    // The four machines' match does not run on any of them before it is set up.
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        EXPECT_FALSE(f[m].fIsMatchActive()) << m;
    }
    // The host's level root (its root 1) speaks before machine 3 has it: kept until it has.
    {
        tNetSyncEntry entry;
        entry.mId = 1;
        Ekr::tBinaryStream tree;
        entry.fWrite(tree);
        tCommandStreamMessage packet;
        packet.mStreamId = 1;
        packet.mListFlag = 1;
        packet.mCommands.assign(tree.fBuffer().fBegin(), tree.fBuffer().fBegin() + tree.fBuffer().fCount());
        const tNimbralMessage message(fWriteMessage(packet));
        f[3].fOnNetObjectMessage(&message, 7, 0);
        ASSERT_EQ(f[3].fPeerLists().size(), 3u);
        ASSERT_EQ(f[3].fPeerLists()[0].mMachineId, 0);
        EXPECT_EQ(f[3].fPeerLists()[0].mEarly.size(), 1u);
    }
    for (Ekr::u32 round = 0; round < 4; ++round)
    {
        later();
    }
    ASSERT_EQ(f[3].fPeerLists().size(), 3u);
    EXPECT_TRUE(f[3].fPeerLists()[0].mEarly.empty()) << "its level root took it";
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        EXPECT_TRUE(f[m].fMatchSetUp()) << m;
        EXPECT_TRUE(f[m].fIsMatchActive()) << m;
        // The host's level root once on every other machine.
        if (m != 0)
        {
            ASSERT_EQ(f[m].fPeerLists().size(), 3u) << m;
            EXPECT_EQ(f[m].fPeerLists()[0].mMachineId, 0) << m;
            EXPECT_EQ(f[m].fPeerLists()[0].mRoots.size(), 2u) << m;
        }
    }
    EXPECT_GE(f[0].fResentCount(cMsgMatchSetUp), 1u) << "machine 3 asked again with its level mark";

    // Once everything arrived nothing goes again.
    const Ekr::u32 before[] = {sent(cMsgLobbyRecord), sent(cMsgMatchStart), sent(cMsgLevelReady),
                               sent(cMsgMatchSetUp), sent(cMsgReady)};
    for (Ekr::u32 round = 0; round < 4; ++round)
    {
        later();
    }
    const Ekr::u32 after[] = {sent(cMsgLobbyRecord), sent(cMsgMatchStart), sent(cMsgLevelReady),
                              sent(cMsgMatchSetUp), sent(cMsgReady)};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
}

// A kick from the player list goes from a session's host to the player's machine as the
// player-mask message; a machine hosting neither session sends nothing.
TEST(tOZMNetworkSessions, OnlyAHostKicksFromThePlayerList)
{
    tFourMachines f;
    f.hub.fQueue().clear();
    tMultiplayerPlayerListService& member = f[1].fPlayerList();
    member.fList();
    member.fKickPlayer(Ekr::tStringPtr("100"));
    EXPECT_TRUE(f.hub.fQueue().empty());

    tMultiplayerPlayerListService& host = f[0].fPlayerList();
    host.fList();
    host.fKickPlayer(Ekr::tStringPtr("102"));
    ASSERT_FALSE(f.hub.fQueue().empty());
    for (const tNetworkHub::tPacket& packet : f.hub.fQueue())
    {
        EXPECT_EQ(packet.mTo, 2);
        EXPECT_EQ(packet.mBytes, (std::vector<Ekr::u8>{30, 0, 0, 0, 1}));
    }
}

// What the player list offers: the party's host disbands and kicks other machines' players
// outside a ranked lobby; a member only leaves; team switches need a customised lobby (one's
// own, or anyone's by the host); invitations and the search follow the session state.
TEST(tOZMNetworkSessions, ThePlayerListOffersWhatTheLocalUserMayDo)
{
    struct tGameLevel final : tLobbyServices
    {
        const tLevelData* fGameLevelData() override { return &mLevel; }
        tLevelData mLevel;
    } level;
    tLobbyServices::tScoped scope(level);
    tFourMachines f;
    for (Ekr::u32 m = 0; m < 2; ++m)
    {
        f[m].fPartyLobby().mHostMachineId = 0;
        f[m].fGameLobby().mSlots[m].mUserValues[tLobbySlot::cLocalFlagValue] = 1;
    }
    constexpr Ekr::u8 cRanked = tLevelData::cModeOnline;
    constexpr Ekr::u8 cCoop = tLevelData::cModeOnline | tLevelData::cModeCoop;
    constexpr Ekr::u8 cCustomised = tLevelData::cModeOnline | tLevelData::cModeCustomised;
    struct tCase
    {
        Ekr::u32 mMachine;
        Ekr::u32 mSeat;
        Ekr::u8 mMode;
        int mLeave, mDisband, mKick, mSwitch;
    };
    const tCase cases[] = {
        {0, 0, cRanked, 0, 1, 0, 0},     {0, 2, cRanked, 0, 0, 0, 0},     {0, 2, cCoop, 0, 0, 1, 0},
        {0, 2, cCustomised, 0, 0, 1, 1}, {1, 1, cCustomised, 1, 0, 0, 1}, {1, 2, cCustomised, 0, 0, 0, 0},
        {1, 1, cCoop, 1, 0, 0, 0},
    };
    for (const tCase& c : cases)
    {
        level.mLevel.mModeFlags = c.mMode;
        tMultiplayerPlayerListService& service = f[c.mMachine].fPlayerList();
        service.fReset();
        const tMultiplayerPlayerListData_Player* entry =
            service.fList().fPlayerAtIndex(static_cast<Ekr::s32>(c.mSeat));
        ASSERT_NE(entry, nullptr);
        SCOPED_TRACE(testing::Message()
                     << "machine " << c.mMachine << ", seat " << c.mSeat << ", mode " << int(c.mMode));
        EXPECT_EQ(entry->fCanLeave(), c.mLeave != 0);
        EXPECT_EQ(entry->fCanDisband(), c.mDisband != 0);
        EXPECT_EQ(entry->fCanKick(), c.mKick != 0);
        EXPECT_EQ(entry->fCanSwitchTeam(), c.mSwitch != 0);
    }

    const tMultiplayerPlayerListData& list = f[1].fPlayerList().fList();
    level.mLevel.mModeFlags = cRanked;
    EXPECT_TRUE(list.fIsSearchingForPlayers()) << "game lobby, ranked";
    EXPECT_FALSE(list.fCanInvitePlayers()) << "game lobby, not customised";
    level.mLevel.mModeFlags = cCustomised;
    EXPECT_FALSE(list.fIsSearchingForPlayers());
    EXPECT_TRUE(list.fCanInvitePlayers());
    f[1].fSetState(tOZMNetwork::cStatePartyLobby);
    level.mLevel.mModeFlags = cRanked;
    EXPECT_FALSE(list.fIsSearchingForPlayers()) << "state 4";
    EXPECT_TRUE(list.fCanInvitePlayers()) << "the party lobby";
    f[1].fSetState(tOZMNetwork::cStateIdle);
    EXPECT_FALSE(list.fCanInvitePlayers());

    // A profile opens on the platform's page of the entry's user; an unknown guid opens none.
    const std::size_t before = Platform::Steam::Test::fOverlayCalls().size();
    f[0].fPlayerList().fViewPlayerProfile(Ekr::tStringPtr("999"));
    f[0].fPlayerList().fViewPlayerProfile(Ekr::tStringPtr("102"));
    const auto calls = Platform::Steam::Test::fOverlayCalls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().mPage, "steamid");
    EXPECT_EQ(calls.back().mSteamId, 102u);
}

TEST(tOZMNetworkSessions, TheMostVotedCandidateWinsAndATieKeepsTheFirst)
{
    struct tCase
    {
        Ekr::s32 mVotes[4];
        Ekr::s32 mChosen;
    };
    const tCase cases[] = {
        {{0, 1, 0, 1}, 0},  {{1, 1, 0, -1}, 1},   {{-1, -1, -1, -1}, 0},
        {{0, 0, 1, -1}, 0}, {{1, -1, -1, -1}, 1},
    };
    for (const tCase& c : cases)
    {
        tFourMachines f;
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            f[0].fGameLobby().mSlots[i].mReady = 1;
            f[0].fGameLobby().mSlots[i].mMapVote = c.mVotes[i];
        }
        EXPECT_TRUE(f[0].fStartMatchIfReady());
        EXPECT_EQ(static_cast<Ekr::s32>(f[0].fGameLobby().mLevelData.mReserved), c.mChosen);
    }
    // Not everyone ready, or not the host: no start.
    tFourMachines f;
    f[0].fGameLobby().mSlots[0].mReady = 1;
    EXPECT_FALSE(f[0].fStartMatchIfReady());
    for (tLobbySlot& slot : f[1].fGameLobby().mSlots)
    {
        slot.mReady = 1;
    }
    EXPECT_FALSE(f[1].fStartMatchIfReady());
    EXPECT_EQ(f[1].fState(), 9u);
}

TEST(tOZMNetworkSessions, DebugCommandsDriveTheLobby)
{
    tFourMachines f;
    tOZMNetwork& host = f[0];
    // The host's own slot moves 0, 1, 2, 3, 0 as the command is pressed.
    std::vector<Ekr::u32> places;
    for (Ekr::u32 press = 0; press < 5; ++press)
    {
        EXPECT_TRUE(host.fRunDebugCommand("Network_ChangeSlot"));
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            if (host.fGameLobby().mSlots[i].mMachineId == 0)
            {
                places.push_back(i);
            }
        }
    }
    EXPECT_EQ(places, (std::vector<Ekr::u32>{0, 1, 2, 3, 0}));
    EXPECT_FALSE(host.fRunDebugCommand("Network_NoSuchCommand"));

    for (tLobbySlot& slot : host.fGameLobby().mSlots)
    {
        slot.mReady = 1;
    }
    // In a match "Network_EnterGame" starts nothing.
    host.fSetState(tOZMNetwork::cStateInGame);
    const std::size_t events = host.fStateEvents().size();
    EXPECT_TRUE(host.fRunDebugCommand("Network_EnterGame"));
    EXPECT_EQ(host.fStateEvents().size(), events);
    host.fSetState(tOZMNetwork::cStateGameLobby);
    EXPECT_TRUE(host.fRunDebugCommand("Network_EnterGame"));
    EXPECT_EQ(host.fState(), 10u);
}

// Seats whose records have no player at the set-up: the application is asked for each seat
// that has a root nobody holds, this machine's as local, the others' as remote, in record
// order; without roots (before the streams) nobody is asked.
TEST(tOZMNetworkSessions, SeatsWithoutAPlayerAreOfferedTheirRootsAtTheSetUp)
{
    tFourMachines f;
    tOZMNetwork& host = f[0];
    host.fAttachSlotPlayers(host.fGameLobby());
    EXPECT_EQ(host.fSeatPlayersWithoutUser(), 0u);
    EXPECT_TRUE(host.fAppSide().mLocalSeatsAsked.empty());
    EXPECT_TRUE(host.fAppSide().mRemoteSeatsAsked.empty());
    host.fCreateCommandStreams(5);
    std::vector<Ekr::s32> local;
    std::vector<Ekr::s32> remote;
    for (const tSessionPlayerPtr& record : host.fSlotPlayers())
    {
        (record->mMachineId == 0 ? local : remote).push_back(record->mPlayerId);
    }
    ASSERT_EQ(local.size(), 1u);
    ASSERT_EQ(remote.size(), 3u);
    // The base application seats nobody: every record stays without a player.
    EXPECT_EQ(host.fSeatPlayersWithoutUser(), 0u);
    EXPECT_EQ(host.fAppSide().mLocalSeatsAsked, local);
    EXPECT_EQ(host.fAppSide().mRemoteSeatsAsked, remote);
    for (const tSessionPlayerPtr& record : host.fSlotPlayers())
    {
        EXPECT_FALSE(record->mPlayer);
    }
}

TEST(tOZMNetworkSessions, TheBandwidthMonitorCountsOnlyWithAMasterObject)
{
    tFourMachines f;
    tOZMNetwork& host = f[0];
    host.fAttachSlotPlayers(host.fGameLobby());
    host.fCreateCommandStreams(5);
    fQueueAction(host.fHostList());
    host.fSendTick();
    EXPECT_EQ(host.fSentBytes(), 0u) << "nothing is sent without the master object";
    host.fOnMasterObjectSeen(3, 1);
    fQueueAction(host.fHostList());
    host.fSendTick();
    const Ekr::u32 sent = host.fSentBytes();
    EXPECT_GT(sent, 0u);
    host.fOnMasterObjectSeen(-1, 0);
    host.fBandwidthMonitor(10.0f);
    EXPECT_EQ(host.fSentBytes(), sent) << "a period without the master object keeps the counters";
    EXPECT_EQ(host.fPeakSentBytes(), 0u);
    host.fOnMasterObjectSeen(3, 1);
    host.fBandwidthMonitor(9.0f);
    EXPECT_EQ(host.fSentBytes(), sent);
    host.fBandwidthMonitor(1.0f);
    EXPECT_EQ(host.fSentBytes(), 0u);
    EXPECT_EQ(host.fPeakSentBytes(), sent);
}

// A wave-skipped update of the given index queued on the root for its owner.
void fQueueWaveSkipped(tPlayerActionNode& node, Ekr::u32 index)
{
    tWaveSkippedAction* const skip = new tWaveSkippedAction();
    skip->mTotalIndex = index;
    node.fQueueForOwner(tWaveSkippedAction::cActionKind, tNetActionRecordPtr(skip));
}

// The wave indices of the updates the root has received, in order.
std::vector<Ekr::u32> fReceivedWaveIndices(tPlayerActionNode& node)
{
    node.fApplyPending();
    std::vector<Ekr::u32> indices;
    for (const tPlayerActionNode::tAction& action : node.fReceived())
    {
        const auto* skip = dynamic_cast<const tWaveSkippedAction*>(action.mRecord.fGetRawPtr());
        indices.push_back(skip != nullptr ? skip->mTotalIndex : 0xffffffffu);
    }
    return indices;
}

// A root's packet that the master object refuses goes out at a later send, before what the
// root queued since, and once; until it has gone the root keeps its newer records queued. Both
// ways: machine 0's own root broadcast to the others, machine 1's copy of it sent back to 0.
TEST(tOZMNetworkSessions, ARefusedPacketGoesOutOnceAheadOfWhatFollows)
{
    tNetActionRecord::fRegisterClasses();
    tFourMachines f;
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        f[m].fAttachSlotPlayers(f[m].fGameLobby());
        f[m].fCreateCommandStreams(5);
        f[m].fOnMasterObjectSeen(1, 9);
        f[m].fSetState(tOZMNetwork::cStateInGame);
    }
    // Machine 0's player root on machine m: its own there, a copy elsewhere.
    const auto rootOfMachine0 = [&](Ekr::u32 m) -> tPlayerActionNode&
    {
        const tOZMNetwork::tStreamList* list = m == 0 ? &f[0].fHostList() : nullptr;
        for (const tOZMNetwork::tStreamList& peer : f[m].fPeerLists())
        {
            list = peer.mMachineId == 0 ? &peer : list;
        }
        EXPECT_TRUE(list != nullptr && list->mRoots.size() == 1u) << m;
        return *tOZMNetwork::fPlayerRoot(*list, list->mRoots[0]->fSyncId());
    };
    struct tCase
    {
        Ekr::u32 mSender;
        std::vector<Ekr::u32> mReceivers;
    };
    for (const tCase& c : {tCase{0, {1, 2, 3}}, tCase{1, {0}}})
    {
        tPlayerActionNode& sender = rootOfMachine0(c.mSender);
        const Ekr::u32 first = 10 * c.mSender + 1;
        fQueueWaveSkipped(sender, first);
        f.hub.mObjectRefusals = 2;
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        fQueueWaveSkipped(sender, first + 1);
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        EXPECT_EQ(f.hub.mObjectRefusals, 0u) << c.mSender << ": the kept packet was offered again";
        EXPECT_EQ(sender.fOutgoing().size(), 1u) << c.mSender << ": the newer record waits behind it";
        for (const Ekr::u32 m : c.mReceivers)
        {
            EXPECT_TRUE(fReceivedWaveIndices(rootOfMachine0(m)).empty()) << c.mSender << " to " << m;
        }
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        EXPECT_TRUE(sender.fOutgoing().empty()) << c.mSender;
        for (const Ekr::u32 m : c.mReceivers)
        {
            EXPECT_EQ(fReceivedWaveIndices(rootOfMachine0(m)), (std::vector<Ekr::u32>{first, first + 1}))
                << c.mSender << " to " << m;
        }
    }
}

// A machine that has not found another's master object loses what goes through it (the
// library takes the packet and drops it there): the sender holds its packets, and the records
// written after them, until the machine has found it, and then sends them once, in order. A
// broadcast waits for every machine of the game; a copy's unicast to the root's owner for that
// one.
TEST(tOZMNetworkSessions, PacketsWaitUntilTheObjectIsFound)
{
    tNetActionRecord::fRegisterClasses();
    tFourMachines f;
    for (Ekr::u32 m = 0; m < 4; ++m)
    {
        f[m].fAttachSlotPlayers(f[m].fGameLobby());
        f[m].fCreateCommandStreams(5);
        f[m].fOnMasterObjectSeen(1, 9);
        f[m].fSetState(tOZMNetwork::cStateInGame);
    }
    const auto rootOf = [&](Ekr::u32 owner, Ekr::u32 m) -> tPlayerActionNode&
    {
        const tOZMNetwork::tStreamList* list = m == owner ? &f[m].fHostList() : nullptr;
        for (const tOZMNetwork::tStreamList& peer : f[m].fPeerLists())
        {
            list = peer.mMachineId == static_cast<Ekr::s32>(owner) ? &peer : list;
        }
        EXPECT_TRUE(list != nullptr && list->mRoots.size() == 1u) << m;
        return *tOZMNetwork::fPlayerRoot(*list, list->mRoots[0]->fSyncId());
    };
    struct tCase
    {
        // The machine whose root of machine 0's player sends, and the machine that has not found
        // its object.
        Ekr::u32 mSender;
        Ekr::u32 mLate;
        std::vector<Ekr::u32> mReceivers;
    };
    for (const tCase& c : {tCase{0, 2, {1, 2, 3}}, tCase{1, 0, {0}}})
    {
        tPlayerActionNode& sender = rootOf(0, c.mSender);
        const Ekr::u32 first = 10 * c.mSender + 1;
        f.hub.mUnfound = {{static_cast<Ekr::s32>(c.mSender), static_cast<Ekr::s32>(c.mLate)}};
        fQueueWaveSkipped(sender, first);
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        fQueueWaveSkipped(sender, first + 1);
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        for (const Ekr::u32 m : c.mReceivers)
        {
            EXPECT_TRUE(fReceivedWaveIndices(rootOf(0, m)).empty()) << c.mSender << " to " << m;
        }
        f.hub.mUnfound.clear();
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        f[c.mSender].fSendTick();
        f.hub.fSettle();
        EXPECT_TRUE(sender.fOutgoing().empty()) << c.mSender;
        for (const Ekr::u32 m : c.mReceivers)
        {
            EXPECT_EQ(fReceivedWaveIndices(rootOf(0, m)), (std::vector<Ekr::u32>{first, first + 1}))
                << c.mSender << " to " << m;
        }
    }
}

// Traffic of a whole lobby and match, cut, flipped and retyped with fixed seeds, delivered to
// every machine: nothing may crash, hang or read past a block.
TEST(tOZMNetworkSessions, FuzzedHubTrafficIsSurvived)
{
    std::vector<tNetworkHub::tPacket> traffic;
    {
        tFourMachines f;
        f.fTickAll(0.016f);
        f[0].fBalanceTeams();
        f.hub.fSettle();
        f.fTickAll(0.016f);
        for (Ekr::u32 m = 0; m < 4; ++m)
        {
            f[m].fVoteForMap(0, 0);
        }
        f.hub.fSettle();
        f.fTickAll(0.016f);
        f.fTickAll(0.016f);
        for (Ekr::u32 m = 0; m < 4; ++m)
        {
            f[m].fReportLevelReady();
            f[m].fOnMasterObjectSeen(1, 9);
        }
        f.hub.fSettle();
        f.fTickAll(0.016f);
        fQueueAction(f[0].fHostList());
        f.fTickAll(0.2f);
        traffic = f.hub.mLog;
    }
    ASSERT_GT(traffic.size(), 20u);
    for (std::uint32_t seed : {1u, 2u, 3u, 4u})
    {
        tFourMachines f;
        std::mt19937 random(seed);
        for (Ekr::u32 round = 0; round < 300; ++round)
        {
            tNetworkHub::tPacket packet = traffic[random() % traffic.size()];
            std::vector<Ekr::u8>& bytes = packet.mBytes;
            switch (random() % 4)
            {
                case 0:
                    bytes.resize(random() % (bytes.size() + 1));
                    break;
                case 1:
                    for (Ekr::u32 k = 0; k < 4 && !bytes.empty(); ++k)
                    {
                        bytes[random() % bytes.size()] ^= static_cast<Ekr::u8>(1u << (random() % 8));
                    }
                    break;
                case 2:
                    if (bytes.size() >= 8)
                    {
                        // A count or length made huge.
                        const std::size_t at = 4 + random() % (bytes.size() - 7);
                        bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0xFF;
                    }
                    break;
                default:
                    if (bytes.size() >= 4)
                    {
                        bytes[0] = static_cast<Ekr::u8>(10 + random() % 26);
                    }
                    break;
            }
            packet.mFrom = Ekr::s32(random() % 5) - 1;
            f.hub.fQueue().push_back(packet);
            f.hub.fPump();
            if (round % 16 == 0)
            {
                f.fTickAll(0.05f);
            }
        }
        f.hub.fSettle();
    }
}
// A machine lost in a match: one notification 12 per player with the team left alone, its
// players dropped from the host's streams and its own streams told.
TEST(tOZMNetworkSessions, APeerLostInAMatchIsReportedWithTheTeamLeft)
{
    tFourMachines f;
    tOZMNetwork& host = f[0];
    const Ekr::s32 teams[] = {0, 1, 0, 1};
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        host.fGameLobby().mSlots[i].mTeam = teams[i];
        host.fGameLobby().mSlots[i].mDisplayName = u"P" + std::u16string(1, char16_t(u'0' + i));
    }
    host.fAttachSlotPlayers(host.fGameLobby());
    host.fCreateCommandStreams(0);
    host.fSetState(tOZMNetwork::cStateInGame);
    tProbe& own = fAddProbe(*host.fHostList().mRoots[0]);
    // Held here too: a lost machine's list goes with its roots.
    std::vector<Ekr::tRefCounterPtr<tProbe>> copies;
    for (const tOZMNetwork::tStreamList& list : host.fPeerLists())
    {
        ASSERT_FALSE(list.mRoots.empty()) << list.mMachineId;
        copies.emplace_back(&fAddProbe(*list.mRoots[0]));
    }
    ASSERT_EQ(copies.size(), 3u);
    gModeByte = 2;
    // Two machines leave in turn: team 1 keeps a player, then none.
    const struct
    {
        Ekr::s32 mMachine;
        std::u16string mName;
        Ekr::s32 mValue;
    } cases[] = {{1, u"P1", 2}, {3, u"P3", 0}};
    for (const auto& c : cases)
    {
        tFourMachines::fClearNotes(host);
        host.fOnPeerLeft(7, c.mMachine, tOZMNetwork::cLeaveNormal);
        std::vector<tAppNotification> lost;
        for (const tAppNotification& note : host.fQueuedNotifications())
        {
            if (note.mKind == cNoteGameLobbyPeerLost)
            {
                lost.push_back(note);
            }
        }
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].mText, c.mName);
        EXPECT_EQ(lost[0].mValue, c.mValue);
        EXPECT_EQ(host.fGameLobby().mSlots[c.mMachine].mMachineId, -1);
    }
    // The host's own root hears of each lost player's slot; the lost machines' roots delete
    // what they stand for, and their lists go.
    EXPECT_EQ(own.mLeft, (std::vector<Ekr::s32>{2, 3}));
    EXPECT_EQ(copies[0]->mDeletes, 1u);
    EXPECT_EQ(copies[1]->mDeletes, 0u);
    EXPECT_EQ(copies[2]->mDeletes, 1u);
    EXPECT_EQ(host.fPeerLists().size(), 1u);
    EXPECT_EQ(host.fSlotPlayers().size(), 2u);
    // The lost players leave the application, and the team left alone wins.
    EXPECT_EQ(host.fAppSide().mDroppedPlayers, (std::vector<Ekr::u64>{101, 103}));
    EXPECT_EQ(host.fAppSide().mTeamWins, (std::vector<Ekr::s32>{0}));
    gModeByte = 0;
}
// Machine 1 of four leaves the host's match (machine 0, set up there): its own player root, the
// host's copy of it with a replay of its build actions and a player of its own, and what the
// host had replayed when the machine's objects went there. A placement at `placed` leaves its
// turret joining; a turret stands at `standing`.
struct tLeavingMachine
{
    explicit tLeavingMachine(std::array<tNetworkAppSide*, 4> sides = {}) : f(sides)
    {
        tNetActionRecord::fRegisterClasses();
        for (Ekr::u32 m = 0; m < 4; ++m)
        {
            f[m].fAttachSlotPlayers(f[m].fGameLobby());
            f[m].fCreateCommandStreams(5);
            f[m].fOnMasterObjectSeen(1, 9);
            f[m].fSetState(tOZMNetwork::cStateInGame);
        }
        // The host's match is set up (it hears its own set-up).
        fHearSetUp(0);
        owner = tOZMNetwork::fPlayerRoot(f[1].fHostList(), f[1].fHostList().mRoots[0]->fSyncId());
        const tOZMNetwork::tStreamList* copyList = nullptr;
        for (const tOZMNetwork::tStreamList& list : host.fPeerLists())
        {
            copyList = list.mMachineId == 1 ? &list : copyList;
        }
        if (owner == nullptr || copyList == nullptr)
        {
            ADD_FAILURE() << "no root of machine 1";
            return;
        }
        copy = tOZMNetwork::fPlayerRoot(*copyList, copyList->mRoots[0]->fSyncId());
        copy->fBuildActions().fSetReplayHandler(&handler);
        copy->fSetPlayerLink(&player);
        copy->fAddChild(new tWatch(false, copy->fTakeNextChildId(),
                                   [this]
                                   {
                                       replayedBeforeTheObjectsWent = replayed;
                                       gone = true;
                                   }));
    }
    // Machine m hears the host's set-up of the match.
    void fHearSetUp(Ekr::u32 m)
    {
        tMatchSetUpMessage setUp;
        const tNimbralMessage message(fWriteMessage(setUp));
        f[m].fOnPeerChannelMessage(&message, 7, 0);
        EXPECT_TRUE(f[m].fMatchSetUp()) << m;
    }

    struct tHandler final : tNetBuildActionSync::tHandler
    {
        std::vector<std::string>& mReplayed;
        tPositionKey mJoining;
        explicit tHandler(std::vector<std::string>& replayed, tPositionKey joining)
            : mReplayed(replayed), mJoining(joining)
        {
        }
        bool fPlaceTurret(const tNetPlaceTurretPayload& place) const override
        {
            mReplayed.push_back("place " + std::to_string(place.mKey.mX));
            return true;
        }
        bool fUpgradeTurret(const tPositionKey& site, Ekr::s32, Ekr::s32) const override
        {
            mReplayed.push_back("upgrade " + std::to_string(site.mX));
            return true;
        }
        bool fTurretJoining(const tPositionKey& site) const override { return site == mJoining; }
    };
    struct tPlayer final : tPlayerActionNode::tPlayerLink
    {
        std::vector<tPlayerActionNode::tWaveListProgress> fWaveListProgress() const override { return {}; }
        void fApplyWaveListProgress(const std::vector<tPlayerActionNode::tWaveListProgress>&) override {}
        void fResetWaveLists() override {}
        void fSpawnHeroUnit() override { ++mHeroes; }
        Ekr::u32 mHeroes = 0;
    };
    // What the machine's objects saw of the replays when they went.
    struct tWatch final : tNetSyncComponent
    {
        tWatch(bool authority, Ekr::u16 id, std::function<void()> onDelete)
            : tNetSyncComponent(authority, id), mOnDelete(std::move(onDelete))
        {
        }
        void fDeleteOwnedObjects() override { mOnDelete(); }
        std::function<void()> mOnDelete;
    };

    tFourMachines f;
    tOZMNetwork& host = f[0];
    tPlayerActionNode* owner = nullptr;
    tPlayerActionNode* copy = nullptr;
    const tPositionKey placed{12, -4};
    const tPositionKey standing{30, 8};
    std::vector<std::string> replayed;
    tHandler handler{replayed, placed};
    tPlayer player;
    std::vector<std::string> replayedBeforeTheObjectsWent;
    bool gone = false;
};

// What a machine sends last and its leave can reach the host in one frame (a slow frame there
// takes both): its packet waits on its root until the streams' tick, which comes after the
// leave. The leave first carries out what came: the placement and the upgrade of a turret that
// stands are replayed, before the machine's objects go; the upgrade of the placed turret, which
// has not joined yet, and the hero delivery (a hero for a seat that goes) are refused, each
// with its line. A packet of the machine after its leave is dropped with a line.
TEST(tOZMNetworkSessions, WhatALeavingMachineSentInTheFrameOfItsLeaveIsCarriedOutFirst)
{
    tLeavingMachine m;
    ASSERT_NE(m.copy, nullptr);
    tFourMachines& f = m.f;
    tOZMNetwork& host = m.host;
    tPlayerActionNode& owner = *m.owner;
    const tPositionKey placed = m.placed;
    const tPositionKey standing = m.standing;
    const std::vector<std::string>& replayed = m.replayed;
    const std::vector<std::string>& replayedBeforeTheObjectsWent = m.replayedBeforeTheObjectsWent;
    const bool& gone = m.gone;
    const tLeavingMachine::tPlayer& player = m.player;

    // The machine's last send: a placement, an upgrade of a turret that stands there, an
    // upgrade of the turret placed, and a hero delivery.
    owner.fBuildActions().fPlaceTurret(placed, Ekr::Math::tMat3f::cIdentity, 0);
    owner.fBuildActions().fUpgradeTurret(standing, 1, 60);
    owner.fBuildActions().fUpgradeTurret(placed, 0, 60);
    fQueueAction(f[1].fHostList());
    f[1].fSendTick();
    Ekr::tLogCapture log;
    f.hub.fSettle();
    EXPECT_TRUE(replayed.empty()) << "the packet waits for the host's streams' tick";
    host.fOnPeerLeft(7, 1, tOZMNetwork::cLeaveNormal);

    ASSERT_TRUE(gone);
    EXPECT_EQ(replayedBeforeTheObjectsWent, (std::vector<std::string>{"place 12", "upgrade 30"}));
    EXPECT_EQ(replayed, replayedBeforeTheObjectsWent);
    EXPECT_EQ(player.mHeroes, 0u);
    const std::string text = log.fText();
    for (const char* line : {"Warning: a build action of another machine (an upgrade at (12, -4)) is "
                             "refused: its player's machine "
                             "left the game.\n",
                             "Warning: a network action of kind 2 of player "})
    {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(text.find("Warning: a build action of another machine"),
              text.rfind("Warning: a build action of another machine"))
        << "one build action refused:\n"
        << text;
    for (const tOZMNetwork::tStreamList& list : host.fPeerLists())
    {
        EXPECT_NE(list.mMachineId, 1);
    }

    // What the machine sends after its leave reaches no root here, and says so.
    log.fClear();
    owner.fBuildActions().fUpgradeTurret(standing, 1, 60);
    f[1].fSendTick();
    f.hub.fSettle();
    host.fTick(0.016f);
    EXPECT_EQ(replayed.size(), 2u);
    EXPECT_NE(
        log.fText().find("WARNING: a replicated-state packet (machine 1) dropped: its machine is not in the "
                         "match\n"),
        std::string::npos)
        << log.fText();
}

// The library confirms a machine's last send once the host's library holds it, and can hand the
// host's game the machine's leave before that packet (seen in a loaded co-op run: the leave
// one update of the host's library before the packet, which then found no streams of its
// machine). So a machine that ends its program in the host's match leaves only once the host
// has answered its last build records: carried out there, before the leave settles the machine
// and its objects go. A host that never answers holds it no longer than the limit, with a line.
TEST(tOZMNetworkSessions, AMachineEndingItsProgramLeavesOnceTheHostAnsweredItsLastBuilds)
{
    constexpr Ekr::s32 cOwnerNetId = 200000;
    // The application sides as the game's: the host answers its copy's carried-out records
    // after each tick of its streams; the machine takes answers for its own player.
    struct tHostSide final : tNetworkAppSide
    {
        void fOnReceivedCarriedOut() override
        {
            if (mAnswers && mHost != nullptr && mCopy != nullptr)
            {
                mHost->fSendBuildAnswers(cOwnerNetId, mCopy->fBuildActions().fCarriedOutCount(), 0, 0);
            }
        }
        bool mAnswers = true;
        tOZMNetwork* mHost = nullptr;
        tPlayerActionNode* mCopy = nullptr;
    };
    struct tMemberSide final : tNetworkAppSide
    {
        void fOnBuildActionsAnswered(Ekr::s32 playerNetId, Ekr::u32 carriedOut, Ekr::u32 refused,
                                     Ekr::u32 usesSettled) override
        {
            if (playerNetId == cOwnerNetId && mOwner != nullptr)
            {
                mOwner->fBuildActions().fTakeAnswers(carriedOut, refused, usesSettled);
            }
        }
        tPlayerActionNode* mOwner = nullptr;
    };
    struct tCase
    {
        const char* mName;
        bool mHostAnswers;
    };
    for (const tCase& c : {tCase{"the host answers", true}, tCase{"the host never answers", false}})
    {
        SCOPED_TRACE(c.mName);
        tHostSide hostSide;
        tMemberSide memberSide;
        tLeavingMachine m({&hostSide, &memberSide, nullptr, nullptr});
        ASSERT_NE(m.copy, nullptr);
        m.fHearSetUp(1);
        hostSide.mAnswers = c.mHostAnswers;
        hostSide.mHost = &m.host;
        hostSide.mCopy = m.copy;
        memberSide.mOwner = m.owner;
        m.f.hub.mConfirmObjectSends = true;
        // While the machine waits, the hub delivers and the host's frames carry out what came.
        m.f.clock.mOnSleep = [&]
        {
            m.f.hub.fPump();
            m.host.fCarryOutReceived();
        };

        m.owner->fBuildActions().fPlaceTurret(m.standing, Ekr::Math::tMat3f::cIdentity, 0);
        m.owner->fBuildActions().fUpgradeTurret(m.standing, 1, 60);
        EXPECT_FALSE(m.f[1].fOwnRecordsAnswered());
        Ekr::tLogCapture log;
        const Ekr::u32 start = m.f.clock.mNow;
        EXPECT_EQ(m.f[1].fSendLastRecords(1000), c.mHostAnswers);
        m.f.clock.mOnSleep = nullptr;
        const std::string text = log.fText();
        EXPECT_NE(text.find("the other machines confirmed what this machine sent"), std::string::npos)
            << text;
        const bool warned =
            text.find(
                "Warning: the match's host did not answer all of this machine's builds before it left\n") !=
            std::string::npos;
        EXPECT_EQ(warned, !c.mHostAnswers) << text;
        if (c.mHostAnswers)
        {
            EXPECT_TRUE(m.f[1].fOwnRecordsAnswered());
            EXPECT_LT(m.f.clock.mNow - start, 1000u);
        }
        else
        {
            EXPECT_EQ(m.f.clock.mNow - start, 1000u) << "held no longer than the limit";
        }
        // Its leave reaches the host first; anything still on its way comes after it.
        m.host.fOnPeerLeft(7, 1, tOZMNetwork::cLeaveNormal);
        m.f.hub.fSettle();
        ASSERT_TRUE(m.gone);
        EXPECT_EQ(m.replayedBeforeTheObjectsWent, (std::vector<std::string>{"place 30", "upgrade 30"}));
    }
}

TEST(tOZMNetworkSessions, EqualVoteCandidatesAreMadeDifferent)
{
    const Ekr::s32 cases[][4] = {{5, 5, 5, 4}, {0, 0, 0, 1}, {2, 3, 2, 3}, {1, 1, 1, 0}};
    for (const auto& c : cases)
    {
        Ekr::s32 first = c[0];
        Ekr::s32 second = c[1];
        tOZMNetwork::fVoteCandidates(first, second);
        EXPECT_EQ(first, c[2]);
        EXPECT_EQ(second, c[3]);
    }
}

TEST(tOZMNetworkSessions, AnOnlineSearchWithoutResultsMakesThePartyTheGameLobby)
{
    tFourMachines f;
    tOZMNetwork& host = f[0];
    host.fGameSession().SetSessionRefId(-1);
    host.fPartyLobby() = tFourMachines::fLobby();
    host.fPartyLobby().mRecordNumber = tLobbyInfo::cPartyLobby;
    host.fSetState(tOZMNetwork::cStatePartyLobby);
    ASSERT_TRUE(host.fScanSessions());
    EXPECT_EQ(host.fState(), 5u);
    EXPECT_TRUE(host.fHandleStateEvent(4));
    f.hub.fQueue().clear();
    host.fTick(0.016f);
    EXPECT_EQ(host.fState(), 9u);
    EXPECT_EQ(host.fGameSession().sessionRefId, 7u);
    EXPECT_EQ(host.fGameLobby().mRecordNumber, tLobbyInfo::cGameLobby);
    EXPECT_EQ(host.fGameLobby().mSlots[3].mPlatformUserId, 103u);
    // The party hears of its game lobby.
    Ekr::u32 games = 0;
    for (const tNetworkHub::tPacket& packet : f.hub.fQueue())
    {
        games +=
            fReadMessageType(packet.mBytes.data(), Ekr::u32(packet.mBytes.size())) == cMsgGameLobbyFromParty;
    }
    EXPECT_EQ(games, 4u);
}

// A started manager on the local network whose machine hosts its party (session 3), on a clock
// of the test's.
struct tPartyHost
{
    tPartyHost()
    {
        settings.mCore = scope.core;
        settings.mClock = &clock;
        network = std::make_unique<tOZMNetwork>(settings);
        network->fInitialize(0);
        network->fPartySession().SetSessionRefId(3);
        network->fSetLocalMachineIds(0, -1);
        network->fPartyLobby().mHostMachineId = 0;
        network->fSetState(tOZMNetwork::cStatePartyLobby);
    }

    nimbral::Testing::GlobalEngineScope scope;
    tTestNetworkClock clock;
    tOZMNetwork::tSettings settings;
    std::unique_ptr<tOZMNetwork> network;
};

TEST(tOZMNetworkSessions, ALocalNetworkSearchWaitsThenCreates)
{
    tPartyHost f;
    tOZMNetwork& network = *f.network;
    tTestNetworkClock& clock = f.clock;
    ASSERT_TRUE(network.fIsInitialised());
    ASSERT_TRUE(network.fScanSessions());
    network.fHandleStateEvent(4);
    clock.mNow += 2900;
    network.fTick(0.016f);
    EXPECT_EQ(network.fState(), 6u);
    clock.mNow += 200;
    network.fTick(0.016f);
    EXPECT_EQ(network.fState(), 8u) << "the search gave up and creates a game lobby";
}

// A datagram of the local network's search may be lost, its request or a host's answer: the
// search asks again every tenth of a second until its time is up; listing for a person, it goes
// on asking after a game was found, and asks nothing once the list is complete.
TEST(tOZMNetworkSessions, ALocalNetworkSearchAsksAgainUntilItsTimeIsUp)
{
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists ? "listing" : "joining the first");
        tPartyHost f;
        tOZMNetwork& network = *f.network;
        ASSERT_NE(network.fSessionController(), nullptr);
        network.fListSearchResults(lists);
        const auto asks = [&]
        {
            const std::vector<std::string>& asked = network.fSessionController()->fRequests();
            return std::count(asked.begin(), asked.end(), "lan discovery");
        };
        ASSERT_TRUE(network.fScanSessions());
        network.fHandleStateEvent(4);
        EXPECT_EQ(asks(), 1) << "the search's own request";
        // Ticks 40 ms apart: the search asks again at the first tick 100 ms or more after its last
        // ask, at 120, 240, ... 3000 ms.
        const auto tickUntil = [&](int from, int to)
        {
            for (int at = from; at <= to; at += 40)
            {
                f.clock.mNow += 40;
                network.fTick(0.016f);
                EXPECT_EQ(asks(), 1 + at / 120) << at << " ms";
            }
        };
        tickUntil(40, 1200);
        if (!lists)
        {
            continue;
        }
        nimbral::sonvel::lan::outEvent::DiscoveredSession discovered;
        discovered.sessionKey.PushBack(1);
        discovered.sessionKey.PushBack(2);
        discovered.hostPeerDescriptor.address.Set(nimbral::IpAddress("192.168.1.7", 6210));
        network.fSessionController()->OnEvent(discovered);
        tickUntil(1240, 3000);
        f.clock.mNow += 100;
        network.fTick(0.016f);
        EXPECT_TRUE(network.fSearchListed());
        EXPECT_EQ(network.fFoundSessionCount(), 1u);
        EXPECT_EQ(asks(), 1 + 3000 / 120) << "nothing asked once the list is complete";
    }
}

// A search that lists what it finds for a person joins nothing of its own accord and hosts
// nothing when its time is up: it tells the front end that its list is complete, with each
// game's host, and waits for the person's pick (a join by index, as tOZMNetworkJoins shows).
TEST(tOZMNetworkSessions, ALocalNetworkSearchForAPersonListsWhatItFindsAndJoinsThePick)
{
    tPartyHost f;
    tOZMNetwork& network = *f.network;
    tTestNetworkClock& clock = f.clock;
    ASSERT_TRUE(network.fIsInitialised());
    ASSERT_NE(network.fSessionController(), nullptr);
    network.fListSearchResults(true);
    ASSERT_TRUE(network.fScanSessions());
    network.fHandleStateEvent(4);
    const char* const hosts[] = {"192.168.1.7", "192.168.1.9"};
    for (Ekr::u8 i = 0; i < 2; ++i)
    {
        nimbral::sonvel::lan::outEvent::DiscoveredSession discovered;
        discovered.sessionKey.PushBack(1);
        discovered.sessionKey.PushBack(static_cast<Ekr::u8>(2 + i));
        discovered.hostPeerDescriptor.address.Set(nimbral::IpAddress(hosts[i], 6210));
        network.fSessionController()->OnEvent(discovered);
    }
    const auto updates = [&]
    {
        return std::count_if(network.fQueuedNotifications().begin(), network.fQueuedNotifications().end(),
                             [](const tAppNotification& note) { return note.mKind == cNoteSearchUpdate; });
    };
    const long before = updates();
    clock.mNow += 2900;
    network.fTick(0.016f);
    EXPECT_EQ(network.fState(), 6u) << "found games are not joined of the search's accord";
    EXPECT_FALSE(network.fSearchListed());
    EXPECT_EQ(updates(), before);
    clock.mNow += 200;
    network.fTick(0.016f);
    EXPECT_EQ(network.fState(), 6u) << "no game lobby of its own once the time is up";
    EXPECT_TRUE(network.fSearchListed());
    EXPECT_EQ(updates(), before + 1) << "the front end hears that the list is complete";
    ASSERT_EQ(network.fFoundSessionCount(), 2u);
    EXPECT_EQ(network.fFoundSessionHost(0), "192.168.1.7:6210");
    EXPECT_EQ(network.fFoundSessionHost(1), "192.168.1.9:6210");
    EXPECT_EQ(network.fFoundSessionHost(2), "");
    network.fTick(0.016f);
    EXPECT_EQ(network.fState(), 6u) << "the list waits for the person";
    EXPECT_EQ(updates(), before + 1);
}

TEST(tOZMNetworkSessions, EachUserGetsOneChatterAndTheSecondNoneByDefault)
{
    tFourMachines f;
    tOZMNetwork& n = f[1];
    EXPECT_FALSE(n.fCreateChatter(0)) << "no lobby yet";
    n.fSessionController()->fSetCurrentLobby(0x0186000000000042ull);
    EXPECT_TRUE(n.fCreateChatter(0));
    const Ekr::s64 id = n.fChatterId(0);
    EXPECT_NE(id, -1);
    EXPECT_FALSE(n.fCreateChatter(0)) << "a user has one chatter";
    EXPECT_EQ(n.fChatterId(0), id);
    EXPECT_FALSE(n.fCreateChatter(1)) << "Network_HackDisablePlayer2Chatter is 1";
    EXPECT_EQ(n.fChatterId(1), -1);
    gNetworkHackDisablePlayer2Chatter.mValue = 0;
    EXPECT_TRUE(n.fCreateChatter(1));
    gNetworkHackDisablePlayer2Chatter.mValue = 1;
    EXPECT_NE(n.fChatterId(1), id);
    // Chatters the voice engine has not reported in a session are not moved.
    EXPECT_EQ(n.fMoveChatterToSession(7), 0u);
}
// The countdown runs while both teams hold players and stops, for everyone, once one empties.
TEST(tOZMNetworkSessions, TheCountdownStopsWhenATeamEmpties)
{
    tFourMachines f;
    // Machines 0 and 2 are the host's party: the balance keeps them together.
    f[0].fGameLobby().mSlots[2].mGroupId = 500;
    f.fTickAll(0.016f);
    f[0].fBalanceTeams();
    f.hub.fSettle();
    EXPECT_EQ(f.fTeams(2), (std::vector<Ekr::s32>{0, 1, 0, 1}));
    f.fTickAll(0.016f);
    ASSERT_EQ(f[2].fCountdownPhase(), 1);
    f.clock.mNow += 3000;
    f.fTickAll(0.016f);
    EXPECT_EQ(f[0].fGameLobby().mCountdownElapsed, 3);
    EXPECT_EQ(f[2].fGameLobby().mCountdownElapsed, 3) << "members count down too";
    // Team 1 is machines 1 and 3: both leave.
    for (Ekr::s32 machine : {1, 3})
    {
        for (Ekr::u32 m : {0u, 2u})
        {
            f[m].fOnPeerLeft(7, machine, tOZMNetwork::cLeaveNormal);
        }
    }
    f.hub.fRemove(f[1]);
    f.hub.fRemove(f[3]);
    f.fTickAll(0.016f);
    EXPECT_EQ(f[0].fCountdownPhase(), 0);
    EXPECT_EQ(f[2].fCountdownPhase(), 0);
    f.fTickAll(0.016f);
    EXPECT_EQ(f[0].fState(), 9u) << "no match with an empty team";
}
} // namespace
} // namespace Gav
