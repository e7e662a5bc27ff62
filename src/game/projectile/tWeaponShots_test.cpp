#include "game/projectile/tWeaponShots.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/camera/tShellCameraServices.hpp"
#include "game/projectile/tBeamLogic.hpp"
#include "game/projectile/tLaserLogic.hpp"

#include "game/projectile/ProjectileScene_test.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/weapon/bank/tBankAudioSource.hpp"
#include "game/unit/logics/tDamageDealerEntity.hpp"
#include "game/unit/damage/tDebrisLogic.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tCannonWeapon.hpp"
#include "game/weapon/tDirectFireWeapon.hpp"
#include "game/weapon/tLaserBurnWeapon.hpp"
#include "game/weapon/tLightEffectLogic.hpp"

#include "engine/fx/tFxSystem.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/input/tGamepad.hpp"
#include "game/controls/tGameController.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include <cmath>
#include <map>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

// Shots in a level: the spawner makes a bullet per shot and records the muzzle; the weapon's
// sounds and the projectiles' tracers are recorded. The shooter of team 0 stands at the origin
// facing +z.
class WeaponShots : public tProjectileLevelScene
{
protected:
    void SetUp() override
    {
        tProjectileLevelScene::SetUp();
        mShotUnitHost.mRandom = [this]() -> Ekr::tRandom& { return mRandom; };
        mHost.mTracerTypeCount = [] { return 8u; };
        mHost.mAddTracer = [this](tProjectileLogic& projectile, u32 type)
        {
            mTracers.push_back({mShotIndex[&projectile], type});
            return true;
        };
        mHost.mSpawnProjectile = [this](Ekr::tEntity& root, tWeapon&, u32 muzzle) -> Ekr::tEntity*
        {
            mMuzzles.push_back(muzzle);
            if (!mSpawnBullets)
            {
                Ekr::tEntity* plain = new Ekr::tEntity();
                plain->fAttachAndSpawn(&root);
                return plain;
            }
            tBulletLogic* bullet = new tBulletLogic();
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            entity->fAcquireLogic(bullet);
            entity->fAttachAndSpawn(&root);
            fKeep(bullet);
            mShotIndex[bullet] = static_cast<s32>(mBullets.size());
            mBullets.push_back(bullet);
            return entity.fGetRawPtr();
        };
        mHost.mPostWeaponAudioEvent = [this](tWeapon&, u32 id) { mWeaponSounds.push_back(id); };
        tWeaponShots::fInstall();
        mShooter = fSpawnUnit(tVec3f(0.0f, 0.0f, 0.0f), 0, 100.0f);
        mDesc->mClipSize = 10;
        mDesc->mAIClipSize = 10;
        mDesc->mPoolSize = -1;
        mDesc->mProjectileSpeed = 10.0f;
    }
    void TearDown() override
    {
        tWeaponShots::fUninstall();
        mWeapons.clear();
        tProjectileLevelScene::TearDown();
    }
    template <class T = tDirectFireWeapon>
    T& fWeapon(u32 muzzles)
    {
        tWeaponCreateParams params;
        params.mMuzzleCount = muzzles;
        params.mOwnerEntity.fReset(mShooter->fOwnerEntity());
        T* weapon = new T(*mDesc, params);
        mWeapons.emplace_back(weapon);
        return *weapon;
    }
    tScreenTargetPtr fTargetAt(const tVec3f& at)
    {
        tScreenTargetPtr target(new tScreenTarget());
        target->mEntity.fReset(fSpawnUnit(at, 1, 100.0f));
        return target;
    }

    Ekr::tRandom mRandom{1};
    tFakeUnitServices mShotUnitHost{tFakeUnitServices::cOverInstalled};
    tWeaponDescPtr mDesc = tWeaponDesc::fCreate();
    std::vector<Ekr::tRefCounterPtr<tWeapon>> mWeapons;
    tUnitLogic* mShooter = nullptr;
    bool mSpawnBullets = true;
    std::vector<u32> mMuzzles;
    std::vector<tBulletLogic*> mBullets;
    std::map<const tProjectileLogic*, s32> mShotIndex;
    std::vector<std::pair<s32, u32>> mTracers;
    std::vector<u32> mWeaponSounds;
};

TEST_F(WeaponShots, MuzzleModesChooseTheMuzzlesAndHowOftenTheFireSoundPlays)
{
    struct tCase
    {
        s32 mMuzzleMode;
        u32 mShotsPerTrigger;
        u32 mTriggers;
        std::vector<u32> mMuzzles;
        u32 mSounds;
        const char* mLabel;
    };
    const tCase cases[] = {
        {0, 1, 2, {0, 1, 0, 1}, 2, "every muzzle per shot, the sound once per shot"},
        {1, 1, 2, {1, 0}, 2, "alternating from a start at 0, the sound every shot"},
        {1, 3, 1, {1, 0, 1}, 3, "three shots per trigger alternate"},
    };
    for (const tCase& c : cases)
    {
        mMuzzles.clear();
        mWeaponSounds.clear();
        mDesc->mMuzzleMode = c.mMuzzleMode;
        mDesc->mShotsPerTrigger = static_cast<Ekr::u8>(c.mShotsPerTrigger);
        tWeapon& weapon = fWeapon(2);
        for (u32 t = 0; t < c.mTriggers; ++t)
        {
            weapon.fFire(nullptr);
        }
        EXPECT_EQ(mMuzzles, c.mMuzzles) << c.mLabel;
        EXPECT_EQ(mWeaponSounds, std::vector<u32>(c.mSounds, tWeapon::cFireOnceEvent)) << c.mLabel;
        EXPECT_EQ(weapon.fAmmoCount(), 10u - c.mMuzzles.size()) << c.mLabel << ": a round a projectile";
        EXPECT_EQ(weapon.fLiveProjectileCount(), c.mMuzzles.size()) << c.mLabel;
    }
    // A looped fire sound starts once and stops at the end of fire.
    mWeaponSounds.clear();
    mDesc->mFireSoundMode = 0;
    mDesc->mShotsPerTrigger = 1;
    tWeapon& looped = fWeapon(1);
    looped.fFire(nullptr);
    looped.fFire(nullptr);
    looped.fEndFire();
    EXPECT_EQ(mWeaponSounds, (std::vector<u32>{tWeapon::cFireLoopStartEvent, tWeapon::cFireLoopStopEvent}));
}

TEST_F(WeaponShots, EveryFourthProjectileOfIntervalFourGetsTheTrailTracer)
{
    mDesc->mTracerType = 1;
    mDesc->mPeriodicTracerType = 5;
    mDesc->mPeriodicTracerInterval = 4;
    tWeapon& weapon = fWeapon(1);
    for (s32 i = 0; i < 8; ++i)
    {
        weapon.fFire(nullptr);
    }
    std::vector<s32> trails;
    u32 plain = 0;
    for (const auto& [shot, type] : mTracers)
    {
        if (type == 5)
        {
            trails.push_back(shot);
        }
        plain += type == 1 ? 1u : 0u;
    }
    EXPECT_EQ(trails, (std::vector<s32>{3, 7}));
    EXPECT_EQ(plain, 8u);
}

TEST_F(WeaponShots, AnArcingShotFliesItsArcAndFlatWhenTheAimIsOutOfReach)
{
    mDesc->mWeaponType = 1;
    mDesc->mGravity = -9.8f;
    tCannonWeapon& cannon = fWeapon<tCannonWeapon>(1);
    // 5 away at speed 10 under 9.8: sin(2a) = 9.8 * 5 / 100 = 0.49, a = 0.2560 rad.
    cannon.fFire(fTargetAt(tVec3f(0.0f, 0.0f, 5.0f)).fGetRawPtr());
    ASSERT_EQ(mBullets.size(), 1u);
    const f32 angle = 0.5f * std::asin(0.49f);
    EXPECT_NEAR(mBullets[0]->fVelocity().y, 10.0f * std::sin(angle), 1e-3f);
    EXPECT_NEAR(mBullets[0]->fVelocity().z, 10.0f * std::cos(angle), 1e-3f);
    // 50 away and 5 up is past the 10.2 reach: the shot flies level toward it.
    cannon.fFire(fTargetAt(tVec3f(0.0f, 5.0f, 50.0f)).fGetRawPtr());
    ASSERT_EQ(mBullets.size(), 2u);
    EXPECT_NEAR(mBullets[1]->fVelocity().y, 0.0f, 1e-6f);
    EXPECT_NEAR(mBullets[1]->fVelocity().z, 10.0f, 1e-5f);
}

