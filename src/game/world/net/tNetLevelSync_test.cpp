#include "game/world/net/tNetLevelSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/world/tBuildSiteLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <array>

#include <limits>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using NetSyncBytes::tBytes;

// One machine's level and session as the level root sees them.
struct tFakeLevel final : tNetLevelLink
{
    f32 fLevelTime() const override { return mClock; }
    void fSetLevelTime(f32 seconds) override { mClock = seconds; }
    tUnitLogic* fLevelUnitAt(const tPositionKey& key) const override
    {
        for (tUnitLogic* unit : mUnits)
        {
            if (tPositionKey::fOf(unit->fOwnerEntity()) == key)
            {
                return unit;
            }
        }
        return nullptr;
    }
    tBuildSiteLogic* fBuildSiteAt(const tPositionKey& key) const override
    {
        for (tBuildSiteLogic* site : mSites)
        {
            if (tPositionKey::fOf(site->fOwnerEntity()) == key)
            {
                return site;
            }
        }
        return nullptr;
    }
    void fAwardRationTicket(s32 ticket) override
    {
        mAwards.push_back(ticket);
        // The level's own award goes through the root too, as the level logic's does.
        if (mRoot != nullptr)
        {
            mRoot->fAwardTicket(ticket);
        }
    }
    std::vector<s32> fPlayerSlots() const override { return mSlots; }
    std::vector<s32> fLocalPlayerSlots() const override { return mLocalSlots; }
    void fFollowRoundState(const tNetRoundStatePayload& state) override { mRounds.push_back(state.mPhase); }
    void fFollowMatchEnd(bool quit, bool won, const tMatchEndTally& tally) override
    {
        mEnds.push_back({quit, won});
        mTallies.push_back({tally.mUnitsSpawned, tally.mUnitsKilled, tally.mWavesPassed});
    }

    f32 mClock = 0.0f;
    std::vector<std::pair<bool, bool>> mEnds;
    std::vector<std::array<s32, 3>> mTallies;
    std::vector<s32> mRounds;
    std::vector<tUnitLogic*> mUnits;
    std::vector<tBuildSiteLogic*> mSites;
    std::vector<s32> mAwards;
    std::vector<s32> mSlots{0, 1};
    std::vector<s32> mLocalSlots;
    tNetLevelSync* mRoot = nullptr;
};

struct tSide
{
    explicit tSide(bool authority) : mRoot(new tNetLevelSync(authority, 3))
    {
        mRoot->fSetLink(&mLevel);
        mLevel.mRoot = mRoot.fGetRawPtr();
    }
    ~tSide() { mRoot->fSetLink(nullptr); }
    template <typename tLogic>
    tLogic* fPlace(const tVec3f& at, std::vector<tLogic*>& list)
    {
        mEntities.emplace_back(new Ekr::tEntity());
        mEntities.back()->fMoveTo(at);
        tLogic* logic = new tLogic();
        mEntities.back()->fAcquireLogic(logic);
        list.push_back(logic);
        return logic;
    }
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mEntities;
    tFakeLevel mLevel;
    tNetLevelSyncPtr mRoot;
};

// The root's whole tree, sent and applied as the network manager does; false when the tree had
// nothing to say. Either side kind (a fake level's or a linked level's) has its root in mRoot.
template <class tAnySide>
bool fSendTree(tAnySide& from, tAnySide& to)
{
    std::vector<Ekr::u8> bytes;
    if (!from.mRoot->fSerializeForSend(bytes))
    {
        return false;
    }
    Ekr::tBinaryStream in(bytes.data(), static_cast<u32>(bytes.size()));
    EXPECT_TRUE(to.mRoot->fReadEntryTree(in));
    to.mRoot->fApplyPending();
    return true;
}

TEST(NetLevelSync, AnIdleOwnerSendsOnlyItsClockEveryFiveSeconds)
{
    tNetLevelSync::fSetOverTimeInterval(5.0f);
    tSide owner(true);
    tSide copy(false);
    for (const f32 clock : {0.0f, 2.5f, 4.9f})
    {
        owner.mLevel.mClock = clock;
        EXPECT_FALSE(fSendTree(owner, copy)) << clock;
    }
    for (const f32 clock : {5.0f, 10.0f})
    {
        owner.mLevel.mClock = clock;
        // No record and the clock: 5.0 is 0x40a00000, 10.0 0x41200000.
        const tBytes sent = NetSyncBytes::fSent(*owner.mRoot);
        EXPECT_EQ(sent, clock == 5.0f ? tBytes({0, 0, 0, 0xa0, 0x40}) : tBytes({0, 0, 0, 0x20, 0x41}));
        copy.mLevel.mClock = 1.0f;
        NetSyncBytes::fGive(*copy.mRoot, sent);
        EXPECT_EQ(copy.mLevel.mClock, clock) << "the copy's clock jumps to the owner's";
        owner.mLevel.mClock = clock + 4.9f;
        EXPECT_TRUE(NetSyncBytes::fSent(*owner.mRoot).empty());
    }
    // A copy without its machine never sends; a clock that is not finite, or a list that lies,
    // is not taken.
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mRoot).empty());
    copy.mLevel.mClock = 1.0f;
    NetSyncBytes::fGive(*copy.mRoot, tBytes{0, 0x00, 0x00, 0xc0, 0x7f});
    NetSyncBytes::fGive(*copy.mRoot, tBytes{3, 0, 0, 0xa0, 0x40});
    NetSyncBytes::fGive(*copy.mRoot, tBytes{0, 0, 0});
    EXPECT_EQ(copy.mLevel.mClock, 1.0f);
}

