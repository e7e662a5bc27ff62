/*
 * Runs one effect described by an effect file: it spawns the file's objects as child entities,
 * drives them along a shared timeline and removes itself when the effect has run out. Children are
 * built first, then fGather sorts them into typed lists, and fApplySettings pushes lifetime,
 * loops, pause and emission into those lists, so the order can't be swapped. mChildrenBuilt and
 * mSettingsApplied record how far this has come, and a file reload clears both to start over.
 * After that fUpdate advances the time, loops or finishes, and samples attractors and lights.
 * Pause, reset and finish are also passed on to nested effect systems.
 */
#include "engine/fx/tFxSystem.hpp"

#include <algorithm>

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/fx/tFxAnimatedLight.hpp"
#include "engine/fx/tFxFile.hpp"
#include "engine/fx/tFxMeshSystem.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/fx/tParticleSystem.hpp"
#include "engine/fx/tPausedFx.hpp"
#include "engine/fx/tScreenSpaceFxSystem.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Effects
{
// The token's address is the identity of the class: fQueryDerived compares pointers and not the
// text.
const tLogicClassToken tFxSystem::cClassToken{"Effects::tFxSystem"};

namespace
{
tDevVarBool gDisableParticles("Debug_Effects_DisableParticles", false);
// While this is on, fUpdate sets the following of the parent from the next variable on every
// update, whatever the state mask chose.
tDevVarBool gLockedToParentFixOverride("Debug_Effects_UseLockedToParentStateChangeFixOverride", false);
tDevVarBool gLockedToParentFix("Debug_Effects_UseLockedToParentStateChangeFix", false);
} // namespace

// A negative loopCount loops without end; 0 and 1 both play once, and 3 plays three times. The
// members are set before the children are built because fBuildChildren reads mFile.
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

// Returns true when the children exist, whether built now or earlier, and false while the file
// isn't loaded, so a caller can simply try again later.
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
    // Set before the spawn, so that a call arriving while fSpawnAll runs would not build a second
    // set.
    mChildrenBuilt = true;
    tSpawnRequest request;
    request.mParent = this;
    request.mResource = mFile.fGetRawPtr();
    fSpawnAll(*file, request);
    return true;
}

// Each child goes into the first list whose type it matches. Nested effect systems go into none of
// them and are reached through fForEachChildSystem. The entries can become empty later, which is
// why the loops over these lists test an entry before using it.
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
            mParticleSystems.fPushBack(tFxChild<tParticleSystem>(system));
        }
        else if (tParticleAttractor* attractor = fLogicCast<tParticleAttractor>(child))
        {
            mAttractors.fPushBack(tFxChild<tParticleAttractor>(attractor));
        }
        else if (tFxMeshSystem* mesh = fLogicCast<tFxMeshSystem>(child))
        {
            mMeshSystems.fPushBack(tFxChild<tFxMeshSystem>(mesh));
        }
        else if (tFxAnimatedLight* light = fLogicCast<tFxAnimatedLight>(child))
        {
            mLights.fPushBack(tFxChild<tFxAnimatedLight>(light));
        }
    }
    if (const lip::tFxFile* file = fLoadedFxFile(mFile.fGetRawPtr()))
    {
        // A hostile lifetime of 0, a negative one or NaN would loop on every update.
        mLifetime = file->mLifetime > 0.0f ? file->mLifetime : cDefaultLifetime;
        mTime = mStartTime;
        // A start time other than 0 wins over the random flag. The random start is a share of
        // mLifetime, so the lifetime has to be settled first: 0.25 of a lifetime of 4 starts at 1.
        if (mStartTime == 0.0f && (file->mFlags & lip::tFxFile::cFlagRandomStart) != 0)
        {
            mTime = tRandom::fObjectiveRand().fFloatZeroToOne() * mLifetime;
        }
    }
}

// Only stores a copy. It reaches the children when fApplySettings next runs, so set it before the
// system spawns.
void tFxSystem::fSetLodSettings(const lip::tSceneLODSettings& lod)
{
    mLod = std::make_unique<lip::tSceneLODSettings>(lod);
}