TEST_F(WeaponShots, TheDamageSourceCarriesTheTeamTheRemoteFlagAndTheWeapon)
{
    tWeapon& weapon = fWeapon(1);
    weapon.fFire(nullptr);
    ASSERT_TRUE(weapon.fBeginFire(nullptr, true));
    weapon.fUpdate(0.0f);
    ASSERT_EQ(mBullets.size(), 2u);
    EXPECT_EQ(mBullets[0]->fShotData().mSource.mRemote, 0);
    EXPECT_EQ(mBullets[1]->fShotData().mSource.mRemote, 1) << "a shot begun remote";
    for (const tBulletLogic* bullet : mBullets)
    {
        EXPECT_EQ(bullet->fShotData().fTeam(), 0);
        EXPECT_EQ(bullet->fShotData().mSource.mAttacker.fGet(), mShooter);
        EXPECT_EQ(bullet->fShotData().mSource.mAttackerPlayer, -1) << "no player holds the weapon";
        EXPECT_EQ(bullet->fShotData().mWeapon.fGetRawPtr(), &weapon);
        EXPECT_EQ(bullet->fShotData().mDesc.fGetRawPtr(), mDesc.fGetRawPtr());
        EXPECT_EQ(bullet->fLauncher(), mShooter->fOwnerEntity());
        EXPECT_EQ(bullet->fShotData().fOwnerEntity(), mShooter->fOwnerEntity()) << "the shooter it passes";
    }
    // A weapon that fires for the unit whose hit points its own shares (a vehicle's turret): its
    // shots pass that unit by; the damage stays its own unit's.
    tUnitLogic* const carrier = fSpawnUnit(tVec3f(0.0f, 0.0f, -5.0f), 0, 100.0f);
    tWeapon& linked = fWeapon(1);
    linked.fInstanceParams().mControlUnit.fReset(carrier->fOwnerEntity());
    linked.fFire(nullptr);
    ASSERT_EQ(mBullets.size(), 3u);
    EXPECT_EQ(mBullets[2]->fShotData().fOwnerEntity(), carrier->fOwnerEntity());
    EXPECT_EQ(mBullets[2]->fShotData().mSource.mAttacker.fGet(), mShooter);
}

// The level's players by index, as the game lists them: the second is the one given.
class tSecondPlayerLevel : public tLevelServices
{
public:
    explicit tSecondPlayerLevel(const tPlayer& second) : mSecond(second) { tLevelServices::fInstall(*this); }
    ~tSecondPlayerLevel() override { tLevelServices::fUninstall(*this); }
    Ekr::s32 fPlayerIndexOf(const tPlayer& player) override { return &player == &mSecond ? 1 : -1; }

private:
    const tPlayer& mSecond;
};

// A weapon in a player's hands shoots for that player: its shots name the player's index among
// the level's players, so that the kills they make are the player's, whether or not a person
// plays the player (a bot's hero fires its weapons too).
TEST_F(WeaponShots, AShotOfAWeaponInAPlayersHandsNamesThatPlayer)
{
    tDirectFireWeapon& weapon = fWeapon(1);
    const tPlayerPtr bot(new tPlayer());
    const tSecondPlayerLevel level(*bot);
    weapon.fTakePlayer(bot.fGetRawPtr());
    weapon.fSetAmmoCount(5);
    tWeaponShots::fFire(weapon, nullptr);
    weapon.fReleasePlayer();
    tWeaponShots::fFire(weapon, nullptr);
    ASSERT_EQ(mBullets.size(), 2u);
    EXPECT_EQ(mBullets[0]->fShotData().mSource.mAttackerPlayer, 1);
    EXPECT_EQ(mBullets[1]->fShotData().mSource.mAttackerPlayer, -1) << "the weapon given back";
}

// A shot leaving from inside its shooter's own volume passes the shooter and hits the enemy 5
// ahead once, for the descriptor's 25.
TEST_F(WeaponShots, AShotFromInsideItsShooterPassesItAndHitsTheEnemy)
{
    mDesc->mProjectileSpeed = 60.0f;
    mDesc->mProjectileRadius = 1.0f;
    mDesc->mDifficultyDamage.fill(25.0f);
    tUnitLogic* enemy = fSpawnUnit(tVec3f(0.0f, 0.0f, 5.0f), 1, 100.0f);
    tWeapon& weapon = fWeapon(1);
    tWeaponShots::fFire(weapon, nullptr);
    for (int frame = 0; frame < 30; ++frame)
    {
        fFrame(1.0f / 30.0f);
    }
    EXPECT_FLOAT_EQ(mShooter->fHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(enemy->fHitPoints(), 75.0f);
}

TEST_F(WeaponShots, AShotWithoutAProjectileLogicUsesNoRoundAndLeavesNothing)
{
    mSpawnBullets = false;
    tWeapon& weapon = fWeapon(1);
    const u32 children = fRoot().fChildCount();
    weapon.fFire(nullptr);
    EXPECT_EQ(mMuzzles.size(), 1u);
    EXPECT_EQ(weapon.fAmmoCount(), 10u);
    EXPECT_EQ(weapon.fLiveProjectileCount(), 0u);
    fFrame(0.0f);
    EXPECT_EQ(fRoot().fChildCount(), children) << "the spawned scene is deleted";
    // Without a level there is nothing to spawn under.
    mSpawnBullets = true;
    mLevel->fDelete();
    fFrame(0.0f);
    weapon.fFire(nullptr);
    EXPECT_EQ(mMuzzles.size(), 1u);
    EXPECT_EQ(weapon.fAmmoCount(), 10u);
}

TEST_F(WeaponShots, SpreadComesFromTheObjectiveGeneratorSoOneSeedGivesOneSpread)
{
    mDesc->mAISpread = 0.2f;
    tWeapon& weapon = fWeapon(1);
    mRandom.fSetState(7);
    weapon.fFire(nullptr);
    mRandom.fSetState(7);
    weapon.fFire(nullptr);
    ASSERT_EQ(mBullets.size(), 2u);
    const tVec3f first = mBullets[0]->fVelocity();
    const tVec3f second = mBullets[1]->fVelocity();
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.z, second.z);
    // Spread turned it off the heading by at most the spread in yaw and pitch.
    EXPECT_GT(std::fabs(first.x) + std::fabs(first.y), 1e-4f);
    EXPECT_NEAR(first.fLength(), 10.0f, 1e-4f);
    EXPECT_GT(first.z / 10.0f, std::cos(0.2f * std::sqrt(2.0f)));
    EXPECT_NE(mRandom.fState(), 7u);
}

// Without the host's sound hook a weapon plays its sounds on one source of its own at its
// first muzzle (the owning unit here), which goes with the weapon.
TEST_F(WeaponShots, WithoutASoundHookTheWeaponSoundsFromItsOwnSource)
{
    fClearShotHost();
    tWeaponShots::fInstall();
    tDirectFireWeapon& weapon = fWeapon(1);
    EXPECT_EQ(weapon.fSoundEntity(), nullptr) << "made on the first sound";
    weapon.fOnFireStart();
    Ekr::tEntity* source = weapon.fSoundEntity();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(Ekr::fLogicCast<Ekr::tAudioSource>(source), nullptr);
    EXPECT_EQ(source->fParent(), mShooter->fOwnerEntity());
    weapon.fOnFireStop();
    EXPECT_EQ(tWeaponShots::fSoundSource(weapon), Ekr::fLogicCast<Ekr::tAudioSource>(source));
    const Ekr::u32 children = mShooter->fOwnerEntity()->fChildCount();
    weapon.fOnDelete();
    EXPECT_EQ(weapon.fSoundEntity(), nullptr);
    fFrame(0.01f);
    EXPECT_EQ(mShooter->fOwnerEntity()->fChildCount(), children - 1);

    tWeaponCreateParams nowhere;
    tDirectFireWeapon loose(*mDesc, nowhere);
    EXPECT_EQ(tWeaponShots::fSoundSource(loose), nullptr);
}

