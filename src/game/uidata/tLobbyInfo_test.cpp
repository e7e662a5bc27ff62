/*
 * Tests the lobby record, its level data and what the UI reads from them. Most lobby tests build
 * seats with fSeat, place them through fAddPlayer or directly in mSlots, and check the seats
 * afterwards. Tests that reach tLobbyServices install tFakeLobbyServices through a tScoped object
 * first, then read its counters and log. Tables of cases cover the rules that depend on the mode
 * flags or on pairs of indices.
 */
#include "game/uidata/tLobbyInfo.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "game/uidata/tLobbyServices.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// A machine that hosts (or not) and counts what it sends.
struct tFakeLobbyServices final : tLobbyServices
{
    bool fHostsGameSession() override { return mHost; }
    void fBroadcastLevelData() override { ++mBroadcasts; }
    // Logs each question in call order and gives the same key for all, so the tests check which
    // table and row were asked for rather than the resulting text.
    Ekr::tStringPtr fLevelRowName(Ekr::s32 table, Ekr::s32 row) override
    {
        mAsked.push_back({table, row});
        return Ekr::tStringPtr("level_x");
    }
    // The fake begins as a client; a test turns hosting on when it needs it.
    bool mHost = false;
    Ekr::u32 mBroadcasts = 0;
    std::vector<std::pair<Ekr::s32, Ekr::s32>> mAsked;
};

// The team defaults to 2, the value of a reset seat. The user id must not be 0 if the seat is to
// count as occupied, since no other id is set.
tLobbySlot fSeat(Ekr::s32 machine, Ekr::u8 localIndex, Ekr::u64 user, Ekr::s32 team = 2)
{
    tLobbySlot slot;
    slot.mMachineId = machine;
    slot.mLocalIndex = localIndex;
    slot.mPlatformUserId = user;
    slot.mTeam = team;
    return slot;
}

TEST(tLobbyInfo, ResetKeepsTheTagAndFreesEverySeat)
{
    tLobbyInfo lobby(tLobbyInfo::cLocalLobby);
    // Takes a seat, names a host and alters level and countdown, so that the checks after the
    // reset would notice anything left behind.
    lobby.fAddPlayer(fSeat(3, 0, 11), true);
    lobby.mLevelData.mMapIds = {1};
    lobby.mCountdownElapsed = 9;
    lobby.fReset();
    EXPECT_EQ(lobby.mRecordNumber, tLobbyInfo::cLocalLobby);
    EXPECT_EQ(lobby.mHostMachineId, -1);
    // A new record starts at 0, so 85 can only come from the dev variable read in fReset.
    EXPECT_EQ(lobby.mCountdownSeconds, 85) << "Network_LobbyEnterMapTimeS";
    EXPECT_EQ(lobby.mCountdownElapsed, 0);
    EXPECT_TRUE(lobby.mLevelData.mMapIds.empty());
    EXPECT_EQ(lobby.mLevelData.mCustomise[tLevelData::cCustomiseGoalBoxHitPoints], 1);
    for (const tLobbySlot& slot : lobby.mSlots)
    {
        EXPECT_EQ(slot.mMachineId, -1);
        EXPECT_EQ(slot.mTeam, 2);
        EXPECT_EQ(slot.mMapVote, -1);
        // Reset leaves the flag at 1, while a new record has it clear.
        EXPECT_EQ(slot.mReady, 1);
    }
    // The copy has a different tag from its source, so the check below shows that fCopy keeps the
    // target's tag while the host comes across.
    tLobbyInfo copy(tLobbyInfo::cGameLobby);
    lobby.fAddPlayer(fSeat(3, 0, 11), true);
    copy.fCopy(lobby);
    EXPECT_EQ(copy.mRecordNumber, tLobbyInfo::cGameLobby);
    EXPECT_EQ(copy.mHostMachineId, 3);
}

