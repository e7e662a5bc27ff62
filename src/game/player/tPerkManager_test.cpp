// A player's perks against units seen through a fake perk state: which rows build, when an
// effect fires and what it marks, how modifiers start, refresh, stack and end, and each kind
// of trigger condition.

#include "game/player/tPerkManager.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::tStringPtr;
using Ekr::Math::tVec3f;

// The rows are grouped by what they exercise. "Nowhere" has no row in any table, which is what
// makes the Lacks... perks fail at the effect, trigger or modifier stage. Trailing cells may be
// left out, so "Always" is a trigger without conditions. ThreeTurrets and ThreeTurretsKept differ
// only in ResetOnActivate, and the modifiers last 0.5 or 1 second so that one can outlive another.
const char* const cPerks =
    "[table Perks]\n"
    "row | PerkEffects:s\n"
    "Either | EitherEffect\n"
    "Both | BothEffect\n"
    "OrWins | OrWinsEffect\n"
    "Untriggered | UntriggeredEffect\n"
    "Fast | FastEffect\n"
    "Stacked | FastEffect,,SlowEffect\n"
    "LacksEffect | FastEffect,Nowhere\n"
    "LacksTrigger | LacksTriggerEffect\n"
    "LacksModifier | LacksModifierEffect\n"
    "Teams | AllyEffect,EnemyEffect,OtherEffect\n"
    "Near | NearEffect\n"
    "Negative | NegativeEffect\n"
    "Zero | ZeroEffect\n"
    "Turrets | TurretsEffect\n"
    "TurretsKept | TurretsKeptEffect\n"
    "Cash | CashEffect\n"
    "Heal | HealEffect\n"
    "Flames | FireEffect,GasEffect\n"
    "Disrupt | DisruptEffect,DisruptLongEffect\n"
    "Flagged | FlaggedEffect\n"
    "Typed | TypedEffect\n"
    "Flares | FlareEffect\n"
    "[table PerkEffects]\n"
    "row | ANDTriggers:s | ORTriggers:s | Modifiers:s\n"
    "EitherEffect | | Enemy,Ally,Always | Speed\n"
    "BothEffect | Ally,Always | | Speed\n"
    "OrWinsEffect | Ally,Always | Always | Speed\n"
    "UntriggeredEffect | | | Speed\n"
    "FastEffect | | Always | Speed,Speed\n"
    "SlowEffect | | Always | Boost\n"
    "LacksTriggerEffect | Always,Nowhere | | Speed\n"
    "LacksModifierEffect | | Always | Speed,Nowhere\n"
    "AllyEffect | | Ally | Speed\n"
    "EnemyEffect | | Enemy | Refund\n"
    "OtherEffect | | Friend | Ammo\n"
    "NearEffect | | Near10 | Speed\n"
    "NegativeEffect | | NearNegative | Speed\n"
    "ZeroEffect | | NearZero | Speed\n"
    "TurretsEffect | | ThreeTurrets | Speed\n"
    "TurretsKeptEffect | | ThreeTurretsKept | Speed\n"
    "CashEffect | | Cash100 | Speed\n"
    "HealEffect | | Always | HealHalf\n"
    "FireEffect | | Always | Fire\n"
    "GasEffect | | Always | Gas\n"
    "DisruptEffect | | Always | Disrupt\n"
    "DisruptLongEffect | | Always | DisruptLong\n"
    "FlaggedEffect | | InCover | Speed\n"
    "TypedEffect | | Infantry | Speed\n"
    "FlareEffect | | Always | Speed,Flare\n"
    "[table Triggers]\n"
    "row | ResetOnActivate:b | TeamFilter:s | UnitTypesFilter:s[] | AIFlagsFilter:s[] | "
    "DistanceFromAllyHero:n | NumEnemyTurretsDestroyed:n | TotalCash:n\n"
    "Always\n"
    "Ally | | ALLY\n"
    "Enemy | | ENEMY\n"
    "Friend | | FRIEND\n"
    "Infantry | | | INFANTRY\n"
    "InCover | | | | IN_COVER\n"
    "Near10 | | | | | 10\n"
    "NearNegative | | | | | -1\n"
    "NearZero | | | | | 0\n"
    "ThreeTurrets | true | | | | | 3\n"
    "ThreeTurretsKept | | | | | | 3\n"
    "Cash100 | | | | | | | 100\n"
    "[table Modifiers]\n"
    "row | Duration:n | MovementSpeedScalar:n | TurretCashRefund:n | ReplenishSecondaryAmmo:n | HealUnit:n | "
    "PersistentDamage:s | TurretDisruption:b | SpawnEkrmlOnTarget:f\n"
    "Speed | 0.5 | 0.25\n"
    "Boost | 0.5 | 0.5\n"
    "Refund | 0.5 | | 0.5\n"
    "Ammo | 0.5 | | | 4\n"
    "HealHalf | 0.5 | | | | 0.5\n"
    "Fire | 1 | | | | | FIRE\n"
    "Gas | 0.5 | | | | | PERSISTENT_EFFECT_BEHAVIOR_GAS\n"
    "Disrupt | 0.5 | | | | | | false\n"
    "DisruptLong | 1 | | | | | | true\n"
    "Flare | 1 | | | | | | | flare.ekrml\n";