// A copy tells the owner the owner's clock it took last and its own level's clock, whenever
// either moved, naming its machine (s32, then the two clocks, f32, each little-endian); a copy
// that knows no machine sends nothing. The owner keeps the newest of each clock of each machine,
// -1 for one that has not reported. A report cut short, naming no machine or with a clock that
// is not finite is taken not at all; an older clock than the machine reported changes nothing.
TEST(NetLevelSync, ACopyReportsTheClockItReachedAndItsOwnToTheOwner)
{
    tSide owner(true);
    tSide copy(false);
    EXPECT_EQ(owner.mRoot->fReachedBy(1), -1.0f);
    EXPECT_EQ(owner.mRoot->fClockOf(1), -1.0f);
    EXPECT_EQ(copy.mRoot->fTakenClock(), -1.0f);
    owner.mLevel.mClock = 2.5f;
    owner.mRoot->fAwardTicket(1);
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mRoot->fTakenClock(), 2.5f);
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mRoot).empty()) << "no machine";
    copy.mRoot->fSetMachine(1);
    // Machine 1, then 2.5 (0x40200000) taken and its own.
    const tBytes report = NetSyncBytes::fSent(*copy.mRoot);
    EXPECT_EQ(report, tBytes({1, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0, 0x20, 0x40}));
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mRoot).empty()) << "once";
    NetSyncBytes::fGive(*owner.mRoot, report);
    EXPECT_EQ(owner.mRoot->fReachedBy(1), 2.5f);
    EXPECT_EQ(owner.mRoot->fClockOf(1), 2.5f);
    EXPECT_EQ(owner.mRoot->fReachedBy(2), -1.0f);
    // Its level plays on to 3.0 (0x40400000): the same taken clock, its own moved.
    copy.mLevel.mClock = 3.0f;
    const tBytes onward = NetSyncBytes::fSent(*copy.mRoot);
    EXPECT_EQ(onward, tBytes({1, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0, 0x40, 0x40}));
    NetSyncBytes::fGive(*owner.mRoot, onward);
    EXPECT_EQ(owner.mRoot->fReachedBy(1), 2.5f);
    EXPECT_EQ(owner.mRoot->fClockOf(1), 3.0f);
    NetSyncBytes::fGive(*owner.mRoot, tBytes({2, 0, 0, 0, 0, 0, 0x80, 0x40, 0, 0, 0x80, 0x40}));
    EXPECT_EQ(owner.mRoot->fReachedBy(2), 4.0f);
    // Older, cut, naming no machine, not finite.
    for (const tBytes& bad : {tBytes({1, 0, 0, 0, 0, 0, 0x00, 0x40, 0, 0, 0x00, 0x40}),
                              tBytes({1, 0, 0, 0, 0, 0, 0xa0, 0x40, 0, 0, 0xa0}),
                              tBytes({0xff, 0xff, 0xff, 0xff, 0, 0, 0xa0, 0x40, 0, 0, 0xa0, 0x40}),
                              tBytes({1, 0, 0, 0, 0, 0, 0xc0, 0x7f, 0, 0, 0xa0, 0x40}),
                              tBytes({1, 0, 0, 0, 0, 0, 0xa0, 0x40, 0, 0, 0xc0, 0x7f})})
    {
        NetSyncBytes::fGive(*owner.mRoot, bad);
        EXPECT_EQ(owner.mRoot->fReachedBy(1), 2.5f);
        EXPECT_EQ(owner.mRoot->fClockOf(1), 3.0f);
    }
    // What the owner sends is never a report, and a copy takes none.
    NetSyncBytes::fGive(*copy.mRoot, report);
    EXPECT_EQ(copy.mRoot->fReachedBy(1), -1.0f);
}

// A copy given a slack plays on to an owner's clock that comes at most that far ahead of its
// level's rather than jumping to it; a clock further ahead, one behind, or one that brings the
// owner's match end is set. It still counts as taken.
TEST(NetLevelSync, ACopyWithASlackPlaysOnToAClockJustAhead)
{
    tSide owner(true);
    tSide copy(false);
    copy.mRoot->fSetClockSlack(0.5f);
    copy.mLevel.mClock = 1.0f;
    const struct
    {
        f32 mOwner;
        f32 mHere;
    } cases[] = {{1.25f, 1.0f}, {1.5f, 1.0f}, {1.75f, 1.75f}, {1.5f, 1.5f}};
    for (const auto& c : cases)
    {
        owner.mLevel.mClock = c.mOwner;
        owner.mRoot->fAwardTicket(1);
        ASSERT_TRUE(fSendTree(owner, copy));
        EXPECT_EQ(copy.mLevel.mClock, c.mHere) << c.mOwner;
        EXPECT_EQ(copy.mRoot->fTakenClock(), c.mOwner);
    }
    copy.mLevel.mClock = 1.0f;
    owner.mLevel.mClock = 1.25f;
    owner.mRoot->fSendMatchEnd(false, true, {1, 1, 1});
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mLevel.mClock, 1.25f) << "the end's clock is set";
}

