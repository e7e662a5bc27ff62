#include "game/player/tPlayerBot.hpp"

#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using tEntityPtr = Ekr::tRefCounterPtr<Ekr::tEntity>;

constexpr u32 cInfantry = 2;
constexpr u32 cVehicle = 5;

tEntityPtr fEntityAt(const tVec3f& position)
{
    const tEntityPtr entity(new Ekr::tEntity());
    Ekr::Math::tMat3f move(1.0f);
    move.fSetTranslation(position);
    entity->fTransformWorld(move);
    return entity;
}

// A level of the tests' making: its sites, the loadout each slot spawns (a slot without entry
// spawns nothing), the live units by team and type, and a log of what the bot did to it.
class tFakeWorld final : public tPlayerBotWorld, public tPlayerHost
{
public:
    struct tLoadout
    {
        // Per weapon: range and damage by type (types in this order).
        std::vector<std::pair<f32, std::vector<std::pair<u32, f32>>>> mWeapons;
        bool mLarge = false;
        s32 mCost = 0;
    };

    tFakeWorld() = default;
    // Answers while it lives.
    tScoped mInstalled{*this};
    tFakeWorld(const tFakeWorld&) = delete;
    tFakeWorld& operator=(const tFakeWorld&) = delete;

    const tPlayerBotWorld& fBotWorld() const override { return *this; }
    std::vector<tSite> fSites(s32 team) const override
    {
        mLog.push_back("sites " + std::to_string(team));
        return mSites;
    }
    bool fReadOption(tPlayer&, tPlayerBotOption& option) const override
    {
        const auto found = mLoadouts.find({option.mKind, option.mSlot});
        if (found == mLoadouts.end())
        {
            return false;
        }
        option.mLarge = found->second.mLarge;
        option.mCost = found->second.mCost;
        for (const auto& [range, damages] : found->second.mWeapons)
        {
            tPlayerBotWeapon& weapon = option.mWeapons[option.mWeaponCount++];
            weapon.mRange = range;
            for (const auto& [type, damage] : damages)
            {
                weapon.fAddTargetType(type);
                weapon.mDamage[type] = damage;
            }
        }
        return true;
    }
    void fAliveUnitPositions(s32 team, u32 type, std::vector<tVec3f>& positions) const override
    {
        for (const auto& [unitTeam, unitType, position] : mUnits)
        {
            if (unitTeam == team && unitType == type)
            {
                positions.push_back(position);
            }
        }
    }
    void fHoldSite(Ekr::tEntity& site, tPlayer&) const override { mLog.push_back("hold " + fSiteName(site)); }
    bool fSiteOccupied(Ekr::tEntity& site) const override { return mOccupied.count(&site) != 0; }
    bool fSiteHeldBy(Ekr::tEntity& site, const tPlayer&) const override
    {
        return mHeld && mTaken.count(&site) == 0;
    }
    tEntityPtr fPlaceTurret(tPlayer&, Ekr::tEntity& site, s32 slot) const override
    {
        mLog.push_back("place " + std::to_string(slot) + " on " + fSiteName(site));
        if (mRefusePlacing)
        {
            return {};
        }
        const tEntityPtr turret(new Ekr::tEntity());
        mPlaced.push_back(turret.fGetRawPtr());
        mOccupied.insert(&site);
        mTurretSite[turret.fGetRawPtr()] = &site;
        return turret;
    }
    bool fIsPlaced(const Ekr::tEntity& turret) const override
    {
        return std::find(mPlaced.begin(), mPlaced.end(), &turret) != mPlaced.end();
    }
    bool fIsTurret(Ekr::tEntity&) const override { return true; }
    bool fMatchDecided() const override { return mDecided; }
    bool fPurchasesCheckedElsewhere() const override { return mCheckedElsewhere; }
    bool fTryToSell(tPlayer&, Ekr::tEntity& turret) const override
    {
        mLog.push_back(std::string(mRefuseSale ? "refuse sale on " : "sell on ") +
                       fSiteName(*mTurretSite[&turret]));
        if (mRefuseSale)
        {
            return false;
        }
        // The sold turret leaves its mount a frame later.
        mPlaced.erase(std::find(mPlaced.begin(), mPlaced.end(), &turret));
        return true;
    }
    tEntityPtr fSpawnHeroBot(tPlayer&, Ekr::tEntity&) const override
    {
        mLog.push_back("hero bot");
        const tEntityPtr heroBot(new Ekr::tEntity());
        mLevel->fAddChild(heroBot.fGetRawPtr());
        return heroBot;
    }