// A unit seen by the perks: its facts are set by the test and every change is recorded.
class tPerkTestUnit final : public tUnitPerkState
{
public:
    // Must be true for any trigger to pass, "Always" included.
    bool fHasUnit() const override { return true; }
    s32 fTeam() const override { return mTeam; }
    s32 fUnitType() const override { return mType; }
    // Holds one flag at a time; the default -1 matches none, since flags are asked for from 0
    // upwards.
    bool fAIFlag(s32 flag) const override { return flag == mFlag; }
    tVec3f fPosition() const override { return mPosition; }
    tPlayer* fControllingPlayer() const override { return mLinked; }

    s32 mTeam = 0;
    s32 mType = UNIT_TYPE_INFANTRY;
    s32 mFlag = -1;
    tVec3f mPosition{0.0f, 0.0f, 0.0f};
    tPlayer* mLinked = nullptr;

    // Doubles as the base value and the record: modifiers read it through fMovementSpeed and write
    // it back, so it has to return to 1 once they have all ended.
    f32 mSpeed = 1.0f;
    // Counts the writes, which shows a modifier applied repeatedly even where the final speed
    // would look right.
    s32 mSpeedChanges = 0;
    f32 mAmmo = 0.0f;
    f32 mHealth = 1.0f;
    s32 mEffect = -1;
    bool mDisrupted = false;
    // Tells a single switch of the turret from repeated ones that end in the same state.
    s32 mDisruptCalls = 0;

protected:
    f32 fMovementSpeed() const override { return mSpeed; }
    void fApplyMovementSpeed(f32 value) override
    {
        mSpeed = value;
        ++mSpeedChanges;
    }
    void fAddSecondaryAmmo(f32 value) override { mAmmo += value; }
    f32 fHealthFraction() const override { return mHealth; }
    void fSetHealthFraction(f32 fraction) override { mHealth = fraction; }
    void fSetPersistentEffect(s32 kind) override { mEffect = kind; }
    bool fIsTurret() const override { return true; }
    bool fTurretMayDisrupt() const override { return true; }
    void fSetTurretDisrupted(bool on) override
    {
        mDisrupted = on;
        ++mDisruptCalls;
    }
    s32 fTurretTotalValue() const override { return 101; }
};