// Returns counted references, so the attractors in the result stay alive as long as the array
// does.
tGrowableArray<tRefCounterPtr<tParticleAttractor>> tFxSystem::fLiveAttractors() const
{
    tGrowableArray<tRefCounterPtr<tParticleAttractor>> live;
    for (const tFxChild<tParticleAttractor>& attractor : mAttractors)
    {
        if (attractor)
        {
            live.fPushBack(tRefCounterPtr<tParticleAttractor>(attractor.fGetRawPtr()));
        }
    }
    return live;
}

// Comparing counts is enough because entries are added only by fGather, and fApplySettings counts
// afresh after it. If one of three attractors goes, 2 differs from the stored 3 and the shorter
// list is sent out once; later updates return early.
void tFxSystem::fDropGoneAttractors()
{
    u32 live = 0;
    for (const tFxChild<tParticleAttractor>& attractor : mAttractors)
    {
        live += attractor ? 1u : 0u;
    }
    if (live == mLiveAttractorCount)
    {
        return;
    }
    // An attractor left the scene: the systems it pulled let go of it.
    mLiveAttractorCount = live;
    const tGrowableArray<tRefCounterPtr<tParticleAttractor>> attractors = fLiveAttractors();
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (system)
        {
            system->fSetAttractors(attractors);
        }
    }
    for (const tFxChild<tFxMeshSystem>& mesh : mMeshSystems)
    {
        if (mesh)
        {
            mesh->fSetAttractors(attractors);
        }
    }
}

// Turns off the particle systems' own drawing with the invisible flag. mScreenSpace remembers the
// choice, so systems gathered later get the same treatment from fApplySettings.
void tFxSystem::fSetScreenSpace()
{
    mScreenSpace = true;
    mSystemSwitch = true;
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        system->mSystemSwitch = true;
        system->mLodFactor = 0.0f;
        system->fSetFlags(Gfx::tRenderableEntity::cFlagInvisible, true);
    }
}

void tFxSystem::fApplySettings()
{
    if (!mSettingsApplied && mFile)
    {
        mFile->fOnLoadComplete().fAttach(mReloadObserver);
    }
    mSettingsApplied = true;
    // This is the baseline that fDropGoneAttractors compares against on later updates.
    mLiveAttractorCount = 0;
    for (const tFxChild<tParticleAttractor>& attractor : mAttractors)
    {
        mLiveAttractorCount += attractor ? 1u : 0u;
    }
    if (mLod)
    {
        fApplySceneLod(*this, *mLod);
    }
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        // -1 stands for no limit; otherwise the particle system gets the number of plays still
        // left.
        system->mLoopLimit = mLoop ? -1 : mLoopsLeft;
        system->fSetLocalSpace(mLocalSpace);
        system->mDuration = mLifetime;
        system->fSetAttractors(fLiveAttractors());
        system->fSetPaused(mPaused);
        system->mEmissionPercent = mEmissionPercent;
        system->mSystemSwitch = mSystemSwitch;
        // Skipping ahead comes after the limit, duration, attractors and emission are set, so that
        // the skipped time runs under these settings.
        if (mTime > 0.0f)
        {
            system->fFastForward(mTime, false);
        }
    }
    // An earlier call may have found the list still empty, and the loop above has just written to
    // the systems, so the screen-space settings are put on again last.
    if (mScreenSpace)
    {
        fSetScreenSpace();
    }
    for (const tFxChild<tFxMeshSystem>& mesh : mMeshSystems)
    {
        if (!mesh)
        {
            continue;
        }
        mesh->mLifetime = mLifetime;
        mesh->fSetAttractors(fLiveAttractors());
        mesh->mTime = mTime;
        mesh->mPaused = mPaused;
        mesh->mEmissionPercent = mEmissionPercent;
        if (mTime > 0.0f)
        {
            mesh->fFastForward(mTime);
        }
    }
}

