/*
 * Plays rows of the effects table as spawned entities, sounds, logic events and feedback to
 * listeners. The table files are bound by fSetup, and until then no name resolves. Playing and
 * preloading read a row through the same column caches, but playing picks one file from a
 * variation table while preloading walks its rows into a load list. Playing can leave records
 * behind, for a sound to stop or a debug line to print, and fUpdate steps these until they are
 * done.
 */
#include "engine/fx/tGameEffects.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/fx/tParticleList.hpp"
#include "engine/fx/tParticleSystem.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr
{
namespace
{
tDevVarBool gPermaGameEffects("Resources_Perma_GameEffects", false);
tDevVarBool gNoEffectAudio("Perf_Audio_GameAndAnimEffects", false);
// Each play writes a line naming the effect, its target, the file spawned and where, a line for
// each listener's camera it shakes, and a line once the spawned effect shows its first particles.
tDevVarBool gPrintNamesWhenPlayed("Debug_Effects_PrintNamesWhenPlayed", false);

// The report level of a preload that names no effect.
const tEnumNames& fReportLevels()
{
    static const char* const cNames[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames names("", cNames, 4);
    return names;
}
tDevVarEnum& fMissingPreloadReport()
{
    // Starts at index 2, "Warning". The names are a static of their own function, so they are
    // built before this variable refers to them.
    static tDevVarEnum report("Gameplay_GameEffects_ErrorMissingPreloadEffect", 2, fReportLevels());
    return report;
}

// Stands for "no id", both for the logic event and for the key frame event tag.
constexpr u32 cNone = 0xFFFFFFFF;
constexpr u32 cPreloadPriority = 4;

// The effects table's columns; a column the table lacks reads as 0, false or "".
enum tColumn : u32
{
    cEkrml,
    cAttachTo,
    cAudioEvent,
    cAudioEventStop,
    cEffectAsAudioSource,
    cLogicEvent,
    cPersistent,
    cPositionOnce,
    cDontFrustumCull,
    cMinBlendStrength,
    cCameraShake,
    cCameraShakeTime,
    cCameraShakeMaxDist,
    cRumble,
    cRumbleTime,
    cRumbleDecay,
    cRumbleMix,
    cRumbleMaxDistance,
    cRumbleFallOff,
    cColumnCount
};
// Indexed by tColumn, so names and enumerators must keep the same order. A name out of place would
// make a row read another column's cells without any error.
constexpr const char* cColumnNames[cColumnCount] = {
    "Ekrml",      "AttachTo",   "AudioEvent", "AudioEventStop", "EffectAsAudioSource", "LogicEvent",      "Persistent",
    "PositionOnce", "DontFrustumCull", "MinBlendStrength", "CameraShake", "CameraShakeTime", "CameraShakeMaxDist",
    "Rumble",     "RumbleTime", "RumbleDecay", "RumbleMix",     "RumbleMaxDistance",   "RumbleFallOff"};

// One row of the effects table, read through cached column indexes.
class tEffectRow
{
public:
    // Keeps a reference to the table and does not check the row, so the caller must have found the
    // row first and must not keep this object beyond the table. The caches need cColumnCount
    // entries.
    tEffectRow(const lip::tDataTable& table, s32 row, tDataTableColCache* caches) noexcept
        : mTable(table), mRow(row), mCaches(caches)
    {
    }
    const lip::tDataTableCellArray* fCells(tColumn column) const
    {
        return mTable.fColumn(mCaches[column].fIndex(mTable, tStringPtr(cColumnNames[column])));
    }
    tStringPtr fString(tColumn column) const
    {
        const lip::tDataTableCellArray* cells = fCells(column);
        return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(mRow)) : tStringPtr("");
    }
    f32 fFloat(tColumn column) const
    {
        const lip::tDataTableCellArray* cells = fCells(column);
        return cells != nullptr ? cells->fReadF32(static_cast<u32>(mRow)) : 0.0f;
    }
    // Either reading is enough, so a flag column may hold booleans or numbers.
    bool fFlag(tColumn column) const
    {
        const lip::tDataTableCellArray* cells = fCells(column);
        return cells != nullptr && (cells->fReadBool(static_cast<u32>(mRow)) || cells->fReadF32(static_cast<u32>(mRow)) != 0.0f);
    }

private:
    const lip::tDataTable& mTable;
    s32 mRow;
    tDataTableColCache* mCaches;
};

// Shared by all rows read in this file, one entry per tColumn value.
tDataTableColCache gColumns[cColumnCount];

// A cell of a variation table as a path: string and path columns both do.
tFilePathPtr fCellPath(const lip::tDataTable& table, u32 row, u32 column)
{
    const lip::tDataTableCellArray* cells = table.fColumn(static_cast<s32>(column));
    // A missing column gives the same empty path as an empty cell, so callers need only one test.
    if (cells == nullptr)
    {
        return tFilePathPtr();
    }
    // The text reading goes first, and the path reading is used only when it comes back empty.
    const tStringPtr text = cells->fReadStringPtr(row);
    return text.fEmpty() ? cells->fReadFilePathPtr(row) : tFilePathPtr(text.fView());
}

// The live particles of the particle systems at and below the entity.
u32 fParticlesBelow(tEntity& entity)
{
    // Adds the entity's own system, if it is one, to the sums of its children, found by recursion.
    u32 count = 0;
    if (const Effects::tParticleSystem* system = fLogicCast<Effects::tParticleSystem>(&entity))
    {
        count += system->fList().fParticleCount();
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        count += fParticlesBelow(*entity.fChild(i));
    }
    return count;
}

// An entity waiting to be added or reparented counts as in the scene. Otherwise fUpdate could take
// an effect spawned moments ago for one that has left, and stop its sound at once.
bool fInScene(const tEntity& entity) noexcept
{
    return entity.fSceneGraph() != nullptr || entity.fIsAddPending() || entity.fIsReparentWaiting();
}
} // namespace

tGameEffects& tGameEffects::fInstance()
{
    // Never destroyed: the notifiers it listens to may be gone before it at exit; the
    // application lets go of what it holds through `fShutdown`.
    static auto* instance = new tGameEffects;
    return *instance;
}

tGameEffects::tGameEffects() noexcept
    : mPackListener(this, [](void* self, const lip::tAnimPackFile* pack)
                    { static_cast<tGameEffects*>(self)->fOnAnimPackLoaded(*pack); })
{
    mDepotObserver.mUser = this;
    mDepotObserver.mCallback = [](void* self, tResourceDepot&) { static_cast<tGameEffects*>(self)->fOnDepotReload(); };
}

// Serves objects built directly, since the shared instance is not destroyed.
tGameEffects::~tGameEffects()
{
    fShutdown();
}

// Prefers the depot that holds the bound effects file and falls back to the scene depot, so the
// result can change once mEffects is set or released.
tResourceDepot* tGameEffects::fDepot() const noexcept
{
    tResourceDepot* depot = mEffects && mEffects->fResource() ? mEffects->fResource()->fDepot() : nullptr;
    return depot != nullptr ? depot : fSceneDepot();
}

void tGameEffects::fSetup(const tResourcePtr& effectsFile, const tResourcePtr& mapFile,
                          const tGameEffectSurfaceNames& surfaces, u32 logicEventId, u32 keyFrameEventTag)
{
    // Drops the earlier binding first, so a second setup does not leave the old observer or load
    // list in place.
    fShutdown();
    mEffects = new tDataTableViewBase(effectsFile, 0);
    // Has to come after mEffects is set, because fDepot looks at that file first. Without a depot
    // there is no perma list, and the preloads that fill it do nothing.
    if (tResourceDepot* depot = fDepot())
    {
        mPermaList = std::make_unique<tResourceLoadList>(*depot);
        depot->fAddDepotObserver(mDepotObserver);
        // Remembered so that fShutdown leaves the very depot that was joined, even if fDepot would
        // answer with another by then.
        mObservedDepot = depot;
    }
    if (mapFile)
    {
        mMap = new tDataTableViewBase(mapFile, 0);
    }
    mSurfaces = surfaces;
    mLogicEventId = logicEventId;
    mKeyFrameEventTag = keyFrameEventTag;
    Anim::fPackLoadedNotifier().fConnect(&mPackListener);
}

// Also runs at the start of fSetup and from the destructor, so it must cope with nothing being set
// up.
void tGameEffects::fShutdown()
{
    Anim::fPackLoadedNotifier().fDisconnect(&mPackListener);
    if (mObservedDepot != nullptr)
    {
        mObservedDepot->fRemoveDepotObserver(mDepotObserver);
        mObservedDepot = nullptr;
    }
    mStops.fSetCount(0);
    mListeners.fSetCount(0);
    mMap.fRelease();
    mEffects.fRelease();
    mPermaList.reset();
    mSurfaces = {};
    mLogicEventId = cNone;
    mKeyFrameEventTag = cNone;
}

// Null while no effects file is bound; lookups by name then end as they do for an unknown name.
const lip::tDataTable* tGameEffects::fEffectsTable()
{
    return mEffects ? &mEffects->fTable() : nullptr;
}

void tGameEffects::fAddListener(tGameEffectsListener* listener)
{
    mListeners.fPushBack(tGameEffectsListenerPtr(listener));
}

void tGameEffects::fRemoveListener(const tGameEffectsListener* listener) noexcept
{
    // Runs from the end so that an erase does not shift entries still to be visited. It does not
    // stop at the first match, so a listener added twice is removed twice.
    for (u32 index = mListeners.fCount(); index-- > 0;)
    {
        if (mListeners[index].fGetRawPtr() == listener)
        {
            mListeners.fEraseOrdered(index);
        }
    }
}

tFilePathPtr tGameEffects::fEffectFilePath(const tStringPtr& value, const tGameEffectParams& params)
{
    // With no effects file there are no variation tables to search, so the value is taken as a
    // path.
    if (value.fEmpty() || !mEffects)
    {
        return tFilePathPtr(value.fView());
    }
    const lip::tDataTableFile& file = mEffects->fFile();
    const lip::tDataTable* variations = file.fFindTable(value);
    // Table 0 is the effects table itself, so a value that happens to match its name is still a
    // path and not a set of variations.
    if (variations == nullptr || file.fFindTableIndex(value) == 0)
    {
        return tFilePathPtr(value.fView());
    }
    tStringPtr surface("DEFAULT");
    // An index of -1, one past the count, or a missing name function keeps "DEFAULT".
    if (params.mSurface >= 0 && static_cast<u32>(params.mSurface) < mSurfaces.mCount && mSurfaces.mIndexToName != nullptr)
    {
        surface = mSurfaces.mIndexToName(static_cast<u32>(params.mSurface));
    }
    s32 row = variations->fRowIndex(surface);
    if (row < 0)
    {
        row = variations->fRowIndex(tStringPtr("DEFAULT"));
    }
    // An empty path is not a failure for fPlayEffect: the effect spawns nothing but still sends
    // its sound, event and feedback.
    if (row < 0 || variations->fColCount() == 0)
    {
        return tFilePathPtr();
    }
    const u32 last = variations->fColCount() - 1;
    u32 column = 0;
    if (params.mVariation != -1)
    {
        // Too large a column lands on the last one: 7 in a table of three columns gives 2. The
        // cast to unsigned sends negative values other than -1 there as well.
        column = std::min(static_cast<u32>(params.mVariation), last);
    }
    else
    {
        // Rounded over [-0.49, c + 0.49): every column gets an equal share of the draw.
        const f32 r = tRandom::fObjectiveRand().fFloatZeroToOne();
        const f32 low = -0.49f;
        const f32 high = static_cast<f32>(last) + 0.49f;
        // With three columns, last is 2 and the span is 2.98. A draw of 0.5 gives 1.49 + 0.01 =
        // 1.5, so column 1; a draw of 0 gives 0.01, column 0; a draw of 1 would give 2.99, column
        // 2.
        const f32 drawn = std::floor(r * (high - low) + low + 0.5f);
        column = static_cast<u32>(std::clamp(drawn, 0.0f, static_cast<f32>(last)));
    }
    // Starting one above the column and decrementing in the test lets the unsigned counter reach 0
    // without wrapping: column 2 tries cells 2, 1 and 0.
    for (u32 at = column + 1; at-- > 0;)
    {
        tFilePathPtr path = fCellPath(*variations, static_cast<u32>(row), at);
        if (!path.fEmpty())
        {
            return path;
        }
    }
    return tFilePathPtr();
}

bool tGameEffects::fIsEffect(const tStringPtr& name)
{
    const lip::tDataTable* table = fEffectsTable();
    return table != nullptr && !name.fEmpty() && table->fRowIndex(name) >= 0;
}

// Rejects what cannot play before anything has a side effect, then works in a fixed order: logic
// event, spawning, sound, listeners. The target therefore hears of the effect before its entity
// exists.
tEntity* tGameEffects::fPlayEffect(tEntity* target, const tStringPtr& effectName, const tGameEffectParams& params)
{
    // The two direction pointers are compared by whether they are set, because the spawn below
    // tests only mForward and then dereferences both.
    if (target == nullptr || (params.mForward == nullptr) != (params.mUp == nullptr))
    {
        return nullptr;
    }
    tStringPtr name = effectName;
    // Renames at most once: the new name is column 0 of the matching row and is not looked up in
    // the map again. An unknown key or a name without a row leaves the name as it was.
    if (mMap && !params.mMapKey.fEmpty())
    {
        if (const lip::tDataTable* map = mMap->fFile().fFindTable(params.mMapKey))
        {
            const s32 mapped = map->fRowIndex(name);
            if (mapped >= 0)
            {
                name = map->fReadString(mapped, 0);
            }
        }
    }
    const lip::tDataTable* table = fEffectsTable();
    const s32 rowIndex = table != nullptr ? table->fRowIndex(name) : -1;
    if (rowIndex < 0)
    {
        return nullptr;
    }
    const tEffectRow row(*table, rowIndex, gColumns);
    // A row asking for 0.5 is refused at 0.4 and plays at 0.5. A table without the column reads 0,
    // which the default strength of 2 passes.
    if (row.fFloat(cMinBlendStrength) > params.mBlendStrength)
    {
        return nullptr;
    }

    // Chosen once, ahead of the attach loop, so a drawn variation is the same at every attach
    // point.
    const tFilePathPtr path = fEffectFilePath(row.fString(cEkrml), params);
    const tStringPtr attachTo = row.fString(cAttachTo);
    const tStringPtr audioEvent = row.fString(cAudioEvent);
    const tStringPtr audioEventStop = row.fString(cAudioEventStop);
    const bool positionOnce = row.fFlag(cPositionOnce);
    tGameEffectFeedback feedback;
    feedback.mFrustumTest = row.fFlag(cDontFrustumCull) ? 0 : 1;
    feedback.mRumble = {row.fFloat(cRumble),    row.fFloat(cRumbleTime),        row.fFloat(cRumbleDecay),
                        row.fFloat(cRumbleMix), row.fFloat(cRumbleMaxDistance), row.fFloat(cRumbleFallOff)};
    feedback.mShakeAmplitude = row.fFloat(cCameraShake);
    feedback.mShakeTime = row.fFloat(cCameraShakeTime);
    feedback.mShakeMaxDistance = row.fFloat(cCameraShakeMaxDist);

    tPersistentGameEffectPtr persistent;
    // A persistent effect carries its own copy of the feedback in an object that goes to the
    // target and to the listeners, so changes made through one are seen by the others.
    if (row.fFlag(cPersistent))
    {
        persistent = new tPersistentGameEffect;
        persistent->mFeedback = feedback;
    }
    tRefCounterPtr<tAudioSource> audio;
    // Created before the logic event so that the target receives the source in the context.
    // Without this flag, the sound event's name is only passed on there and nothing is posted
    // here.
    if (!gNoEffectAudio && row.fFlag(cEffectAsAudioSource) && !audioEvent.fEmpty())
    {
        audio = new tAudioSource(name.fCStr());
    }
    if (row.fFlag(cLogicEvent) && mLogicEventId != cNone)
    {
        // The context points at the caller's parameters and does not copy them, so a handler must
        // not keep that pointer after it returns.
        const tRefCounterPtr<tGameEffectEventContext> context(new tGameEffectEventContext);
        context->mParams = &params;
        context->mAudioSource = audio;
        context->mAudioEvent = audioEvent;
        context->mPersistent = persistent;
        target->fHandleLogicEvent(tLogicEvent(mLogicEventId, context.fGetRawPtr()));
    }

    tEntity* root = params.mAttachRoot != nullptr ? params.mAttachRoot : target;
    tGrowableArray<tEntity*> attachPoints;
    if (!attachTo.fEmpty())
    {
        root->fAllChildrenWithName(attachTo, attachPoints, true);
    }
    // A row whose "AttachTo" matches nothing plays at the root instead of being dropped, so the
    // loop below runs at least once.
    if (attachPoints.fCount() == 0)
    {
        attachPoints.fPushBack(root);
    }
    // Both outlive the loop and end up describing the last attach point. The sound, the feedback
    // position and the return value come from that one, however many entities were spawned.
    tEntity* spawned = nullptr;
    Math::tMat3f world = Math::tMat3f::cIdentity;
    for (tEntity* attach : attachPoints)
    {
        world = params.mTransform != nullptr ? *params.mTransform : attach->fGetMatrix();
        tSceneGraph* scene = attach->fSceneGraph();
        // Under the scene root the effect does not follow the attach entity when that moves. An
        // attach entity outside a scene has no such root, so the effect stays below it.
        tEntity* parent = positionOnce && scene != nullptr ? &scene->fRootEntity() : attach;
        if (params.mSpawnParent != nullptr)
        {
            params.mSpawnParent->fReparentDeferred(parent);
            parent = params.mSpawnParent;
        }
        // Cleared for each attach point, so mSpawned gets one entry per point, null where nothing
        // spawned, and its entries line up with the points.
        spawned = nullptr;
        if (params.mNoSpawn == 0 && !path.fEmpty())
        {
            spawned = params.mForward != nullptr
                          ? parent->fSpawnChildAt(path, world.fTranslation(), *params.mForward, *params.mUp)
                          : parent->fSpawnChild(path);
        }
        if (spawned != nullptr)
        {
            // A child of the root takes no place from an attach entity, so it is moved to the
            // world matrix. Children of an attach entity or of mSpawnParent are not moved here.
            if (scene != nullptr && parent == &scene->fRootEntity())
            {
                spawned->fMoveToXForm(world);
            }
            if (positionOnce)
            {
                spawned->fSetLockedToParent(false);
            }
        }
        if (params.mSpawned != nullptr)
        {
            params.mSpawned->fPushBack(spawned);
        }
    }

    if (audio)
    {
        // The source is put in place before the event is posted, so that the sound starts at the
        // effect and not at the source's initial position.
        audio->fMoveToXForm(world);
        audio->fUpdatePosition();
        audio->fPostEventByName(audioEvent);
        // The record holds counted references, so fUpdate can still read the effect's matrix and
        // scene state after it has left the scene. Without a spawned entity there is nothing whose
        // end could trigger the stop event.
        if (spawned != nullptr && !audioEventStop.fEmpty())
        {
            mStops.fPushBack(tGameEffectStop{audioEventStop, tRefCounterPtr<tEntity>(spawned), audio});
        }
    }
    const Math::tVec3f position = world.fTranslation();
    if (gPrintNamesWhenPlayed)
    {
        fLogRaw(LOG_GROUP_NONE, "Game effect '%s' played on '%s': %s at (%.3f, %.3f, %.3f)%s%s\n", name.fCStr(),
                target->fGetName(), path.fEmpty() ? "no file" : path.fCStr(), double(position.x),
                double(position.y), double(position.z), audio ? ", sound " : "", audio ? audioEvent.fCStr() : "");
    }
    if (gPrintNamesWhenPlayed && spawned != nullptr)
    {
        // Holds the entity weakly, so debug printing does not prolong the effect, and takes the
        // target's name as a string because the target may be gone when the line is printed.
        mWatched.fPushBack(tWatchedEffect{name, target->fGetName(), tEntityWeakPtr(spawned)});
    }
    for (u32 index = 0; index < mListeners.fCount(); ++index)
    {
        tGameEffectsListener* const listener = mListeners[index].fGetRawPtr();
        if (listener == nullptr)
        {
            continue;
        }
        // Persistent feedback is handed over for the listener to keep applying; other feedback is
        // applied once, here. All listeners get the same persistent object, not one each.
        if (persistent)
        {
            persistent->mFeedback.mTarget.fReset(target);
            persistent->mFeedback.mSource.fReset(nullptr);
            listener->fAddPersistentEffect(persistent.fGetRawPtr());
        }
        else
        {
            // The result scales what is printed: an amplitude of 2 and a time of 1 with a result
            // of 0.5 are logged as 1.000 for 0.500 s.
            const f32 shook = listener->fEffectViewer(target).fApplyFeedback(feedback, position, false, 1.0f);
            if (gPrintNamesWhenPlayed && shook > 0.0f)
            {
                fLogRaw(LOG_GROUP_NONE,
                        "Game effect '%s' shakes the camera of listener %u by %.3f for %.3f s\n",
                        name.fCStr(), index, double(feedback.mShakeAmplitude * shook),
                        double(feedback.mShakeTime * shook));
            }
        }
    }
    return spawned;
}

void tGameEffects::fUpdate()
{
    // Goes backwards, as does the loop below, so that an erase only disturbs entries already
    // visited.
    for (u32 index = mWatched.fCount(); index-- > 0;)
    {
        tWatchedEffect& watched = mWatched[index];
        tEntity* const entity = watched.mEntity.fGetEntity();
        const u32 particles = entity != nullptr ? fParticlesBelow(*entity) : 0;
        // A living effect without particles is looked at again next time. One that has them is
        // printed and dropped, and one whose entity is gone is dropped without a line.
        if (entity != nullptr && particles == 0)
        {
            continue;
        }
        if (entity != nullptr)
        {
            fLogRaw(LOG_GROUP_NONE, "Game effect '%s' on '%s' shows its first particles\n",
                    watched.mName.fCStr(), watched.mTarget.c_str());
        }
        mWatched.fErase(index);
    }

    for (u32 index = mStops.fCount(); index-- > 0;)
    {
        tGameEffectStop& stop = mStops[index];
        // The source follows the effect before the scene test, so a stop event is posted from the
        // effect's last position.
        if (stop.mAudioSource)
        {
            stop.mAudioSource->fMoveToXForm(stop.mEffect->fGetMatrix());
            stop.mAudioSource->fUpdatePosition();
        }
        if (fInScene(*stop.mEffect))
        {
            continue;
        }
        if (stop.mAudioSource)
        {
            // The stop event has to go out before the source it is posted on is deleted.
            stop.mAudioSource->fPostEventByName(stop.mEvent);
            stop.mAudioSource->fDelete();
        }
        // Comes last because stop refers into this array; the erase also gives up the references
        // that kept the effect and its source.
        mStops.fErase(index);
    }
}

// Calls back before returning, once for a plain path or once per cell for a variation table. It
// takes no surface or variation, since these are known only when the effect plays.
void tGameEffects::fPreloadEffect(const tStringPtr& name, const std::function<void(const tFilePathPtr&)>& callback)
{
    if (name.fEmpty())
    {
        return;
    }
    tDevVarEnum& report = fMissingPreloadReport();
    const lip::tDataTable* table = fEffectsTable();
    const s32 rowIndex = table != nullptr ? table->fRowIndex(name) : -1;
    if (rowIndex < 0)
    {
        // Level 0 is silent, 1 prints "Log" and the higher levels print "Warning". The name is
        // skipped at every level.
        if (report.mValue != 0)
        {
            fLogRaw(0,
                    "%s: preloading the game effect '%s', which the effects table does not have; it "
                    "does not play\n",
                    report.mValue == 1 ? "Log" : "Warning", name.fCStr());
        }
        return;
    }
    const tStringPtr value = tEffectRow(*table, rowIndex, gColumns).fString(cEkrml);
    if (value.fEmpty())
    {
        return;
    }
    const lip::tDataTableFile& file = mEffects->fFile();
    const s32 tableIndex = file.fFindTableIndex(value);
    // Covers both a value that names no table and one that matches table 0, which fEffectFilePath
    // also treats as a path.
    if (tableIndex <= 0)
    {
        callback(tFilePathPtr(value.fView()));
        return;
    }
    const lip::tDataTable& variations = *file.fTable(tableIndex);
    for (u32 row = 0; row < variations.fRowCount(); ++row)
    {
        for (u32 column = 0; column < variations.fColCount(); ++column)
        {
            const tFilePathPtr path = fCellPath(variations, row, column);
            if (path.fEmpty())
            {
                // Ends this row only; the next row is still read. A row of two files, a gap and a
                // third file reports the first two, whereas fPreloadAll passes over gaps.
                break;
            }
            callback(path);
        }
    }
}

void tGameEffects::fPreloadEffectInto(const tStringPtr& name, tResourceLoadList& list)
{
    // Capturing the list by reference is enough, because fPreloadEffect does not keep the
    // callback.
    fPreloadEffect(name, [&list](const tFilePathPtr& path)
                   { list.fAddAtPriority(fResourceIdFromPath(path), cPreloadPriority); });
}

// Works in two passes: plain paths from the effects table, then the cells of the other tables,
// whether or not an effect names them. Values that name a table are left to the second pass.
void tGameEffects::fPreloadAll()
{
    const lip::tDataTable* table = fEffectsTable();
    if (table == nullptr || mPermaList == nullptr || !gPermaGameEffects)
    {
        return;
    }
    const lip::tDataTableFile& file = mEffects->fFile();
    for (u32 row = 0; row < table->fRowCount(); ++row)
    {
        const tStringPtr value = tEffectRow(*table, static_cast<s32>(row), gColumns).fString(cEkrml);
        if (!value.fEmpty() && file.fFindTableIndex(value) <= 0)
        {
            mPermaList->fAdd(fResourceIdFromPath(tFilePathPtr(value.fView())));
        }
    }
    // Starts at 1 because table 0 holds the effects and was read above.
    for (u32 index = 1; index < file.fTableCount(); ++index)
    {
        const lip::tDataTable& variations = *file.fTable(static_cast<s32>(index));
        for (u32 row = 0; row < variations.fRowCount(); ++row)
        {
            for (u32 column = 0; column < variations.fColCount(); ++column)
            {
                const tFilePathPtr path = fCellPath(variations, row, column);
                if (!path.fEmpty())
                {
                    mPermaList->fAdd(fResourceIdFromPath(path));
                }
            }
        }
    }
}

void tGameEffects::fOnAnimPackLoaded(const lip::tAnimPackFile& pack)
{
    // Without a perma list there is nowhere to keep the files, and without a tag no event could be
    // recognised as playing an effect.
    if (mPermaList == nullptr || mKeyFrameEventTag == cNone)
    {
        return;
    }
    for (const lip::tKeyFrameAnimation& animation : pack.mAnims)
    {
        for (const lip::tKeyFrameAnimation::tKeyFrameEvent& event : animation.mEvents)
        {
            if (event.mEventTypeCppValue == mKeyFrameEventTag && event.fTagId() != 0)
            {
                // The event's tag id is turned back into the effect's name, so a name the table
                // lacks is reported by fPreloadEffect like any other.
                fPreloadEffectInto(tStringPtr::fShareId(event.fTagId()), *mPermaList);
            }
        }
    }
}

// Rebinds the map file as well. The perma list, listeners and stop records are left as they are.
void tGameEffects::fOnDepotReload()
{
    if (mEffects)
    {
        mEffects->fRefreshIfWithdrawn();
    }
    if (mMap)
    {
        mMap->fRefreshIfWithdrawn();
    }
}

namespace
{
// A target that is no entity arrives as null and plays nothing.
tScriptObject fScriptPlayEffect(tGameEffects& effects, tEntity* target, const char* name)
{
    // Scripts play with default parameters: no renaming, blend strength 2, the "DEFAULT" surface
    // and a drawn variation. A null name becomes an empty one before the lookup.
    return fEntityScriptObject(effects.fPlayEffect(target, tStringPtr(name != nullptr ? name : ""), tGameEffectParams()));
}
} // namespace

void tGameEffects::fExportScriptInterface(tScriptVm& vm)
{
    // Bound without a constructor, so scripts cannot make a second object and reach the shared one
    // through the global.
    vm.fRootTable().fBind("tGameEffects", tScriptClass<tGameEffects, tScriptNoConstructor<tGameEffects>>(vm.fVm())
                                              .fFunc("PlayEffect", &fScriptPlayEffect));
    vm.fRootTable().fSetInstance("GameEffects", &fInstance());
}

void tGameEffects::fRegisterScriptExporter() noexcept
{
    // Only hands over the function; nothing is bound until it is called with a script machine.
    tScriptVm::fSetEngineExporter(tScriptVm::cExportGameEffects, &fExportScriptInterface);
}
} // namespace Ekr