// A seat counts by its ids alone: one with a machine index but no ids is free.
TEST(tLobbyInfo, SeatsAreTakenByTheirIds)
{
    tLobbyInfo lobby;
    EXPECT_EQ(lobby.fPlayerData(4), nullptr);
    EXPECT_EQ(lobby.fPlayerData(3), &lobby.mSlots[3]);
    lobby.mSlots[0].mMachineId = 5;
    EXPECT_EQ(lobby.fPlayerCount(), 0);
    // One id is enough, here the second. Bit 40 lies above the low 32 bits, so a check that cut
    // the id to 32 bits would miss it.
    lobby.mSlots[1].mSecondUserId = 1ull << 40;
    EXPECT_EQ(lobby.fPlayerCount(), 1);
    // Seat 0 is still free despite its machine index, so it is used first. The next player skips
    // seat 1, taken by its second id, and gets seat 2.
    EXPECT_EQ(lobby.fAddPlayer(fSeat(2, 1, 7), false), 0u);
    EXPECT_EQ(lobby.fAddPlayer(fSeat(2, 0, 8), false), 2u);
    EXPECT_EQ(lobby.fAddPlayer(fSeat(4, 0, 9), true), 3u);
    EXPECT_EQ(lobby.mHostMachineId, 4);
    EXPECT_EQ(lobby.fAddPlayer(fSeat(4, 1, 10), true), tLobbyInfo::cNoSlot);
    EXPECT_EQ(lobby.mHostMachineId, 4);
    EXPECT_TRUE(lobby.fIsFull());
    // Machine 2 has local player 1 in seat 0 and local player 0 in seat 2, so the local index has
    // to decide.
    EXPECT_EQ(lobby.fFindSlot(2, 0), 2u);
    EXPECT_EQ(lobby.fFindSlot(-1, 0), tLobbyInfo::cNoSlot);
    EXPECT_EQ(lobby.fFindByUserId(9), &lobby.mSlots[3]);
    EXPECT_EQ(lobby.fFindByUserId(99), nullptr);
    // Frees seats 0 and 2 together, leaving seats 1 and 3 for the count of 2 below.
    EXPECT_TRUE(lobby.fRemoveMachine(2));
    // The freed seats hold machine -1 by now, yet -1 must not match them.
    EXPECT_FALSE(lobby.fRemoveMachine(-1));
    EXPECT_EQ(lobby.fPlayerCount(), 2);
    EXPECT_FALSE(lobby.fRemovePlayer(-1, 0));
}

TEST(tLobbyInfo, SwappingChecksTheFirstSeat)
{
    tLobbyInfo lobby;
    lobby.fAddPlayer(fSeat(1, 0, 7), true);
    struct tCase
    {
        Ekr::u32 mA, mB;
        bool mDone;
        // The user id in seat 0 afterwards: 7 while the player is still there, 0 once a free seat
        // has taken its place.
        Ekr::u64 mUserAt0;
    } const cases[] = {
        {0, 0, true, 7}, {1, 0, false, 7}, {0, 4, false, 7}, {4, 0, false, 7}, {0, 2, true, 0},
    };
    for (const tCase& c : cases)
    {
        // Each case works on a fresh copy, so the swap of one does not carry over into the next.
        tLobbyInfo swapped = lobby;
        EXPECT_EQ(swapped.fSwapSlots(c.mA, c.mB), c.mDone) << c.mA << " " << c.mB;
        EXPECT_EQ(swapped.mSlots[0].mPlatformUserId, c.mUserAt0) << c.mA << " " << c.mB;
    }
}

