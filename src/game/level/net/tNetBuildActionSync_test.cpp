#include "game/level/net/tNetBuildActionSync.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::u32;
using Ekr::u8;

std::vector<u8> fSendBuildActions(tNetBuildActionSync& sync)
{
    Ekr::tBinaryStream stream;
    EXPECT_TRUE(sync.fSerialize(stream));
    return std::vector<u8>(stream.fBuffer().fBegin(), stream.fBuffer().fBegin() + stream.fBuffer().fCount());
}

// A handler that writes down what it replays.
struct tBuildReplayLog
{
    class tHandler final : public tNetBuildActionSync::tHandler
    {
    public:
        explicit tHandler(tBuildReplayLog& log) noexcept : mLog(log) {}

        bool fPlaceTurret(const tNetPlaceTurretPayload& place) const override
        {
            mLog.mCalls.push_back("place " + std::to_string(place.mKey.mX) + "," +
                                  std::to_string(place.mKey.mZ) + " " +
                                  std::to_string(place.mSelectionIndex) + " " +
                                  std::to_string(place.mTransform.fTranslation().y));
            return true;
        }
        bool fUseBuildSite(const tPositionKey& key) const override { return fKeyed("site", key); }
        bool fSellTurret(const tPositionKey& key) const override { return fKeyed("sell", key); }
        bool fUpgradeTurret(const tPositionKey& key, s32 index, s32 paid) const override
        {
            mLog.mCalls.push_back("upgrade " + std::to_string(key.mX) + "," + std::to_string(key.mZ) + " " +
                                  std::to_string(index) + " paid " + std::to_string(paid));
            return true;
        }
        tUse fUseUnit(const tPositionKey& key) const override
        {
            mLog.mCalls.push_back("use " + std::to_string(key.mX) + "," + std::to_string(key.mZ));
            return mLog.mUseSucceeds ? tUse::cUsed : tUse::cRefused;
        }
        bool fEndUse(const tPositionKey& key) const override { return fKeyed("end", key); }
        bool fRepairTurret(const tPositionKey& key) const override { return fKeyed("repair", key); }
        bool fTurretJoining(const tPositionKey& key) const override { return key == mLog.mJoining; }
        bool fBuildSiteMissing(const tPositionKey& key) const override { return key == mLog.mMissingSite; }

    private:
        bool fKeyed(const char* name, const tPositionKey& key) const
        {
            mLog.mCalls.push_back(std::string(name) + " " + std::to_string(key.mX) + "," +
                                  std::to_string(key.mZ));
            return true;
        }

        tBuildReplayLog& mLog;
    };
    tHandler fHandler() { return tHandler(*this); }
    u32 fApply(tNetBuildActionSync& sync, std::vector<u8> bytes)
    {
        Ekr::tBinaryStream reader(bytes.data(), static_cast<u32>(bytes.size()));
        return sync.fDeserialize(reader, fHandler());
    }
    std::vector<std::string> mCalls;
    bool mUseSucceeds = true;
    // The site whose turret has not spawned yet.
    tPositionKey mJoining;
    // The build site not on the level yet.
    tPositionKey mMissingSite;
};
} // namespace

// Keys truncate toward zero; no entity is (-1, -1).
TEST(NetBuildActionSync, KeysTruncateTheWorldXAndZTowardZero)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity);
    site->fMoveTo(Ekr::Math::tVec3f(12.7f, 5.0f, -3.9f));
    EXPECT_EQ(tPositionKey::fOf(site.fGetRawPtr()), (tPositionKey{12, -3}));
    EXPECT_EQ(tPositionKey::fOf(nullptr), (tPositionKey{-1, -1}));
}