// The owner knows the clock its match's end went out with (-1 before): the first message whose
// list carried the end, which a full list may push to a later message. A copy that reports
// reaching that clock has the end; the clocks it reported before are below it.
TEST(NetLevelSync, TheOwnerKnowsTheClockItsEndWentWith)
{
    for (const bool crowded : {false, true})
    {
        SCOPED_TRACE(crowded ? "behind a full list of awards" : "alone");
        tSide owner(true);
        tSide copy(false);
        copy.mRoot->fSetMachine(1);
        owner.mLevel.mClock = 3.0f;
        owner.mRoot->fAwardTicket(1);
        ASSERT_TRUE(fSendTree(owner, copy));
        NetSyncBytes::fGive(*owner.mRoot, NetSyncBytes::fSent(*copy.mRoot));
        EXPECT_EQ(owner.mRoot->fEndSentAt(), -1.0f);
        EXPECT_EQ(owner.mRoot->fReachedBy(1), 3.0f);
        owner.mLevel.mClock = 7.5f;
        // A message carries at most 255 records.
        for (int i = 0; crowded && i < 255; ++i)
        {
            owner.mRoot->fAwardTicket(2);
        }
        owner.mRoot->fSendMatchEnd(false, true, {17, 16, 4});
        EXPECT_EQ(owner.mRoot->fEndSentAt(), -1.0f) << "queued, not sent";
        ASSERT_TRUE(fSendTree(owner, copy));
        NetSyncBytes::fGive(*owner.mRoot, NetSyncBytes::fSent(*copy.mRoot));
        if (crowded)
        {
            EXPECT_EQ(owner.mRoot->fEndSentAt(), -1.0f);
            EXPECT_TRUE(copy.mLevel.mEnds.empty());
            owner.mLevel.mClock = 7.75f;
            ASSERT_TRUE(fSendTree(owner, copy));
            NetSyncBytes::fGive(*owner.mRoot, NetSyncBytes::fSent(*copy.mRoot));
        }
        const f32 endClock = crowded ? 7.75f : 7.5f;
        EXPECT_EQ(owner.mRoot->fEndSentAt(), endClock);
        EXPECT_EQ(copy.mLevel.mEnds.size(), 1u);
        EXPECT_EQ(owner.mRoot->fReachedBy(1), endClock);
        // Later clocks change nothing of it; a copy never has one.
        owner.mLevel.mClock = 20.0f;
        ASSERT_TRUE(fSendTree(owner, copy));
        EXPECT_EQ(owner.mRoot->fEndSentAt(), endClock);
        EXPECT_EQ(copy.mRoot->fEndSentAt(), -1.0f);
    }
}

// An owner whose clock has not moved sends nothing until it is asked to send its clock again;
// then it goes once. A copy whose level was not there when the clock came did not take it, and
// reports it once it comes again (so an owner that waits for that report gets it); a copy asked
// sends nothing for it.
TEST(NetLevelSync, AnOwnerAskedSendsItsClockAgainAndACopyThatMissedItReportsIt)
{
    tNetLevelSync::fSetOverTimeInterval(5.0f);
    tSide owner(true);
    tSide copy(false);
    copy.mRoot->fSetMachine(1);
    owner.mLevel.mClock = 5.0f;
    // No record and the clock, 5.0 (0x40a00000).
    const tBytes first = NetSyncBytes::fSent(*owner.mRoot);
    ASSERT_EQ(first, tBytes({0, 0, 0, 0xa0, 0x40}));
    copy.mRoot->fSetLink(nullptr);
    NetSyncBytes::fGive(*copy.mRoot, first);
    copy.mRoot->fSetLink(&copy.mLevel);
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mRoot).empty()) << "nothing taken, nothing reported";
    EXPECT_TRUE(NetSyncBytes::fSent(*owner.mRoot).empty()) << "the clock has not moved";
    owner.mRoot->fSendClockAgain();
    const tBytes again = NetSyncBytes::fSent(*owner.mRoot);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(NetSyncBytes::fSent(*owner.mRoot).empty()) << "once";
    NetSyncBytes::fGive(*copy.mRoot, again);
    // Machine 1, then 5.0 taken and its own.
    const tBytes report = NetSyncBytes::fSent(*copy.mRoot);
    EXPECT_EQ(report, tBytes({1, 0, 0, 0, 0, 0, 0xa0, 0x40, 0, 0, 0xa0, 0x40}));
    NetSyncBytes::fGive(*owner.mRoot, report);
    EXPECT_EQ(owner.mRoot->fReachedBy(1), 5.0f);
    copy.mRoot->fSendClockAgain();
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mRoot).empty());
}

// Both levels held at their start, at 0: the owner waits for the copy's first report and the
// copy for the owner's clock. The copy takes the clock the owner sends again and reports it,
// though neither clock moved from the 0 it had.
TEST(NetLevelSync, ACopyReportsTheFirstClockItTakesThoughNoClockMoved)
{
    tSide owner(true);
    tSide copy(false);
    copy.mRoot->fSetMachine(1);
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mRoot).empty()) << "nothing taken";
    owner.mRoot->fSendClockAgain();
    const tBytes clock = NetSyncBytes::fSent(*owner.mRoot);
    ASSERT_EQ(clock, tBytes({0, 0, 0, 0, 0}));
    NetSyncBytes::fGive(*copy.mRoot, clock);
    EXPECT_EQ(copy.mRoot->fTakenClock(), 0.0f);
    const tBytes report = NetSyncBytes::fSent(*copy.mRoot);
    EXPECT_EQ(report, tBytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mRoot).empty()) << "once";
    NetSyncBytes::fGive(*owner.mRoot, report);
    EXPECT_EQ(owner.mRoot->fReachedBy(1), 0.0f);
    EXPECT_EQ(owner.mRoot->fClockOf(1), 0.0f);
}

TEST(NetLevelSync, ATicketAwardReachesTheCopyOnceAndIsNotEchoed)
{
    tSide owner(true);
    tSide copy(false);
    owner.mLevel.mClock = 1.0f;
    owner.mRoot->fAwardTicket(2);
    EXPECT_EQ(owner.mRoot->fQueue().size(), 1u);
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_TRUE(owner.mRoot->fQueue().empty());
    EXPECT_EQ(copy.mLevel.mAwards, std::vector<s32>{2});
    EXPECT_EQ(copy.mLevel.mClock, 1.0f) << "sent with the current clock";
    EXPECT_TRUE(copy.mRoot->fQueue().empty()) << "the copy's own award queues nothing";
    EXPECT_FALSE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mLevel.mAwards.size(), 1u);
}