// A weapon asking for a clear line of fire sees static scenery between its muzzle and the
// point, not units (its own or others), not what the segment starts in, and nothing without
// the flag.
TEST_F(WeaponShots, TheLineOfFireIsBlockedOnlyByStaticScenery)
{
    tDirectFireWeapon& weapon = fWeapon(1);
    const tVec3f point(0.0f, 0.0f, 30.0f);
    EXPECT_FALSE(weapon.fLineOfFireBlocked(point)) << "the descriptor does not ask";
    mDesc->mLineOfFire = 1;
    EXPECT_FALSE(weapon.fLineOfFireBlocked(point)) << "open ground";
    fSpawnUnit(tVec3f(0.0f, 0.0f, 15.0f), 1, 100.0f);
    EXPECT_FALSE(weapon.fLineOfFireBlocked(point)) << "a unit on the way moves";
    Ekr::tRefCounterPtr<Ekr::tBoxEntity> wall(
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-2.0f, -2.0f, -0.5f), tVec3f(2.0f, 2.0f, 0.5f)), false));
    wall->fMoveTo(tVec3f(0.0f, 0.0f, 20.0f));
    wall->fAttachAndSpawn(&fRoot());
    EXPECT_TRUE(weapon.fLineOfFireBlocked(point));
    EXPECT_FALSE(weapon.fLineOfFireBlocked(tVec3f(0.0f, 0.0f, 19.0f))) << "short of the wall";
    wall->fMoveTo(tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(weapon.fLineOfFireBlocked(point)) << "the muzzle stands in it";
    tWeaponShots::fUninstall();
    wall->fMoveTo(tVec3f(0.0f, 0.0f, 20.0f));
    EXPECT_FALSE(weapon.fLineOfFireBlocked(point)) << "no test installed";
}

// Shots leave from the muzzles' entities: in muzzle mode 0 both barrels fire, each from where
// it stands; the weapon's first muzzle is the first barrel.
TEST_F(WeaponShots, ShotsLeaveFromTheMuzzleEntities)
{
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> barrels;
    tWeaponCreateParams params;
    params.mOwnerEntity.fReset(mShooter->fOwnerEntity());
    for (const f32 x : {-1.0f, 1.0f})
    {
        barrels.emplace_back(new Ekr::tEntity());
        barrels.back()->fMoveTo(tVec3f(x, 2.0f, 0.5f));
        barrels.back()->fAttachAndSpawn(mShooter->fOwnerEntity());
        params.mMuzzles.emplace_back().mEntity.fReset(barrels.back().fGetRawPtr());
    }
    params.mMuzzleCount = 2;
    mDesc->mMuzzleMode = 0;
    tDirectFireWeapon* weapon = new tDirectFireWeapon(*mDesc, params);
    mWeapons.emplace_back(weapon);
    EXPECT_EQ(weapon->fFirstMuzzlePosition(), tVec3f(-1.0f, 2.0f, 0.5f));
    tWeaponShots::fFire(*weapon, nullptr);
    ASSERT_EQ(mBullets.size(), 2u);
    EXPECT_EQ(mBullets[0]->fOwnerEntity()->fGetPosition(), tVec3f(-1.0f, 2.0f, 0.5f));
    EXPECT_EQ(mBullets[1]->fOwnerEntity()->fGetPosition(), tVec3f(1.0f, 2.0f, 0.5f));
}

// Where a shot flies with the barrel at its lowest pitch (-10 degrees), from a muzzle 2 up that
// its holder has turned a quarter to face +x: a turret's shot along the turret's heading (+z)
// lowered by that pitch; a soldier's (a user-controllable unit's) along the muzzle, level; a shot
// aimed on screen from the muzzle straight at the point under the reticle, whoever holds it.
TEST_F(WeaponShots, TheBarrelPitchLowersOnlyATurretsShotASoldiersFollowsItsMuzzle)
{
    mDesc->mMinPitch = -10.0f;
    mDesc->mMaxPitch = 30.0f;
    Ekr::tRefCounterPtr<Ekr::tEntity> muzzle(new Ekr::tEntity());
    Ekr::Math::tMat3f turned = Ekr::Math::tMat3f::cIdentity;
    turned.fSetXAxis(tVec3f(0.0f, 0.0f, -1.0f));
    turned.fSetZAxis(tVec3f(1.0f, 0.0f, 0.0f));
    turned.fSetTranslation(tVec3f(0.0f, 2.0f, 0.0f));
    muzzle->fMoveToXForm(turned);
    muzzle->fAttachAndSpawn(mShooter->fOwnerEntity());
    tWeaponCreateParams params;
    params.mOwnerEntity.fReset(mShooter->fOwnerEntity());
    params.mMuzzles.emplace_back().mEntity.fReset(muzzle.fGetRawPtr());
    params.mMuzzleCount = 1;
    tDirectFireWeapon* weapon = new tDirectFireWeapon(*mDesc, params);
    mWeapons.emplace_back(weapon);
    ASSERT_FLOAT_EQ(weapon->fPitch(), -10.0f);
    const f32 down = 10.0f * 3.14159265f / 180.0f;
    const tVec3f reticle(3.0f, 6.0f, 0.0f);
    struct tCase
    {
        const char* mHolder;
        bool mSoldier;
        bool mScreenAim;
        tVec3f mDirection;
    };
    const tCase cases[] = {
        {"a turret", false, false, tVec3f(0.0f, -std::sin(down), std::cos(down))},
        {"a soldier", true, false, tVec3f(1.0f, 0.0f, 0.0f)},
        {"a turret aimed on screen", false, true, tVec3f(0.6f, 0.8f, 0.0f)},
        {"a soldier aimed on screen", true, true, tVec3f(0.6f, 0.8f, 0.0f)},
    };
    for (const tCase& c : cases)
    {
        mShooter->fSetUserControllable(c.mSoldier);
        weapon->fSetScreenAim(c.mScreenAim);
        weapon->fSetScreenAimPoint(reticle);
        mBullets.clear();
        tWeaponShots::fFire(*weapon, nullptr);
        ASSERT_EQ(mBullets.size(), 1u) << c.mHolder;
        const tVec3f velocity = mBullets[0]->fVelocity() / mDesc->mProjectileSpeed;
        EXPECT_NEAR(velocity.x, c.mDirection.x, 1e-5f) << c.mHolder;
        EXPECT_NEAR(velocity.y, c.mDirection.y, 1e-5f) << c.mHolder;
        EXPECT_NEAR(velocity.z, c.mDirection.z, 1e-5f) << c.mHolder;
    }
}