// The authority's queue goes out as one list and is empty afterwards (an empty one sends
// nothing); the replica replays the records in order: a placement before the upgrade of the
// same site.
TEST(NetBuildActionSync, TheAuthoritysQueueIsReplayedInOrderOnTheReplica)
{
    tNetBuildActionSync authority(true);
    Ekr::Math::tMat3f transform = Ekr::Math::tMat3f::cIdentity;
    transform.fSetTranslation(Ekr::Math::tVec3f(0.0f, 2.0f, 0.0f));
    authority.fPlaceTurret({4, 9}, transform, 3);
    authority.fUpgradeTurret({4, 9}, 2, 60);
    authority.fRepairTurret({4, 9});
    ASSERT_EQ(authority.fQueue().size(), 3u);
    const std::vector<u8> bytes = fSendBuildActions(authority);
    // Count, then per record its type, class id and fields: 4 + 4 + 8 + 48 + 4, 4 + 4 + 8 + 4 + 4,
    // 4 + 4 + 8.
    EXPECT_EQ(bytes.size(), 1u + 68u + 24u + 16u);
    EXPECT_EQ(bytes[0], 3u);
    EXPECT_TRUE(authority.fQueue().empty());
    Ekr::tBinaryStream nothing;
    EXPECT_FALSE(authority.fSerialize(nothing));
    EXPECT_EQ(nothing.fBuffer().fCount(), 0u);

    tNetBuildActionSync replica(false);
    tBuildReplayLog log;
    EXPECT_EQ(log.fApply(replica, bytes), 3u);
    EXPECT_EQ(log.mCalls,
              (std::vector<std::string>{"place 4,9 3 2.000000", "upgrade 4,9 2 paid 60", "repair 4,9"}));
}

// A replica queues only the end of a use, which reaches the authority; a use the replica
// cannot make ends again from there.
TEST(NetBuildActionSync, AReplicasEndOfUseReachesTheAuthority)
{
    tNetBuildActionSync replica(false);
    replica.fSellTurret({1, 1});
    replica.fUseUnit({1, 1});
    EXPECT_TRUE(replica.fQueue().empty()) << "only the authority queues these";
    replica.fEndUse({7, -2});
    tNetBuildActionSync authority(true);
    tBuildReplayLog atAuthority;
    EXPECT_EQ(atAuthority.fApply(authority, fSendBuildActions(replica)), 1u);
    EXPECT_EQ(atAuthority.mCalls, (std::vector<std::string>{"end 7,-2"}));

    authority.fUseUnit({5, 5});
    tBuildReplayLog atReplica;
    atReplica.mUseSucceeds = false;
    atReplica.fApply(replica, fSendBuildActions(authority));
    ASSERT_EQ(replica.fQueue().size(), 1u);
    EXPECT_EQ(replica.fQueue()[0].mType, 5u);
}

// The player's own machine holds his queue: a list another machine sends it carries out only
// the ends of use in it (a turret there refused him), never a placement, sale, upgrade, use or
// repair made elsewhere in his name, and the records after a refused one still apply.
TEST(NetBuildActionSync, TheAuthorityTakesOnlyEndsOfUseFromAnotherMachine)
{
    tNetBuildActionSync elsewhere(true);
    elsewhere.fPlaceTurret({4, 9}, Ekr::Math::tMat3f::cIdentity, 0);
    elsewhere.fSellTurret({4, 9});
    elsewhere.fEndUse({7, -2});
    elsewhere.fUpgradeTurret({4, 9}, 0, 60);
    elsewhere.fUseUnit({4, 9});
    elsewhere.fRepairTurret({4, 9});
    elsewhere.fUseBuildSite({4, 9});
    elsewhere.fEndUse({3, 3});
    tNetBuildActionSync own(true);
    tBuildReplayLog log;
    EXPECT_EQ(log.fApply(own, fSendBuildActions(elsewhere)), 2u);
    EXPECT_EQ(log.mCalls, (std::vector<std::string>{"end 7,-2", "end 3,3"}));
    EXPECT_EQ(own.fNextChildId(), 0u) << "a refused placement takes no tree id";
    EXPECT_TRUE(own.fQueue().empty()) << "nothing is sent back for it";
}