TEST(NetLevelSync, RegisteredUnitsAndSitesGetTheSameIdsAndAMissKeepsItsPlace)
{
    tSide owner(true);
    tSide copy(false);
    for (tSide* side : {&owner, &copy})
    {
        side->fPlace(tVec3f(12.7f, 0.0f, -3.2f), side->mLevel.mUnits);
        side->fPlace(tVec3f(-5.5f, 1.0f, 8.0f), side->mLevel.mSites);
    }
    // Known only to the owner: the copy keeps a place for it.
    owner.fPlace(tVec3f(40.0f, 0.0f, 40.0f), owner.mLevel.mUnits);
    tBuildSiteLogic* const lastHere = owner.fPlace(tVec3f(1.0f, 0.0f, 1.0f), owner.mLevel.mSites);
    tBuildSiteLogic* const lastThere = copy.fPlace(tVec3f(1.9f, 0.0f, 1.2f), copy.mLevel.mSites);

    owner.mRoot->fAddLevelUnit(*owner.mLevel.mUnits[0]);
    owner.mRoot->fAddBuildSite(*owner.mLevel.mSites[0]);
    owner.mRoot->fAddLevelUnit(*owner.mLevel.mUnits[1]);
    owner.mRoot->fAddBuildSite(*lastHere);
    ASSERT_TRUE(fSendTree(owner, copy));
    const auto& here = owner.mRoot->fChildComponents();
    const auto& there = copy.mRoot->fChildComponents();
    ASSERT_EQ(there.size(), here.size());
    for (std::size_t i = 0; i < here.size(); ++i)
    {
        EXPECT_EQ(there[i]->fSyncId(), here[i]->fSyncId()) << i;
    }
    EXPECT_EQ(copy.mRoot->fNextChildId(), 5u);
    // The last site's lock on the copy is the one of the site at the key (1, 1).
    auto* siteTree = dynamic_cast<tNetBuildSiteSync*>(there[4].fGetRawPtr());
    ASSERT_NE(siteTree, nullptr);
    EXPECT_EQ(siteTree->fSite(), lastThere);
    EXPECT_EQ(lastThere->fUseLock(), siteTree->fUseLock());
    EXPECT_EQ(dynamic_cast<tNetBuildSiteSync*>(there[3].fGetRawPtr()), nullptr) << "the placeholder";
    EXPECT_EQ(copy.mLevel.mUnits[0]->fLinkedHitPointComponent(),
              there[1]->fChildComponents()[0].fGetRawPtr());
}

TEST(NetLevelSync, TheVoteCompletesWithEveryPlayerAndOnlyOnceTheFlagWentOut)
{
    tSide owner(true);
    tSide copy(false);
    owner.mLevel.mLocalSlots = {0};
    copy.mLevel.mLocalSlots = {1};
    tNetPlayerVoteSync& here = owner.mRoot->fVote();
    tNetPlayerVoteSync& there = copy.mRoot->fVote();

    here.fVoteLocalPlayers();
    EXPECT_FALSE(here.fAllVotedFlag()) << "one of two";
    EXPECT_TRUE(NetSyncBytes::fSent(here).empty());
    there.fVoteLocalPlayers();
    there.fAddVote(1);
    const tBytes votes = NetSyncBytes::fSent(there);
    EXPECT_EQ(votes, (tBytes{1, 1, 0, 0, 0})) << "the slot once";
    there.fAddVote(1);
    EXPECT_TRUE(NetSyncBytes::fSent(there).empty()) << "the same list is not sent again";

    NetSyncBytes::fGive(here, votes);
    EXPECT_TRUE(here.fAllVotedFlag());
    EXPECT_FALSE(here.fAllVoted()) << "not before the flag went out";
    EXPECT_FALSE(there.fAllVoted());
    NetSyncBytes::fGive(there, NetSyncBytes::fSent(here));
    EXPECT_TRUE(here.fAllVoted());
    EXPECT_TRUE(there.fAllVoted());
    EXPECT_FALSE(here.fIsReady()) << "a completed vote holds further votes back";

    here.fReset();
    there.fReset();
    EXPECT_FALSE(here.fAllVoted());
    EXPECT_TRUE(here.fIsReady());
}

TEST(NetLevelSync, APlayersDepartureCanCompleteTheVote)
{
    tSide owner(true);
    owner.mLevel.mSlots = {0, 1, 2};
    tNetPlayerVoteSync& vote = owner.mRoot->fVote();
    vote.fAddVote(0);
    vote.fAddVote(1);
    vote.fAddVote(1);
    EXPECT_EQ(vote.fVoters(), (std::vector<s32>{0, 1}));
    EXPECT_FALSE(vote.fAllVotedFlag());
    owner.mLevel.mSlots = {0, 1};
    owner.mRoot->fOnPlayerLeft(2);
    EXPECT_TRUE(vote.fAllVotedFlag());
    EXPECT_FALSE(NetSyncBytes::fSent(vote).empty());
    EXPECT_TRUE(vote.fAllVoted());
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST(NetLevelSync, ARoundStateOutOfRangeIsIgnoredAndTheRestOfTheListApplies)
{
    tSide owner(true);
    tSide copy(false);
    tVersusRoundState round;
    round.fStart(1);
    round.fBeginWaveSelect(12.5f);
    owner.mRoot->fSendRoundState(round);
    copy.mRoot->fSendRoundState(round);
    EXPECT_TRUE(copy.mRoot->fQueue().empty()) << "a copy sends no round state";
    // Each of these breaks one field; the ticket after them still arrives.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct tBad
    {
        s32 mPhase, mAttacking, mFirst, mRounds;
        f32 mTimer;
    };
    for (const tBad bad : {tBad{8, 0, 0, 0, 1.0f}, tBad{-1, 0, 0, 0, 1.0f}, tBad{4, 2, 0, 0, 1.0f},
                           tBad{4, 0, -7, 0, 1.0f}, tBad{4, 0, 0, -1, 1.0f}, tBad{4, 0, 0, 0, nan}})
    {
        tVersusRoundState wrong;
        wrong.mPhase = bad.mPhase;
        wrong.mAttackingSide = bad.mAttacking;
        wrong.mFirstAttackingSide = bad.mFirst;
        wrong.mRoundsPlayed = bad.mRounds;
        wrong.mPhaseTimer = bad.mTimer;
        owner.mRoot->fSendRoundState(wrong);
    }
    owner.mRoot->fAwardTicket(2);
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mLevel.mRounds, std::vector<s32>{tVersusRoundState::cPhaseWaveSelect});
    EXPECT_EQ(copy.mLevel.mAwards, std::vector<s32>{2});
}

