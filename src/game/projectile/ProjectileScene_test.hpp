#pragma once

// A scene graph without workers (or with some) for the projectile tests, the host recording
// what projectiles play, and units standing on box volumes that proximities and rays find.

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
class tProjectileScene : public ::testing::Test
{
protected:
    explicit tProjectileScene(Ekr::s32 workers = 0)
        : mScene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(workers)))
    {
    }
    void SetUp() override
    {
        tProjectileLogic::tHost host;
        host.mSpawnWeaponEffect = [this](const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& at, Ekr::s32,
                                         const Ekr::Math::tVec3f& normal, const Ekr::Math::tVec3f&,
                                         const tShotData&)
        {
            mEffects.push_back(name.fCStr());
            mEffectPositions.push_back(at.fTranslation());
            mEffectNormals.push_back(normal);
        };
        host.mPostAudioEvent = [this](tProjectileLogic&, Ekr::u32 id) { mSounds.push_back(id); };
        tProjectileLogic::fSetHost(host);
    }
    void TearDown() override
    {
        mScene->fClear();
        tProjectileLogic::fSetHost(tProjectileLogic::tHost());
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
    // (0x8), its logic type set to the given value after its spawn.
    tUnitLogic* fSpawnUnit(const Ekr::Math::tVec3f& at, Ekr::s32 team, Ekr::f32 hitPoints, Ekr::s32 logicType = 0)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetEnumValue(1, team);
        Ekr::tBoxEntity* box = new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(Ekr::Math::tVec3f(-0.5f, -0.5f, -0.5f), Ekr::Math::tVec3f(0.5f, 0.5f, 0.5f)), false);
        box->fAddGameTags(0x8);
        entity->fAddChild(box);
        tUnitLogic* unit = new tUnitLogic();
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        entity->fAttachAndSpawn(&fRoot());
        unit->fSetTeam(team);
        unit->fSetHitPoints(hitPoints);
        entity->fSetEnumValue(tProjectileLogic::cEnumLogicType, logicType);
        return unit;
    }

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
        return logic;
    }

    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene;
    std::vector<std::string> mEffects;
    std::vector<Ekr::Math::tVec3f> mEffectPositions;
    std::vector<Ekr::Math::tVec3f> mEffectNormals;
    std::vector<Ekr::u32> mSounds;
};
} // namespace Gav
