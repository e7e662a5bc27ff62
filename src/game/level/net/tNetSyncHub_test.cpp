#include "game/level/net/tNetSyncHub_test.hpp"

#include "game/level/net/tNetBuildActionSync.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;

// The player's wave lists as a test gives them; a reset raises the root's counter, as the
// player's own reset does.
struct tFakeWaveLists final : tPlayerActionNode::tWaveListLink
{
    explicit tFakeWaveLists(tPlayerActionNode& root) : mRoot(root) { root.fSetWaveListLink(this); }
    ~tFakeWaveLists() override { mRoot.fSetWaveListLink(nullptr); }
    std::vector<tPlayerActionNode::tWaveListProgress> fWaveListProgress() const override { return mProgress; }
    void fApplyWaveListProgress(const std::vector<tPlayerActionNode::tWaveListProgress>& progress) override
    {
        mApplied.push_back(progress);
    }
    void fResetWaveLists() override
    {
        ++mResets;
        mRoot.fRaiseResetCounter();
    }
    tPlayerActionNode& mRoot;
    std::vector<tPlayerActionNode::tWaveListProgress> mProgress;
    std::vector<std::vector<tPlayerActionNode::tWaveListProgress>> mApplied;
    u32 mResets = 0;
};

// The LCG step and the seed of its draw, worked out here: the draw is the low 23 bits of the new
// state over 2^23, so r x 2^32 is those bits times 512, exactly, and the half is rounded away.
u32 fExpectedSeed(u32& state)
{
    state = state * 1103515245u + 12345u;
    return (state & 0x7fffffu) << 9;
}

struct NetSyncHub : ::testing::Test
{
    NetSyncHub()
    {
        mHub.fAddMachine();
        mHub.fAddMachine();
        // Slot 0 plays on machine 0, slots 1 and 2 on machine 1.
        mHub.fBuildPlayerRoots(0x1234u, {{0, 0}, {1, 1}, {2, 1}});
    }
    tNetSyncHub mHub;
};

TEST_F(NetSyncHub, MachinesBuildingRootsFromOneSeedAgreeOnTreesSeedsAndIds)
{
    tNetSyncHub::tMachine& first = mHub.fMachine(0);
    tNetSyncHub::tMachine& second = mHub.fMachine(1);
    ASSERT_EQ(first.mLocalRoots.size(), 1u);
    ASSERT_EQ(second.mLocalRoots.size(), 2u);
    ASSERT_EQ(first.mPeerRoots[1].size(), 2u);
    for (const Ekr::s32 slot : {0, 1, 2})
    {
        tPlayerActionNode* here = first.fRoot(slot);
        tPlayerActionNode* there = second.fRoot(slot);
        ASSERT_NE(here, nullptr);
        ASSERT_NE(there, nullptr);
        EXPECT_EQ(here->fSyncId(), slot);
        EXPECT_EQ(here->fIsAuthority(), slot == 0);
        EXPECT_EQ(there->fIsAuthority(), slot != 0);
        // Seeded with the shared seed plus the owner's machine number.
        u32 state = 0x1234u + (slot == 0 ? 0u : 1u);
        EXPECT_EQ(here->fOwnUnitSeed(), fExpectedSeed(state)) << slot;
        EXPECT_EQ(there->fOwnUnitSeed(), here->fOwnUnitSeed());
        const u32 next = fExpectedSeed(state);
        EXPECT_EQ(here->fNextChildSeed(), next);
        EXPECT_EQ(there->fNextChildSeed(), next);
        EXPECT_EQ(here->fNextChildId(), 2u);
        EXPECT_EQ(there->fNextChildId(), 2u);
        const Ekr::s32 id = (slot + 1) * 100000;
        EXPECT_EQ(first.mPlayers[static_cast<std::size_t>(slot)]->fNetId(), id);
        EXPECT_EQ(second.mPlayers[static_cast<std::size_t>(slot)]->fNetId(), id);
    }
    mHub.fOn(second, [&] { EXPECT_EQ(tNetObjectRegistry::fInstance().fFind(300000), second.mPlayers[2].fGetRawPtr()); });
    // Nothing changed: no machine sends anything.
    EXPECT_EQ(mHub.fRound(), 0u);
}