// A charging weapon with a charged descriptor shoots that descriptor's projectile when the AI
// holds it or the charge is full (0.999 or more), its own below that under a player.
TEST_F(WeaponShots, AFullChargeOrTheAIShootsTheChargedDescriptor)
{
    tWeaponDescPtr charged = tWeaponDesc::fCreate();
    charged->mProjectileSpeed = 40.0f;
    mDesc->mChargeRate = 2.0f;
    mDesc->mChargedDesc = charged;
    tDirectFireWeapon& weapon = fWeapon(1);
    EXPECT_EQ(&tWeaponShots::fShotDesc(weapon), charged.fGetRawPtr()) << "the AI's shots";
    const tPlayerPtr driver(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    weapon.fTakePlayer(driver.fGetRawPtr());
    weapon.fChargeUp(0.25f); // 0.5
    EXPECT_EQ(&tWeaponShots::fShotDesc(weapon), mDesc.fGetRawPtr());
    weapon.fChargeUp(0.2495f); // 0.999
    EXPECT_EQ(&tWeaponShots::fShotDesc(weapon), charged.fGetRawPtr());
    weapon.fSetAmmoCount(5);
    tWeaponShots::fFire(weapon, nullptr);
    ASSERT_EQ(mBullets.size(), 1u);
    EXPECT_EQ(mBullets[0]->fShotData().mDesc.fGetRawPtr(), charged.fGetRawPtr());
    EXPECT_NEAR(mBullets[0]->fVelocity().fLength(), 40.0f, 1e-3f) << "at the charged speed";
    weapon.fReleasePlayer();
    mDesc->mChargedDesc.fRelease();
}

Ekr::tEntity* fSpawnNamedScene(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fSetName(Ekr::tStringPtr(std::string(path.fView())));
    entity->fAttachAndSpawn(&parent);
    return entity.fGetRawPtr();
}

// A shot ejects the descriptor's casing at the muzzle's casing node, thrown toward the
// direction node as debris of the node's type; no node or no scene, no casing.
TEST_F(WeaponShots, ACasingLeavesTheCasingNodeTowardItsDirectionNode)
{
    Ekr::tEntity::tSceneFileSpawning spawning;
    spawning.mSpawnChildImmediate = &fSpawnNamedScene;
    Ekr::tEntity::fSetSceneFileSpawning(spawning);
    Ekr::s32 askedType = -1;
    tFakeUnitServices unitHost(tFakeUnitServices::cOverInstalled);
    static tDebrisSettings sStill;
    sStill.mScatterSpeed = 0.0f;
    sStill.mUpSpeedMin = sStill.mUpSpeedMax = 0.0f;
    sStill.mPushSpeed = 1.0f;
    sStill.mPushVariance = 0.0f;
    unitHost.mDebrisSettings = [&askedType](Ekr::s32 type) -> const tDebrisSettings*
    {
        askedType = type;
        return &sStill;
    };

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> nodes;
    for (const tVec3f& at : {tVec3f(0.0f, 1.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f), tVec3f(3.0f, 1.0f, 0.0f)})
    {
        nodes.emplace_back(new Ekr::tEntity());
        nodes.back()->fMoveTo(at);
        nodes.back()->fAttachAndSpawn(mShooter->fOwnerEntity());
    }
    nodes[1]->fSetEnumValue(tWeaponShots::cEnumDebrisType, 7);
    tWeaponCreateParams params;
    params.mOwnerEntity.fReset(mShooter->fOwnerEntity());
    params.mMuzzles.emplace_back().mEntity.fReset(nodes[0].fGetRawPtr());
    params.mMuzzles[0].mShellCasing.fReset(nodes[1].fGetRawPtr());
    params.mMuzzles[0].mShellCasingDir.fReset(nodes[2].fGetRawPtr());
    tDirectFireWeapon* weapon = new tDirectFireWeapon(*mDesc, params);
    mWeapons.emplace_back(weapon);
    EXPECT_EQ(tWeaponShots::fEjectShell(*weapon, 0), nullptr) << "the descriptor names no casing";
    mDesc->mShellCasingFile = Ekr::tFilePathPtr("fx/casing.ekrml");
    EXPECT_EQ(tWeaponShots::fEjectShell(*weapon, 1), nullptr) << "no such muzzle";
    Ekr::tEntity* casing = tWeaponShots::fEjectShell(*weapon, 0);
    ASSERT_NE(casing, nullptr);
    EXPECT_EQ(askedType, 7);
    EXPECT_EQ(casing->fParent(), mLevel.fGetRawPtr());
    const tDebrisLogic* debris = Ekr::fLogicCast<tDebrisLogic>(casing->fLogic());
    ASSERT_NE(debris, nullptr);
    EXPECT_NEAR(debris->fVelocity().x, 3.0f, 1e-5f) << "toward the direction node, 3 away";
    EXPECT_NEAR(debris->fVelocity().z, 0.0f, 1e-5f);
    const tVec3f at = casing->fGetPosition();
    EXPECT_NEAR(at.y, 1.0f, 0.2f);
    EXPECT_GE(at.x, 0.0f) << "moved at most a thirtieth of a second along";
    EXPECT_LE(at.x, 0.1f + 1e-5f);
    mDesc->mShellCasingFile = Ekr::tFilePathPtr();
    Ekr::tEntity::fSetSceneFileSpawning({});
}

// Weapons asking for bank audio share the bank's one "Bank audio" source at the mean of their
// first muzzles, and a repeated event is posted once; other weapons keep their own.
TEST_F(WeaponShots, BankAudioWeaponsShareOneSourceThatSkipsRepeats)
{
    fClearShotHost();
    Ekr::tEntity* unit = mShooter->fOwnerEntity();
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> barrels;
    for (const f32 x : {-1.0f, 3.0f})
    {
        barrels.emplace_back(new Ekr::tEntity());
        barrels.back()->fSetName(Ekr::tStringPtr(x < 0.0f ? "left" : "right"));
        barrels.back()->fMoveTo(tVec3f(x, 2.0f, 0.0f));
        barrels.back()->fAttachAndSpawn(unit);
        Ekr::tEntity* muzzle = new Ekr::tEntity();
        muzzle->fSetName(Ekr::tStringPtr("weapon"));
        muzzle->fAttachAndSpawn(barrels.back().fGetRawPtr());
        muzzle->fMoveTo(tVec3f(x, x < 0.0f ? 2.5f : 3.5f, 0.0f));
    }
    mDesc->mBankAudio = 1;
    tWeaponDescPtr own = tWeaponDesc::fCreate();
    tWeaponBank* bank = mShooter->fWeaponStation(0)->fEnsureBank(0);
    tWeapon* left = bank->fAddWeapon(*mDesc, Ekr::tStringPtr("left"), false);
    tWeapon* right = bank->fAddWeapon(*mDesc, Ekr::tStringPtr("right"), false);
    tWeapon* alone = bank->fAddWeapon(*own, Ekr::tStringPtr("right"), false);
    ASSERT_TRUE(left != nullptr && right != nullptr && alone != nullptr);
    bank->fRefreshFromWeapons();
    tBankAudioSource* shared = bank->fBankAudioSource();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->fParent(), unit);
    EXPECT_EQ(left->fSoundEntity(), shared);
    EXPECT_EQ(right->fSoundEntity(), shared);
    EXPECT_NE(alone->fSoundEntity(), shared);
    // The muzzles stand 0.5 and 1.5 above their barrels: the mean of those parent-relative
    // places.
    const tVec3f mean = shared->fParentRelativeXForm().fTranslation();
    EXPECT_NEAR(mean.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mean.y, 1.0f, 1e-5f);
    EXPECT_NEAR(mean.z, 0.0f, 1e-5f);
    left->fPostAudioEvent(tWeapon::cFireOnceEvent);
    EXPECT_EQ(shared->fLastEvent(), tWeapon::cFireOnceEvent);
    EXPECT_FALSE(shared->fPostOnce(tWeapon::cFireOnceEvent)) << "a repeat";
    EXPECT_TRUE(shared->fPostOnce(tWeapon::cFireLoopStopEvent));
    left->fOnDelete();
    EXPECT_EQ(bank->fBankAudioSource(), shared) << "a weapon leaving keeps the shared source";
    mDesc->mBankAudio = 0;
}
// A shot leaves its record (velocity, origin in the firing unit's frame, projectile), starts a
// new volley of a weapon that is not continuous, and counts in its player's statistics: the
// rounds expended, the descriptor's statistic and the weapon's own; taking a player clears the
// record.
TEST_F(WeaponShots, AShotLeavesItsRecordItsVolleyAndItsPlayersStatistics)
{
    mShooter->fOwnerEntity()->fMoveTo(tVec3f(5.0f, 0.0f, 0.0f));
    mDesc->mShotStat = Ekr::tStringPtr("RIFLE_SHOTS");
    tDirectFireWeapon& weapon = fWeapon(1);
    const tPlayerPtr driver(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    weapon.fTakePlayer(driver.fGetRawPtr());
    weapon.fAddPlayerShotStat(Ekr::tStringPtr("kills"));
    weapon.fSetAmmoCount(5);
    tWeaponShots::fFire(weapon, nullptr);
    tWeaponShots::fFire(weapon, nullptr);
    ASSERT_EQ(mBullets.size(), 2u);
    const tWeaponShotRecord& record = weapon.fShotRecord();
    EXPECT_EQ(record.mValid, 1u);
    EXPECT_EQ(record.mProjectile.fGet(), mBullets[1]->fOwnerEntity());
    EXPECT_NEAR(record.mOrigin.fLength(), 0.0f, 1e-5f) << "the muzzle stands at the unit";
    EXPECT_NEAR(record.mVelocity.fLength(), 10.0f, 1e-4f);
    EXPECT_EQ(weapon.fVolleyCount(), 1u) << "each shot of a plain weapon starts a volley";
    EXPECT_TRUE(weapon.fVolleyContains(mBullets[1]));
    EXPECT_FALSE(weapon.fVolleyContains(mBullets[0]));
    EXPECT_TRUE(weapon.fShellCamEligible());
    tGameSessionStats& stats = driver->fStats();
    EXPECT_FLOAT_EQ(stats.fStat(SessionStatIds::fAmmoExpended()), 2.0f);
    EXPECT_FLOAT_EQ(stats.fStat(Ekr::tStringPtr("RIFLE_SHOTS")), 2.0f);
    EXPECT_FLOAT_EQ(stats.fStat(Ekr::tStringPtr("kills")), 2.0f);
    EXPECT_TRUE(driver->fTakeAmmoHudRefresh()) << "the shots changed the player's ammunition";
    weapon.fTakePlayer(driver.fGetRawPtr());
    EXPECT_EQ(weapon.fShotRecord().mValid, 0u);
    weapon.fReleasePlayer();
    mDesc->mShotStat = Ekr::tStringPtr();
}
// The host's film exposure is what the shell cameras' death flash sets.
TEST_F(WeaponShots, TheHostsFilmExposureTakesTheShellCamerasDeathFlash)
{
    fClearShotHost();
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    tPlayer* flashed = nullptr;
    f32 scale = 0.0f;
    mHost.mFilmExposure = [&](tPlayer* who, f32 value) { flashed = who, scale = value; };
    tWeaponShots::fInstall();
    ASSERT_TRUE(tShellCameraServices::fIsInstalled());
    EXPECT_NE(&tShellCameraServices::fGet(), &tShellCameraServices::fDefault())
        << "beside the projectiles' own camera hooks";
    tShellCameraServices::fGet().fFilmExposure(player.fGetRawPtr(), 3.5f);
    EXPECT_EQ(flashed, player.fGetRawPtr());
    EXPECT_EQ(scale, 3.5f);
}

// A carried weapon's shot leaves where the carrier will be after the frame and inherits the
// carrier's velocity by the descriptor's factor: carrier (0, 0, 5), factor 0.5, speed 10 along
// +z after a frame of 0.1 s: from z = 0.5 at 10 + 2.5.
TEST_F(WeaponShots, ACarriedShotLeavesAheadAndInheritsTheCarriersVelocity)
{
    mDesc->mInheritVelocity = 0.5f;
    tDirectFireWeapon& weapon = fWeapon(1);
    weapon.fSetCarrierVelocity(tVec3f(0.0f, 0.0f, 5.0f));
    fFrame(0.1f);
    tWeaponShots::fFire(weapon, nullptr);
    ASSERT_EQ(mBullets.size(), 1u);
    const tWeaponShotRecord& shot = weapon.fShotRecord();
    EXPECT_NEAR(shot.mOrigin.z, 0.5f, 1e-5f);
    EXPECT_NEAR(shot.mVelocity.z, 12.5f, 1e-4f);
    EXPECT_NEAR(mBullets[0]->fVelocity().z, 12.5f, 1e-4f);
}

// A projectile that says it can burst, adding up the time it was driven for.
class tDrivenBullet : public tBulletLogic
{
public:
    bool fCanBurst() const override { return true; }
    void fBurst(f32 dt) override { mDriven += dt; }
    f32 mDriven = 0.0f;
};

// The volley control drives the projectiles of the volley that can be driven in the frame the
// player's drive action (36 of input set 5) goes down: 0.1 s to the driven one of two, then
// nothing while the button stays held, and nothing for a weapon without a player.
TEST_F(WeaponShots, TheVolleyIsDrivenInTheFrameThePlayersDriveActionGoesDown)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tGamepad> gamepad(new Ekr::tGamepad(nullptr, 2));
    gamepad->fSetConnected(true);
    ASSERT_TRUE(user->fBindGamepad(gamepad.fGetRawPtr()));
    const tPlayerPtr driver(new tPlayer(user));
    driver->fGameController().fSetGamepadBinding(tWeapon::cVolleyInputSet, tWeapon::cVolleyAction, 1);
    mDesc->mContinuousFire = 1;
    tDirectFireWeapon& weapon = fWeapon(1);
    tDrivenBullet* const driven = new tDrivenBullet();
    tBulletLogic* const plain = new tBulletLogic();
    for (tBulletLogic* bullet : {static_cast<tBulletLogic*>(driven), plain})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAcquireLogic(bullet);
        entity->fAttachAndSpawn(&mScene->fRootEntity());
        fKeep(bullet);
    }
    // A continuous weapon within its shell-camera chance gathers its shots in one volley.
    weapon.fMarkShellCamEligible();
    weapon.fAddToVolley(driven);
    weapon.fAddToVolley(plain);
    ASSERT_EQ(weapon.fVolleyCount(), 2u);
    Ekr::tGamepadState state;
    auto press = [&](bool before, bool now)
    {
        state.mButtons = before ? 1u : 0u;
        gamepad->fPushState(state);
        state.mButtons = now ? 1u : 0u;
        gamepad->fPushState(state);
        weapon.fDriveVolley(0.1f);
    };
    press(false, true);
    EXPECT_EQ(driven->mDriven, 0.0f) << "no player";
    weapon.fTakePlayer(driver.fGetRawPtr());
    press(false, true);
    EXPECT_FLOAT_EQ(driven->mDriven, 0.1f);
    press(true, true);
    EXPECT_FLOAT_EQ(driven->mDriven, 0.1f) << "held, not down";
    weapon.fReleasePlayer();
    user->fBindGamepad(nullptr);
}

