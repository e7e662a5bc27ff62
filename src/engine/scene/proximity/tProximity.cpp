/*
 * Runs a standing query from countdown to result sets. `fUpdate` decides whether a refresh is due
 * and granted by the budget; `fRefresh` then starts a new current set and hands this proximity to
 * each shape's query. The searches go through `fSearch` to the collector, which drops ignored and
 * filtered entities and passes the rest to `fConsiderEntity`, where the sets, their order and the
 * sightings are written. `fPrune` has to run regularly, since it alone starts a new counting
 * period for the budgets, which all proximities of the process share by name.
 */
#include "engine/scene/proximity/tProximity.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

namespace Ekr
{
namespace
{
// The process-wide budgets by name. The lock guards the table only; the counts are atomic so
// that budgeted updates on several workers and the clean-up's reset need no lock.
struct tBudgetRegistry
{
    std::mutex mMutex;
    // Held by pointer so that a budget keeps its address when the table grows; proximities store
    // that address.
    tHashTable<tStringPtr, std::unique_ptr<tProximityBudget>> mBudgets;
    // Set when a budgeted refresh was granted since the last reset.
    std::atomic<bool> mUsed{false};
};

tBudgetRegistry& fBudgets()
{
    static tBudgetRegistry* registry = new tBudgetRegistry; // lives as long as the process
    return *registry;
}

tProximityBudget* fFindOrAddBudget(const tStringPtr& name, u32 maxPerFrame)
{
    tBudgetRegistry& registry = fBudgets();
    // Held over both lookup and insertion, so two threads asking for the same new name get one
    // budget.
    const std::lock_guard<std::mutex> lock(registry.mMutex);
    std::unique_ptr<tProximityBudget>* slot = registry.mBudgets.fFind(name);
    if (slot == nullptr)
    {
        slot = registry.mBudgets.fFindOrAdd(name);
        *slot = std::make_unique<tProximityBudget>();
        (*slot)->mMaxPerFrame.store(maxPerFrame, std::memory_order_relaxed);
    }
    return slot->get();
}

void fResetBudgetsIfUsed()
{
    tBudgetRegistry& registry = fBudgets();
    // Reads and clears the flag in one step. Of many proximities pruned after a grant, the first
    // resets the counts and the others return without the lock; a later grant sets the flag again.
    if (!registry.mUsed.exchange(false, std::memory_order_acq_rel))
    {
        return;
    }
    const std::lock_guard<std::mutex> lock(registry.mMutex);
    for (auto& entry : registry.mBudgets)
    {
        entry.second->mCountThisFrame.store(0, std::memory_order_relaxed);
    }
}

Math::tVec4f fRandomDebugColor()
{
    tRandom& random = tRandom::fSubjectiveRand();
    // Drawn in separate statements because the order in which call arguments are evaluated is not
    // fixed.
    const f32 blue = random.fFloatZeroToOne();
    const f32 green = random.fFloatZeroToOne();
    const f32 red = random.fFloatZeroToOne();
    return Math::tVec4f(red, green, blue, 0.25f);
}
} // namespace

tProximity::tProximity() : mDebugColor(fRandomDebugColor()) {}

tProximity::tProximity(const tStringPtr& budgetName, u32 maxPerFrame) : tProximity()
{
    mBudgetName = budgetName;
    mBudget = fFindOrAddBudget(budgetName, maxPerFrame);
}

void tProximity::fAddShape(const tProximityShape& shape)
{
    mShapes.fPushBack(shape);
}

void tProximity::fAddAabb(const Math::tAabbf& box)
{
    fAddShape(tProximityShape::fFromAabb(box));
}

void tProximity::fAddObb(const Math::tObbf& obb)
{
    fAddShape(tProximityShape::fFromObb(obb));
}

void tProximity::fAddSphere(const Math::tSpheref& sphere)
{
    fAddShape(tProximityShape::fFromSphere(sphere));
}

void tProximity::fSetRefreshFrequency(f32 seconds) noexcept
{
    const f32 period = seconds < 0.0f ? 0.0f : seconds;
    // With 0.5 of 2 seconds left the phase is 0.25, and a new period of 4 leaves 1 second. Without
    // an old period the phase is 0 and the next update refreshes.
    const f32 phase = mRefreshPeriod > 0.0f ? mRefreshCountdown / mRefreshPeriod : 0.0f;
    mRefreshPeriod = period;
    mRefreshCountdown = phase * period;
    mNextRefreshInterval = tRandom::fObjectiveRand().fFloatZeroToOne() * period;
}

void tProximity::fPause(bool paused) noexcept
{
    // Only the change from paused to running resets the countdown; unpausing a running proximity
    // leaves its schedule alone.
    if (mPaused && !paused)
    {
        mRefreshCountdown = 0.0f;
    }
    mPaused = paused;
}

bool tProximity::fUpdate(f32 dt, tEntity* owner, const Math::tMat3f* transform)
{
    if (mPaused)
    {
        return false;
    }
    mRefreshCountdown -= dt;
    if (mRefreshCountdown > 0.0f)
    {
        return false;
    }
    if (mAllowDeferral != 0 && mBudget != nullptr)
    {
        // Each caller gets its own number, even across threads: with a maximum of 2, the third
        // caller gets 3 and is refused.
        const u32 count = mBudget->mCountThisFrame.fetch_add(1, std::memory_order_relaxed) + 1;
        if (count > mBudget->mMaxPerFrame.load(std::memory_order_relaxed))
        {
            // The countdown stays at or below 0, so a refused proximity asks again at its next
            // update.
            return false;
        }
        fBudgets().mUsed.store(true, std::memory_order_release);
    }
    // The countdown ran out within this frame: the part of the frame's step past that point
    // counts towards the next refresh, so that refreshes keep to game time at any frame step
    // (a longer frame does not stretch the period). A deferred or unpaused refresh carries no
    // more than the frame's own step.
    const f32 overshoot = std::max(mRefreshCountdown, -std::max(dt, 0.0f));
    // The same condition under which `fRefresh` restarts the countdown. Otherwise the countdown is
    // left as it ran out, and there is no new interval to shorten.
    const bool searches = owner != nullptr && owner->fSceneGraph() != nullptr;
    fRefresh(owner, transform);
    if (searches)
    {
        // With a period of 1 and 0.01 left, a step of 0.03 overshoots by 0.02, so the next refresh
        // is due in 0.98. The clamp makes a step longer than the period cost one refresh, not
        // several.
        mRefreshCountdown = std::max(mRefreshCountdown + overshoot, 0.0f);
    }
    // True means due and granted, even if the owner was in no scene graph and nothing was
    // searched.
    return true;
}

void tProximity::fRefresh(tEntity* owner, const Math::tMat3f* transform)
{
    tSceneGraph* sceneGraph = owner != nullptr ? owner->fSceneGraph() : nullptr;
    if (sceneGraph == nullptr)
    {
        return;
    }
    // Taken before the search because `fStampSighting` copies it: all sightings of one refresh
    // share one time.
    mLastRefreshStamp = Time::fGetStamp();
    // The random interval from `fSetRefreshFrequency` is used once here; from then on the full
    // period follows.
    mRefreshCountdown = mNextRefreshInterval;
    mNextRefreshInterval = mRefreshPeriod;
    if (mTrackNewEnts)
    {
        // The previous set is what the refresh before this one found, whether or not a
        // clean-up ran in between; the current set starts empty either way.
        mNewEntities.fClear();
        // Emptied before the swap, since this table becomes the current set.
        mPrevEntities.fClear();
        std::swap(mEntities, mPrevEntities);
    }
    else
    {
        mEntities.fClear();
    }
    // Has to be emptied together with the current set, whose entries `fTestEachEntity` looks up by
    // this list.
    mEntityOrder.clear();
    const Math::tMat3f& world = transform != nullptr ? *transform : owner->fGetMatrix();
    for (const tProximityShape& shape : mShapes)
    {
        shape.fQuery(*sceneGraph, owner, world, *this);
    }
    // Called once all shapes are searched, also when nothing was found.
    if (mRefreshCallback != nullptr)
    {
        mRefreshCallback(mRefreshUserData, owner, *this, mEntities);
    }
}

namespace
{
// The overloads let the collector's template pick the test that fits the query's shape.
bool fPreciseTest(const tSpatialEntity& entity, const Math::tAabbf& box)
{
    return entity.fIntersectsBox(box);
}
bool fPreciseTest(const tSpatialEntity& entity, const Math::tObbf& obb)
{
    return entity.fIntersectsObb(obb);
}
bool fPreciseTest(const tSpatialEntity& entity, const Math::tSpheref& sphere)
{
    return entity.fIntersectsSphere(sphere);
}

// The visitor every search of a proximity hands to the spatial sets: an object's entity is
// taken unless it is the ignored entity or below it, fails the tag filter, or (with the precise
// test) its own shape misses the query's.
struct tProximityCollector
{
    const tEntity* mIgnored;
    tProximity* mProximity;
    bool mPrecise;