// A turret placed on the replica spawns in a later frame: what acts on it waits, with every
// record after it (their order kept; a placement goes at once), until it has spawned, and is
// then replayed at the next tick through the replay handler; one that never spawns is replayed
// as it stands after 50 ticks.
TEST(NetBuildActionSync, RecordsForATurretNotSpawnedYetWaitForItInOrder)
{
    tNetBuildActionSync authority(true);
    authority.fPlaceTurret({4, 9}, Ekr::Math::tMat3f::cIdentity, 0);
    authority.fUpgradeTurret({4, 9}, 0, 60);
    authority.fSellTurret({1, 1});
    authority.fPlaceTurret({2, 2}, Ekr::Math::tMat3f::cIdentity, 1);
    const std::vector<u8> bytes = fSendBuildActions(authority);

    tNetBuildActionSync replica(false);
    tBuildReplayLog log;
    log.mJoining = {4, 9};
    const tBuildReplayLog::tHandler handler = log.fHandler();
    replica.fSetReplayHandler(&handler);
    Ekr::tBinaryStream reader(bytes.data(), static_cast<u32>(bytes.size()));
    EXPECT_EQ(replica.fDeserialize(reader, handler), 1u);
    EXPECT_EQ(log.mCalls, (std::vector<std::string>{"place 4,9 0 0.000000"}));
    EXPECT_EQ(replica.fWaitingCount(), 3u);
    replica.fTick();
    EXPECT_EQ(log.mCalls.size(), 1u) << "still joining";
    log.mJoining = {};
    replica.fTick();
    EXPECT_EQ(log.mCalls, (std::vector<std::string>{"place 4,9 0 0.000000", "upgrade 4,9 0 paid 60",
                                                    "sell 1,1", "place 2,2 1 0.000000"}));
    EXPECT_EQ(replica.fWaitingCount(), 0u);

    // A turret that never spawns.
    authority.fRepairTurret({4, 9});
    const std::vector<u8> repair = fSendBuildActions(authority);
    log.mCalls.clear();
    log.mJoining = {4, 9};
    Ekr::tBinaryStream again(repair.data(), static_cast<u32>(repair.size()));
    replica.fDeserialize(again, handler);
    for (int tick = 1; tick < 50; ++tick)
    {
        replica.fTick();
    }
    EXPECT_TRUE(log.mCalls.empty());
    replica.fTick();
    EXPECT_EQ(log.mCalls, (std::vector<std::string>{"repair 4,9"}));
}

// The player's machine counts what it queued, the checking machine what it carried out of it
// (a record waiting for its turret counts once it is replayed); the player's builds are all
// answered once the checker's count has reached his queue and every refusal it counted was
// heard here. Answers that come out of order keep the greatest of each count.
TEST(NetBuildActionSync, ThePlayersBuildsAreAnsweredOnceAllWereCarriedOutAndEachRefusalHeard)
{
    tNetBuildActionSync authority(true);
    authority.fPlaceTurret({4, 9}, Ekr::Math::tMat3f::cIdentity, 0);
    authority.fUpgradeTurret({4, 9}, 0, 60);
    authority.fSellTurret({1, 1});
    EXPECT_EQ(authority.fQueuedCount(), 3u);
    EXPECT_FALSE(authority.fAllAnswered());
    const std::vector<u8> bytes = fSendBuildActions(authority);
    EXPECT_EQ(authority.fQueuedCount(), 3u) << "a send answers nothing";

    tNetBuildActionSync replica(false);
    tBuildReplayLog log;
    log.mJoining = {4, 9};
    const tBuildReplayLog::tHandler handler = log.fHandler();
    replica.fSetReplayHandler(&handler);
    log.fApply(replica, bytes);
    EXPECT_EQ(replica.fCarriedOutCount(), 1u) << "the upgrade and the sale wait for the turret";
    EXPECT_EQ(replica.fQueuedCount(), 0u);
    log.mJoining = {};
    replica.fReplayReady();
    EXPECT_EQ(replica.fCarriedOutCount(), 3u);
    // What still waits as the player's machine leaves is refused, and counted with the rest.
    authority.fRepairTurret({4, 9});
    log.mJoining = {4, 9};
    log.fApply(replica, fSendBuildActions(authority));
    EXPECT_EQ(replica.fCarriedOutCount(), 3u);
    EXPECT_EQ(replica.fRefuseWaiting("its player's machine left the game"), 1u);
    EXPECT_EQ(replica.fCarriedOutCount(), 4u);

    // Nothing queued is all answered; one record, or one use of the bar, without an answer is
    // not.
    tNetBuildActionSync none(true);
    EXPECT_TRUE(none.fAllAnswered());
    none.fSellTurret({1, 1});
    EXPECT_FALSE(none.fAllAnswered());
    tNetBuildActionSync noRecord(true);
    noRecord.fNoteUseSent();
    EXPECT_FALSE(noRecord.fAllAnswered());
    noRecord.fTakeAnswers(0, 0, 1);
    EXPECT_TRUE(noRecord.fAllAnswered());

    // Three records queued and two uses of the bar sent.
    struct tCase
    {
        u32 mCarriedOut;
        u32 mRefused;
        u32 mHeard;
        u32 mUsesSettled;
        bool mAnswered;
    };
    for (const tCase& answer : {tCase{0, 0, 0, 0, false}, tCase{2, 0, 0, 2, false}, tCase{3, 0, 0, 2, true},
                                tCase{3, 0, 0, 1, false}, tCase{3, 1, 0, 2, false}, tCase{3, 1, 1, 2, true},
                                tCase{3, 2, 1, 2, false}, tCase{3, 2, 2, 2, true}, tCase{4, 2, 3, 3, true}})
    {
        tNetBuildActionSync mine(true);
        mine.fPlaceTurret({4, 9}, Ekr::Math::tMat3f::cIdentity, 0);
        mine.fUpgradeTurret({4, 9}, 0, 60);
        mine.fSellTurret({1, 1});
        mine.fNoteUseSent();
        mine.fNoteUseSent();
        mine.fTakeAnswers(answer.mCarriedOut, answer.mRefused, answer.mUsesSettled);
        for (u32 heard = 0; heard < answer.mHeard; ++heard)
        {
            mine.fNoteRefusalHeard();
        }
        EXPECT_EQ(mine.fAllAnswered(), answer.mAnswered)
            << answer.mCarriedOut << " carried out, " << answer.mRefused << " refused, " << answer.mHeard
            << " heard, " << answer.mUsesSettled << " uses settled";
        // An older answer arriving late takes nothing back.
        mine.fTakeAnswers(0, 0, 0);
        EXPECT_EQ(mine.fAllAnswered(), answer.mAnswered);
    }
}