// A shot's flash is the descriptor's muzzle flash, the overcharge flash while overcharged,
// and the second muzzle effect comes with either; a suppressed shot shows none.
TEST_F(WeaponShots, TheFlashIsTheOverchargeOneWhileOverchargedWithTheSecondEffect)
{
    std::vector<std::string> flashes;
    fClearShotHost();
    mHost.mSpawnProjectile = [this](Ekr::tEntity& root, tWeapon&, u32) -> Ekr::tEntity*
    {
        tBulletLogic* bullet = new tBulletLogic();
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAcquireLogic(bullet);
        entity->fAttachAndSpawn(&root);
        fKeep(bullet);
        return entity.fGetRawPtr();
    };
    mHost.mSpawnMuzzleEffect = [&flashes](tWeapon&, const Ekr::tFilePathPtr& effect, const Ekr::Math::tMat3f&)
    { flashes.emplace_back(effect.fView()); };
    tWeaponShots::fInstall();
    mDesc->mMuzzleEffectFile = Ekr::tFilePathPtr("fx/flash.ekrml");
    mDesc->mOverchargeMuzzleEffectFile = Ekr::tFilePathPtr("fx/hot.ekrml");
    mDesc->mSecondMuzzleEffectFile = Ekr::tFilePathPtr("fx/smoke.ekrml");
    tDirectFireWeapon& weapon = fWeapon(1);
    tWeaponShots::fFire(weapon, nullptr);
    weapon.fInstanceParams().mOvercharged = 1;
    tWeaponShots::fFire(weapon, nullptr);
    tWeaponShots::fLaunchShot(weapon, 0, Ekr::Math::tMat3f::cIdentity, nullptr, true);
    EXPECT_EQ(flashes, (std::vector<std::string>{"fx\\flash.ekrml", "fx\\smoke.ekrml", "fx\\hot.ekrml",
                                                 "fx\\smoke.ekrml"}));
    mDesc->mMuzzleEffectFile = mDesc->mOverchargeMuzzleEffectFile = mDesc->mSecondMuzzleEffectFile =
        Ekr::tFilePathPtr();
}

