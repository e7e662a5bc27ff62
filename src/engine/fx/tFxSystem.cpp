#include "engine/fx/tFxSystem.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/fx/tFxAnimatedLight.hpp"
#include "engine/fx/tFxFile.hpp"
#include "engine/fx/tFxMeshSystem.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/fx/tParticleSystem.hpp"
#include "engine/fx/tPausedFx.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Effects
{
const tLogicClassToken tFxSystem::cClassToken{"Effects::tFxSystem"};

tFxSystem::tFxSystem(const tResourcePtr& file, s32 loopCount, bool localSpace, bool systemSwitch,
                     f32 startTime)
    : mFile(file), mStartTime(startTime), mLoopsLeft(loopCount > 1 ? loopCount : 1), mLocalSpace(localSpace),
      mSystemSwitch(systemSwitch), mLoop(loopCount < 0)
{
    // Outside a scene graph the definitions attach their entities at once; they spawn with the
    // system.
    fBuildChildren();
}

tFxSystem::tFxSystem() noexcept = default;
tFxSystem::~tFxSystem() = default;

bool tFxSystem::fBuildChildren()
{
    if (mChildrenBuilt)
    {
        return true;
    }
    const lip::tFxFile* file = fLoadedFxFile(mFile.fGetRawPtr());
    if (file == nullptr)
    {
        return false;
    }
    mChildrenBuilt = true;
    tSpawnRequest request;
    request.mParent = this;
    request.mResource = mFile.fGetRawPtr();
    fSpawnAll(*file, request);
    return true;
}

void tFxSystem::fGather()
{
    mParticleSystems.fSetCount(0);
    mAttractors.fSetCount(0);
    mMeshSystems.fSetCount(0);
    mLights.fSetCount(0);
    for (u32 i = 0; i < fChildCount(); ++i)
    {
        tEntity* child = fChild(i);
        if (tParticleSystem* system = fLogicCast<tParticleSystem>(child))
        {
            mParticleSystems.fPushBack(tRefCounterPtr<tParticleSystem>(system));
        }
        else if (tParticleAttractor* attractor = fLogicCast<tParticleAttractor>(child))
        {
            mAttractors.fPushBack(tRefCounterPtr<tParticleAttractor>(attractor));
        }
        else if (tFxMeshSystem* mesh = fLogicCast<tFxMeshSystem>(child))
        {
            mMeshSystems.fPushBack(tRefCounterPtr<tFxMeshSystem>(mesh));
        }
        else if (tFxAnimatedLight* light = fLogicCast<tFxAnimatedLight>(child))
        {
            mLights.fPushBack(tRefCounterPtr<tFxAnimatedLight>(light));
        }
    }
    if (const lip::tFxFile* file = fLoadedFxFile(mFile.fGetRawPtr()))
    {
        // A hostile lifetime of 0, a negative one or NaN would loop on every update.
        mLifetime = file->mLifetime > 0.0f ? file->mLifetime : cDefaultLifetime;
        mTime = mStartTime;
        if (mStartTime == 0.0f && (file->mFlags & lip::tFxFile::cFlagRandomStart) != 0)
        {
            mTime = tRandom::fObjectiveRand().fFloatZeroToOne() * mLifetime;
        }
    }
}

void tFxSystem::fApplySettings()
{
    mSettingsApplied = true;
    for (const tRefCounterPtr<tParticleSystem>& system : mParticleSystems)
    {
        system->mLoopLimit = mLoop ? -1 : mLoopsLeft;
        system->fSetLocalSpace(mLocalSpace);
        system->mDuration = mLifetime;
        system->fSetAttractors(mAttractors);
        system->fSetPaused(mPaused);
        system->mEmissionPercent = mEmissionPercent;
        system->mSystemSwitch = mSystemSwitch;
        if (mTime > 0.0f)
        {
            system->fFastForward(mTime, false);
        }
    }
    for (const tRefCounterPtr<tFxMeshSystem>& mesh : mMeshSystems)
    {
        mesh->mLifetime = mLifetime;
        mesh->fSetAttractors(mAttractors);
        mesh->mTime = mTime;
        mesh->mPaused = mPaused;
        mesh->mEmissionPercent = mEmissionPercent;
        if (mTime > 0.0f)
        {
            mesh->fFastForward(mTime);
        }
    }
}

void tFxSystem::fSetEmissionPercent(f32 percent)
{
    mEmissionPercent = percent;
    for (const tRefCounterPtr<tParticleSystem>& system : mParticleSystems)
    {
        system->mEmissionPercent = percent;
    }
    for (const tRefCounterPtr<tFxMeshSystem>& mesh : mMeshSystems)
    {
        mesh->mEmissionPercent = percent;
    }
}

tLogic* tFxSystem::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tFxSystem::fOnSpawn()
{
    tEntity::fOnSpawn();
    fRunListInsert(cRunListActST);
    if (mChildrenBuilt && !mSettingsApplied)
    {
        fGather();
        fApplySettings();
    }
}

template <typename tVisit>
void tFxSystem::fForEachChildSystem(tVisit&& visit)
{
    for (u32 i = 0; i < fChildCount(); ++i)
    {
        if (tFxSystem* child = fLogicCast<tFxSystem>(fChild(i)))
        {
            visit(*child);
        }
    }
}

void tFxSystem::fPause(bool paused)
{
    mPaused = paused;
    for (const tRefCounterPtr<tParticleSystem>& system : mParticleSystems)
    {
        system->fSetPaused(paused);
    }
    for (const tRefCounterPtr<tFxMeshSystem>& mesh : mMeshSystems)
    {
        mesh->mPaused = paused;
    }
    fForEachChildSystem([paused](tFxSystem& child) { child.fPause(paused); });
}

void tFxSystem::fReset()
{
    mAlive = true;
    mFinishing = false;
    mRestarted = true;
    mDone = false;
    mTime = 0.0f;
    for (const tRefCounterPtr<tParticleSystem>& system : mParticleSystems)
    {
        system->fReset();
        system->mLoopLimit = -1;
    }
    for (const tRefCounterPtr<tFxMeshSystem>& mesh : mMeshSystems)
    {
        mesh->fReset();
    }
    fForEachChildSystem([](tFxSystem& child) { child.fReset(); });
}

void tFxSystem::fFinishUp()
{
    mAlive = false;
    mLoop = false;
    mRestarted = false;
    mFinishing = true;
    for (const tRefCounterPtr<tParticleSystem>& system : mParticleSystems)
    {
        system->fFinishUp(true);
    }
    fForEachChildSystem([](tFxSystem& child) { child.fFinishUp(); });
}

void tFxSystem::fUpdate(f32 step)
{
    if (mRemoveable && !mCollected)
    {
        fDelete();
        return;
    }
    if (!mChildrenBuilt && fBuildChildren())
    {
        // Built after the spawn: the children attach at the scene graph's next tick.
        return;
    }
    const lip::tFxFile* file = fLoadedFxFile(mFile.fGetRawPtr());
    if (mChildrenBuilt && !mSettingsApplied &&
        (fChildCount() != 0 || file == nullptr || file->mObjects.fCount() == 0))
    {
        fGather();
        fApplySettings();
    }
    if (mPaused)
    {
        return;
    }
    mTime += step;
    if (mTime > mLifetime && mAlive)
    {
        if (mLoop || mRestarted)
        {
            mTime -= mLifetime;
        }
        else if (--mLoopsLeft > 0)
        {
            mTime -= mLifetime;
        }
        else
        {
            fFinishUp();
        }
    }
    const f32 t = mTime / mLifetime >= 0.0f ? (mTime / mLifetime > 1.0f ? 1.0f : mTime / mLifetime) : 0.0f;
    for (const tRefCounterPtr<tParticleAttractor>& attractor : mAttractors)
    {
        attractor->fSample(t);
    }
    for (const tRefCounterPtr<tFxAnimatedLight>& light : mLights)
    {
        light->fSample(t);
    }
    if ((mAlive && !mFinishing) || mDone)
    {
        return;
    }
    mDone = true;
    for (const tRefCounterPtr<tParticleSystem>& system : mParticleSystems)
    {
        mDone = mDone && system->fIsFinished();
    }
    if (mDone)
    {
        mRemoveable = true;
        if (!mCollected)
        {
            fDelete();
        }
    }
}
} // namespace Ekr::Effects