// Gives each test its own tables, an owner on team 0, a manager without perks and a unit that is
// an ally by default. Tests drive the manager directly or by whole frames and read the outcome
// from the unit's records and the triggers' marks.
class Perks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHostScope.emplace(mHost);
        mTables.emplace(mFile.fLoadTableFile("perks.tab", cPerks));
        // The manager finds the tables through this global instance, so it has to be set before
        // the first fAddPerk.
        tPerkTables::fSetInstance(&*mTables);
        mOwner.fSetTeam(0);
        mManager = tPerkManager::fCreate(&mOwner);
        mUnit = new tPerkTestUnit();
    }
    void TearDown() override
    {
        mUnit.fRelease();
        mManager.fRelease();
        // The instance points into mTables and is cleared before the tables are destroyed, so it
        // never dangles.
        tPerkTables::fSetInstance(nullptr);
        mTables.reset();
        mHostScope.reset();
    }
    tPerkManager& fWith(const char* perk)
    {
        // A perk that cannot be built is refused silently; callers check fPerks when that matters.
        mManager->fAddPerk(tStringPtr(perk));
        return *mManager;
    }
    // One frame as the game runs it: the unit's countdown, the perks, then the owner's reset.
    void fFrame(f32 dt = 0.1f)
    {
        // The countdown comes first, so a modifier fired in this frame ends the frame with its
        // full duration. The reset comes last, which means marks cannot be read after fFrame;
        // tests of marks call fApplyToUnit themselves.
        mUnit->fTick(dt);
        mManager->fApplyToUnit(*mUnit);
        mManager->fResetActivatedTriggers();
    }
    bool fActive(const char* modifier) const
    {
        for (const tPerkModifierRef& entry : mUnit->fActiveModifiers())
        {
            if (entry.mName == tStringPtr(modifier))
            {
                return true;
            }
        }
        return false;
    }
    const tPerkEffect& fEffect(Ekr::u32 perk = 0, Ekr::u32 effect = 0) const
    {
        // Perks are numbered in the order they were added. The reference leads into the manager's
        // vectors, so it is fetched anew after perks are added or removed.
        return mManager->fPerks()[perk].mEffects[effect];
    }

    tPlayerHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tTestUnitTables mFile;
    std::optional<tPerkTables> mTables;
    tPlayer mOwner;
    tPerkManagerPtr mManager;
    Ekr::tRefCounterPtr<tPerkTestUnit> mUnit;
};

TEST_F(Perks, APerkWithAnyRowMissingInItsTreeIsNotAdded)
{
    for (const char* perk : {"LacksEffect", "LacksTrigger", "LacksModifier", "NoSuchPerk", ""})
    {
        fWith(perk);
        // The second attempt shows that a refused perk leaves nothing behind that a later call
        // could take for a present one.
        fWith(perk);
        EXPECT_TRUE(mManager->fPerks().empty()) << perk;
    }
    // Equal names keep the first; an empty piece between commas is dropped.
    fWith("Stacked");
    fWith("Stacked");
    ASSERT_EQ(mManager->fPerks().size(), 1u);
    ASSERT_EQ(fEffect().mModifiers.size(), 1u) << "Speed,Speed";
    // "FastEffect,,SlowEffect" yields two effects, not three.
    EXPECT_EQ(mManager->fPerks()[0].mEffects.size(), 2u);

    // Without the tables nothing is built.
    tPerkTables::fSetInstance(nullptr);
    // "Fast" would build with the tables in place, so the unchanged count comes from the missing
    // instance alone.
    fWith("Fast");
    EXPECT_EQ(mManager->fPerks().size(), 1u);
}