// Capacity per team by mode, with "Network_MaxPlayerCount" at its 4; never below 0.
TEST(tLobbyInfo, FreeSeatsByMode)
{
    struct tCase
    {
        Ekr::u8 mMode;
        Ekr::s32 mTeam0Seats;
        // Worked out by hand from the capacity: three on team 0 in a ranked game give 2 - 3,
        // clamped to 0, while the lobby as a whole still has 4 - 3 = 1.
        Ekr::s32 mTeam0Free, mTeam1Free, mFree;
    } const cases[] = {
        // Online ranked: two a team.
        {tLevelData::cModeOnline, 1, 1, 2, 3},
        {tLevelData::cModeOnline, 3, 0, 2, 1},
        // Online co-op: two on team 0, none on the other, two in all.
        {tLevelData::cModeOnline | tLevelData::cModeCoop, 1, 1, 0, 1},
        {tLevelData::cModeOnline | tLevelData::cModeCoop, 3, 0, 0, 0},
        // Offline co-op and customise games: the whole capacity.
        {tLevelData::cModeCoop, 1, 3, 4, 3},
        {tLevelData::cModeOnline | tLevelData::cModeCustomised, 2, 2, 4, 2},
    };
    for (const tCase& c : cases)
    {
        tLobbyInfo lobby;
        lobby.mLevelData.mModeFlags = c.mMode;
        for (Ekr::s32 i = 0; i < c.mTeam0Seats; ++i)
        {
            // Ids start at 100 so that none is 0. Three players can be seated even in online
            // co-op, because fAddPlayer ignores the mode; this is what brings the clamp into play.
            lobby.fAddPlayer(fSeat(i, 0, 100u + static_cast<Ekr::u64>(i), 0), i == 0);
        }
        EXPECT_EQ(lobby.fFreeTeamSeats(0), c.mTeam0Free) << int(c.mMode) << " " << c.mTeam0Seats;
        EXPECT_EQ(lobby.fFreeTeamSeats(1), c.mTeam1Free) << int(c.mMode) << " " << c.mTeam0Seats;
        EXPECT_EQ(lobby.fFreeSlots(), c.mFree) << int(c.mMode) << " " << c.mTeam0Seats;
    }
}

TEST(tLobbyInfo, ReservationsAndSeatChanges)
{
    tLobbyInfo lobby;
    // A seat held for user 55 before any machine has arrived, hence the -1.
    tLobbySlot held = fSeat(-1, 0, 55);
    held.mReserved = 1;
    // Placed in seat 2 with seats 0 and 1 free, so the index returned further down proves that the
    // reservation was found and not just the first free seat.
    lobby.mSlots[2] = held;
    EXPECT_TRUE(lobby.fHasReservation(55));
    EXPECT_FALSE(lobby.fHasReservation(0));
    // User 0 is turned away without a search, although seats without a user hold that id.
    EXPECT_EQ(lobby.fFillReservation(fSeat(6, 1, 0)), tLobbyInfo::cNoSlot);
    EXPECT_EQ(lobby.fFillReservation(fSeat(6, 1, 55)), 2u);
    EXPECT_EQ(lobby.mSlots[2].mMachineId, 6);

    EXPECT_TRUE(lobby.fSetTeam(6, 1, 1));
    EXPECT_FALSE(lobby.fSetTeam(6, 1, 1)) << "unchanged";
    EXPECT_FALSE(lobby.fSetTeam(6, 0, 1)) << "no such seat";
    EXPECT_TRUE(lobby.fSetOrviaAccountStatus(6, 1, 3));
    EXPECT_FALSE(lobby.fSetOrviaAccountStatus(6, 1, 3));
    EXPECT_TRUE(lobby.fSetVote(6, 1, 1));
    lobby.fClearVotes();
    EXPECT_EQ(lobby.mSlots[2].mMapVote, -1);

    // Seat 2 is the only one with a machine, so it alone decides fAllMachinesReady; the cleared
    // flags of the free seats are passed over.
    lobby.fClearReady();
    EXPECT_EQ(lobby.fIsMachineReady(6), 0u);
    EXPECT_FALSE(lobby.fAllMachinesReady());
    lobby.fSetMachineReady(6);
    EXPECT_EQ(lobby.fIsMachineReady(6), 1u);
    EXPECT_TRUE(lobby.fAllMachinesReady());

    lobby.fSetCountdown(10);
    // 10 + 30 = 40, cut to the cap of 35.
    lobby.fAddCountdownTime(30, 35);
    EXPECT_EQ(lobby.mCountdownSeconds, 35);
}