// Ends a running fade first; otherwise the next update would overwrite the new value with the
// fade's own.
void tFxSystem::fSetEmissionPercent(f32 percent)
{
    mFading = false;
    mEmissionPercent = percent;
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        system->mEmissionPercent = percent;
    }
    for (const tFxChild<tFxMeshSystem>& mesh : mMeshSystems)
    {
        if (!mesh)
        {
            continue;
        }
        mesh->mEmissionPercent = percent;
    }
}

// Time past the lifetime restarts at 0 and the rest is dropped: with a lifetime of 2, going from
// 1.5 by 1 gives 0 and not 0.5. No loop is counted for it.
void tFxSystem::fFastForward(f32 seconds)
{
    mTime += seconds;
    if (mTime > mLifetime)
    {
        mTime = 0.0f;
    }
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        system->fSetTime(mTime);
    }
    for (const tFxChild<tFxMeshSystem>& mesh : mMeshSystems)
    {
        if (!mesh)
        {
            continue;
        }
        mesh->mTime = mTime > mesh->mLifetime ? 0.0f : mTime;
    }
}

// Only starts the fade; fUpdate carries it out step by step. A second call starts again from full
// emission.
void tFxSystem::fFadeEmissionRateOutOverTime(f32 seconds)
{
    mFadeElapsed = 0.0f;
    mFading = true;
    mFadeDuration = seconds;
}

// A null or empty name selects every live system. The visitor also gets the index in
// mParticleSystems, which fEnableAttractor stores in place of a pointer.
template <typename tVisit>
void tFxSystem::fForEachNamedSystem(const char* name, tVisit&& visit)
{
    const bool all = name == nullptr || name[0] == '\0';
    const tStringPtr wanted(all ? "" : name);
    for (u32 i = 0; i < mParticleSystems.fCount(); ++i)
    {
        if (mParticleSystems[i] && (all || mParticleSystems[i]->fName() == wanted))
        {
            visit(i, *mParticleSystems[i]);
        }
    }
}

// Nothing changes at once: index pairs are queued and fApplyAttractorChanges works through them in
// the next update that isn't paused. If system 2 should ignore attractor 0, the pair {2, 0} is
// queued.
void tFxSystem::fEnableAttractor(const char* attractor, bool ignore, const char* system)
{
    const tStringPtr name(attractor != nullptr ? attractor : "");
    fForEachNamedSystem(system,
                        [&](u32 index, tParticleSystem&)
                        {
                            for (u32 j = 0; j < mAttractors.fCount(); ++j)
                            {
                                if (mAttractors[j] && mAttractors[j]->mAttractorName == name)
                                {
                                    (ignore ? mAddIgnores : mRemoveIgnores).fPushBack({index, j});
                                }
                            }
                        });
}

// Replaces the whole tint, so a colour set there before becomes white with the given alpha.
void tFxSystem::fOverrideSystemAlpha(f32 alpha, const char* system)
{
    fForEachNamedSystem(system, [alpha](u32, tParticleSystem& particles)
                        { particles.mTint = Math::tVec4f(1.0f, 1.0f, 1.0f, alpha); });
}

void tFxSystem::fApplyAttractorChanges()
{
    // Requests whose particle system or attractor has gone since are skipped.
    const auto fApply = [this](tGrowableArray<tAttractorChange>& changes, bool ignore)
    {
        for (const tAttractorChange& change : changes)
        {
            // The counts are checked before indexing because a reload between request and update
            // can leave shorter lists.
            if (change.mSystem < mParticleSystems.fCount() && change.mAttractor < mAttractors.fCount() &&
                mParticleSystems[change.mSystem] && mAttractors[change.mAttractor])
            {
                tParticleSystem& system = *mParticleSystems[change.mSystem];
                const u32 id = mAttractors[change.mAttractor]->mId;
                if (ignore)
                {
                    system.fIgnoreAttractor(id);
                }
                else
                {
                    system.fStopIgnoringAttractor(id);
                }
                system.fSetAttractors(fLiveAttractors());
            }
        }
        // Emptied so that a request is carried out once and not on every update.
        changes.fSetCount(0);
    };
    // Ignores are added before they are removed, so a pair queued in both lists ends up not
    // ignored.
    fApply(mAddIgnores, true);
    fApply(mRemoveIgnores, false);
}