// A use of a build site not on this machine's level yet (a script brought it in on the other
// machine, whose level clock stands ahead) waits for the site with every record after it, the
// records before it replayed at once; it is replayed at the tick the site has come, or, when it
// never comes, as it stands at the 50th tick of its wait. Lists that come meanwhile join the
// records behind it without starting its wait again.
TEST(NetBuildActionSync, AUseOfASiteNotHereYetWaitsForItAtMost50Ticks)
{
    struct tCase
    {
        const char* mName;
        // The tick the site comes at: 0 before the list, -1 never.
        int mSiteComesAt;
        // A list with a sale comes in each tick, before the site and the tick, until the use
        // is replayed.
        bool mListsMeanwhile;
        // The tick the use is replayed at (0: with the list).
        int mReplayedAt;
    };
    const tCase cases[] = {
        {"the site is there", 0, false, 0},
        {"the site comes at tick 7", 7, false, 7},
        {"the site comes at the wait's last tick", 49, false, 49},
        {"the site comes with lists meanwhile", 20, true, 20},
        {"the site never comes", -1, false, 50},
        {"the site never comes, lists meanwhile", -1, true, 50},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tNetBuildActionSync authority(true);
        authority.fSellTurret({1, 1});
        authority.fUseBuildSite({4, 9});
        authority.fUpgradeTurret({2, 2}, 1, 60);
        authority.fRepairTurret({2, 2});
        tNetBuildActionSync replica(false);
        tBuildReplayLog log;
        const tBuildReplayLog::tHandler handler = log.fHandler();
        replica.fSetReplayHandler(&handler);
        log.mMissingSite = c.mSiteComesAt == 0 ? tPositionKey{} : tPositionKey{4, 9};
        std::vector<std::string> expected = {"sell 1,1", "site 4,9", "upgrade 2,2 1 paid 60", "repair 2,2"};
        log.fApply(replica, fSendBuildActions(authority));
        int replayedAt = log.mCalls.size() > 1 ? 0 : -1;
        EXPECT_EQ(log.mCalls.front(), "sell 1,1") << "what came before the use does not wait";
        for (int tick = 1; tick <= 60 && replayedAt < 0; ++tick)
        {
            if (c.mListsMeanwhile)
            {
                authority.fSellTurret({100 + tick, 0});
                expected.push_back("sell " + std::to_string(100 + tick) + ",0");
                log.fApply(replica, fSendBuildActions(authority));
                ASSERT_EQ(log.mCalls.size(), 1u) << "a list does not pass the use, tick " << tick;
            }
            if (tick == c.mSiteComesAt)
            {
                log.mMissingSite = {};
            }
            replica.fTick();
            replayedAt = log.mCalls.size() > 1 ? tick : -1;
        }
        EXPECT_EQ(replayedAt, c.mReplayedAt);
        EXPECT_EQ(log.mCalls, expected);
        EXPECT_EQ(replica.fWaitingCount(), 0u);
    }
}