TEST_F(Perks, AnEffectFiresOnOneOrTriggerOrOnAllAndTriggers)
{
    // OR: "Enemy" fails for a unit of the owner's team, "Ally" passes and is the only one marked.
    fWith("Either");
    mManager->fApplyToUnit(*mUnit);
    EXPECT_TRUE(fActive("Speed"));
    EXPECT_FALSE(fEffect().mOrTriggers[0].mActivated);
    EXPECT_TRUE(fEffect().mOrTriggers[1].mActivated);
    EXPECT_FALSE(fEffect().mOrTriggers[2].mActivated) << "the first passing one only";
    mManager->fResetActivatedTriggers();
    EXPECT_FALSE(fEffect().mOrTriggers[1].mActivated);
    // Removed so that the next perk added becomes index 0, which fEffect reads by default.
    mManager->fRemovePerk(tStringPtr("Either"));

    // AND: all pass, all marked; an enemy unit fails "Ally" and nothing fires.
    mUnit = new tPerkTestUnit();
    // A fresh unit is needed, since "Speed" would still be running on the old one. Team 1 fails
    // "Ally" while "Always" would pass, so one failing AND trigger is enough to hold the effect
    // back.
    mUnit->mTeam = 1;
    fWith("Both");
    mManager->fApplyToUnit(*mUnit);
    EXPECT_FALSE(fActive("Speed"));
    mUnit->mTeam = 0;
    mManager->fApplyToUnit(*mUnit);
    EXPECT_TRUE(fActive("Speed"));
    EXPECT_TRUE(fEffect().mAndTriggers[0].mActivated);
    EXPECT_TRUE(fEffect().mAndTriggers[1].mActivated);
    mManager->fRemovePerk(tStringPtr("Both"));

    // Both lists: the passing OR trigger fires it and the AND ones are not tested (not marked
    // though they would pass).
    mUnit = new tPerkTestUnit();
    fWith("OrWins");
    mManager->fApplyToUnit(*mUnit);
    EXPECT_TRUE(fActive("Speed"));
    EXPECT_TRUE(fEffect().mOrTriggers[0].mActivated);
    EXPECT_FALSE(fEffect().mAndTriggers[0].mActivated);
    EXPECT_FALSE(fEffect().mAndTriggers[1].mActivated);
    mManager->fRemovePerk(tStringPtr("OrWins"));

    // Neither list: never.
    mUnit = new tPerkTestUnit();
    fWith("Untriggered");
    // The perk does build, so the silence below comes from its empty trigger lists and not from a
    // refusal.
    ASSERT_EQ(mManager->fPerks().size(), 1u);
    mManager->fApplyToUnit(*mUnit);
    EXPECT_TRUE(mUnit->fActiveModifiers().empty());
}