tLogic* tFxSystem::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tStateableEntity::fQueryDerived(token);
}

void tFxSystem::fOnSpawn()
{
    tStateableEntity::fOnSpawn();
    // With particles disabled the system leaves before it joins the run list or sets up its
    // children, and keeps a short, single play of 0.5.
    if (gDisableParticles)
    {
        mTime = 0.0f;
        mLifetime = 0.5f;
        mLoop = false;
        mLoopsLeft = 1;
        return;
    }
    fRunListInsert(cRunListActST);
    // Covers children built by the constructor. Those built later are set up by fUpdate, once they
    // are attached.
    if (mChildrenBuilt && !mSettingsApplied)
    {
        fGather();
        fApplySettings();
    }
    if ((fStateMask() & 1u) == 0)
    {
        // Switched off: it stays where it was spawned until its state comes on.
        mSavedLocal = fParentRelativeXForm();
        fSetLockedToParent(false);
    }
}

// The saved transform is put back only on the change from not following to following. Without that
// test, repeated calls would throw a system that already follows back to its old place.
void tFxSystem::fSetLockedToParentFix(bool follow)
{
    if (follow && !fLockedToParent())
    {
        fSetParentRelativeXForm(mSavedLocal);
    }
    fSetLockedToParent(follow);
}

// The range test comes before the shift, as shifting by a negative or too large amount is
// undefined. State 3 matches when bit 3 of the mask is set. If the state doesn't match, a running
// system finishes, while a paused one is left alone.
void tFxSystem::fStateMaskEnable(s32 state)
{
    if (state >= 0 && state < 16 && (fStateMask() & (1u << state)) != 0)
    {
        fSetLockedToParentFix(true);
        fPause(false);
    }
    else if (!mPaused)
    {
        fFinishUp();
    }
}

void tFxSystem::fMoveToSceneRoot()
{
    // Skips systems that are already finishing, or that are over and not paused, so they aren't
    // told to finish twice.
    if (!mFinishing && !(!mAlive && !mPaused && mDone))
    {
        fFinishUp();
    }
    // A paused system returns early from fUpdate and would never run out, so it has to be released
    // here.
    fPause(false);
    // The world transform is taken before the parent changes; after the move it is set again, so
    // the effect stays in place.
    const Math::tMat3f world = fGetMatrix();
    tStateableEntity::fMoveToSceneRoot();
    fMoveToXForm(world);
}

void tFxSystem::fOnFileReloaded(void* object, tResource&, u32 success)
{
    auto& system = *static_cast<tFxSystem*>(object);
    // A failed load keeps the present children, and a reload before the settings were first
    // applied changes nothing here.
    if (success == 0 || !system.mSettingsApplied)
    {
        return;
    }
    system.fClearChildren();
    // The lists refer to the children just cleared, so they are emptied too. Both flags must be
    // reset, or fBuildChildren would return without building anything.
    system.mParticleSystems.fSetCount(0);
    system.mAttractors.fSetCount(0);
    system.mMeshSystems.fSetCount(0);
    system.mLights.fSetCount(0);
    system.mChildrenBuilt = false;
    system.mSettingsApplied = false;
    // In a scene graph the new children attach at its next tick; the update sets them up then.
    if (system.fBuildChildren() && system.fChildCount() != 0)
    {
        system.fGather();
        system.fApplySettings();
    }
}

// Visits direct children only. Deeper systems are still reached, because the methods called on a
// child call this again for its own children.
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

