#pragma once

// The game's named effects: a row of the effects table ("DataTables/Effects.tab") says which scene
// file to spawn and where, which sound to post and which to post when the effect is gone, how
// hard nearby cameras shake and pads rumble, and whether the target also hears of it as a logic
// event. Game code plays an effect by name on a target through `fPlayEffect`, scripts through
// the global "GameEffects" ("PlayEffect"). One instance, main thread only; the engine tick runs
// `fUpdate` once a frame.

#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/fx/tGameEffectRef.hpp"
#include "engine/fx/tGameEffectsListener.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "engine/scene/events/tEventContext.hpp"

#include <functional>
#include <memory>
#include <string>

namespace Ekr
{
class tAudioSource;
class tEntity;
class tScriptVm;
namespace lip
{
struct tDataTable;
} // namespace lip

struct tGameEffectParams
{
    // The world matrix to play at; null for the attach entity's.
    const Math::tMat3f* mTransform = nullptr;
    // Where "AttachTo" is searched; null for the target.
    tEntity* mAttachRoot = nullptr;
    // Moved under the attach point and made the effect's parent.
    tEntity* mSpawnParent = nullptr;
    // The table of "DataTables/EffectsMap.tab" that renames effects.
    tStringPtr mMapKey;
    // The row's "MinBlendStrength" must not be above it.
    f32 mBlendStrength = 2.0f;
    // Nothing spawns; sound, shake, rumble and the logic event still happen.
    u32 mNoSpawn = 0;
    // Index into the surface names; -1 for "DEFAULT".
    s32 mSurface = -1;
    // Column of a variation table; -1 draws one.
    s32 mVariation = -1;
    // Both or neither: the directions the spawned effect is turned by.
    const Math::tVec3f* mForward = nullptr;
    const Math::tVec3f* mUp = nullptr;
    // Every spawned effect entity is appended (null when nothing spawned).
    tGrowableArray<tEntity*>* mSpawned = nullptr;
};

// The names the game gives the surfaces that variation tables have rows for.
struct tGameEffectSurfaceNames
{
    u32 mCount = 0;
    s32 (*mNameToIndex)(const tStringPtr& name) noexcept = nullptr;
    const tStringPtr& (*mIndexToName)(u32 index) noexcept = nullptr;
};

// What the target of an effect with "LogicEvent" is handed with the event. The parameters are
// the caller's, valid while the event is handled.
class tGameEffectEventContext : public tEventContext
{
public:
    static constexpr Rtti::tClassId cClassId = 0x6E3A2F51;
    static Rtti::tClassId fKindClassId() noexcept { return cClassId; }

    Rtti::tClassId fClassId() const noexcept override { return cClassId; }
    u32 fSize() const noexcept override { return 28; }
    tEventContext* fQueryDerived(Rtti::tClassId id) noexcept override
    {
        return id == cClassId || id == tEventContext::cClassId ? this : nullptr;
    }

    const tGameEffectParams* mParams = nullptr;
    tRefCounterPtr<tAudioSource> mAudioSource;
    tStringPtr mAudioEvent;
    tPersistentGameEffectPtr mPersistent;
};

// A sound to stop once the spawned effect has left the scene graph.
struct tGameEffectStop
{
    tStringPtr mEvent;
    tRefCounterPtr<tEntity> mEffect;
    tRefCounterPtr<tAudioSource> mAudioSource;
};

class tGameEffects
{
public:
    static tGameEffects& fInstance();

    tGameEffects() noexcept;
    ~tGameEffects();
    tGameEffects(const tGameEffects&) = delete;
    tGameEffects& operator=(const tGameEffects&) = delete;