    std::string fSiteName(const Ekr::tEntity& site) const
    {
        for (u32 i = 0; i < mSites.size(); ++i)
        {
            if (mSites[i].mEntity == &site)
            {
                return "site " + std::to_string(i);
            }
        }
        return "?";
    }
    // Destroys the turret on the site: it leaves the scene graph and the mount.
    void fDestroyTurretOn(u32 site)
    {
        for (auto& [turret, on] : mTurretSite)
        {
            if (on == mSites[site].mEntity)
            {
                mPlaced.erase(std::remove(mPlaced.begin(), mPlaced.end(), turret), mPlaced.end());
            }
        }
        mOccupied.erase(mSites[site].mEntity);
    }

    tEntityPtr mLevel{new Ekr::tEntity()};
    std::vector<tSite> mSites;
    std::map<std::pair<s32, s32>, tLoadout> mLoadouts;
    std::vector<std::tuple<s32, u32, tVec3f>> mUnits;
    mutable std::set<const Ekr::tEntity*> mOccupied;
    bool mHeld = true;
    // Sites another player took after the bot held them.
    std::set<const Ekr::tEntity*> mTaken;
    bool mRefusePlacing = false;
    bool mDecided = false;
    bool mCheckedElsewhere = false;
    bool mRefuseSale = false;
    mutable std::vector<const Ekr::tEntity*> mPlaced;
    mutable std::map<const Ekr::tEntity*, const Ekr::tEntity*> mTurretSite;
    mutable std::vector<std::string> mLog;
};

class PlayerBot : public ::testing::Test
{
protected:
    PlayerBot()
    {
        mPlayer->fSetTeam(0);
        mPlayer->fSetMoney(100);
        // Slot 0: short range against infantry; slots 1 and 2 hit infantry equally hard, slot 1
        // needs a large site; slot 3 has a second weapon against vehicles only; the hero's own
        // unit (kind 1) would beat them all but is never offered.
        mWorld.mLoadouts[{0, 0}] = {{{10.0f, {{cInfantry, 5.0f}}}}, false, 50};
        mWorld.mLoadouts[{0, 1}] = {{{10.0f, {{cInfantry, 8.0f}}}}, true, 300};
        mWorld.mLoadouts[{0, 2}] = {{{10.0f, {{cInfantry, 8.0f}}}}, false, 120};
        mWorld.mLoadouts[{0, 3}] = {{{10.0f, {{cInfantry, 1.0f}}}, {30.0f, {{cVehicle, 50.0f}}}}, false, 80};
        mWorld.mLoadouts[{1, 0}] = {{{100.0f, {{cInfantry, 1000.0f}}}}, false, 0};
        for (const tVec3f& at : {tVec3f(0.0f, 0.0f, 0.0f), tVec3f(100.0f, 0.0f, 0.0f)})
        {
            mSiteEntities.push_back(fEntityAt(at));
        }
        mWorld.mSites = {{mSiteEntities[0].fGetRawPtr(), true}, {mSiteEntities[1].fGetRawPtr(), false}};
    }

    f32 fSpent() const { return mPlayer->fStats().fStat(SessionStatIds::fMoneySpent()); }

    tFakeWorld mWorld;
    tPlayerPtr mPlayer{new tPlayer};
    std::vector<tEntityPtr> mSiteEntities;
};
} // namespace

