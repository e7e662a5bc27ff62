#pragma once

// A scene graph without workers (or with some) for the projectile tests, the host recording
// what projectiles play, and units standing on box volumes that proximities and rays find.

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/projectile/tFakeProjectileServices_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
// A spatial entity whose own ray test hits at half way with the given normal.
class tHalfWayTarget : public Ekr::tSpatialEntity
{
public:
    tHalfWayTarget(const Ekr::Math::tAabbf& box, const Ekr::Math::tVec3f& normal)
        : tSpatialEntity(box, 0xFFFF), mNormal(normal)
    {
    }
    void fRayCast(const Ekr::Math::tRayf&, Ekr::tRayCastHit& hit) override
    {
        ++mTests;
        hit.mFraction = 0.5f;
        hit.mNormal = mNormal;
    }
    Ekr::Math::tVec3f mNormal;
    int mTests = 0;
};

class tProjectileScene : public ::testing::Test, public Ekr::tTempFolder
{
protected:
    explicit tProjectileScene(Ekr::s32 workers = 0)
        : mScene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(workers)))
    {
    }
    void SetUp() override
    {
        // A units table whose row "GRUNT" gives 100 hit points (column 18).
        Ekr::fSetFileReaderLevelCount(5);
        mProvider = new Ekr::tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(Ekr::tFilePathPtr("data"));
        mDepot.fAddProvider(Ekr::tResourceProviderPtr(mProvider.fGetRawPtr()));
        std::string source = "[table USA]\nrow";
        std::string grunt = "GRUNT";
        for (int c = 0; c <= 18; ++c)
        {
            source += " | c" + std::to_string(c) + (c == 5 ? ":s" : ":n");
            grunt += c == 5 ? " | TURRET" : c == 18 ? " | 100" : " |";
        }
        source += "\n" + grunt + "\n";
        std::vector<Ekr::u8> image;
        std::string error;
        ASSERT_TRUE(Ekr::Tools::fCompileTableSource(source, image, error)) << error;
        fWriteRaw("data/units.tabb", std::string(image.begin(), image.end()));
        mTables.fSetFile(
            mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("units.tab")), this));
        mUnitHost.mUnitTables = [this] { return &mTables; };

        mHost.mSpawnWeaponEffect = [this](const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& at, Ekr::s32,
                                          const Ekr::Math::tVec3f& normal, const Ekr::Math::tVec3f&,
                                          const tShotData&)
        {
            mEffects.push_back(name.fCStr());
            mEffectPositions.push_back(at.fTranslation());
            mEffectNormals.push_back(normal);
        };
        mHost.mPostAudioEvent = [this](tProjectileLogic&, Ekr::u32 id) { mSounds.push_back(id); };
    }
    void TearDown() override
    {
        mScene->fClear();
        mUnits.clear();
        mKept.clear();
        mTables.fSetFile(Ekr::tResourcePtr());
    }

    // One frame: the main-thread lists, then the co-render list on the workers.
    void fFrame(Ekr::f32 dt)
    {
        mScene->fTick(dt);
        mScene->fStartCoRender();
        mScene->fJoinCoRender();
    }

    Ekr::tEntity& fRoot() { return mScene->fRootEntity(); }

    // A unit at the position standing on a unit box volume tagged for projectile proximity
    // (0x8) with a body of the same size in the default spatial set, its logic type set to the
    // given value after its spawn; the logic given, or a plain unit.
    tUnitLogic* fSpawnUnit(const Ekr::Math::tVec3f& at, Ekr::s32 team, Ekr::f32 hitPoints,
                           Ekr::s32 logicType = 0, tUnitLogic* logic = nullptr)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetEnumValue(1, team);
        Ekr::tBoxEntity* box = new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(Ekr::Math::tVec3f(-0.5f, -0.5f, -0.5f), Ekr::Math::tVec3f(0.5f, 0.5f, 0.5f)), false);
        box->fAddGameTags(0x8);
        entity->fAddChild(box);
        entity->fAddChild(new tHalfWayTarget(
            Ekr::Math::tAabbf(Ekr::Math::tVec3f(-0.5f, -0.5f, -0.5f), Ekr::Math::tVec3f(0.5f, 0.5f, 0.5f)),
            Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f)));
        tUnitLogic* unit = logic != nullptr ? logic : new tUnitLogic();
        unit->fSetUnitID(Ekr::tStringPtr("GRUNT"));
        unit->fSetCountry(Ekr::tStringPtr("USA"));
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        entity->fAttachAndSpawn(&fRoot());
        unit->fSetTeam(team);
        unit->fSetHitPoints(hitPoints);
        entity->fSetEnumValue(tProjectileLogic::cEnumLogicType, logicType);
        mUnits.push_back(entity);
        return unit;
    }

    // A player's hero that no player has taken over yet: no target for shots and blasts.
    struct tHeroNotTakenOver : public tUnitLogic
    {
        tHeroNotTakenOver() { fSetUserControllable(true); }
        bool fUserControlBegan() const noexcept override { return false; }
    };

    // A projectile entity at the position carrying the logic, flying without a descriptor.
    template <class T>
    T* fSpawnProjectile(T* logic, const Ekr::Math::tVec3f& at, const Ekr::Math::tVec3f& velocity,
                        Ekr::s32 team = 0)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(at);
        logic->fSetForceFired(true);
        logic->fSetVelocity(velocity);
        logic->fSetShotData(tShotData(team));
        entity->fAcquireLogic(logic);
        entity->fAttachAndSpawn(&fRoot());
        fKeep(logic);
        return logic;
    }

    // The weapon shots' answers of a test's own: no spawner, muzzle flashes, weapon sounds or
    // film exposure of the scene's.
    void fClearShotHost()
    {
        mHost.mSpawnProjectile = nullptr;
        mHost.mSpawnMuzzleEffect = nullptr;
        mHost.mPostWeaponAudioEvent = nullptr;
        mHost.mFilmExposure = nullptr;
    }

    // Keeps the logic readable after its entity deleted it.
    void fKeep(Ekr::tLogic* logic) { mKept.push_back(Ekr::tRefCounterPtr<Ekr::tLogic>(logic)); }

    Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> mProvider;
    Ekr::tResourceDepot mDepot;
    tUnitTables mTables;
    tFakeUnitServices mUnitHost;
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene;
    std::vector<Ekr::tRefCounterPtr<Ekr::tLogic>> mKept;
    // The units' entities, kept so that a test can look at a unit after its removal.
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUnits;
    std::vector<std::string> mEffects;
    std::vector<Ekr::Math::tVec3f> mEffectPositions;
    std::vector<Ekr::Math::tVec3f> mEffectNormals;
    std::vector<Ekr::u32> mSounds;
    tFakeProjectileServices mHost;
};

// The scene with a level in it (the current level).
class tProjectileLevelScene : public tProjectileScene
{
protected:
    using tProjectileScene::tProjectileScene;
    void SetUp() override
    {
        tProjectileScene::SetUp();
        mLevel = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
        mLevel->fAcquireLogic(new tLevelLogic());
        mLevel->fAttachAndSpawn(&fRoot());
        ASSERT_NE(tLevelLogic::fCurrent(), nullptr);
    }
    void TearDown() override
    {
        mLevel.fRelease();
        tProjectileScene::TearDown();
    }
    Ekr::tRefCounterPtr<Ekr::tEntity> mLevel;
};
} // namespace Gav