// Effect scenes as the tests spawn them: an entity named by the path holding one effect
// system; the laser's burn scene holds a box volume 2 units across instead, and a laser beam's
// scene carries a laser logic. Each path spawned is recorded.
std::vector<std::string> gSpawnedScenes;
Ekr::tEntity* fSpawnEffectScene(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path)
{
    gSpawnedScenes.emplace_back(path.fView());
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fSetName(Ekr::tStringPtr(std::string(path.fView())));
    if (std::string(path.fView()).find("laser_beam") != std::string::npos)
    {
        entity->fAcquireLogic(new tLaserLogic());
    }
    else if (std::string(path.fView()).find("laser_burn") != std::string::npos)
    {
        entity->fAddChild(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-1.0f, -1.0f, -1.0f), tVec3f(1.0f, 1.0f, 1.0f)), false));
    }
    else
    {
        entity->fAddChild(new Ekr::Effects::tFxSystem());
    }
    entity->fAttachAndSpawn(&parent);
    return entity.fGetRawPtr();
}

class WeaponMuzzleFx : public WeaponShots
{
protected:
    void SetUp() override
    {
        WeaponShots::SetUp();
        gSpawnedScenes.clear();
        Ekr::tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildImmediate = &fSpawnEffectScene;
        Ekr::tEntity::fSetSceneFileSpawning(spawning);
        // Shots are bullets (or, without them, entities that carry no projectile and so are
        // no shots); the one-shot muzzle effects are recorded.
        fClearShotHost();
        mHost.mSpawnProjectile = [this](Ekr::tEntity& root, tWeapon&, u32) -> Ekr::tEntity*
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            if (mSpawnBullets)
            {
                tBulletLogic* bullet = new tBulletLogic();
                entity->fAcquireLogic(bullet);
                fKeep(bullet);
            }
            entity->fAttachAndSpawn(&root);
            return entity.fGetRawPtr();
        };
        mHost.mSpawnMuzzleEffect = [this](tWeapon&, const Ekr::tFilePathPtr& effect, const Ekr::Math::tMat3f&)
        { mOneShots.emplace_back(effect.fView()); };
        tWeaponShots::fInstall();
        mDesc->mMuzzleEffectFile = Ekr::tFilePathPtr("fx/flash.ekrml");
        mDesc->mOverchargeMuzzleEffectFile = Ekr::tFilePathPtr("fx/hot.ekrml");
        mDesc->mSecondMuzzleEffectFile = Ekr::tFilePathPtr("fx/smoke.ekrml");
    }
    void TearDown() override
    {
        for (const Ekr::tRefCounterPtr<tWeapon>& weapon : mWeapons)
        {
            weapon->fOnDelete();
        }
        Ekr::tEntity::fSetSceneFileSpawning({});
        WeaponShots::TearDown();
    }
    // A weapon whose muzzles are entities 1 unit apart below the shooter.
    template <class T = tDirectFireWeapon>
    T& fWeaponWithMuzzles(u32 count)
    {
        tWeaponCreateParams params;
        params.mOwnerEntity.fReset(mShooter->fOwnerEntity());
        params.mMuzzleCount = count;
        params.mBankId = 2;
        for (u32 m = 0; m < count; ++m)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> muzzle(new Ekr::tEntity());
            muzzle->fMoveTo(tVec3f(static_cast<f32>(m), 1.0f, 0.0f));
            muzzle->fAttachAndSpawn(mShooter->fOwnerEntity());
            params.mMuzzles.emplace_back().mEntity.fReset(muzzle.fGetRawPtr());
        }
        T* weapon = new T(*mDesc, params);
        mWeapons.emplace_back(weapon);
        return *weapon;
    }
    static Ekr::Effects::tFxSystem* fSystem(const tWeapon& weapon, u32 muzzle, bool alternate)
    {
        const Ekr::Effects::tFxSystemList* list = weapon.fMuzzleFx(muzzle, alternate);
        return list != nullptr && list->fCount() == 1 ? (*list)[0] : nullptr;
    }

    std::vector<std::string> mOneShots;
};

// A continuous weapon makes its flash and overcharge flash once per muzzle, as children of the
// muzzle, paused, and restarts the set in use at every shot instead of spawning a flash; its
// muzzle lights flash with each shot. A plain weapon spawns one-shot flashes and makes no sets
// of systems it would restart.
TEST_F(WeaponMuzzleFx, AContinuousWeaponRestartsOnePersistentSetPerMuzzle)
{
    mDesc->mContinuousFire = 1;
    mDesc->mMuzzleLightRange = 3.0f;
    mDesc->mMuzzleLightTime = 0.5f;
    tDirectFireWeapon& weapon = fWeaponWithMuzzles(2);
    tWeaponShots::fFire(weapon, nullptr);
    tWeaponShots::fFire(weapon, nullptr);
    EXPECT_EQ(gSpawnedScenes, (std::vector<std::string>{"fx\\flash.ekrml", "fx\\hot.ekrml", "fx\\flash.ekrml",
                                                        "fx\\hot.ekrml"}))
        << "made once, not per shot";
    EXPECT_TRUE(mOneShots.empty());
    for (u32 m = 0; m < 2; ++m)
    {
        Ekr::Effects::tFxSystem* flash = fSystem(weapon, m, false);
        Ekr::Effects::tFxSystem* hot = fSystem(weapon, m, true);
        ASSERT_NE(flash, nullptr);
        ASSERT_NE(hot, nullptr);
        EXPECT_EQ(flash->fParent()->fParent(), weapon.fMuzzleEntity(m));
        EXPECT_FALSE(flash->fPaused()) << "restarted by the shot";
        EXPECT_TRUE(hot->fPaused()) << "not overcharged";
        const tLightEffectLogic* light = weapon.fMuzzleLight(m);
        ASSERT_NE(light, nullptr);
        EXPECT_TRUE(light->fIsOn());
        EXPECT_FLOAT_EQ(light->fSize(), 3.0f);
        EXPECT_FLOAT_EQ(light->fCollapseTime(), 0.5f);
    }
    fFrame(0.0f); // the lights attach at the scene graph's tick
    for (u32 m = 0; m < 2; ++m)
    {
        EXPECT_EQ(weapon.fMuzzleLight(m)->fOwnerEntity()->fParent(), weapon.fMuzzleEntity(m));
    }
    weapon.fInstanceParams().mOvercharged = 1;
    tWeaponShots::fFire(weapon, nullptr);
    EXPECT_FALSE(fSystem(weapon, 0, true)->fPaused()) << "the overcharge set while overcharged";
    EXPECT_EQ(gSpawnedScenes.size(), 4u);

    // A weapon that is not continuous: the one-shot flash and second effect per shot, and its
    // lights flash; without a light range there is no light.
    mDesc->mContinuousFire = 0;
    mDesc->mMuzzleLightRange = 0.0f;
    tDirectFireWeapon& plain = fWeaponWithMuzzles(1);
    tWeaponShots::fFire(plain, nullptr);
    EXPECT_EQ(mOneShots, (std::vector<std::string>{"fx\\flash.ekrml", "fx\\smoke.ekrml"}));
    EXPECT_EQ(plain.fMuzzleLight(0), nullptr);
    weapon.fOnDelete();
    EXPECT_EQ(weapon.fMuzzleFx(0, false), nullptr) << "the sets go with the weapon";
}

