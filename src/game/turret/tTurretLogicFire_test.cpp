// The main road, headless: a turret beside the road, driven by its idle and one-shot fire
// goals, finds a walker coming down the road within range, shoots it with bullets, and each
// bullet that reaches it takes the descriptor's damage off its hit points until it dies.

#include "game/turret/tTurretGoals.hpp"
#include "game/turret/tTurretLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/projectile/tWeaponShots.hpp"
#include "game/projectile/tFakeProjectileServices_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

// The units of the test (country "USA"): the turret GUN and the soldier GRUNT, 100 hit points
// at every difficulty (columns 18 to 22).
std::string fUnits()
{
    std::string text = "[table USA]\nrow";
    for (s32 c = 0; c <= 22; ++c)
    {
        text += " | c" + std::to_string(c) + (c == 5 ? ":s" : ":n");
    }
    for (const auto& [name, type] : {std::pair{"GUN", "TURRET"}, std::pair{"GRUNT", "INFANTRY"}})
    {
        std::string line = name;
        for (s32 c = 0; c <= 22; ++c)
        {
            line += " | ";
            if (c == 5)
            {
                line += type;
            }
            else if (c >= 18)
            {
                line += "100";
            }
        }
        text += "\n" + line;
    }
    return text + "\n";
}

// A turret that keeps the game events its goals send.
struct tListeningTurret : tTurretLogic
{
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mEvents.push_back(event.mId);
        return tTurretLogic::fHandleLogicEvent(event);
    }
    bool fTake(u32 id)
    {
        const auto found = std::find(mEvents.begin(), mEvents.end(), id);
        const bool sent = found != mEvents.end();
        mEvents.clear();
        return sent;
    }
    std::vector<u32> mEvents;
};

