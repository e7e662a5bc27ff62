#pragma once

// The effect-system entity: one playing effect, the parent of the particle systems, mesh
// systems, attractors and lights its file spawns and of any effect systems placed below it.
// Script class "FxSystem" of namespace "Effects".
//
// Built from an effect file, it spawns the file's definitions as its children, sorts them into
// particle systems, attractors, mesh systems and animated lights and drives them from one clock:
// the effect time, which runs from 0 to the file's lifetime (5 s while no file has loaded) and
// loops a given number of times or for ever. Once it stops looping its particle systems finish
// and it deletes itself when the last one has, unless a group holds it.
//
// It keeps the flags that groups and scripts change (alive, removable, loop, paused, the
// collected marker of a group holding it, finishing) and hands pause, reset and finish-up down
// to the effect systems below it. At its update on the main thread a removable system that no
// group holds deletes its entity.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/fx/tFxChild.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tStateableEntity.hpp"

#include <memory>

namespace Ekr
{
class tScriptVm;
}

namespace Ekr::lip
{
struct tSceneLODSettings;
}

namespace Ekr::Effects
{
class tParticleSystem;
class tParticleAttractor;
class tFxMeshSystem;
class tFxAnimatedLight;

class tFxSystem : public tStateableEntity
{
public:
    static const tLogicClassToken cClassToken;
    static constexpr f32 cDefaultLifetime = 5.0f;

    tFxSystem() noexcept;
    ~tFxSystem() override;
    // Plays the effect file `loopCount` times (0 and 1 once, negative for ever) from
    // `startTime` seconds. The children are spawned at once when the file has loaded, else at
    // the first update after it has.
    tFxSystem(const tResourcePtr& file, s32 loopCount, bool localSpace, bool systemSwitch, f32 startTime);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fActST(f32 step) override { fUpdate(step); }
    // Orphaned (moved below the scene graph's root when its parent goes without it): winds down
    // (unless finishing or over already), runs on and keeps its world placement. The system
    // still goes with its parent by default: levels unload by deleting their entity.
    void fMoveToSceneRoot() override;
    // With the state's bit in the mask: follows its parent again from where it was placed and
    // plays on; without it, unless paused, finishes up.
    void fStateMaskEnable(s32 state) override;
    // Switched on after being off, the parent-relative matrix saved at spawn is restored.
    void fSetLockedToParentFix(bool follow);

    // Stores the flag and passes it on.
    void fPause(bool paused);
    // Alive again, from the start, with what it spawned.
    void fReset();
    // Stops looping and winds down with what it spawned: no longer alive, finishing.
    void fFinishUp();
    // The update: a removable system whose collected marker is clear deletes its entity.
    void fUpdate(f32 step);

    bool fAlive() const noexcept { return mAlive; }
    bool fRemoveable() const noexcept { return mRemoveable; }
    void fSetRemoveable(bool removeable) noexcept { mRemoveable = removeable; }
    bool fLoop() const noexcept { return mLoop; }
    void fSetLoop(bool loop) noexcept { mLoop = loop; }
    bool fPaused() const noexcept { return mPaused; }
    bool fFinishing() const noexcept { return mFinishing; }
    bool fCollected() const noexcept { return mCollected; }
    void fSetCollected(bool collected) noexcept { mCollected = collected; }
    // Seconds into the current play-through.
    f32 fTime() const noexcept { return mTime; }
    f32 fLifetime() const noexcept { return mLifetime; }
    s32 fLoopsLeft() const noexcept { return mLoopsLeft; }
    // Every particle system has finished.
    bool fDone() const noexcept { return mDone; }
    // Stops a running fade, then hands the percent (1 full) to the particle and mesh systems.
    void fSetEmissionPercent(f32 percent);
    // Moves the effect time on (to 0 past the lifetime) and sets every particle and mesh
    // system's time to it.
    void fFastForward(f32 seconds);
    // Fades the particle systems' emission out, as (1 - elapsed / duration) squared.
    void fFadeEmissionRateOutOverTime(f32 seconds);
    bool fFading() const noexcept { return mFading; }
    f32 fEmissionPercent() const noexcept { return mEmissionPercent; }
    // Queues, for each particle system of the name (empty: all) and each attractor of the
    // attractor name, whether the attractor stops acting on it (true) or acts again (false);
    // the next update applies additions, then removals.
    void fEnableAttractor(const char* attractor, bool ignore, const char* system);
    u32 fPendingAttractorChanges() const noexcept { return mAddIgnores.fCount() + mRemoveIgnores.fCount(); }
    // The tint of each particle system of the name (empty: all) becomes (1, 1, 1, alpha).
    void fOverrideSystemAlpha(f32 alpha, const char* system);
    // The placement's level-of-detail settings, given to every renderable the effect spawns
    // when the settings reach its children.
    void fSetLodSettings(const lip::tSceneLODSettings& lod);