namespace
{
// Searches depth first and starts with the entity itself, so a match deep under the first child
// wins over the second child.
tFxSystem* fFirstFxSystem(tEntity& entity)
{
    if (tFxSystem* system = fLogicCast<tFxSystem>(&entity))
    {
        return system;
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        if (tFxSystem* system = fFirstFxSystem(*entity.fChild(i)))
        {
            return system;
        }
    }
    return nullptr;
}
} // namespace

// Finishes the first system found and, through fFinishUp, those nested in it. Returns null when
// the tree holds none.
tFxSystem* tFxSystem::fFinishUpTree(tEntity& entity)
{
    tFxSystem* system = fFirstFxSystem(entity);
    if (system != nullptr)
    {
        system->fSetRemoveable(true);
        system->fFinishUp();
    }
    return system;
}

void tFxSystem::fPause(bool paused)
{
    mPaused = paused;
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        system->fSetPaused(paused);
    }
    for (const tFxChild<tFxMeshSystem>& mesh : mMeshSystems)
    {
        if (!mesh)
        {
            continue;
        }
        mesh->mPaused = paused;
    }
    fForEachChildSystem([paused](tFxSystem& child) { child.fPause(paused); });
}

// mRestarted lets the time wrap without using up mLoopsLeft, so after a reset the effect repeats
// until fFinishUp, even if it was made to play once. The loop limit of -1 gives the particle
// systems the same behaviour.
void tFxSystem::fReset()
{
    mAlive = true;
    mFinishing = false;
    mRestarted = true;
    mDone = false;
    mTime = 0.0f;
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        system->fReset();
        system->mLoopLimit = -1;
    }
    for (const tFxChild<tFxMeshSystem>& mesh : mMeshSystems)
    {
        if (!mesh)
        {
            continue;
        }
        mesh->fReset();
    }
    fForEachChildSystem([](tFxSystem& child) { child.fReset(); });
}

// Doesn't delete anything: it stops the looping and lets the particle systems run out, and fUpdate
// removes the system when they report that they are finished.
void tFxSystem::fFinishUp()
{
    mAlive = false;
    mLoop = false;
    mRestarted = false;
    mFinishing = true;
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        system->fFinishUp(true);
    }
    fForEachChildSystem([](tFxSystem& child) { child.fFinishUp(); });
}

void tFxSystem::fUpdate(f32 step)
{
    if (gLockedToParentFixOverride)
    {
        fSetLockedToParentFix(gLockedToParentFix);
    }
    // Comes before the pause test, so a system marked for removal goes even while paused.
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
    // Waits until the children are attached, since fGather would otherwise find none. A file
    // without objects has nothing to wait for and is set up at once.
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
    fApplyAttractorChanges();
    fDropGoneAttractors();
    // Taking off one lifetime keeps the remainder: with a lifetime of 2, a time of 2.05 becomes
    // 0.05. With 3 loops left the count goes 2, 1, 0, and the third end finishes the effect.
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
    // Once finishing, the time runs on past the lifetime, so t is held at 1 and attractors and
    // lights stay at their last sample.
    const f32 t = mTime / mLifetime >= 0.0f ? (mTime / mLifetime > 1.0f ? 1.0f : mTime / mLifetime) : 0.0f;
    for (const tFxChild<tParticleAttractor>& attractor : mAttractors)
    {
        if (!attractor)
        {
            continue;
        }
        attractor->fSample(t);
    }
    for (const tFxChild<tFxAnimatedLight>& light : mLights)
    {
        if (!light)
        {
            continue;
        }
        light->fSample(t);
    }
    if (mFading)
    {
        // A duration of 0 or less ends the fade at once, with emission at 0.
        mFadeElapsed = mFadeDuration > 0.0f ? std::min(mFadeElapsed + step, mFadeDuration) : 0.0f;
        // The remaining share is squared below, so emission drops quickly at first: halfway
        // through, 0.5 x 0.5 leaves a quarter.
        const f32 left = mFadeDuration > 0.0f ? 1.0f - mFadeElapsed / mFadeDuration : 0.0f;
        mFading = mFadeDuration > 0.0f && mFadeElapsed < mFadeDuration;
        for (const tFxChild<tParticleSystem>& system : mParticleSystems)
        {
            if (!system)
            {
                continue;
            }
            system->mEmissionPercent = left * left;
        }
    }
    if ((mAlive && !mFinishing) || mDone)
    {
        return;
    }
    // Starts from true and is cleared by the first live system that isn't finished, so with no
    // particle system left the effect is done at once.
    mDone = true;
    for (const tFxChild<tParticleSystem>& system : mParticleSystems)
    {
        if (!system)
        {
            continue;
        }
        mDone = mDone && system->fIsFinished();
    }
    if (mDone)
    {
        mRemoveable = true;
        // A collected system is only marked as removeable and isn't deleted here.
        if (!mCollected)
        {
            fDelete();
        }
    }
}
} // namespace Ekr::Effects