// The set-up reads the hero's unit and the four loadout slots once; a large site offers all
// four, a small one those that fit. With one enemy infantry 9.99 from the large site, slot 1
// and slot 2 both score 8: the lower slot is bought, forced (300 spent of 100: the money stops
// at 0), and the plan holds the site and builds there. A unit exactly at the range
// (10 from the small site) and units of the player's own team count nothing, so the small site
// buys nothing. The same best option again buys nothing more.
TEST_F(PlayerBot, ASiteBuysTheLoadoutTurretDealingTheMostDamageInRange)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 9.99f)},
                     {2, cInfantry, tVec3f(110.0f, 0.0f, 0.0f)},
                     {0, cInfantry, tVec3f(100.0f, 0.0f, 1.0f)}};
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0"}));
    ASSERT_EQ(bot->fSites().size(), 2u);
    EXPECT_EQ(bot->fSites()[0].mOptions.size(), 4u);
    ASSERT_EQ(bot->fSites()[1].mOptions.size(), 3u) << "no large turret at a small site";
    EXPECT_EQ(bot->fSites()[1].mOptions[1].mOption->mSlot, 2);
    EXPECT_EQ(bot->fOptions(1).size(), 1u);
    EXPECT_EQ(bot->fOptions(0)[3]->mWeaponCount, 2u);

    bot->fTick(0.033f);
    EXPECT_EQ(mPlayer->fMoney(), 0) << "forced; money stops at 0";
    EXPECT_FLOAT_EQ(fSpent(), 300.0f);
    ASSERT_TRUE(bot->fSites()[0].mCurrent.mOption);
    EXPECT_EQ(bot->fSites()[0].mCurrent.mOption->mSlot, 1);
    EXPECT_EQ(bot->fSites()[0].mCurrent.mScore, 8);
    EXPECT_EQ(bot->fSites()[0].mOptions[0].mScore, 5);
    EXPECT_FALSE(bot->fSites()[1].mCurrent.mOption);
    EXPECT_EQ(bot->fSites()[1].mOptions[0].mScore, 0);
    // The plan was queued and ticked in the same frame: its build placed the turret.
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0", "hold site 0", "place 1 on site 0"}));
    EXPECT_EQ(bot->fQueuedCommands(), 0u);
    bot->fTick(0.033f);
    EXPECT_FLOAT_EQ(fSpent(), 300.0f) << "the site keeps what it has";
    EXPECT_EQ(mWorld.mLog.size(), 3u);
}

// Once the match is decided (it ended, or the owner's end waits here for the copy to catch up)
// the bot buys nothing more: what it did after the end would count on its machine alone.
TEST_F(PlayerBot, ABotDoesNothingOnceTheMatchIsDecided)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 9.99f)}};
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    mWorld.mDecided = true;
    bot->fTick(0.033f);
    EXPECT_FLOAT_EQ(fSpent(), 0.0f);
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0"}));
    mWorld.mDecided = false;
    bot->fTick(0.033f);
    EXPECT_FLOAT_EQ(fSpent(), 300.0f);
}

// Where another machine checks the seat's purchases (a networked match's copy), a purchase the
// money cannot pay would be refused there: the bot buys only what its 100 pays, the slot-1 turret
// (300) not at all, until its money reaches the price.
TEST_F(PlayerBot, WhereAnotherMachineChecksItsPurchasesTheBotBuysOnlyWhatItsMoneyPays)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 9.99f)}};
    mWorld.mCheckedElsewhere = true;
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fTick(0.033f);
    EXPECT_FLOAT_EQ(fSpent(), 0.0f);
    EXPECT_EQ(mPlayer->fMoney(), 100);
    EXPECT_FALSE(bot->fSites()[0].mCurrent.mOption);
    mPlayer->fSetMoney(300);
    bot->fTick(0.033f);
    EXPECT_FLOAT_EQ(fSpent(), 300.0f);
    EXPECT_EQ(mPlayer->fMoney(), 0);
}

// A site whose placement the match's host refused buys nothing more, whatever the money: the
// bot's machine misjudges what the seat may buy; the other site still buys.
TEST_F(PlayerBot, ASiteWhosePlacementTheHostRefusedBuysNothingMore)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 9.99f)}};
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fOnPlacementRefused(*bot->fSites()[0].mSite);
    mPlayer->fSetMoney(1000);
    bot->fTick(0.033f);
    EXPECT_FLOAT_EQ(fSpent(), 0.0f);
    EXPECT_FALSE(bot->fSites()[0].mCurrent.mOption);
}