TEST(tLobbyInfo, AllOnOneMachineLooksAtTheMachineIds)
{
    tLobbyInfo lobby;
    EXPECT_TRUE(lobby.fAllOnOneMachine());
    lobby.mSlots[1].mOwnerId = 77;
    lobby.mSlots[3].mOwnerId = 77;
    EXPECT_TRUE(lobby.fAllOnOneMachine());
    // The owner ids are now 0, 77, 78, 77: seat 0 is skipped, seat 1 sets the id to match and seat
    // 2 breaks it.
    lobby.mSlots[2].mOwnerId = 78;
    EXPECT_FALSE(lobby.fAllOnOneMachine());
}

// The customise setters act on the host only; the level's setter sends from the host too.
TEST(tLevelData, CustomiseSettersActOnTheHostOnly)
{
    // Declared before the scope object, so it is destroyed after it and outlives its use as the
    // services.
    tFakeLobbyServices machine;
    tLobbyServices::tScoped scope(machine);
    tLevelData level;
    EXPECT_EQ(level.fSetMapIdCustomize(3), 0);
    EXPECT_EQ(level.fSetToyBoxHP(50), 0);
    EXPECT_EQ(level.fSetStartingMoney(900), 0);
    EXPECT_EQ(level.fSetTheme(Ekr::tStringPtr("USA")), 0);
    // The refused calls left the defaults in place: 0, 1 and 0, with an empty theme key.
    EXPECT_EQ(level.mCustomise[0], 0);
    EXPECT_EQ(level.mCustomise[1], 1);
    EXPECT_EQ(level.mCustomise[2], 0);
    EXPECT_TRUE(level.mKeys[0].fEmpty());
    // The level setter succeeds on a client as well, but sends nothing, as the count of 0 shows.
    EXPECT_TRUE(level.fSetLevel(4, 2, 3, 1));
    EXPECT_EQ(machine.mBroadcasts, 0u);

    machine.mHost = true;
    EXPECT_EQ(level.fSetToyBoxHP(50), 1);
    EXPECT_EQ(level.fSetTheme(Ekr::tStringPtr("USA")), 1);
    EXPECT_EQ(level.mCustomise[1], 50);
    EXPECT_EQ(level.mKeys[0].fView(), "USA");
    EXPECT_TRUE(level.fSetLevelWithKeys(6, 3, 2, Ekr::tStringPtr("war"), Ekr::tStringPtr("week")));
    EXPECT_EQ(level.mLevelRow, 6);
    EXPECT_EQ(level.mLevelTableIndex, 3);
    EXPECT_EQ(level.mMedal, 0);
    EXPECT_EQ(level.mDecorationBits, 2);
    EXPECT_EQ(level.mKeys[1].fView(), "war");
    // One each for the hit points, the theme and the level with its keys; the last stores several
    // values but sends once.
    EXPECT_EQ(machine.mBroadcasts, 3u);
}

TEST(tLevelData, ModeTestsReadTheFlags)
{
    struct tCase
    {
        Ekr::u8 mFlags;
        bool mOnline, mRanked, mOfflineCoop, mOnlineCoop, mCustomise;
    } const cases[] = {
        {0x00, false, false, false, false, false}, {0x04, true, true, false, false, false},
        {0x84, true, true, false, false, false},   {0x05, true, false, false, true, false},
        {0x01, false, false, true, false, false},  {0x44, true, false, false, false, true},
    };
    for (const tCase& c : cases)
    {
        tLevelData level;
        level.mModeFlags = c.mFlags;
        EXPECT_EQ(level.fIsOnlineMode(), c.mOnline) << int(c.mFlags);
        EXPECT_EQ(level.fIsOnlineRankedMode(), c.mRanked) << int(c.mFlags);
        EXPECT_EQ(level.fIsOfflineCoopMode(), c.mOfflineCoop) << int(c.mFlags);
        EXPECT_EQ(level.fIsOnlineCoopMode(), c.mOnlineCoop) << int(c.mFlags);
        EXPECT_EQ(level.fIsCustomizeMode(), c.mCustomise) << int(c.mFlags);
    }
}