// The owner's match end reaches the copy as it was sent, with how far the owner had come; a
// copy sends none, values other than 0 and 1 or negative counts are dropped (the records after
// them still apply), and what reaches the owner is not read.
TEST(NetLevelSync, OnlyTheOwnersMatchEndReachesTheCopy)
{
    struct tCase
    {
        bool mQuit, mWon;
        tMatchEndTally mTally;
    };
    for (const tCase end :
         {tCase{false, true, {17, 16, 4}}, tCase{false, false, {0, 0, 0}}, tCase{true, false, {3, 0, 1}}})
    {
        tSide owner(true);
        tSide copy(false);
        owner.mRoot->fSendMatchEnd(end.mQuit, end.mWon, end.mTally);
        copy.mRoot->fSendMatchEnd(false, true, {});
        EXPECT_TRUE(copy.mRoot->fQueue().empty());
        ASSERT_TRUE(fSendTree(owner, copy));
        EXPECT_EQ(copy.mLevel.mEnds, (std::vector<std::pair<bool, bool>>{{end.mQuit, end.mWon}}));
        EXPECT_EQ(copy.mLevel.mTallies,
                  (std::vector<std::array<s32, 3>>{
                      {end.mTally.mUnitsSpawned, end.mTally.mUnitsKilled, end.mTally.mWavesPassed}}));
        EXPECT_TRUE(owner.mLevel.mEnds.empty());
    }

    // A match-end record (type 4, class 0x3be0d5a1) with the given words (quit, won, units
    // spawned, killed, waves passed), then a ticket award (type 2, class 0xf8ac055b, ticket 1),
    // then the clock 0.
    const auto list = [](std::array<u32, 5> words)
    {
        tBytes bytes{2, 4, 0, 0, 0, 0xa1, 0xd5, 0xe0, 0x3b};
        for (const u32 word : words)
        {
            for (u32 shift = 0; shift < 32; shift += 8)
            {
                bytes.push_back(static_cast<Ekr::u8>(word >> shift));
            }
        }
        for (const Ekr::u8 byte : {2, 0, 0, 0, 0x5b, 0x05, 0xac, 0xf8, 1, 0, 0, 0, 0, 0, 0, 0})
        {
            bytes.push_back(byte);
        }
        return bytes;
    };
    tSide copy(false);
    const std::array<u32, 5> refused[] = {
        {2, 0, 0, 0, 0},          {0, 2, 0, 0, 0},          {0xffffffff, 1, 0, 0, 0}, {1, 0x100, 0, 0, 0},
        {0, 1, 0xffffffff, 0, 0}, {0, 1, 0, 0x80000000, 0}, {0, 1, 0, 0, 0xffffffff}};
    for (const std::array<u32, 5>& words : refused)
    {
        NetSyncBytes::fGive(*copy.mRoot, list(words));
    }
    EXPECT_TRUE(copy.mLevel.mEnds.empty());
    EXPECT_EQ(copy.mLevel.mAwards.size(), std::size(refused));
    NetSyncBytes::fGive(*copy.mRoot, list({0, 1, 17, 17, 4}));
    EXPECT_EQ(copy.mLevel.mEnds, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(copy.mLevel.mTallies, (std::vector<std::array<s32, 3>>{{17, 17, 4}}));

    // A peer's list reaching the owner is not the owner's: nothing ends there.
    tSide owner(true);
    NetSyncBytes::fGive(*owner.mRoot, list({0, 1, 0, 0, 0}));
    EXPECT_TRUE(owner.mLevel.mEnds.empty());
    EXPECT_TRUE(owner.mLevel.mAwards.empty());
}

// The owner's state of a second reaches the copy whole with the owner's clock, is kept there
// until taken (the oldest going once the copy keeps its most), and a copy's own goes nowhere.
TEST(NetLevelSync, TheOwnersSecondsReachTheCopyAndWaitThereToBeTaken)
{
    tSide owner(true);
    tSide copy(false);
    tNetSecondState state;
    state.mSecond = 4;
    state.mOwnerHash = 77;
    state.mUnits = {{200001, tVec3f(1.0f, 0.0f, 2.0f), 40.0f, 0}};
    state.mSeats = {{0, 100}, {1, 200}};
    owner.mLevel.mClock = 4.05f;
    owner.mRoot->fSendSecondState(state);
    copy.mRoot->fSendSecondState(state);
    EXPECT_TRUE(copy.mRoot->fQueue().empty());
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mLevel.mClock, 4.05f);
    EXPECT_EQ(copy.mRoot->fTakeSecondStates(), std::vector<tNetSecondState>{state});
    EXPECT_TRUE(copy.mRoot->fTakeSecondStates().empty()) << "taken once";
    EXPECT_FALSE(fSendTree(copy, owner));
    EXPECT_TRUE(owner.mRoot->fTakeSecondStates().empty());

    for (s32 second = 1; second <= static_cast<s32>(tNetLevelRoot::cKeptSecondStates) + 5; ++second)
    {
        state.mSecond = second;
        owner.mRoot->fSendSecondState(state);
        owner.mLevel.mClock += 1.0f;
        ASSERT_TRUE(fSendTree(owner, copy));
    }
    const std::vector<tNetSecondState> kept = copy.mRoot->fTakeSecondStates();
    ASSERT_EQ(kept.size(), tNetLevelRoot::cKeptSecondStates);
    EXPECT_EQ(kept.front().mSecond, 6);
    EXPECT_EQ(kept.back().mSecond, static_cast<s32>(tNetLevelRoot::cKeptSecondStates) + 5);
}