// A vehicle arriving 25 from the large site makes slot 3 the best (1 + 50): it is bought at once
// and the plan sells the standing turret first; the build waits until the sold turret has left
// the mount. A destroyed turret is forgotten and its site buys again.
TEST_F(PlayerBot, ABetterTurretReplacesTheOneStandingAfterItsSale)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 5.0f)}};
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fTick(0.033f);
    ASSERT_EQ(mWorld.mLog.back(), "place 1 on site 0");
    mWorld.mLog.clear();

    mWorld.mUnits.push_back({2, cVehicle, tVec3f(25.0f, 0.0f, 0.0f)});
    bot->fTick(0.033f);
    EXPECT_EQ(bot->fSites()[0].mCurrent.mOption->mSlot, 3);
    EXPECT_EQ(bot->fSites()[0].mCurrent.mScore, 51);
    EXPECT_FLOAT_EQ(fSpent(), 380.0f);
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"hold site 0", "sell on site 0"}));
    bot->fTick(0.033f);
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog.size(), 2u) << "the mount is not free yet";
    EXPECT_EQ(bot->fQueuedCommands(), 1u);
    mWorld.mOccupied.clear();
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog.back(), "place 3 on site 0");
    EXPECT_EQ(bot->fQueuedCommands(), 0u);

    mWorld.mLog.clear();
    mWorld.fDestroyTurretOn(0);
    bot->fTick(0.033f);
    EXPECT_FLOAT_EQ(fSpent(), 460.0f) << "the same turret bought anew";
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"hold site 0", "place 3 on site 0"}));
}

// The match ends while a replacement waits for the sold turret to leave the mount: the plan
// never builds, and the 80 its purchase took goes back (1000 less the first turret's 300); the
// sale stands. A second tick after the end gives back nothing more.
TEST_F(PlayerBot, APlanTheMatchsEndCutsShortGivesItsPurchaseBack)
{
    mPlayer->fSetMoney(1000);
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 5.0f)}};
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fTick(0.033f);
    ASSERT_EQ(mWorld.mLog.back(), "place 1 on site 0");
    mWorld.mLog.clear();
    mWorld.mUnits.push_back({2, cVehicle, tVec3f(25.0f, 0.0f, 0.0f)});
    bot->fTick(0.033f);
    ASSERT_EQ(mWorld.mLog, (std::vector<std::string>{"hold site 0", "sell on site 0"}));
    ASSERT_EQ(mPlayer->fMoney(), 620);
    ASSERT_EQ(bot->fQueuedCommands(), 1u);

    mWorld.mDecided = true;
    mWorld.mOccupied.clear();
    for (int tick = 0; tick < 2; ++tick)
    {
        bot->fTick(0.033f);
        EXPECT_EQ(mPlayer->fMoney(), 700) << tick;
        EXPECT_EQ(bot->fQueuedCommands(), 0u) << tick;
        EXPECT_EQ(mWorld.mLog.size(), 2u) << "nothing placed after the end";
    }
}

// A short gun in slot 0 and a longer one in slot 1, alike otherwise (the dev level's two
// turrets). An enemy 10 from the site is in the long one's reach alone: it is bought. Come within
// both reaches, both score 1: the site keeps its long gun, neither sold nor bought again, and
// stays so as the enemy goes back out of the short one's reach.
TEST_F(PlayerBot, ATieKeepsTheTurretTheSiteHolds)
{
    mWorld.mLoadouts.clear();
    mWorld.mLoadouts[{0, 0}] = {{{8.0f, {{cInfantry, 1.0f}}}}, false, 100};
    mWorld.mLoadouts[{0, 1}] = {{{12.0f, {{cInfantry, 1.0f}}}}, false, 150};
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 10.0f)}};
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fTick(0.033f);
    ASSERT_TRUE(bot->fSites()[0].mCurrent.mOption);
    EXPECT_EQ(bot->fSites()[0].mCurrent.mOption->mSlot, 1);
    EXPECT_FLOAT_EQ(fSpent(), 150.0f);
    for (const f32 z : {5.0f, 5.0f, 10.0f})
    {
        std::get<2>(mWorld.mUnits[0]) = tVec3f(0.0f, 0.0f, z);
        bot->fTick(0.033f);
        EXPECT_EQ(bot->fSites()[0].mCurrent.mOption->mSlot, 1) << "at " << z;
        EXPECT_EQ(bot->fSites()[0].mOptions[0].mScore, z < 8.0f ? 1 : 0) << "at " << z;
    }
    EXPECT_FLOAT_EQ(fSpent(), 150.0f) << "nothing sold or bought again";
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0", "hold site 0", "place 1 on site 0"}));
}