TEST_F(Perks, AModifierFiringEveryFrameAppliesOnceAndEndsOnceAfterItsLastFiring)
{
    fWith("Fast");
    for (int frame = 0; frame < 10; ++frame)
    {
        fFrame();
    }
    EXPECT_FLOAT_EQ(mUnit->mSpeed, 1.25f);
    // Ten firings but one write: repeated firings only renew the time, or the speed would have
    // climbed by 0.25 in each frame.
    EXPECT_EQ(mUnit->mSpeedChanges, 1);
    ASSERT_EQ(mUnit->fActiveModifiers().size(), 1u);
    EXPECT_FLOAT_EQ(mUnit->fActiveModifiers()[0].mRemaining, 0.5f) << "refreshed by each firing";

    // The perk goes; its modifier runs out its 0.5 s: still on after 0.4 s, off at 0.5 s.
    mManager->fRemovePerk(tStringPtr("Fast"));
    EXPECT_TRUE(mManager->fPerks().empty());
    for (int frame = 0; frame < 4; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_TRUE(fActive("Speed"));
    // About 0.1 s is left after the four frames; stepping 0.125 s passes the end clearly instead
    // of leaving it to float rounding.
    fFrame(0.125f);
    EXPECT_FALSE(fActive("Speed"));
    EXPECT_FLOAT_EQ(mUnit->mSpeed, 1.0f);
    // One write to apply the modifier and one to undo it.
    EXPECT_EQ(mUnit->mSpeedChanges, 2);
    fFrame(1.0f);
    EXPECT_EQ(mUnit->mSpeedChanges, 2) << "undone once";
}

TEST_F(Perks, TwoModifierRowsStackOnOneUnit)
{
    fWith("Stacked");
    fFrame();
    // The scalars are added up; multiplying them would give 1.25 * 1.5 = 1.875.
    EXPECT_FLOAT_EQ(mUnit->mSpeed, 1.75f) << "1 + 0.25 + 0.5";
    EXPECT_EQ(mUnit->fActiveModifiers().size(), 2u);
    mManager->fRemovePerk(tStringPtr("Stacked"));
    // Both modifiers last 0.5 s and end within this one tick, so undoing them together must lead
    // back to exactly 1.
    fFrame(1.0f);
    EXPECT_FLOAT_EQ(mUnit->mSpeed, 1.0f);
}

TEST_F(Perks, TheTeamFilterTellsAlliesEnemiesAndNothingElse)
{
    fWith("Teams");
    struct tCase
    {
        s32 mTeam;
        bool mSpeed;
        bool mRefund;
    };
    // The owner is on team 0. Team 2 shows that any other team counts as an enemy, not just team
    // 1.
    for (const tCase& c : {tCase{0, true, false}, tCase{1, false, true}, tCase{2, false, true}})
    {
        // A new unit for each case, as modifiers started in the previous one would still be
        // active.
        mUnit = new tPerkTestUnit();
        mUnit->mTeam = c.mTeam;
        mManager->fApplyToUnit(*mUnit);
        EXPECT_EQ(fActive("Speed"), c.mSpeed) << c.mTeam;
        EXPECT_EQ(fActive("Refund"), c.mRefund) << c.mTeam;
        EXPECT_FALSE(fActive("Ammo")) << "\"FRIEND\" is no team filter";
    }
}

TEST_F(Perks, TheDistanceToTheLinkedHeroIsMeasuredInTheGroundPlane)
{
    // A player apart from mOwner, which shows that the hero comes from the unit's controlling
    // player.
    tPlayer linked;
    Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity());
    hero->fMoveTo(tVec3f(3.0f, 50.0f, 4.0f));
    // Added in this order, the perks are 0 for "Near", 1 for "Negative" and 2 for "Zero" in the
    // checks below.
    fWith("Near");
    fWith("Negative");
    fWith("Zero");
    struct tCase
    {
        tVec3f mAt;
        bool mHero;
        bool mNear10;
        bool mZero;
    };
    const tCase cases[] = {
        // 9.9 along x from the hero, 40 below it.
        {tVec3f(12.9f, 10.0f, 4.0f), true, true, false},
        {tVec3f(13.0f, 50.0f, 4.0f), true, false, false},
        // 6, 8 from it: exactly 10.
        {tVec3f(9.0f, 0.0f, 12.0f), true, false, false},
        {tVec3f(3.0f, 0.0f, 4.0f), true, true, false},
        // No hero: the distance reads -1, below every non-negative limit.
        {tVec3f(500.0f, 0.0f, 0.0f), false, true, true},
    };
    for (const tCase& c : cases)
    {
        linked.fSetHeroUnit(c.mHero ? hero.fGetRawPtr() : nullptr);
        mUnit = new tPerkTestUnit();
        mUnit->mLinked = &linked;
        mUnit->mPosition = c.mAt;
        mManager->fApplyToUnit(*mUnit);
        // Near10 and Zero both give "Speed"; the negative limit never does.
        EXPECT_EQ(fActive("Speed"), c.mNear10 || c.mZero) << c.mAt.x << " " << c.mAt.z;
        EXPECT_EQ(fEffect(0).mOrTriggers[0].mActivated, c.mNear10) << c.mAt.x;
        EXPECT_FALSE(fEffect(1).mOrTriggers[0].mActivated) << "negative";
        EXPECT_EQ(fEffect(2).mOrTriggers[0].mActivated, c.mZero) << c.mAt.x;
        // Marks outlive the call that set them, so without this a pass in one case would show up
        // in the next.
        mManager->fResetActivatedTriggers();
    }
    // Without a linked player there is no hero either.
    mUnit = new tPerkTestUnit();
    mManager->fApplyToUnit(*mUnit);
    EXPECT_TRUE(fEffect(2).mOrTriggers[0].mActivated);
}