// A placement whose transform holds a NaN or an infinity anywhere is not replayed; the records
// around it are.
TEST(NetBuildActionSync, APlacementWithANonFiniteTransformIsSkipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    tNetBuildActionSync authority(true);
    authority.fSellTurret({1, 1});
    Ekr::Math::tMat3f poisoned = Ekr::Math::tMat3f::cIdentity;
    poisoned.mRow1.w = nan;
    authority.fPlaceTurret({2, 2}, poisoned, 0);
    poisoned = Ekr::Math::tMat3f::cIdentity;
    poisoned.mRow0.x = -inf;
    authority.fPlaceTurret({3, 3}, poisoned, 0);
    poisoned = Ekr::Math::tMat3f::cIdentity;
    poisoned.mRow2.z = inf;
    authority.fPlaceTurret({4, 4}, poisoned, 0);
    Ekr::Math::tMat3f sound = Ekr::Math::tMat3f::cIdentity;
    sound.mRow1.w = 2.0f;
    authority.fPlaceTurret({5, 5}, sound, 1);
    authority.fRepairTurret({6, 6});

    tNetBuildActionSync replica(false);
    tBuildReplayLog log;
    EXPECT_EQ(log.fApply(replica, fSendBuildActions(authority)), 3u);
    EXPECT_EQ(log.mCalls, (std::vector<std::string>{"sell 1,1", "place 5,5 1 2.000000", "repair 6,6"}));
}

// The owner's machine gives each turret it places the next tree id below the player's build
// actions and the next turret number (3000 up, added to the owner's network id 100000). A
// replica that cannot replay a placement (no site at the key, no turret spawned, no handler
// yet) passes both over, so that the turrets placed after it get the owner's ids; one whose
// handler made the tree passes nothing over. The authority, which hears only ends of use,
// never passes anything over.
TEST(NetBuildActionSync, APlacementNotReplayedPassesOverItsTreeIdAndTurretNumber)
{
    // Makes the turret's tree and number, as the game's replay does, on the sites it knows.
    class tPlacing final : public tNetBuildActionSync::tHandler
    {
    public:
        tPlacing(tNetBuildActionSync& sync, std::vector<tPositionKey> sites)
            : mSync(sync), mSites(std::move(sites))
        {
        }
        bool fPlaceTurret(const tNetPlaceTurretPayload& place) const override
        {
            if (std::find(mSites.begin(), mSites.end(), place.mKey) != mSites.end())
            {
                mTurrets.emplace_back(new Ekr::tEntity());
                const u32 tree = mSync.fTakeNextChildId();
                const s32 id = tNetObjectRegistry::fInstance().fRegister(
                    tNetObjectRegistry::cCategoryTurret, 100000, mTurrets.back().fGetRawPtr());
                mMade.push_back(std::to_string(place.mKey.mX) + ": tree " + std::to_string(tree) + " id " +
                                std::to_string(id));
            }
            return true;
        }
        // The player whose turrets are numbered below 100000.
        s32 fOwnerNetId() const override { return 100000; }
        tNetBuildActionSync& mSync;
        std::vector<tPositionKey> mSites;
        mutable std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mTurrets;
        mutable std::vector<std::string> mMade;
    };
    struct tCase
    {
        const char* mName;
        bool mAuthority;
        bool mHandler;
        std::vector<tPositionKey> mSites;
        std::vector<std::string> mMade;
        u32 mNextTree;
        s32 mNextId;
    };
    const tCase cases[] = {
        {"sites 2 and 4 only",
         false,
         true,
         {{2, 0}, {4, 0}},
         {"2: tree 1 id 103001", "4: tree 3 id 103003"},
         4,
         103004},
        {"every site",
         false,
         true,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}},
         {"1: tree 0 id 103000", "2: tree 1 id 103001", "3: tree 2 id 103002", "4: tree 3 id 103003"},
         4,
         103004},
        // Without a handler no player here owns the root's turrets: their tree ids are passed
        // over, and no player's turret numbers.
        {"no handler", false, false, {}, {}, 4, 103000},
        {"at the authority", true, true, {}, {}, 0, 103000},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tNetBuildActionSync owner(true);
        for (s32 x = 1; x <= 4; ++x)
        {
            owner.fPlaceTurret({x, 0}, Ekr::Math::tMat3f::cIdentity, 0);
        }
        std::vector<u8> bytes = fSendBuildActions(owner);
        tNetObjectRegistry registry;
        tNetObjectRegistry* const processRegistry = tNetObjectRegistry::fSwapInstance(&registry);
        tNetBuildActionSync here(c.mAuthority);
        const tPlacing handler(here, c.mSites);
        if (c.mHandler)
        {
            here.fSetReplayHandler(&handler);
        }
        Ekr::tBinaryStream reader(bytes.data(), static_cast<u32>(bytes.size()));
        here.fDeserialize(reader);
        EXPECT_EQ(handler.mMade, c.mMade);
        EXPECT_EQ(here.fNextChildId(), c.mNextTree);
        const Ekr::tRefCounterPtr<Ekr::tEntity> next(new Ekr::tEntity());
        EXPECT_EQ(registry.fRegister(tNetObjectRegistry::cCategoryTurret, 100000, next.fGetRawPtr()),
                  c.mNextId);
        tNetObjectRegistry::fSwapInstance(processRegistry);
    }
}