// Two machines' level logics, each with a linked root, as the application links them.
struct tLinkedLevel
{
    explicit tLinkedLevel(bool authority) : mLevel(new tLevelLogic()), mRoot(new tNetLevelSync(authority, 3))
    {
        mRoot->fLinkToLevel(*mLevel);
    }
    ~tLinkedLevel() { mLevel->fSetNetLevelSync({}); }
    Ekr::tEntity& fUnit(const tVec3f& at)
    {
        Ekr::tEntity& entity = fEntity(at);
        entity.fAcquireLogic(new tUnitLogic());
        mLevel->fRegisterUnit(&entity);
        return entity;
    }
    tBuildSiteLogic* fSite(const tVec3f& at, s32 size)
    {
        Ekr::tEntity& site = fEntity(at);
        Ekr::tEntity& platform = fEntity(at);
        platform.fSetEnumValue(tLevelLogic::cEnumBuildSite, 0);
        auto* logic = new tBuildSiteLogic();
        platform.fAcquireLogic(logic);
        platform.fReparent(&site);
        EXPECT_TRUE(mLevel->fRegisterBuildSite(&site, size));
        return logic;
    }
    Ekr::tEntity& fEntity(const tVec3f& at)
    {
        mEntities.emplace_back(new Ekr::tEntity());
        mEntities.back()->fMoveTo(at);
        return *mEntities.back();
    }
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mEntities;
    tLevelLogicPtr mLevel;
    tNetLevelSyncPtr mRoot;
};

TEST(NetLevelSync, ALinkedLevelRegistersItsObjectsAndCarriesItsClockTicketsAndRounds)
{
    tLinkedLevel owner(true);
    tLinkedLevel copy(false);
    std::vector<tBuildSiteLogic*> sites[2];
    for (tLinkedLevel* side : {&owner, &copy})
    {
        side->fUnit(tVec3f(3.5f, 0.0f, 4.5f));
        sites[side == &owner ? 0 : 1] = {side->fSite(tVec3f(-2.0f, 0.0f, 6.0f), 0),
                                         side->fSite(tVec3f(9.0f, 0.0f, -1.0f), 1)};
        EXPECT_EQ(side->mLevel->fNetLevelSync(), side->mRoot.fGetRawPtr());
    }
    EXPECT_TRUE(owner.mLevel->fIsRoundAuthority());
    EXPECT_FALSE(copy.mLevel->fIsRoundAuthority());
    copy.mLevel->fStartNetSync();
    EXPECT_EQ(copy.mRoot->fChildComponents().size(), 1u) << "a copy waits for the owner's registrations";
    owner.mLevel->fStartNetSync();
    ASSERT_EQ(owner.mRoot->fQueue().size(), 3u);
    // The unit first, then the large platform, then the small one.
    EXPECT_EQ(owner.mRoot->fQueue()[0].mType, tNetLevelSync::cTypeLevelUnit);
    EXPECT_EQ(owner.mRoot->fChildComponents().size(), 4u);
    EXPECT_EQ(sites[0][1]->fSyncComponent(), owner.mRoot->fChildComponents()[2].fGetRawPtr());
    EXPECT_EQ(sites[0][0]->fSyncComponent(), owner.mRoot->fChildComponents()[3].fGetRawPtr());

    owner.mLevel->fAwardRationTicket(1);
    tVersusRoundState& round = owner.mLevel->fPresentation().mRound;
    round.fStart(0);
    round.fBeginDefend(5.0f);
    owner.mLevel->fSendRoundState(round);
    owner.mLevel->fSetLevelTime(42.25f);
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_TRUE(owner.mRoot->fQueue().empty());

    EXPECT_EQ(copy.mLevel->fLevelTime(), 42.25f);
    ASSERT_EQ(copy.mRoot->fChildComponents().size(), 4u);
    EXPECT_EQ(sites[1][1]->fSyncComponent(), copy.mRoot->fChildComponents()[2].fGetRawPtr());
    EXPECT_EQ(sites[1][0]->fSyncComponent(), copy.mRoot->fChildComponents()[3].fGetRawPtr());
    const tVersusRoundState& followed = copy.mLevel->fPresentation().mRound;
    EXPECT_EQ(followed.fPhase(), tVersusRoundState::cPhaseDefend);
    EXPECT_EQ(followed.fAttackingSide(), 0);
    EXPECT_EQ(followed.fFirstAttackingSide(), 0);
    EXPECT_EQ(followed.fPhaseTimer(), 5.0f);
    EXPECT_TRUE(copy.mRoot->fQueue().empty()) << "the copy's award sends nothing back";

    // A level gone leaves its root unlinked: it sends and applies nothing.
    copy.mLevel->fSetNetLevelSync({});
    EXPECT_EQ(copy.mRoot->fLink(), nullptr);
    owner.mLevel->fSetLevelTime(60.0f);
    EXPECT_TRUE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mLevel->fLevelTime(), 42.25f);
}