namespace Ekr::Effects
{
// The file must be loaded already, so the constructor can build the children straight away. The
// caller gets a plain pointer without a reference of its own, or null.
tFxSystem* tFxSystem::fSpawnFxChild(tEntity& parent, const tResourcePtr& file, s32 loopCount, bool localSpace)
{
    if (fLoadedFxFile(file.fGetRawPtr()) == nullptr)
    {
        return nullptr;
    }
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, loopCount, localSpace, false, 0.0f));
    system->fReparentDeferred(&parent);
    return system.fGetRawPtr();
}

// A null path, a missing depot or a path of another kind returns null silently; a file that
// doesn't load also logs a warning. The query waits for the load, which may hold up the caller.
tFxSystem* tFxSystem::fSpawnFxChildFromPath(tEntity& parent, const char* path, s32 loopCount, bool localSpace)
{
    tResourceDepot* depot = fSceneDepot();
    if (path == nullptr || depot == nullptr || !fIsFxPath(path))
    {
        return nullptr;
    }
    const tResourceId id{Rtti::FixedId::tFxFile, tFilePathPtr(fFxCompiledPath(path))};
    tFxSystem* system = fSpawnFxChild(parent, depot->fQueryLoadBlock(id, &parent), loopCount, localSpace);
    if (system == nullptr)
    {
        fLogRaw(0, "Warning: no effect file loads from '%s'\n", id.mPath.fCStr());
    }
    return system;
}

namespace
{
// Scripts learn only whether the effect was spawned and don't get the system itself.
bool fScriptSpawnFx(tEntity* parent, const char* path, s32 loopCount)
{
    return parent != nullptr && tFxSystem::fSpawnFxChildFromPath(*parent, path, loopCount, false) != nullptr;
}
} // namespace

void tFxSystem::fExportScriptInterface(tScriptVm& vm)
{
    vm.fNamespace("Effects").fFunc("SpawnFx", &fScriptSpawnFx);
    // Bound without a constructor: scripts can steer an existing system but can't create one
    // through this class.
    vm.fNamespace("Effects").fBind(
        "FxSystem", tScriptDerivedClass<tFxSystem, tEntity, tScriptNoConstructor<tFxSystem>>(vm.fVm())
                        .fFunc("FastForward", &tFxSystem::fFastForward)
                        .fFunc("Pause", &tFxSystem::fPause)
                        .fFunc("Reset", &tFxSystem::fReset)
                        .fFunc("FinishUp", &tFxSystem::fFinishUp)
                        .fFunc("FadeEmissionRateOutOverTime", &tFxSystem::fFadeEmissionRateOutOverTime)
                        .fFunc("SetLoop", &tFxSystem::fSetLoop)
                        .fFunc("Alive", &tFxSystem::fAlive)
                        .fFunc("Removeable", &tFxSystem::fRemoveable)
                        .fFunc("SetEmissionPercent", &tFxSystem::fSetEmissionPercent)
                        .fFunc("EnableAttractor", &tFxSystem::fEnableAttractor)
                        .fFunc("OverrideSystemAlpha", &tFxSystem::fOverrideSystemAlpha));
    Gui::tScreenSpaceFxSystem::fExportScriptInterface(vm);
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