TEST_F(NetSyncHub, ActionsResetsAndProgressTravelBetweenTheMachines)
{
    tPlayerActionNode& owner = *mHub.fMachine(0).fRoot(0);
    tPlayerActionNode& copy = *mHub.fMachine(1).fRoot(0);
    tFakeWaveLists ownerLists(owner);
    tFakeWaveLists copyLists(copy);

    // The owner's progress and action reach the copy once, by the apply pass.
    ownerLists.mProgress = {{1, 3}, {0, 0}};
    tNetActionRecordPtr launch(new tWaveLaunchedAction());
    owner.fQueue(launch);
    mHub.fSendTick();
    EXPECT_EQ(mHub.fPump(), 1u);
    EXPECT_TRUE(copy.fReceived().empty());
    mHub.fApplyPass();
    ASSERT_EQ(copy.fReceived().size(), 1u);
    EXPECT_EQ(copy.fReceived()[0].mRecord->fClassId(), tWaveLaunchedAction::cClassId);
    ASSERT_EQ(copyLists.mApplied.size(), 1u);
    EXPECT_EQ(copyLists.mApplied[0], ownerLists.mProgress);
    EXPECT_EQ(mHub.fRound(), 0u) << "unchanged progress is not sent again";

    // The copy resets twice and asks for a launch and an update: the owner resets once, to 1,
    // and takes only the update.
    copy.fRaiseResetCounter();
    copy.fRaiseResetCounter();
    copy.fQueueForOwner(tWaveLaunchedAction::cActionKind, tNetActionRecordPtr(new tWaveLaunchedAction()));
    copy.fQueueForOwner(tWaveSkippedAction::cActionKind, tNetActionRecordPtr(new tWaveSkippedAction()));
    EXPECT_EQ(mHub.fRound(), 1u);
    EXPECT_EQ(ownerLists.mResets, 1u);
    EXPECT_EQ(owner.fAuthorityResetCounter(), 1u);
    ASSERT_EQ(owner.fReceived().size(), 1u);
    EXPECT_EQ(owner.fReceived()[0].mKind, tWaveSkippedAction::cActionKind);

    // The owner's raised counter goes out and the copy, behind it, resets too; following the
    // owner is no request of its own, so the machines then fall silent.
    const u32 copyResets = copyLists.mResets;
    EXPECT_EQ(mHub.fRound(), 1u);
    EXPECT_EQ(copyLists.mResets, copyResets + 1);
    EXPECT_EQ(copy.fAuthorityResetCounter(), 1u);
    EXPECT_EQ(copy.fReplicaResetCounter(), 2u);
    EXPECT_EQ(mHub.fRound(), 0u);
}
// A copy's player as a test gives it: what each carried-out action asked of it, in order.
struct tFakePlayer final : tPlayerActionNode::tPlayerLink
{
    explicit tFakePlayer(tPlayerActionNode& root) : mRoot(root) { root.fSetPlayerLink(this); }
    ~tFakePlayer() override { mRoot.fSetPlayerLink(nullptr); }
    std::vector<tPlayerActionNode::tWaveListProgress> fWaveListProgress() const override { return {}; }
    void fApplyWaveListProgress(const std::vector<tPlayerActionNode::tWaveListProgress>&) override {}
    void fResetWaveLists() override {}
    void fSpawnHeroUnit() override { mCalls.push_back("hero"); }
    void fDeliverHero(const Ekr::Math::tMat3f& at) override { mCalls.push_back("hero at " + fX(at)); }
    void fDeliverVehicle(const Ekr::Math::tMat3f& at, u32 index) override
    {
        mCalls.push_back("vehicle " + std::to_string(index) + " at " + fX(at));
    }
    std::vector<Ekr::tStringPtr> fBossWaveUnits() const override { return mBosses; }
    bool fTeamSpawnPoint(Ekr::Math::tMat3f& at) const override
    {
        if (mSpawnPoints == 0)
        {
            return false;
        }
        --mSpawnPoints;
        at.mRow0.w = static_cast<Ekr::f32>(mSpawnPoints);
        return true;
    }
    void fDeliverBoss(const Ekr::Math::tMat3f& at, const Ekr::tStringPtr& unit) override
    {
        mCalls.push_back(std::string("boss ") + unit.fCStr() + " at " + fX(at));
    }
    void fStartGeneratorWave(const tGeneratorKey& key, const Ekr::tStringPtr& wave) override
    {
        mCalls.push_back(std::string("start ") + wave.fCStr() + " at " + std::to_string(key.mX) + "," +
                         std::to_string(key.mZ));
    }
    void fLaunchOffensiveWave(const Ekr::tStringPtr& wave) override { mCalls.push_back(std::string("launch ") + wave.fCStr()); }
    void fGiveInstantBarrage(const Ekr::tStringPtr& name) override { mCalls.push_back(std::string("barrage ") + name.fCStr()); }
    void fTargetBarrage(const Ekr::Math::tMat3f& at) override { mCalls.push_back("aim at " + fX(at)); }
    static std::string fX(const Ekr::Math::tMat3f& at) { return std::to_string(static_cast<int>(at.mRow0.w)); }