TEST(tLevelData, MapNamesComeFromTheLevelTable)
{
    tFakeLobbyServices machine;
    tLobbyServices::tScoped scope(machine);
    tLevelData level;
    // Index 0 holds -1 and index 2 lies past the end: two ways to have no map, and neither may
    // reach the level table.
    level.mMapIds = {-1, 4};
    EXPECT_TRUE(level.fMapName(0).fCompare(Ekr::tLocalizedString::fEmptyString()));
    EXPECT_TRUE(level.fMapName(2).fCompare(Ekr::tLocalizedString::fEmptyString()));
    EXPECT_TRUE(machine.mAsked.empty());
    level.fMapName(1);
    level.mModeFlags = tLevelData::cModeCoop;
    level.mLevelTableIndex = 3;
    level.mLevelRow = 8;
    // In co-op the index plays no part: index 0, whose map id is -1, now asks for the chosen
    // level's table and row.
    level.fMapName(0);
    // ASSERT rather than EXPECT, since the lines below index into the log.
    ASSERT_EQ(machine.mAsked.size(), 2u);
    EXPECT_EQ(machine.mAsked[0], (std::pair<Ekr::s32, Ekr::s32>{1, 4})) << "the head-to-head table";
    EXPECT_EQ(machine.mAsked[1], (std::pair<Ekr::s32, Ekr::s32>{3, 8}));
}

TEST(tLobbyInfo, TheUiSeesSeatsAndLevel)
{
    // The classes must be registered before the requests below can find them by name.
    tLobbyInfo::fExportFuiInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    tLobbyInfo lobby;
    lobby.fAddPlayer(fSeat(2, 0, 5, 1), true);
    // 2999 ms shows that the seconds are cut, not rounded: the UI reads 2.
    lobby.mSlots[0].mReservationMs = 2999;
    // Too large for 32 bits, so the UI has to get it as text to keep every digit.
    lobby.mSlots[0].mOwnerId = 123456789012ull;
    lobby.mLevelData.mMapIds = {6};
    const Ekr::tDataStoreObject object = store.fObject(&lobby, tLobbyInfo::cDataStoreName);
    Ekr::tDataStoreResult result;
    // One past the last seat: the request itself succeeds and the object has a null instance.
    ASSERT_TRUE(store.fRequest(object, "PlayerData", Ekr::tDataStoreResult::cObject, {4}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    ASSERT_TRUE(store.fRequest(object, "PlayerData", Ekr::tDataStoreResult::cObject, {0}, result));
    // Kept as a copy, because result is written again by each request that follows.
    const Ekr::tDataStoreObject seat = result.mObject;
    ASSERT_EQ(seat.mInstance, &lobby.mSlots[0]);
    ASSERT_TRUE(store.fRequest(seat, "teamId", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(store.fRequest(seat, "reservedTimeInSec", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 2);
    ASSERT_TRUE(store.fRequest(seat, "isOccupied", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(store.fRequest(seat, "machineId", Ekr::tDataStoreResult::cString, {}, result));
    EXPECT_EQ(result.mString, "123456789012");
    // The seat has no hero configuration, so this takes the fallback of 0.
    ASSERT_TRUE(store.fRequest(seat, "heroLevel", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 0);
    ASSERT_TRUE(store.fRequest(object, "LevelData", Ekr::tDataStoreResult::cObject, {}, result));
    ASSERT_TRUE(store.fRequest(result.mObject, "MapID", Ekr::tDataStoreResult::cInt, {0}, result));
    EXPECT_EQ(result.mInt, 6);
    ASSERT_TRUE(store.fRequest(object, "PlayerCount", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
}
} // namespace
} // namespace Gav