// A copy's own simulation does not end its match; the owner's end does, with the owner's
// outcome, and the copy's own quit ends it at once.
TEST(NetLevelSync, ACopysMatchEndsWithTheOwnersEnd)
{
    tLinkedLevel owner(true);
    tLinkedLevel copy(false);
    copy.mLevel->fEndMatch(false, 0);
    copy.mLevel->fEndMatch(false, 2);
    EXPECT_EQ(copy.mLevel->mMatchEnded, 0);
    EXPECT_TRUE(copy.mLevel->fMatchEndHeld());
    EXPECT_EQ(copy.mLevel->fRepeatedMatchEnds(), 0u) << "a held end is no end";
    EXPECT_TRUE(copy.mRoot->fQueue().empty());

    owner.mLevel->fEndMatch(false, 1);
    EXPECT_EQ(owner.mLevel->mMatchEnded, 1);
    ASSERT_EQ(owner.mRoot->fQueue().size(), 1u);
    EXPECT_EQ(owner.mRoot->fQueue()[0].mType, tNetLevelSync::cTypeMatchEnd);
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mLevel->mMatchEnded, 1);
    EXPECT_FALSE(copy.mLevel->fIsLevelWon());
    EXPECT_EQ(copy.mLevel->mProgression, tLevelLogic::cProgressionDefeat);

    // The owner sends whether its players won: by the outcome, else by their kept flags.
    struct tCase
    {
        bool mQuit;
        s32 mOutcome;
        std::vector<s32> mFlags;
        s32 mWon;
    };
    std::vector<s32> flags;
    tFakeLevelServices services{tFakeLevelServices::cOverInstalled};
    services.mPlayerCount = [] { return 2u; };
    services.mLocalPlayers = [] { return std::vector<u32>{0, 1}; };
    services.mVictorious = [&flags](u32 player) { return flags[player]; };
    services.mSetVictorious = [&flags](u32 player, s32 value) { flags[player] = value; };
    for (const tCase& c : {tCase{false, 0, {0, 0}, 1}, tCase{false, 1, {1, 1}, 0}, tCase{false, 2, {0, 1}, 1},
                           tCase{false, 2, {0, 0}, 0}, tCase{true, 0, {1, 1}, 0}})
    {
        flags = c.mFlags;
        tLinkedLevel ending(true);
        ending.mLevel->fEndMatch(c.mQuit, c.mOutcome);
        ASSERT_EQ(ending.mRoot->fQueue().size(), 1u) << c.mOutcome;
        const auto& sent = static_cast<const tNetMatchEndPayload&>(*ending.mRoot->fQueue()[0].mPayload);
        EXPECT_EQ(sent.mQuit, c.mQuit ? 1 : 0) << c.mOutcome;
        EXPECT_EQ(sent.mWon, c.mWon) << c.mOutcome << " " << c.mFlags[0] << c.mFlags[1];
    }

    tLinkedLevel leaving(false);
    leaving.mLevel->fEndMatch(true, 2);
    EXPECT_EQ(leaving.mLevel->mMatchEnded, 1);
    EXPECT_FALSE(leaving.mLevel->fMatchEndHeld());
}

// The owner's level is past its end once the end went out at a clock before its own: until the
// end is sent, and in the frame of its clock, what happens there still reaches the copy before
// or with the end. A copy, and a level of no networked match, never is.
TEST(NetLevelSync, TheOwnersLevelIsPastItsEndOnceTheEndWentOutAtAnEarlierClock)
{
    tLinkedLevel owner(true);
    tLinkedLevel copy(false);
    owner.mLevel->fSetLevelTime(29.5f);
    EXPECT_FALSE(owner.mLevel->fPastSentMatchEnd()) << "playing";
    owner.mLevel->fEndMatch(false, 0);
    owner.mLevel->fSetLevelTime(29.6f);
    EXPECT_FALSE(owner.mLevel->fPastSentMatchEnd()) << "ended, its end not sent yet";
    ASSERT_TRUE(fSendTree(owner, copy));
    ASSERT_EQ(owner.mRoot->fEndSentAt(), 29.6f);
    EXPECT_FALSE(owner.mLevel->fPastSentMatchEnd()) << "the frame of the end's clock";
    owner.mLevel->fSetLevelTime(29.7f);
    EXPECT_TRUE(owner.mLevel->fPastSentMatchEnd()) << "a frame after";
    ASSERT_EQ(copy.mLevel->mMatchEnded, 1);
    copy.mLevel->fSetLevelTime(31.0f);
    EXPECT_FALSE(copy.mLevel->fPastSentMatchEnd()) << "the copy";
    tLevelLogicPtr alone(new tLevelLogic());
    alone->fEndMatch(false, 0);
    alone->fSetLevelTime(100.0f);
    EXPECT_FALSE(alone->fPastSentMatchEnd()) << "a level of no networked match";
}