// At most 255 records a send; the rest wait for the next.
TEST(NetBuildActionSync, ASendCarriesAtMost255Records)
{
    tNetBuildActionSync authority(true);
    for (s32 i = 0; i < 300; ++i)
    {
        authority.fSellTurret({i, 0});
    }
    tNetBuildActionSync replica(false);
    tBuildReplayLog log;
    EXPECT_EQ(log.fApply(replica, fSendBuildActions(authority)), 255u);
    EXPECT_EQ(authority.fQueue().size(), 45u);
    EXPECT_EQ(log.fApply(replica, fSendBuildActions(authority)), 45u);
    EXPECT_EQ(log.mCalls.back(), "sell 299,0");
}

// Hostile lists: a list cut short replays its whole records only; a payload of another class
// than its type takes is skipped and the next record still applies; an unknown class ends
// the list; a count larger than the bytes reads what is there.
TEST(NetBuildActionSync, BrokenListsReplayOnlyTheirWholeRecords)
{
    tNetBuildActionSync authority(true);
    authority.fSellTurret({1, 2});
    authority.fRepairTurret({3, 4});
    authority.fUseBuildSite({5, 6});
    const std::vector<u8> bytes = fSendBuildActions(authority);
    tNetBuildActionSync replica(false);

    struct tCase
    {
        const char* mName;
        std::vector<u8> mBytes;
        std::vector<std::string> mCalls;
    };
    std::vector<u8> cut(bytes.begin(), bytes.end() - 3);
    std::vector<u8> retyped = bytes;
    retyped[1] = 6; // the first record says repair but carries a sale
    std::vector<u8> unknown = bytes;
    unknown[1 + 16 + 4] ^= 0xFFu; // the second record's class id
    std::vector<u8> overCounted = bytes;
    overCounted[0] = 200;
    const tCase cases[] = {
        {"cut short", cut, {"sell 1,2", "repair 3,4"}},
        {"another class", retyped, {"repair 3,4", "site 5,6"}},
        {"unknown class", unknown, {"sell 1,2"}},
        {"count too large", overCounted, {"sell 1,2", "repair 3,4", "site 5,6"}},
        {"empty", {}, {}},
    };
    for (const tCase& c : cases)
    {
        tBuildReplayLog log;
        log.fApply(replica, c.mBytes);
        EXPECT_EQ(log.mCalls, c.mCalls) << c.mName;
    }
}
} // namespace Gav