// A per-muzzle-fire weapon keeps its flash running at emission 0 below a damage carrier of its
// hit record on each muzzle; fire switches the set in use to 1, the end of fire back to 0.
TEST_F(WeaponMuzzleFx, PerMuzzleFireSwitchesItsEffectBelowADamageCarrier)
{
    mDesc->mContinuousFire = 1;
    mDesc->mFirePerMuzzle = 1;
    tDirectFireWeapon& weapon = fWeaponWithMuzzles(1);
    weapon.fMakeMuzzleEffects();
    Ekr::Effects::tFxSystem* flash = fSystem(weapon, 0, false);
    Ekr::Effects::tFxSystem* hot = fSystem(weapon, 0, true);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(hot, nullptr);
    EXPECT_FALSE(flash->fPaused());
    EXPECT_FLOAT_EQ(flash->fEmissionPercent(), 0.0f);
    const tDamageDealerEntity* carrier = Ekr::fLogicCast<tDamageDealerEntity>(flash->fParent()->fParent());
    ASSERT_NE(carrier, nullptr) << "the flash hurts";
    EXPECT_EQ(carrier->fParent(), weapon.fMuzzleEntity(0));
    EXPECT_EQ(carrier->fHitRecord().mSource.mTeam, 0) << "the shooter's team";
    ASSERT_TRUE(weapon.fBeginFire(nullptr, false));
    EXPECT_FLOAT_EQ(flash->fEmissionPercent(), 1.0f);
    EXPECT_FLOAT_EQ(hot->fEmissionPercent(), 0.0f);
    weapon.fEndFire();
    EXPECT_FLOAT_EQ(flash->fEmissionPercent(), 0.0f);
    weapon.fInstanceParams().mOvercharged = 1;
    ASSERT_TRUE(weapon.fBeginFire(nullptr, false));
    EXPECT_FLOAT_EQ(flash->fEmissionPercent(), 0.0f);
    EXPECT_FLOAT_EQ(hot->fEmissionPercent(), 1.0f) << "overcharged";
    weapon.fEndFire();
    EXPECT_FLOAT_EQ(hot->fEmissionPercent(), 0.0f);
    EXPECT_TRUE(mOneShots.empty());
}

// The orbital laser keeps its burn scene below a damage carrier under the level from spawn on;
// while its muzzle fires the burn stands on the aim point and its area damage hurts the enemy
// there once a frame; after the fire ends it hurts no more. The burn source posts its start and
// stop events.
TEST_F(WeaponMuzzleFx, TheLaserBurnHurtsWhatStandsAtItsPointWhileItFires)
{
    mDesc->mWeaponType = 4;
    mDesc->mContinuousFire = 1;
    mDesc->mFirePerMuzzle = 1;
    mDesc->mMuzzleEffectFile = mDesc->mOverchargeMuzzleEffectFile = mDesc->mSecondMuzzleEffectFile =
        Ekr::tFilePathPtr();
    mDesc->mMaxRange = 100.0f;
    mDesc->mMaxPitch = 90.0f;
    mDesc->mMinPitch = -90.0f;
    mSpawnBullets = false;
    tUnitLogic* enemy = fSpawnUnit(tVec3f(0.0f, 0.0f, 20.0f), 1, 100.0f);
    tUnitLogic* bystander = fSpawnUnit(tVec3f(10.0f, 0.0f, 20.0f), 1, 100.0f);
    tLaserBurnWeapon& laser = fWeaponWithMuzzles<tLaserBurnWeapon>(1);
    laser.fOnSpawn();
    laser.fOnSpawn();
    EXPECT_EQ(gSpawnedScenes, std::vector<std::string>{"gameplay\\barrage\\laser_burn.ekrml"}) << "once";
    Ekr::tEntity* burn = laser.fBurnEntity();
    ASSERT_NE(burn, nullptr);
    const tDamageDealerEntity* carrier = Ekr::fLogicCast<tDamageDealerEntity>(burn->fParent());
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->fParent(), mLevel.fGetRawPtr());
    ASSERT_NE(laser.fBurnDamage(), nullptr);
    ASSERT_NE(laser.fBurnAudio(), nullptr);
    laser.fSetCurrentTarget(enemy);
    laser.fSetTriggerHeld(true);
    laser.fUpdate(0.0f);
    ASSERT_TRUE(laser.fBeginFire(nullptr, false));
    EXPECT_TRUE(laser.fBurning());
    for (int frame = 0; frame < 6; ++frame)
    {
        laser.fUpdate(0.1f);
        fFrame(0.1f);
    }
    const tVec3f at = burn->fGetPosition();
    EXPECT_NEAR(at.x, 0.0f, 0.1f);
    EXPECT_NEAR(at.z, 20.0f, 0.1f) << "on the enemy's target point";
    EXPECT_LT(enemy->fHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(bystander->fHitPoints(), 100.0f) << "10 units off the burn";
    laser.fEndFire();
    EXPECT_FALSE(laser.fBurning());
    fFrame(0.1f); // a hit handed over before the end may still land
    const f32 after = enemy->fHitPoints();
    for (int frame = 0; frame < 4; ++frame)
    {
        laser.fUpdate(0.1f);
        fFrame(0.1f);
    }
    EXPECT_FLOAT_EQ(enemy->fHitPoints(), after);
    laser.fOnDelete();
    EXPECT_EQ(laser.fBurnEntity(), nullptr);
    EXPECT_EQ(laser.fBurnAudio(), nullptr);
}

// A weapon showing its rounds (one per muzzle) fires them first, one a shot, each from where
// it sits; a reload plays the reload effect at every muzzle and makes the rounds again.
// A continuous beam weapon runs one beam below each muzzle entity while it fires: each beam's
// laser logic carries the shooter's hit record as its fire record and, from the moment fire
// begins and at every update, runs from its muzzle (m, 1, 0) to the aim point: 20 long for
// muzzle 0, sqrt(401) for muzzle 1; ticks use rounds and spawn no projectile; ending fire
// deletes the beams. A beam scene without a logic of its own is given a laser logic; one whose
// script made its laser keeps that one.
TEST_F(WeaponMuzzleFx, BeamsRunFromEachMuzzleToTheAimPointWhileTheWeaponFires)
{
    for (const bool laser : {false, true})
    {
        mDesc->mContinuousFire = 1;
        mDesc->mFireInterval = 0.25f;
        mDesc->mBeamFile = Ekr::tFilePathPtr(laser ? "fx/laser_beam.ekrml" : "fx/beam.ekrml");
        mDesc->mMuzzleEffectFile = Ekr::tFilePathPtr();
        tDirectFireWeapon& weapon = fWeaponWithMuzzles(2);
        weapon.fSetAIFireOverride(true);
        const tScreenTargetPtr target = fTargetAt(tVec3f(0.0f, 1.0f, 20.0f));
        weapon.fSetAITargetOverride(target->mEntity.fGet());
        ASSERT_TRUE(weapon.fBeginFire(target.fGetRawPtr(), false)) << laser;
        ASSERT_EQ(weapon.fBeamCount(), 2u) << laser;
        // Aimed as they are made: the frame's search and drawing run from the muzzles.
        for (u32 m = 0; m < 2; ++m)
        {
            const tBeamLogic* logic = Ekr::fLogicCast<tBeamLogic>(weapon.fBeam(m)->fLogic());
            ASSERT_NE(logic, nullptr) << m << " " << laser;
            EXPECT_EQ(logic->fOrigin(), tVec3f(static_cast<f32>(m), 1.0f, 0.0f)) << m << " " << laser;
        }
        weapon.fUpdate(0.1f);
        const f32 lengths[2] = {20.0f, std::sqrt(401.0f)};
        for (u32 m = 0; m < 2; ++m)
        {
            Ekr::tEntity* beam = weapon.fBeam(m);
            ASSERT_NE(beam, nullptr);
            EXPECT_EQ(beam->fParent(), weapon.fMuzzleEntity(m));
            const tVec3f muzzle(static_cast<f32>(m), 1.0f, 0.0f);
            const tLaserLogic* logic = Ekr::fLogicCast<tLaserLogic>(beam->fLogic());
            ASSERT_NE(logic, nullptr) << m << " " << laser;
            EXPECT_EQ(logic->fFireRecord().fTeam(), 0);
            EXPECT_EQ(logic->fFireRecord().mDesc.fGetRawPtr(), mDesc.fGetRawPtr());
            EXPECT_EQ(logic->fOrigin(), muzzle);
            EXPECT_NEAR(logic->fLength(), lengths[m], 1e-4f);
            EXPECT_NEAR(logic->fDirection().x, -static_cast<f32>(m) / lengths[m], 1e-5f);
            EXPECT_NEAR(logic->fDirection().z, 20.0f / lengths[m], 1e-5f);
        }
        EXPECT_TRUE(mMuzzles.empty()) << "a beam's tick spawns no projectile";
        EXPECT_EQ(weapon.fAmmoCount(), 9u) << "the first tick at once, one round";
        weapon.fEndFire();
        EXPECT_EQ(weapon.fBeamCount(), 0u);
        mDesc->mContinuousFire = 0;
        mDesc->mBeamFile = Ekr::tFilePathPtr();
    }
}