TEST_F(Perks, ACountingTriggerThatResetsNeedsItsCountAgainAfterEachFiring)
{
    fWith("Turrets");
    fWith("TurretsKept");
    const tStringPtr destroyed = SessionStatIds::fTurretsDestroyed();
    // Tests the unit against both perks whichever index is given; the index only picks the mark to
    // read. A mark stays set until the next reset, so a false result is meaningful only when no
    // pass came before it.
    const auto fPasses = [&](u32 perk)
    {
        mManager->fApplyToUnit(*mUnit);
        const bool passed = fEffect(perk).mOrTriggers[0].mActivated;
        return passed;
    };
    mOwner.fStats().fIncStat(destroyed, 2.0f);
    EXPECT_FALSE(fPasses(0));
    EXPECT_FALSE(fPasses(1));
    mOwner.fStats().fIncStat(destroyed, 1.0f);
    EXPECT_TRUE(fPasses(0));
    EXPECT_TRUE(fPasses(1));
    // The owner's reset takes 3 as the resetting trigger's baseline.
    mManager->fResetActivatedTriggers();
    // The total is still 3 and the baseline is now 3, so the gain is 0 of the 3 needed.
    EXPECT_FALSE(fPasses(0));
    EXPECT_TRUE(fPasses(1)) << "counted from the level's start";
    // The resetting trigger did not fire since the last reset, so it is unmarked and its baseline
    // stays at 3.
    mManager->fResetActivatedTriggers();
    mOwner.fStats().fIncStat(destroyed, 2.0f);
    // A total of 5 is a gain of 2; one more turret makes it 6 - 3 = 3 and the trigger passes.
    EXPECT_FALSE(fPasses(0));
    mOwner.fStats().fIncStat(destroyed, 1.0f);
    EXPECT_TRUE(fPasses(0));
}

TEST_F(Perks, TheCashTypeAndAIFlagConditions)
{
    fWith("Cash");
    fWith("Typed");
    fWith("Flagged");
    const auto fMarked = [&](u32 perk) { return fEffect(perk).mOrTriggers[0].mActivated; };
    // One below the limit of 100, which itself is enough further down.
    mOwner.fSetMoney(99);
    mUnit->mType = UNIT_TYPE_VEHICLE;
    mManager->fApplyToUnit(*mUnit);
    EXPECT_FALSE(fMarked(0));
    EXPECT_FALSE(fMarked(1));
    EXPECT_FALSE(fMarked(2));
    mOwner.fSetMoney(100);
    // No reset is needed in between, as the first round left every trigger unmarked.
    mUnit->mType = UNIT_TYPE_INFANTRY;
    mUnit->mFlag = AIFLAG_IN_COVER;
    mManager->fApplyToUnit(*mUnit);
    EXPECT_TRUE(fMarked(0));
    EXPECT_TRUE(fMarked(1));
    EXPECT_TRUE(fMarked(2));
}

TEST_F(Perks, HealingIsAddedOnceAndNotTakenBack)
{
    fWith("Heal");
    mUnit->mHealth = 0.8f;
    fFrame();
    // 0.8 + 0.5 would be 1.3; health stops at full.
    EXPECT_FLOAT_EQ(mUnit->mHealth, 1.0f);
    mManager->fRemovePerk(tStringPtr("Heal"));
    // Set apart from both earlier values, so either a further heal or a withdrawal when the
    // modifier ends would show.
    mUnit->mHealth = 0.9f;
    fFrame(1.0f);
    EXPECT_TRUE(mUnit->fActiveModifiers().empty());
    EXPECT_FLOAT_EQ(mUnit->mHealth, 0.9f);
}