    template <class tShape>
    void operator()(const tShape& query, tSpatialObject& object) const
    {
        tSpatialEntity* entity = object.mOwner;
        if (entity == nullptr)
        {
            return;
        }
        if (mIgnored != nullptr && (entity == mIgnored || entity->fHasAncestor(mIgnored)))
        {
            return;
        }
        tProximityPropertyGroup& filter = mProximity->fFilter();
        if (filter.fIsActive() && !filter.fPasses(*entity, mProximity->mQueryInheritedProperties))
        {
            return;
        }
        if (mPrecise && !fPreciseTest(*entity, query))
        {
            return;
        }
        mProximity->fConsiderEntity(entity);
    }
};
} // namespace

template <class tShape>
void tProximity::fSearch(const tShape& shape, const tSceneGraph& sceneGraph, const tEntity* owner)
{
    // Everything in the graph hangs below the root, so ignoring a root owner's descendants would
    // leave nothing to find.
    const tEntity* ignored = owner == &sceneGraph.fRootEntity() ? nullptr : owner;
    const tProximityCollector collect{ignored, this, true};
    if (mSpatialSetIndices.empty())
    {
        fSearchAllSets(sceneGraph, shape, collect);
        return;
    }
    for (const u32 index : mSpatialSetIndices)
    {
        fSearchSet(sceneGraph, shape, collect, index);
    }
}

void tProximity::fQueryAabb(const Math::tAabbf& box, const tSceneGraph& sceneGraph, const tEntity* owner)
{
    fSearch(box, sceneGraph, owner);
}

void tProximity::fQueryObb(const Math::tObbf& obb, const tSceneGraph& sceneGraph, const tEntity* owner)
{
    fSearch(obb, sceneGraph, owner);
}

void tProximity::fQuerySphere(const Math::tSpheref& sphere, const tSceneGraph& sceneGraph,
                              const tEntity* owner)
{
    fSearch(sphere, sceneGraph, owner);
}

bool tProximity::fContains(const tEntitySet& set, const tEntity* entity)
{
    const tEntityWeakPtr* found = set.fFind(entity);
    // An entry left by a dead entity whose address was reused does not count.
    return found != nullptr && found->fGet() == entity;
}

// May get the same entity several times in one refresh, from overlapping shapes or several sets,
// and must list it once. By logic, several found parts can also lead to one logic entity; the tag
// filter has then judged the part, and the logic filter judges the logic entity.
void tProximity::fConsiderEntity(tEntity* entity)
{
    if (mFilterByLogicEnts)
    {
        tEntity* logicEntity = entity->fFirstAncestorWithLogic();
        if (logicEntity == nullptr)
        {
            return;
        }
        if (mLogicFilter.fIsActive() &&
            !mLogicFilter.fPassesWithMustHave(*logicEntity, mQueryInheritedProperties))
        {
            return;
        }
        // Already added in this refresh, so its sighting and its place in the new set are settled
        // too.
        if (fContains(mEntities, logicEntity))
        {
            return;
        }
        mEntities.fFindOrAdd(logicEntity)->fReset(logicEntity);
        mEntityOrder.push_back(logicEntity);
        fStampSighting(logicEntity);
        entity = logicEntity;
    }
    else
    {
        fStampSighting(entity);
        // Has to be asked before the entity is added below; afterwards the answer would always be
        // yes and the order list would stay empty.
        if (!fContains(mEntities, entity))
        {
            mEntityOrder.push_back(entity);
        }
        mEntities.fFindOrAdd(entity)->fReset(entity);
    }
    // By logic, `entity` is the logic entity by now, the same kind the previous set holds.
    if (mTrackNewEnts && !fContains(mPrevEntities, entity))
    {
        mNewEntities.fFindOrAdd(entity)->fReset(entity);
    }
}

void tProximity::fStampSighting(tEntity* entity)
{
    if (!mTrackSightings)
    {
        return;
    }
    tProximitySighting* sighting = mSightings.fFindOrAdd(entity);
    // A new entry, or one left by a dead entity at the same address, fails this and starts over.
    // An entity that was out of range for a while passes and keeps its first time.
    if (sighting->mEntity.fGet() == entity)
    {
        sighting->mLastSeen = mLastRefreshStamp;
        return;
    }
    sighting->mEntity.fReset(entity);
    sighting->mFirstSeen = mLastRefreshStamp;
    sighting->mLastSeen = mLastRefreshStamp;
}

template <class tPredicate>
void tProximity::fEraseSightings(tPredicate&& erase)
{
    // Collected first and erased afterwards, because erasing could invalidate the running
    // iteration.
    std::vector<const tEntity*> doomed;
    for (const auto& entry : mSightings.fMap())
    {
        if (erase(entry.second))
        {
            doomed.push_back(entry.first);
        }
    }
    for (const tEntity* entity : doomed)
    {
        mSightings.fErase(entity);
    }
}

void tProximity::fExpireSightings(f32 maxUnseen, f32 maxAge)
{
    const Time::tStamp now = Time::fGetStamp();
    fEraseSightings(
        [&](const tProximitySighting& sighting)
        {
            // Either limit is enough: with a `maxAge` of 60, an entity first seen 70 seconds ago
            // is dropped even if it was seen just now, and counts as first seen again at the next
            // sighting.
            return Time::fStampDeltaSeconds(sighting.mLastSeen, now) >= maxUnseen ||
                   Time::fStampDeltaSeconds(sighting.mFirstSeen, now) >= maxAge;
        });
}

void tProximity::fDebugRenderShapes(const tSceneGraph& sceneGraph, const Math::tMat3f& transform) const
{
    for (const tProximityShape& shape : mShapes)
    {
        shape.fDebugRender(sceneGraph, transform, *this);
    }
}

// The current and new sets stay readable afterwards; dead entities in them remain until the next
// refresh.
void tProximity::fPrune()
{
    if (mPrevEntities.fCount() != 0)
    {
        mPrevEntities.fClear();
    }
    fEraseSightings([](const tProximitySighting& sighting) { return sighting.mEntity.fIsNull(); });
    fResetBudgetsIfUsed();
}

void tProximity::fClear()
{
    // Also resets the shared budget counts if a refresh was granted. As the countdown is not
    // touched, the results stay empty until the next refresh is due.
    fPrune();
    mEntities.fClear();
    mEntityOrder.clear();
    mNewEntities.fClear();
    mSightings.fClear();
}

u32 tProximity::fEntityCount() const
{
    u32 count = 0;
    for (const auto& entry : mEntities.fMap())
    {
        // Entities can die after the refresh that found them, so the size of the table may be too
        // high.
        if (!entry.second.fIsNull())
        {
            ++count;
        }
    }
    return count;
}
} // namespace Ekr