TEST_F(WeaponMuzzleFx, AWeaponShowingRoundsFiresThemFirstAndAReloadMakesThemAgain)
{
    mDesc->mClipPerMuzzle = 1;
    mDesc->mProjectileFile = Ekr::tFilePathPtr("fx/round.ekrml");
    mDesc->mReloadEffectFile = Ekr::tFilePathPtr("fx/reload.ekrml");
    tDirectFireWeapon& weapon = fWeaponWithMuzzles(2);
    EXPECT_EQ(gSpawnedScenes, (std::vector<std::string>{"fx\\round.ekrml", "fx\\round.ekrml"}));
    ASSERT_NE(weapon.fRound(1), nullptr);
    EXPECT_EQ(weapon.fRound(1)->fParent(), weapon.fMuzzleEntity(1));
    tWeaponShots::fFire(weapon, nullptr);
    EXPECT_EQ(weapon.fRound(0), nullptr) << "the first round left";
    EXPECT_NE(weapon.fRound(1), nullptr) << "one round a shot, not every muzzle";
    EXPECT_EQ(weapon.fShotRecord().mOrigin, tVec3f(0.0f, 1.0f, 0.0f)) << "from the round of muzzle 0";
    tWeaponShots::fFire(weapon, nullptr);
    EXPECT_EQ(weapon.fRound(1), nullptr);
    EXPECT_EQ(weapon.fShotRecord().mOrigin, tVec3f(1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(weapon.fFireSoundDue(1)) << "every muzzle's round sounds";
    EXPECT_EQ(weapon.fFirstLoadedRound(), -1);
    gSpawnedScenes.clear();
    weapon.fFinishReload();
    EXPECT_EQ(gSpawnedScenes, (std::vector<std::string>{"fx\\reload.ekrml", "fx\\reload.ekrml",
                                                        "fx\\round.ekrml", "fx\\round.ekrml"}));
    EXPECT_EQ(weapon.fFirstLoadedRound(), 0);
    mDesc->mClipPerMuzzle = 0;
    mDesc->mProjectileFile = mDesc->mReloadEffectFile = Ekr::tFilePathPtr();
}

// The effects of cannon and mortar shells (types 1 and 2) play below a carrier of the shot's
// damage source with the after-effect descriptor (the overrides' replacement first); other
// shots, or shells without one, get no carrier.
TEST(WeaponEffectCarrier, ShellsOfCannonsAndMortarsCarryTheirAfterEffectDescriptor)
{
    const tWeaponDescPtr after = tWeaponDesc::fCreate();
    const tWeaponDescPtr replacement = tWeaponDesc::fCreate();
    struct tCase
    {
        const char* mLabel;
        s32 mType;
        bool mAfter;
        bool mReplaced;
        const tWeaponDesc* mExpected;
    };
    const tCase cases[] = {
        {"direct fire", 0, true, false, nullptr},
        {"laser", 4, true, false, nullptr},
        {"cannon without an after-effect", 1, false, false, nullptr},
        {"cannon", 1, true, false, after.fGetRawPtr()},
        {"mortar", 2, true, false, after.fGetRawPtr()},
        {"mortar with a replacement", 2, true, true, replacement.fGetRawPtr()},
    };
    for (const tCase& c : cases)
    {
        tWeaponDescPtr desc = tWeaponDesc::fCreate();
        desc->mWeaponType = c.mType;
        if (c.mAfter)
        {
            desc->mAfterEffectDesc = after;
        }
        tShotData shot(1);
        shot.mDesc = desc;
        if (c.mReplaced)
        {
            shot.mOverrides.mDescOverride = replacement;
            shot.mOverridesValid = true;
        }
        const Ekr::tRefCounterPtr<Ekr::tEntity> carrier = tWeaponShots::fEffectCarrier(shot);
        const tDamageDealerEntity* dealer = Ekr::fLogicCast<tDamageDealerEntity>(carrier.fGetRawPtr());
        if (c.mExpected == nullptr)
        {
            EXPECT_EQ(carrier.fGetRawPtr(), nullptr) << c.mLabel;
            continue;
        }
        ASSERT_NE(dealer, nullptr) << c.mLabel;
        EXPECT_EQ(dealer->fHitRecord().mWeapon.fGetRawPtr(), c.mExpected) << c.mLabel;
        EXPECT_EQ(dealer->fHitRecord().mSource.mTeam, 1) << c.mLabel;
        EXPECT_TRUE(dealer->fHitRecord().fCounts()) << c.mLabel;
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

// 300 armed units on four workers: their weapons search the level's lists in the co-render
// step while the main thread fires them (the AI fire tick) and their bullets fly and hit. The
// tsan build checks that the two sides share nothing; here the fight must hurt both teams.
class ArmedUnitsOnWorkers : public tProjectileLevelScene
{
protected:
    ArmedUnitsOnWorkers() : tProjectileLevelScene(4) {}
};

TEST_F(ArmedUnitsOnWorkers, ThreeHundredArmedUnitsFightOnFourWorkers)
{
    Ekr::tRandom random(3);
    tFakeUnitServices unitHost(tFakeUnitServices::cOverInstalled);
    unitHost.mRandom = [&random]() -> Ekr::tRandom& { return random; };
    fClearShotHost();
    mHost.mSpawnProjectile = [](Ekr::tEntity& root, tWeapon&, u32) -> Ekr::tEntity*
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAcquireLogic(new tBulletLogic());
        entity->fAttachAndSpawn(&root);
        return entity.fGetRawPtr();
    };
    tWeaponShots::fInstall();
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mClipSize = desc->mAIClipSize = 5;
    desc->mPoolSize = -1;
    desc->mMaxRange = 30.0f;
    desc->mMinPitch = -10.0f;
    desc->mMaxPitch = 10.0f;
    desc->mProjectileSpeed = 60.0f;
    desc->mProjectileRadius = 1.0f;
    desc->mTargetUnitTypes = {static_cast<u32>(UNIT_TYPE_TURRET)};
    // Two lines of 150 facing each other 20 apart (team 0 along +z, team 1 along -z).
    std::vector<tUnitLogic*> units;
    for (u32 i = 0; i < 300; ++i)
    {
        const s32 team = static_cast<s32>(i % 2);
        tUnitLogic* unit =
            fSpawnUnit(tVec3f(static_cast<f32>(i / 2) * 2.0f, 0.0f, team == 0 ? 0.0f : 20.0f), team, 1000.0f);
        ASSERT_EQ(unit->fUnitType(), UNIT_TYPE_TURRET) << "the table's GRUNT";
        if (team == 1)
        {
            Ekr::Math::tMat3f facing = unit->fOwnerEntity()->fGetMatrix();
            facing.fSetOrientation(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f));
            unit->fOwnerEntity()->fMoveToXForm(facing);
        }
        unit->fSetCreationType(tUnitLogic::cCreationFromGenerator);
        tWeapon* weapon =
            unit->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(), false);
        ASSERT_NE(weapon, nullptr);
        weapon->fSetTriggerHeld(true);
        units.push_back(unit);
    }
    // 5 s: hunters of one unit wait out its rising target cooldown (at most 4 s).
    for (int frame = 0; frame < 150; ++frame)
    {
        fFrame(1.0f / 30.0f);
        for (tUnitLogic* unit : units)
        {
            unit->fAIFireTick();
        }
    }
    u32 hurt[2] = {0, 0};
    for (const tUnitLogic* unit : units)
    {
        hurt[unit->fTeam()] += unit->fHitPoints() < 1000.0f ? 1u : 0u;
    }
    EXPECT_GT(hurt[0], 0u);
    EXPECT_GT(hurt[1], 0u);
    tWeaponShots::fUninstall();
}
} // namespace
} // namespace Gav