// Plans wait in the queue: while a build cannot place (a refused placement) nothing behind it
// runs; a refused sale is tried again every frame. While purchases are switched off nothing is
// bought, and a site that lost its turret and bought nothing since finishes its queued build
// without placing anything.
TEST_F(PlayerBot, QueuedStepsWaitForTheWorld)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 5.0f)}, {1, cInfantry, tVec3f(100.0f, 0.0f, 5.0f)}};
    mWorld.mRefusePlacing = true;
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fTick(0.033f);
    bot->fTick(0.033f);
    EXPECT_EQ(bot->fQueuedCommands(), 2u) << "both sites planned; the first waits";
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0", "hold site 0", "hold site 1",
                                                     "place 1 on site 0", "place 1 on site 0"}));
    mWorld.mRefusePlacing = false;
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog.back(), "place 1 on site 0");
    EXPECT_EQ(bot->fQueuedCommands(), 1u);
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog.back(), "place 2 on site 1") << "the next plan runs a frame later";
    EXPECT_EQ(bot->fQueuedCommands(), 0u);

    // A refused sale holds up the replacement.
    mWorld.mRefuseSale = true;
    mWorld.mUnits.push_back({1, cVehicle, tVec3f(100.0f, 0.0f, 20.0f)});
    bot->fTick(0.033f);
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog.back(), "refuse sale on site 1");
    EXPECT_EQ(std::count(mWorld.mLog.begin(), mWorld.mLog.end(), "refuse sale on site 1"), 2);
    EXPECT_EQ(bot->fQueuedCommands(), 1u);

    // The turret on site 1 is destroyed while its plan waits; with purchases off the site buys
    // nothing, and the build, once the sale step finds no turret, places nothing.
    gPlayerBotDontBuildTurrets.mValue = 1;
    const f32 spent = fSpent();
    mWorld.fDestroyTurretOn(1);
    mWorld.mLog.clear();
    bot->fTick(0.033f);
    bot->fTick(0.033f);
    bot->fTick(0.033f);
    EXPECT_EQ(bot->fQueuedCommands(), 0u);
    EXPECT_TRUE(mWorld.mLog.empty()) << mWorld.mLog.front();
    EXPECT_EQ(fSpent(), spent);
    gPlayerBotDontBuildTurrets.mValue = 0;
}

// A build whose site another player took after the bot held it, or where a unit the bot did
// not place stands, gives its plan up: the queue moves on to the next plan in the same tick's
// queue, and the next tick plans the site anew (holding it again). A site with someone else's
// unit on it buys nothing.
TEST_F(PlayerBot, ASiteTakenOrOccupiedByOthersNoLongerBlocksTheQueue)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 5.0f)}, {1, cInfantry, tVec3f(100.0f, 0.0f, 5.0f)}};
    mWorld.mTaken.insert(mSiteEntities[0].fGetRawPtr());
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0", "hold site 0", "hold site 1"}));
    EXPECT_EQ(bot->fQueuedCommands(), 1u) << "the taken site's plan finished without placing";
    EXPECT_FALSE(bot->fSites()[0].mCurrent.mOption);
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0", "hold site 0", "hold site 1", "hold site 0",
                                                     "place 2 on site 1"}));
    mWorld.mTaken.clear();
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog.back(), "place 1 on site 0");
    // Slot 1 (300) twice, slot 2 (120) once.
    EXPECT_FLOAT_EQ(fSpent(), 720.0f);

    // Both turrets go; while the new plans wait (placing refused) a unit of someone else's comes
    // to stand on site 1: its build finishes without placing and the site buys nothing more.
    mWorld.fDestroyTurretOn(0);
    mWorld.fDestroyTurretOn(1);
    mWorld.mRefusePlacing = true;
    mWorld.mLog.clear();
    bot->fTick(0.033f);
    EXPECT_EQ(bot->fQueuedCommands(), 2u);
    mWorld.mOccupied.insert(mSiteEntities[1].fGetRawPtr());
    mWorld.mRefusePlacing = false;
    bot->fTick(0.033f);
    bot->fTick(0.033f);
    bot->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"hold site 0", "hold site 1", "place 1 on site 0",
                                                     "place 1 on site 0"}));
    EXPECT_EQ(bot->fQueuedCommands(), 0u);
    EXPECT_FALSE(bot->fSites()[1].mCurrent.mOption);
    EXPECT_FLOAT_EQ(fSpent(), 720.0f + 420.0f);
}