namespace Ekr::Effects
{
tFxSystem* tFxSystem::fSpawnFxChild(tEntity& parent, const tResourcePtr& file, s32 loopCount)
{
    if (fLoadedFxFile(file.fGetRawPtr()) == nullptr)
    {
        return nullptr;
    }
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, loopCount, false, false, 0.0f));
    system->fReparentDeferred(&parent);
    return system.fGetRawPtr();
}

namespace
{
bool fScriptSpawnFx(tEntity* parent, const char* path, s32 loopCount)
{
    tResourceDepot* depot = fSceneDepot();
    if (parent == nullptr || path == nullptr || depot == nullptr || !fIsFxPath(path))
    {
        return false;
    }
    const tResourceId id{Rtti::FixedId::tFxFile, tFilePathPtr(fFxCompiledPath(path))};
    if (tFxSystem::fSpawnFxChild(*parent, depot->fQueryLoadBlock(id, parent), loopCount) == nullptr)
    {
        fLogRaw(0, "Warning: SpawnFx: no effect file loads from '%s'\n", id.mPath.fCStr());
        return false;
    }
    return true;
}
} // namespace

void tFxSystem::fExportScriptInterface(tScriptVm& vm)
{
    vm.fNamespace("Effects").fFunc("SpawnFx", &fScriptSpawnFx);
    vm.fNamespace("Effects").fBind(
        "FxSystem", tScriptDerivedClass<tFxSystem, tEntity, tScriptNoConstructor<tFxSystem>>(vm.fVm())
                        .fFunc("Pause", &tFxSystem::fPause)
                        .fFunc("Reset", &tFxSystem::fReset)
                        .fFunc("FinishUp", &tFxSystem::fFinishUp)
                        .fFunc("SetLoop", &tFxSystem::fSetLoop)
                        .fFunc("Alive", &tFxSystem::fAlive)
                        .fFunc("Removeable", &tFxSystem::fRemoveable));
    vm.fNamespace("Effects").fBind(
        "PausedFx", tScriptDerivedClass<tPausedFx, tLogic, tScriptCountedAlloc<tPausedFx>>(vm.fVm())
                        .fFunc("Pause", &tPausedFx::fPause)
                        .fFunc("Reset", &tPausedFx::fReset));
}

void tFxSystem::fRegisterScriptExporter() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportEffects, &fExportScriptInterface);
}
} // namespace Ekr::Effects
