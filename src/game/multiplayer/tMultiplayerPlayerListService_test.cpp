/*
 * Checks three parts of the player list: the static builder on a bare tLobbyInfo, the refresh
 * callbacks through a fake of the lobby services, and team switching on a network whose game lobby
 * this machine hosts. The last two put a service over a tOZMNetwork and edit the game lobby's
 * slots directly, so the service sees a change only through its own calls.
 */
#include "game/multiplayer/tMultiplayerPlayerListService.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/uidata/tLobbyServices.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

tLobbySlot fSeat(Ekr::s32 machine, Ekr::u8 localIndex, Ekr::u64 user, Ekr::u64 second, Ekr::s32 team)
{
    tLobbySlot slot;
    slot.mMachineId = machine;
    slot.mLocalIndex = localIndex;
    slot.mPlatformUserId = user;
    slot.mSecondUserId = second;
    slot.mTeam = team;
    return slot;
}

TEST(MultiplayerPlayerList, TheListHoldsTheOccupiedSeatsInOrder)
{
    tLobbyInfo lobby;
    EXPECT_TRUE(tMultiplayerPlayerListService::fBuildList(lobby)->mPlayers.empty());
    // A machine id alone does not make an entry: this slot has no user id and is left out, so
    // slots 1 and 3 become entries 0 and 1.
    lobby.mSlots[0].mMachineId = 3;
    lobby.mSlots[1] = fSeat(1, 0, 0, 987654321012ull, 2);
    lobby.mSlots[3] = fSeat(2, 1, 55, 66, 1);
    lobby.mSlots[3].mUserValues[tLobbySlot::cLocalFlagValue] = 1;
    lobby.mSlots[3].mReservationMs = 4500;
    const auto list = tMultiplayerPlayerListService::fBuildList(lobby);
    ASSERT_EQ(list->mPlayers.size(), 2u);
    EXPECT_EQ(list->mPlayers[0]->mGuid.fView(), "987654321012") << "the second id without a first";
    EXPECT_EQ(list->mPlayers[1]->mGuid.fView(), "55");
    // 4500 ms gives 4: the part of a second is dropped.
    EXPECT_EQ(list->mPlayers[1]->mReservedSeconds, 4);
    EXPECT_EQ(list->fPlayerByGuid(tStringPtr("55")), list->mPlayers[1].get());
    // 66 is that seat's second id; as its first id is set, only 55 finds it.
    EXPECT_EQ(list->fPlayerByGuid(tStringPtr("66")), nullptr);
    EXPECT_EQ(list->fPlayerAtIndex(2), nullptr);
    EXPECT_EQ(list->fPlayerByGamePadIndex(1), list->mPlayers[1].get());
    EXPECT_EQ(list->fPlayerByGamePadIndex(0), nullptr) << "the first entry is not local";
    EXPECT_TRUE(list->mPlayers[0]->mHeroName.fEmpty());
}

TEST(MultiplayerPlayerList, RefreshPathsAreKeptOnceAndNeedTheFrontEnd)
{
    struct tFake final : tLobbyServices
    {
        bool fFrontEndLoaded() override { return mLoaded; }
        void fCallFrontEnd(const char* path) override { mCalls.push_back(path); }
        bool mLoaded = false;
        std::vector<std::string> mCalls;
    } fake;
    tLobbyServices::tScoped scope(fake);
    tOZMNetwork network;
    tMultiplayerPlayerListService service(network);
    service.fAddRefreshCallback(tStringPtr("a.f"));
    service.fAddRefreshCallback(tStringPtr("b.f"));
    service.fAddRefreshCallback(tStringPtr("a.f"));
    service.fAddRefreshCallback(tStringPtr("c.f"));
    // After the four adds the list is a, b, c, as the second a is ignored. Removing the unknown x
    // changes nothing, and removing a moves the last path into its place, which gives c, b.
    service.fRemoveRefreshCallback(tStringPtr("x.f"));
    service.fRemoveRefreshCallback(tStringPtr("a.f"));
    EXPECT_EQ(service.fRefreshCallbacks(), (std::vector<tStringPtr>{tStringPtr("c.f"), tStringPtr("b.f")}));

    tMultiplayerPlayerListData* const first = &service.fList();
    // Until the front end is loaded a refresh returns 0, calls no path and keeps the same list
    // object.
    EXPECT_EQ(service.fRefresh(), 0);
    EXPECT_EQ(&service.fList(), first);
    EXPECT_TRUE(fake.mCalls.empty());
    fake.mLoaded = true;
    network.fGameLobby().mSlots[0] = fSeat(0, 0, 9, 0, 2);
    // The result is 1 although two paths are called, so it is no count of calls.
    EXPECT_EQ(service.fRefresh(), 1);
    EXPECT_EQ(service.fList().mPlayers.size(), 1u);
    EXPECT_EQ(fake.mCalls, (std::vector<std::string>{"c.f", "b.f"}));
}

// On the game lobby's host a switch applies at once: no team becomes team 0, team 0 team 1.
TEST(MultiplayerPlayerList, SwitchingTeamsOnTheHost)
{
    tOZMNetwork network;
    network.fSetLocalMachineIds(-1, 0);
    network.fGameLobby().mHostMachineId = 0;
    // Team 2 is the no-team value here: the first switch gives 0, the second 1.
    network.fGameLobby().mSlots[0] = fSeat(0, 0, 9, 0, 2);
    tMultiplayerPlayerListService service(network);
    service.fList();
    service.fSwitchTeam(tStringPtr("9"));
    EXPECT_EQ(network.fGameLobby().mSlots[0].mTeam, 0);
    service.fReset();
    service.fList();
    service.fSwitchTeam(tStringPtr("9"));
    EXPECT_EQ(network.fGameLobby().mSlots[0].mTeam, 1);
    // No seat has the id 10, so the switch leaves the team at 1.
    service.fSwitchTeam(tStringPtr("10"));
    EXPECT_EQ(network.fGameLobby().mSlots[0].mTeam, 1);
}
} // namespace
} // namespace Gav