    tPlayerActionNode& mRoot;
    std::vector<Ekr::tStringPtr> mBosses;
    mutable u32 mSpawnPoints = 0;
    std::vector<std::string> mCalls;
};

Ekr::Math::tMat3f fAtX(Ekr::f32 x)
{
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.mRow0.w = x;
    return at;
}

template <typename tRecord>
Ekr::tRefCounterPtr<tRecord> fRecord()
{
    return Ekr::tRefCounterPtr<tRecord>(new tRecord());
}

TEST_F(NetSyncHub, TheOwnersActionsAreCarriedOutOnTheCopysPlayerInOrder)
{
    tPlayerActionNode& owner = *mHub.fMachine(0).fRoot(0);
    tPlayerActionNode& copy = *mHub.fMachine(1).fRoot(0);
    tFakePlayer player(copy);
    player.mBosses = {Ekr::tStringPtr("tank"), Ekr::tStringPtr("zeppelin")};

    // A delivery with a wave name's record is no delivery; the others as their records say.
    owner.fQueue(tHeroDeliveryAction::cActionKind, tNetActionRecordPtr(new tOffensiveWavePurchaseAction()));
    owner.fQueue(tHeroDeliveryAction::cActionKind, tNetActionRecordPtr(new tHeroDeliveryAction()));
    const auto hero = fRecord<tHeroDeliveryAction>();
    hero->mHasTransform = 1;
    hero->mTransform = fAtX(4.0f);
    owner.fQueue(tNetActionRecordPtr(hero.fGetRawPtr()));
    const auto vehicle = fRecord<tVehicleDeliveryAction>();
    vehicle->mTransform = fAtX(5.0f);
    vehicle->mVehicleIndex = 2;
    owner.fQueue(tNetActionRecordPtr(vehicle.fGetRawPtr()));
    const auto start = fRecord<tOffensiveWaveLaunchAction>();
    start->mGenerator = {12, -3};
    start->mWaveName = Ekr::tStringPtr("rush");
    owner.fQueue(tNetActionRecordPtr(start.fGetRawPtr()));
    const auto launch = fRecord<tOffensiveWavePurchaseAction>();
    launch->mWaveName = Ekr::tStringPtr("swarm");
    owner.fQueue(tNetActionRecordPtr(launch.fGetRawPtr()));
    const auto barrage = fRecord<tBarragePurchaseAction>();
    barrage->mBarrageName = Ekr::tStringPtr("napalm");
    owner.fQueue(tNetActionRecordPtr(barrage.fGetRawPtr()));
    const auto aim = fRecord<tBarrageTargetAction>();
    aim->mTransform = fAtX(6.0f);
    owner.fQueue(tNetActionRecordPtr(aim.fGetRawPtr()));
    const auto lost = fRecord<tBarrageTargetAction>();
    lost->mTransform = fAtX(std::numeric_limits<Ekr::f32>::quiet_NaN());
    owner.fQueue(tNetActionRecordPtr(lost.fGetRawPtr()));
    EXPECT_EQ(mHub.fRound(), 1u);
    mHub.fOn(mHub.fMachine(1), [&] { EXPECT_EQ(copy.fCarryOutReceived(), 7u); });
    EXPECT_TRUE(copy.fReceived().empty());
    EXPECT_EQ(player.mCalls, (std::vector<std::string>{"hero", "hero at 4", "vehicle 2 at 5", "start rush at 12,-3",
                                                       "launch swarm", "barrage napalm", "aim at 6"}));

    // Bosses: a box per boss wave list at a spawn point each; none when the first has none.
    for (const u32 points : {2u, 0u})
    {
        player.mCalls.clear();
        player.mSpawnPoints = points;
        owner.fQueue(tPlayerActionNode::cBossDeliveryKind, tNetActionRecordPtr());
        EXPECT_EQ(mHub.fRound(), 1u);
        copy.fCarryOutReceived();
        const std::vector<std::string> boxes = {"boss tank at 1", "boss zeppelin at 0"};
        EXPECT_EQ(player.mCalls, points == 0 ? std::vector<std::string>() : boxes);
    }
}