    // Binds the effects file (table 0 the effects, the others variation tables) and the map file
    // (may be null), keeps the surface names and the two ids (0xFFFFFFFF for none), and listens
    // to loaded animation packs and to the depot's reloads. A second call replaces the first.
    void fSetup(const tResourcePtr& effectsFile, const tResourcePtr& mapFile, const tGameEffectSurfaceNames& surfaces,
                u32 logicEventId, u32 keyFrameEventTag);
    // Back to the state before `fSetup`: files, listeners, stop records and the perma list let go.
    void fShutdown();
    bool fIsSetUp() const noexcept { return mEffects != nullptr; }

    // Plays the effect on the target; the last spawned effect entity, or null. Nothing plays for
    // a null target, an orientation given on one side only, an unknown name or a blend strength
    // below the row's.
    tEntity* fPlayEffect(tEntity* target, const tStringPtr& name, const tGameEffectParams& params);
    tEntity* fPlayEffect(tEntity* target, const tStringPtr& name) { return fPlayEffect(target, name, {}); }
    // The name is a row of the effects table.
    bool fIsEffect(const tStringPtr& name);

    // Every scene file the effect may spawn (a variation table's rows up to their first empty
    // cell); an unknown name is logged (at `Gameplay_GameEffects_ErrorMissingPreloadEffect`)
    // and skipped.
    void fPreloadEffect(const tStringPtr& name, const std::function<void(const tFilePathPtr&)>& callback);
    void fPreloadEffectInto(const tStringPtr& name, tResourceLoadList& list);
    // With `Resources_Perma_GameEffects` on, every scene file of every effect and variation
    // table joins the perma list.
    void fPreloadAll();
    const tResourceLoadList* fPermaList() const noexcept { return mPermaList.get(); }

    // The scene file of a row's "Ekrml" value: the value itself, or a cell of the variation table
    // it names (the surface's row, else "DEFAULT"; the asked or a drawn column, else the nearest
    // filled cell to its left).
    tFilePathPtr fEffectFilePath(const tStringPtr& value, const tGameEffectParams& params);

    // Steps the stop records: each follows its effect and posts its stop event once the effect
    // has left the scene graph.
    void fUpdate();
    u32 fStopCount() const noexcept { return mStops.fCount(); }

    // The players, refilled at each level start.
    void fClearListeners() noexcept { mListeners.fSetCount(0); }
    void fAddListener(tGameEffectsListener* listener);
    void fRemoveListener(const tGameEffectsListener* listener) noexcept;
    u32 fListenerCount() const noexcept { return mListeners.fCount(); }

    // The effects the animations of a loaded pack play join the perma list.
    void fOnAnimPackLoaded(const lip::tAnimPackFile& pack);
    // The effects file, rebound when the depot reloaded it.
    void fOnDepotReload();

    // The script class "tGameEffects" ("PlayEffect"(entity, name) -> entity) and the global
    // "GameEffects" bound to the instance.
    static void fExportScriptInterface(tScriptVm& vm);
    static void fRegisterScriptExporter() noexcept;

private:
    const lip::tDataTable* fEffectsTable();
    tResourceDepot* fDepot() const noexcept;

    tGrowableArray<tGameEffectsListenerPtr> mListeners;
    Anim::tPackLoadedNotifier::tListener mPackListener;
    std::unique_ptr<tResourceLoadList> mPermaList;
    tRefCounterPtr<tDataTableViewBase> mEffects;
    tRefCounterPtr<tDataTableViewBase> mMap;
    tGameEffectSurfaceNames mSurfaces;
    u32 mLogicEventId = 0xFFFFFFFF;
    u32 mKeyFrameEventTag = 0xFFFFFFFF;
    tGrowableArray<tGameEffectStop> mStops;
    // Under `Debug_Effects_PrintNamesWhenPlayed`: the spawned effects not yet seen with particles.
    struct tWatchedEffect
    {
        tStringPtr mName;
        std::string mTarget;
        tEntityWeakPtr mEntity;
    };
    tGrowableArray<tWatchedEffect> mWatched;
    tResourceDepot::tDepotObserver mDepotObserver;
    tResourceDepot* mObservedDepot = nullptr;
};
} // namespace Ekr