// Sequences begin each step when it becomes current and finish one step a tick; each new hero
// gets a hero bot in place of the last one, which is deleted.
TEST_F(PlayerBot, SequencesAndHeroBots)
{
    struct tStep final : public tPlayerBotCommand
    {
        tStep(std::vector<std::string>& log, std::string name, u32 ticks)
            : mLog(log), mName(std::move(name)), mTicks(ticks)
        {
        }
        void fBegin() override { mLog.push_back("begin " + mName); }
        bool fTick(f32) override
        {
            mLog.push_back("tick " + mName);
            return --mTicks == 0;
        }
        std::vector<std::string>& mLog;
        std::string mName;
        u32 mTicks;
    };
    std::vector<std::string> log;
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    const Ekr::tRefCounterPtr<tPlayerBotSequence> plan(new tPlayerBotSequence);
    plan->fAdd(tPlayerBotCommandPtr(new tStep(log, "a", 1)));
    plan->fAdd(tPlayerBotCommandPtr(new tStep(log, "b", 2)));
    bot->fQueueCommand(tPlayerBotCommandPtr(plan.fGetRawPtr()));
    bot->fQueueCommand(tPlayerBotCommandPtr(new tStep(log, "c", 1)));
    for (int frame = 0; frame < 5; ++frame)
    {
        bot->fTickCommands(0.033f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"begin a", "tick a", "begin b", "tick b", "tick b", "begin c",
                                             "tick c"}));
    EXPECT_EQ(bot->fQueuedCommands(), 0u);

    EXPECT_EQ(bot->fHeroBot(), nullptr);
    const tEntityPtr hero(new Ekr::tEntity());
    bot->fOnHeroSpawned(*hero);
    const tEntityPtr first(bot->fHeroBot());
    ASSERT_NE(first.fGetRawPtr(), nullptr);
    bot->fOnHeroSpawned(*hero);
    EXPECT_NE(bot->fHeroBot(), first.fGetRawPtr());
    EXPECT_EQ(first->fParent(), nullptr) << "the old hero bot was deleted";
    EXPECT_EQ(mWorld.mLevel->fChildCount(), 1u);
    EXPECT_EQ(std::count(mWorld.mLog.begin(), mWorld.mLog.end(), "hero bot"), 2);

    // A hero spawned for the player reaches the player's own bot.
    mPlayer->fCreatePlayerBot();
    ASSERT_NE(mPlayer->fPlayerBot(), nullptr);
    mPlayer->fSetHeroUnit(hero.fGetRawPtr());
    EXPECT_EQ(mPlayer->fHeroUnit(), hero.fGetRawPtr());
    EXPECT_NE(mPlayer->fPlayerBot()->fHeroBot(), nullptr);
    EXPECT_EQ(std::count(mWorld.mLog.begin(), mWorld.mLog.end(), "hero bot"), 3);
}

// What the bot decides in a frame is one record: the purchase it made (site 0, its option 1:
// slot 1) comes out of the frame's take, the next take is empty. A bot that plays the record
// carries the purchase out (hold, forced buy, build) where its own scores would buy nothing, and
// buys nothing its own scores would while the frame's record says nothing.
TEST_F(PlayerBot, ARecordedFrameIsCarriedOutInPlaceOfTheBotsOwnDecisions)
{
    mWorld.mUnits = {{1, cInfantry, tVec3f(0.0f, 0.0f, 9.99f)}};
    tPlayerBot::tRecord record{};
    {
        const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
        bot->fTick(0.033f);
        record = bot->fTakeRecord();
        const tPlayerBot::tFrame frame = tPlayerBot::fDecode(record);
        EXPECT_EQ(frame.mPurchases, (std::vector<tPlayerBot::tPurchase>{{0, 1}}));
        EXPECT_FALSE(frame.mSticks);
        EXPECT_TRUE(tPlayerBot::fDecode(bot->fTakeRecord()).mPurchases.empty());
    }
    mWorld.mUnits.clear();
    mWorld.mLog.clear();
    mWorld.mOccupied.clear();
    mPlayer->fSetMoney(100);
    const tPlayerBotPtr replayed(new tPlayerBot(*mPlayer));
    replayed->fPlayRecord(record);
    EXPECT_TRUE(replayed->fPlaysRecording());
    replayed->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog, (std::vector<std::string>{"sites 0", "hold site 0", "place 1 on site 0"}));
    EXPECT_EQ(mPlayer->fMoney(), 0);
    ASSERT_TRUE(replayed->fSites()[0].mCurrent.mOption);
    EXPECT_EQ(replayed->fSites()[0].mCurrent.mOption->mSlot, 1);

    mWorld.mUnits = {{1, cInfantry, tVec3f(100.0f, 0.0f, 1.0f)}};
    replayed->fPlayRecord(tPlayerBot::tRecord{});
    replayed->fTick(0.033f);
    EXPECT_EQ(mWorld.mLog.size(), 3u) << "the small site's own score would buy";
}