    const tFxChildList<tParticleSystem>& fParticleSystems() const noexcept { return mParticleSystems; }
    const tFxChildList<tParticleAttractor>& fAttractors() const noexcept { return mAttractors; }
    const tFxChildList<tFxMeshSystem>& fMeshSystems() const noexcept { return mMeshSystems; }
    const tFxChildList<tFxAnimatedLight>& fLights() const noexcept { return mLights; }

    // An effect system playing the file, attached below the parent (deferred in a scene graph);
    // null when the file is not a loaded effect.
    static tFxSystem* fSpawnFxChild(tEntity& parent, const tResourcePtr& file, s32 loopCount,
                                    bool localSpace = false);
    // The same for the effect file at the path (source or compiled name) from the scene depot;
    // null, with a log line, when none loads from it.
    static tFxSystem* fSpawnFxChildFromPath(tEntity& parent, const char* path, s32 loopCount,
                                            bool localSpace);
    // The first effect system of the tree (the entity, then its children's subtrees in order)
    // is made removable and finishes up; null when the tree holds none.
    static tFxSystem* fFinishUpTree(tEntity& entity);
    // Played on a canvas: the start-up switch on, no level-of-detail reduction, and the
    // particle systems out of the scene's spatial sets (the 3-D scene does not draw them).
    void fSetScreenSpace();

    // "FxSystem" and "PausedFx" in namespace "Effects", and "SpawnFx"(entity, path, loops): the
    // effect file at the path (source or compiled name) loaded from the scene depot and played
    // below the entity; true when it plays.
    static void fExportScriptInterface(tScriptVm& vm);
    static void fRegisterScriptExporter() noexcept;

private:
    // Each effect system directly below, each with what is below it.
    template <typename tVisit>
    void fForEachChildSystem(tVisit&& visit);

    // Spawns the file's definitions below the system once it has loaded; true when it has.
    bool fBuildChildren();
    // Sorts the direct children into the four lists and picks the start time.
    void fGather();
    // Hands loops, lifetime, attractors, pause and emission to the children and warms them up.
    void fApplySettings();

    // A particle system and an attractor, by their places in the lists.
    struct tAttractorChange
    {
        u32 mSystem;
        u32 mAttractor;
    };
    // Visits each particle system whose name is `name` (every one when empty).
    template <typename tVisit>
    void fForEachNamedSystem(const char* name, tVisit&& visit);
    void fApplyAttractorChanges();
    // Counted references to the attractors still alive, for the particle and mesh systems.
    tGrowableArray<tRefCounterPtr<tParticleAttractor>> fLiveAttractors() const;
    // Hands the live attractors on again once one has gone.
    void fDropGoneAttractors();
    // A reloaded file: the children go at once and are spawned, gathered and set up again.
    static void fOnFileReloaded(void* system, tResource& file, u32 success);

    tResourcePtr mFile;
    tResource::tObserver mReloadObserver{this, &fOnFileReloaded};
    Math::tMat3f mSavedLocal = Math::tMat3f::cIdentity;
    tGrowableArray<tAttractorChange> mAddIgnores;
    tGrowableArray<tAttractorChange> mRemoveIgnores;
    f32 mFadeDuration = 1.0f;
    f32 mFadeElapsed = 0.0f;
    bool mFading = false;
    bool mScreenSpace = false;
    std::unique_ptr<lip::tSceneLODSettings> mLod;
    tFxChildList<tParticleSystem> mParticleSystems;
    tFxChildList<tParticleAttractor> mAttractors;
    tFxChildList<tFxMeshSystem> mMeshSystems;
    tFxChildList<tFxAnimatedLight> mLights;
    u32 mLiveAttractorCount = 0;
    f32 mLifetime = cDefaultLifetime;
    f32 mStartTime = 0.0f;
    f32 mEmissionPercent = 1.0f;
    s32 mLoopsLeft = 1;
    bool mLocalSpace = false;
    bool mSystemSwitch = false;
    bool mChildrenBuilt = false;
    bool mSettingsApplied = false;
    bool mRestarted = false;
    bool mDone = false;
    f32 mTime = 0.0f;
    bool mAlive = true;
    bool mRemoveable = false;
    bool mLoop = false;
    bool mPaused = false;
    bool mCollected = false;
    bool mFinishing = false;
};
} // namespace Ekr::Effects