class TurretOnTheRoad : public tRoadTestLevel, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        ASSERT_TRUE(fLoad(fUnits().c_str()));
        mUnitHost.mUnitTables = [this] { return &mTables; };
        mShotHost.mSpawnProjectile = [this](Ekr::tEntity& root, tWeapon&, u32) -> Ekr::tEntity*
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            entity->fAcquireLogic(new tBulletLogic());
            entity->fAttachAndSpawn(&root);
            ++mShots;
            return entity.fGetRawPtr();
        };
        tWeaponShots::fInstall();
        // A rifle of range 40 firing every half second, whose bullets fly at 100 (one lands
        // before the next leaves) and deal 25 a hit at every difficulty, hunting infantry.
        mDesc->mWeaponType = 0;
        mDesc->mClipSize = 50;
        mDesc->mAIClipSize = 50;
        mDesc->mPoolSize = -1;
        mDesc->mMaxRange = 40.0f;
        mDesc->mFireDelay = 0.5f;
        mDesc->mMinPitch = -10.0f;
        mDesc->mMaxPitch = 30.0f;
        mDesc->mProjectileSpeed = 100.0f;
        mDesc->mProjectileRadius = 1.0f;
        mDesc->mDifficultyDamage.fill(25.0f);
        mDesc->mTargetUnitTypes = {UNIT_TYPE_INFANTRY};
    }
    void TearDown() override
    {
        tWeaponShots::fUninstall();
        mSceneGraph->fRootEntity().fClearChildren();
        mTurretEntity.fRelease();
        fUnload();
        tRoadTestLevel::TearDown();
    }

    // The turret of team 0 at the origin facing +z with the rifle in bank 0 of station 0. Armed
    // before it spawns, as a unit's scene script arms it, when given a creation type.
    tListeningTurret* fTurret(s32 creation = -1)
    {
        mTurretEntity = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
        tListeningTurret* turret = new tListeningTurret();
        turret->fSetUnitID(Ekr::tStringPtr("GUN"));
        turret->fSetCountry(Ekr::tStringPtr("USA"));
        turret->fSetTeam(0);
        turret->fWeaponStation(0);
        const auto fArm = [&]
        {
            EXPECT_NE(turret->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*mDesc, Ekr::tStringPtr(""), false),
                      nullptr);
            turret->fWeaponStation(0)->fRecomputeSummary();
        };
        if (creation >= 0)
        {
            turret->fSetCreationType(creation);
            fArm();
        }
        mTurretEntity->fAcquireLogic(turret);
        mTurretEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        if (creation < 0)
        {
            fArm();
        }
        return turret;
    }
    // A soldier of team 1 walking the road from z = 80 toward the turret at 4 units a second,
    // standing on a box that projectiles find.
    tRoadWalker* fSoldier(const tVec3f& from = {0.0f, 0.0f, 80.0f}, const tVec3f& to = {0.0f, 0.0f, 5.0f})
    {
        Ekr::tPathEntity* start = fPoint("road_start", from);
        Ekr::tPathEntity* end = fPoint("road_end", to);
        start->fLinkNext(*end);
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        Ekr::tBoxEntity* box = new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-0.5f, -0.5f, -0.5f), tVec3f(0.5f, 0.5f, 0.5f)), false);
        box->fAddGameTags(0x8);
        entity->fAddChild(box);
        entity->fMoveTo(from);
        tRoadWalker* walker = new tRoadWalker();
        walker->fSetUnitID(Ekr::tStringPtr("GRUNT"));
        walker->fSetCountry(Ekr::tStringPtr("USA"));
        walker->fSetTeam(1);
        walker->fSetCreationType(tUnitLogic::cCreationFromGenerator);
        entity->fAcquireLogic(walker);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mWalkers.push_back(entity);
        walker->mPath.fAppendSegment(fEntry(start));
        walker->mPath.fStartPathSequence();
        walker->mSpeed = 4.0f;
        return walker;
    }
    // One frame: the main-thread lists, then the co-render list (the target searches).
    void fFrame(f32 dt)
    {
        mSceneGraph->fTick(dt);
        mSceneGraph->fStartCoRender();
        mSceneGraph->fJoinCoRender();
    }

    tFakeUnitServices mUnitHost;
    tWeaponDescPtr mDesc = tWeaponDesc::fCreate();
    Ekr::tRefCounterPtr<Ekr::tEntity> mTurretEntity;
    u32 mShots = 0;
    tFakeProjectileServices mShotHost;
};