// A copy follows the owner's wave units a little behind: the owner's end waits until the copy
// has spawned and lost as many and passed as many waves, or until the wait's limit; either way
// the match ends at the owner's level time, as if its end had come in that frame, and both
// machines' match time is the clock the owner's end went out with, however far either frame
// moved its clock beyond it. A quit does not wait.
TEST(NetLevelSync, TheOwnersEndWaitsForTheCopyToCatchUp)
{
    struct tCase
    {
        const char* mName;
        s32 mSpawned, mKilled;
        f32 mFrame;
        bool mEndsAfterFrame;
    };
    const tCase cases[] = {
        {"still a loss short", 5, 3, 0.5f, false},
        {"caught up", 5, 4, 0.25f, true},
        {"ahead", 6, 5, 0.25f, true},
        {"behind for the whole wait", 2, 0, tLevelLogic::cFollowCatchUpLimit, true},
    };
    for (const tCase& c : cases)
    {
        tLinkedLevel owner(true);
        tLinkedLevel copy(false);
        owner.mLevel->fPresentation().mUnitsSpawned = 5;
        owner.mLevel->fPresentation().mUnitsKilled = 4;
        owner.mLevel->fSetLevelTime(30.0f);
        owner.mLevel->fEndMatch(false, 0);
        ASSERT_TRUE(fSendTree(owner, copy));
        EXPECT_EQ(copy.mLevel->mMatchEnded, 0) << c.mName;
        EXPECT_TRUE(copy.mLevel->fFollowingEndHeld()) << c.mName;
        copy.mLevel->fActST(0.5f);
        EXPECT_EQ(copy.mLevel->mMatchEnded, 0) << c.mName;
        copy.mLevel->fPresentation().mUnitsSpawned = c.mSpawned;
        copy.mLevel->fPresentation().mUnitsKilled = c.mKilled;
        copy.mLevel->fActST(c.mFrame);
        EXPECT_EQ(copy.mLevel->mMatchEnded, c.mEndsAfterFrame ? 1 : 0) << c.mName;
        if (c.mEndsAfterFrame)
        {
            EXPECT_FALSE(copy.mLevel->fFollowingEndHeld()) << c.mName;
            EXPECT_FLOAT_EQ(copy.mLevel->fLevelTime(), 30.0f + c.mFrame) << c.mName;
            copy.mLevel->fCoRenderMT(c.mFrame);
            EXPECT_EQ(copy.mLevel->fMatchTime(), 30.0f) << c.mName;
        }
        // The owner's end went out before its frame moved the clock on.
        owner.mLevel->fSetLevelTime(30.0f + 1.0f / 60.0f);
        owner.mLevel->fCoRenderMT(1.0f / 60.0f);
        EXPECT_EQ(owner.mLevel->fMatchTime(), 30.0f) << c.mName;
    }

    tLinkedLevel owner(true);
    tLinkedLevel copy(false);
    owner.mLevel->fPresentation().mUnitsSpawned = 5;
    owner.mLevel->fEndMatch(true, 2);
    ASSERT_TRUE(fSendTree(owner, copy));
    EXPECT_EQ(copy.mLevel->mMatchEnded, 1) << "a quit";

    // The owner's machine goes while its end waits here (a copy that never comes as far): the
    // match ends at once, with the owner's outcome (a loss here), not as a quit; without a
    // waiting end nothing happens.
    tLinkedLevel lost(true);
    tLinkedLevel behind(false);
    behind.mLevel->fEndWithHeldFollowNow();
    EXPECT_EQ(behind.mLevel->mMatchEnded, 0) << "nothing waited";
    lost.mLevel->fPresentation().mUnitsSpawned = 26;
    lost.mLevel->fSetLevelTime(30.0f);
    lost.mLevel->fEndMatch(false, 1);
    ASSERT_TRUE(fSendTree(lost, behind));
    behind.mLevel->fPresentation().mUnitsSpawned = 17;
    behind.mLevel->fActST(0.5f);
    ASSERT_TRUE(behind.mLevel->fFollowingEndHeld());
    behind.mLevel->fEndWithHeldFollowNow();
    EXPECT_EQ(behind.mLevel->mMatchEnded, 1);
    EXPECT_FALSE(behind.mLevel->fFollowingEndHeld());
    EXPECT_EQ(behind.mLevel->mProgression, tLevelLogic::cProgressionDefeat) << "a loss, not a quit";
    EXPECT_FLOAT_EQ(behind.mLevel->fLevelTime(), 30.0f);
}
} // namespace
// The goal box is a level unit of the root: registered before the other units, and found at
// its key on the copy, so that the owner's hit points are the copy's.
TEST(NetLevelSync, TheGoalBoxIsRegisteredFirstAndFoundAtItsKeyOnTheCopy)
{
    tLinkedLevel owner(true);
    tLinkedLevel copy(false);
    for (tLinkedLevel* side : {&owner, &copy})
    {
        side->fUnit(tVec3f(3.5f, 0.0f, 4.5f));
        Ekr::tEntity& box = side->fEntity(tVec3f(-6.2f, 0.0f, 7.9f));
        box.fAcquireLogic(new tUnitLogic());
        ASSERT_TRUE(side->mLevel->fRegisterGoalBox(&box));
    }
    owner.mLevel->fStartNetSync();
    ASSERT_EQ(owner.mRoot->fQueue().size(), 2u);
    ASSERT_EQ(owner.mRoot->fQueue()[0].mType, tNetLevelSync::cTypeLevelUnit);
    // Truncated toward zero: (-6, 7).
    const tPositionKey key =
        static_cast<const tNetRegisterLevelUnitPayload&>(*owner.mRoot->fQueue()[0].mPayload).mKey;
    EXPECT_EQ(key.mX, -6);
    EXPECT_EQ(key.mZ, 7);
    ASSERT_TRUE(fSendTree(owner, copy));
    ASSERT_EQ(copy.mRoot->fChildComponents().size(), 3u);
    for (std::size_t i = 1; i < 3; ++i)
    {
        EXPECT_NE(dynamic_cast<const tNetLevelUnitSync*>(copy.mRoot->fChildComponents()[i].fGetRawPtr()),
                  nullptr)
            << "child " << i << " is a placeholder";
    }
}
} // namespace Gav