// A frame's record holds seven purchases: nine sites that would all buy in one frame buy seven
// in it and the other two in the next. Sticks given to the bot's hero are noted for the record;
// a bot that plays a record gives the recorded ones in their place, or none when the recorded
// frame gave none. The record's form: floats, the flag, the count (a count that lies reads the
// seven a record can hold) and the purchases.
TEST_F(PlayerBot, ARecordHoldsSevenPurchasesAndTheHerosSticks)
{
    mWorld.mSites.clear();
    mSiteEntities.clear();
    for (u32 i = 0; i < 9; ++i)
    {
        mSiteEntities.push_back(fEntityAt(tVec3f(100.0f * static_cast<f32>(i), 0.0f, 0.0f)));
        mWorld.mSites.push_back({mSiteEntities.back().fGetRawPtr(), false});
        mWorld.mUnits.push_back({1, cInfantry, tVec3f(100.0f * static_cast<f32>(i), 0.0f, 1.0f)});
    }
    const tPlayerBotPtr bot(new tPlayerBot(*mPlayer));
    bot->fTick(0.033f);
    EXPECT_EQ(tPlayerBot::fDecode(bot->fTakeRecord()).mPurchases.size(), 7u);
    bot->fTick(0.033f);
    const tPlayerBot::tFrame second = tPlayerBot::fDecode(bot->fTakeRecord());
    EXPECT_EQ(second.mPurchases, (std::vector<tPlayerBot::tPurchase>{{7, 1}, {8, 1}}));

    Ekr::Math::tVec2f move(0.25f, -1.0f);
    Ekr::Math::tVec2f look(0.5f, 0.125f);
    bot->fPassHeroSticks(move, look);
    const tPlayerBot::tRecord sticks = bot->fTakeRecord();
    const tPlayerBot::tFrame given = tPlayerBot::fDecode(sticks);
    EXPECT_TRUE(given.mSticks);
    EXPECT_EQ(given.mMove.x, 0.25f);
    EXPECT_EQ(given.mMove.y, -1.0f);
    EXPECT_EQ(given.mLook.x, 0.5f);
    EXPECT_EQ(given.mLook.y, 0.125f);
    // 0.25f is 0x3E800000: its bytes lead the record, little-endian.
    EXPECT_EQ(sticks[3], 0x3E);
    EXPECT_EQ(sticks[2], 0x80);
    EXPECT_EQ(sticks[16], 1);
    EXPECT_EQ(sticks[17], 0);

    const tPlayerBotPtr replayed(new tPlayerBot(*mPlayer));
    replayed->fPlayRecord(sticks);
    Ekr::Math::tVec2f ownMove(1.0f, 1.0f);
    Ekr::Math::tVec2f ownLook(1.0f, 1.0f);
    replayed->fPassHeroSticks(ownMove, ownLook);
    EXPECT_EQ(ownMove.x, 0.25f);
    EXPECT_EQ(ownLook.y, 0.125f);
    replayed->fPlayRecord(tPlayerBot::tRecord{});
    replayed->fPassHeroSticks(ownMove, ownLook);
    EXPECT_EQ(ownMove.x, 0.0f);
    EXPECT_EQ(ownLook.x, 0.0f);

    tPlayerBot::tRecord lying{};
    lying[17] = 200;
    lying[18] = 5;
    lying[20] = 3;
    const tPlayerBot::tFrame read = tPlayerBot::fDecode(lying);
    ASSERT_EQ(read.mPurchases.size(), tPlayerBot::cMaxPurchasesPerFrame);
    EXPECT_EQ(read.mPurchases[0], (tPlayerBot::tPurchase{5, 3}));
}
} // namespace Gav