TEST_F(TurretOnTheRoad, ATurretShootsDownTheSoldierComingDownTheRoad)
{
    tListeningTurret* turret = fTurret();
    tRoadWalker* soldier = fSoldier();
    ASSERT_EQ(soldier->fHitPoints(), 100.0f);
    tTurretIdleGoal idle;
    idle.fOnInsertion(turret);
    idle.fOnActivate();
    const Ekr::AI::tGoalRef self;
    const f32 dt = 1.0f / 30.0f;
    std::vector<f32> hitPoints;
    f32 firstShotAt = -1.0f;
    bool acquired = false;
    for (s32 frame = 0; frame < 30 * 30 && soldier->fHitPoints() > 0.0f; ++frame)
    {
        fFrame(dt);
        idle.fOnProcess(self, dt);
        acquired = acquired || turret->fTake(GAME_EVENT_TARGET_ACQUIRED);
        // The script's answer to "fire": the one-shot fire goal.
        if (turret->fTake(GAME_EVENT_USER_FIRE_BEGIN))
        {
            if (firstShotAt < 0.0f)
            {
                firstShotAt = soldier->fOwnerEntity()->fGetPosition().z;
            }
            tTurretOneShotFireGoal fire;
            fire.fOnInsertion(turret);
            fire.fOnActivate();
            fire.fOnSuspend();
        }
        if (hitPoints.empty() || hitPoints.back() != soldier->fHitPoints())
        {
            hitPoints.push_back(soldier->fHitPoints());
        }
    }
    EXPECT_TRUE(acquired);
    // The soldier came into the range of 40 before the first shot.
    EXPECT_LE(firstShotAt, 40.0f);
    EXPECT_GT(firstShotAt, 30.0f);
    // 25 a hit: 100, 75, 50, 25, then destroyed.
    EXPECT_EQ(hitPoints, (std::vector<f32>{100.0f, 75.0f, 50.0f, 25.0f, 0.0f}));
    EXPECT_GE(mShots, 4u);
    EXPECT_EQ(turret->fWeapon0()->fAmmoCount(), 50u - mShots) << "a round a shot";
    // With the soldier dead the turret lets its target go.
    for (s32 frame = 0; frame < 5; ++frame)
    {
        fFrame(dt);
    }
    EXPECT_EQ(turret->fWeapon0()->fCurrentTarget(), nullptr);
    idle.fOnSuspend();
}
// A turret without a skeleton has no orient track to turn its gun: it turns itself toward the
// facing it asks for, so that its shots, which leave along its heading, reach a soldier coming
// down a road beside it (10 to its right, where its first heading along +z would never meet him).
TEST_F(TurretOnTheRoad, ATurretWithoutASkeletonTurnsItselfToShootASoldierBesideIt)
{
    tListeningTurret* turret = fTurret();
    tRoadWalker* soldier = fSoldier({10.0f, 0.0f, 30.0f}, {10.0f, 0.0f, -30.0f});
    tTurretIdleGoal idle;
    idle.fOnInsertion(turret);
    idle.fOnActivate();
    const Ekr::AI::tGoalRef self;
    const f32 dt = 1.0f / 30.0f;
    for (s32 frame = 0; frame < 30 * 30 && soldier->fHitPoints() > 0.0f; ++frame)
    {
        fFrame(dt);
        turret->fMoveST(dt);
        idle.fOnProcess(self, dt);
        if (turret->fTake(GAME_EVENT_USER_FIRE_BEGIN))
        {
            // The turret faces the soldier when it fires (within the rifle's 5 degrees).
            const tVec3f heading = turret->fOwnerEntity()->fGetMatrix().fZAxis();
            tVec3f toSoldier =
                soldier->fOwnerEntity()->fGetPosition() - turret->fOwnerEntity()->fGetPosition();
            toSoldier.y = 0.0f;
            EXPECT_GT(heading.fDot(toSoldier / toSoldier.fLength()), std::cos(5.0f * 3.14159265f / 180.0f));
            tTurretOneShotFireGoal fire;
            fire.fOnInsertion(turret);
            fire.fOnActivate();
            fire.fOnSuspend();
        }
    }
    EXPECT_EQ(soldier->fHitPoints(), 0.0f) << "four hits of 25";
    EXPECT_GE(mShots, 4u);
    idle.fOnSuspend();
}

// A purchase menu's ghost and a turret shown for display are armed as a placed turret is (the
// unit's scene script arms it before it spawns), but their weapons stay off: neither can fire,
// while a turret placed on the level can.
TEST_F(TurretOnTheRoad, AGhostOrDisplayTurretsWeaponsStayOff)
{
    struct tCase
    {
        const char* mName;
        s32 mCreation;
        bool mCanFire;
    };
    for (const tCase& c : {tCase{"ghost", tUnitLogic::cCreationGhost, false},
                           tCase{"display", tUnitLogic::cCreationDisplayPurposes, false},
                           tCase{"level", tUnitLogic::cCreationFromLevel, true}})
    {
        tListeningTurret* turret = fTurret(c.mCreation);
        ASSERT_NE(turret->fWeapon0(), nullptr) << c.mName;
        EXPECT_EQ(turret->fWeapon0()->fCanFire(), c.mCanFire) << c.mName;
        EXPECT_EQ(turret->fWeaponStation(0)->fBankPtr(0)->fEnabled(), c.mCanFire) << c.mName;
        mTurretEntity->fDelete();
        mTurretEntity.fRelease();
    }
}
} // namespace
} // namespace Gav