TEST_F(Perks, GasWinsATieWithFireAndEachGivesWayWhenItEnds)
{
    // Gas lasts 0.5 s (by its full name), fire 1 s (by its value string).
    fWith("Flames");
    fFrame();
    // Both effects count 1 here, so this is a real tie; the fire count below proves that fire is
    // running and merely hidden.
    EXPECT_EQ(mUnit->mEffect, PERSISTENT_EFFECT_BEHAVIOR_GAS);
    EXPECT_EQ(mUnit->fPersistentCount(PERSISTENT_EFFECT_BEHAVIOR_FIRE), 1);
    mManager->fRemovePerk(tStringPtr("Flames"));
    // Both modifiers started at the end of the first frame with their full time. This step ends
    // the gas and leaves fire 0.5 s, which the next step uses up.
    fFrame(0.5f);
    EXPECT_EQ(mUnit->mEffect, PERSISTENT_EFFECT_BEHAVIOR_FIRE);
    fFrame(0.5f);
    EXPECT_EQ(mUnit->mEffect, -1);
    EXPECT_EQ(mUnit->fDominantPersistentEffect(), -1);
}

TEST_F(Perks, DisruptionsNestAndTheLastEndRestoresTheTurret)
{
    // Two rows with the cell (its value does not count): the first disrupts, the second only
    // counts; the shorter ending leaves the turret disrupted, the longer restores it.
    fWith("Disrupt");
    fFrame();
    EXPECT_TRUE(mUnit->mDisrupted);
    // Two modifiers start in the same frame, but only the first one switches the turret.
    EXPECT_EQ(mUnit->mDisruptCalls, 1);
    EXPECT_EQ(mUnit->fDisruptionCount(), 2);
    mManager->fRemovePerk(tStringPtr("Disrupt"));
    fFrame(0.5f);
    // The 0.5 s row has ended and the count drops from 2 to 1, which must not restore the turret
    // yet.
    EXPECT_TRUE(mUnit->mDisrupted);
    EXPECT_EQ(mUnit->fDisruptionCount(), 1);
    fFrame(0.5f);
    EXPECT_FALSE(mUnit->mDisrupted);
    EXPECT_EQ(mUnit->mDisruptCalls, 2);
    EXPECT_EQ(mUnit->fDisruptionCount(), 0);
}

// A level loads what a player's perks spawn with itself: the player's collection hands the
// scene of each modifier that spawns one, and nothing for the others.
TEST_F(Perks, APlayersCollectionHandsTheScenesItsPerksSpawn)
{
    // These perks go to the player's own manager, not to the fixture's mManager, because
    // fCollectResources is asked of the player.
    mOwner.fPerkManager().fAddPerk(tStringPtr("Flares"));
    mOwner.fPerkManager().fAddPerk(tStringPtr("Fast"));
    std::vector<std::string> paths;
    mOwner.fCollectResources([&](const Ekr::tFilePathPtr& path) { paths.emplace_back(path.fCStr()); });
    // Of the three modifiers, two "Speed" and one "Flare", just the last has a scene cell.
    EXPECT_EQ(paths, (std::vector<std::string>{"flare.ekrml"}));
}

TEST_F(Perks, AnOwnerlessManagerListsItsScenesAndPassesNothing)
{
    const tPerkManagerPtr listing = tPerkManager::fCreate(nullptr);
    listing->fAddPerk(tStringPtr("Either"));
    // Building needs no owner, only the tables.
    ASSERT_EQ(listing->fPerks().size(), 1u);
    listing->fApplyToUnit(*mUnit);
    // "Always" is among the OR triggers and has no conditions, so what stops it is the trigger's
    // null owner.
    EXPECT_TRUE(mUnit->fActiveModifiers().empty());
    Ekr::u32 scenes = 0;
    listing->fForEachSpawnedScene([&](const Ekr::tFilePathPtr&) { ++scenes; });
    EXPECT_EQ(scenes, 0u) << "no modifier here spawns one";
}
} // namespace
} // namespace Gav