// A build action that came behind the placement of its turret waits until the turret has joined
// the copy's world, and is carried out with the next received actions once it has, in order with
// what waits behind it: also where no send ticks the copy any more (a host holding its match's
// end for the other machine's last actions sends nothing).
TEST_F(NetSyncHub, ABuildActionWaitingForItsTurretIsCarriedOutOnceTheTurretHasJoined)
{
    struct tHandler final : tNetBuildActionSync::tHandler
    {
        bool fPlaceTurret(const tNetPlaceTurretPayload& place) const override
        {
            return fNote("place", place.mKey);
        }
        bool fUpgradeTurret(const tPositionKey& key, Ekr::s32 track, Ekr::s32 paid) const override
        {
            return fNote("upgrade track " + std::to_string(track) + " paid " + std::to_string(paid), key);
        }
        bool fSellTurret(const tPositionKey& key) const override { return fNote("sell", key); }
        bool fTurretJoining(const tPositionKey& key) const override { return key == mJoining; }
        bool fNote(const std::string& what, const tPositionKey& key) const
        {
            mCalls.push_back(what + " at " + std::to_string(key.mX) + "," + std::to_string(key.mZ));
            return true;
        }
        mutable std::vector<std::string> mCalls;
        tPositionKey mJoining{4, 9};
    };
    tPlayerActionNode& owner = *mHub.fMachine(0).fRoot(0);
    tPlayerActionNode& copy = *mHub.fMachine(1).fRoot(0);
    tHandler handler;
    copy.fBuildActions().fSetReplayHandler(&handler);
    owner.fBuildActions().fPlaceTurret({4, 9}, Ekr::Math::tMat3f::cIdentity, 0);
    owner.fBuildActions().fUpgradeTurret({4, 9}, 0, 60);
    owner.fBuildActions().fSellTurret({1, 1});
    EXPECT_EQ(mHub.fRound(), 1u);
    EXPECT_EQ(handler.mCalls, (std::vector<std::string>{"place at 4,9"}));
    // Still joining: nothing more.
    mHub.fOn(mHub.fMachine(1), [&] { copy.fCarryOutReceived(); });
    EXPECT_EQ(handler.mCalls.size(), 1u);
    EXPECT_EQ(copy.fBuildActions().fWaitingCount(), 2u);
    handler.mJoining = {};
    mHub.fOn(mHub.fMachine(1), [&] { copy.fCarryOutReceived(); });
    EXPECT_EQ(handler.mCalls,
              (std::vector<std::string>{"place at 4,9", "upgrade track 0 paid 60 at 4,9", "sell at 1,1"}));
    EXPECT_EQ(copy.fBuildActions().fWaitingCount(), 0u);
    copy.fBuildActions().fSetReplayHandler(nullptr);
}
} // namespace
} // namespace Gav
