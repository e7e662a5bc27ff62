#pragma once

// A standing spatial query: shapes in the owner's space, searched through the scene graph's
// spatial sets whenever the refresh countdown runs out, filtered by tags and enum values, with
// the result kept as sets of entities (current, new since the previous refresh, previous) and
// optionally the time each entity was first and last seen.
//
// One proximity is refreshed by one thread at a time, and its clean-up and readers run on the
// main thread, never during its refresh. Different proximities may refresh at once on the
// run-list workers: the spatial trees are only read, and the named per-frame budgets are
// counted atomically, so budgeted proximities may be updated from several workers too.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/proximity/tProximityPropertyGroup.hpp"
#include "engine/scene/proximity/tProximityShape.hpp"

#include <atomic>
#include <vector>

namespace Ekr
{
class tEntity;
class tSceneGraph;
class tProximity;

struct tProximitySighting
{
    tEntityWeakPtr mEntity;
    Time::tStamp mFirstSeen = 0;
    Time::tStamp mLastSeen = 0;
};

// Refreshes allowed per counting period under one name. Entries are never removed, so a
// proximity keeps a plain pointer to its budget.
struct tProximityBudget
{
    std::atomic<u32> mCountThisFrame{0};
    std::atomic<u32> mMaxPerFrame{0};
};

class tProximity : public tRefCounter
{
public:
    using tEntitySet = tHashTable<const tEntity*, tEntityWeakPtr>;
    using tSightings = tHashTable<const tEntity*, tProximitySighting>;
    using tRefreshCallback = void (*)(void* userData, tEntity* owner, tProximity& proximity,
                                      const tEntitySet& entities);

    tProximity();
    // Budgeted: the budget is registered under the name unless it exists (its maximum then
    // stays as it was).
    tProximity(const tStringPtr& budgetName, u32 maxPerFrame);

    void fAddAabb(const Math::tAabbf& box);
    void fAddObb(const Math::tObbf& obb);
    void fAddSphere(const Math::tSpheref& sphere);
    void fClearShapes() noexcept { mShapes.fSetCount(0); }
    const tGrowableArray<tProximityShape>& fShapes() const noexcept { return mShapes; }

    // Negative periods count as 0 (refresh at every update). The time to the next refresh
    // keeps its share of the old period; the refresh after the next one comes after a random
    // fraction of the new period, so proximities set up together spread their refreshes.
    void fSetRefreshFrequency(f32 seconds) noexcept;
    // Unpausing makes the next update refresh.
    void fPause(bool paused) noexcept;
    // Counts down by dt and refreshes when due (and, when deferral is allowed, when the budget
    // grants it). A null transform means the owner's object-to-world matrix.
    bool fUpdate(f32 dt, tEntity* owner, const Math::tMat3f* transform);
    // One refresh now; nothing (the countdown included) while the owner is in no scene graph.
    void fRefresh(tEntity* owner, const Math::tMat3f* transform);
    // The per-frame clean-up: forgets the previous set and dead sightings, and starts a new
    // counting period for the budgets once a budgeted refresh was granted.
    void fPrune();
    // `fPrune`, then no results and no sightings; shapes, filters and schedule stay.
    void fClear();
    // Drops sightings unseen for `maxUnseen` seconds or first seen `maxAge` seconds ago.
    void fExpireSightings(f32 maxUnseen, f32 maxAge);
    // Draws every shape, whatever its size.
    void fDebugRenderShapes(const tSceneGraph& sceneGraph, const Math::tMat3f& transform) const;

    // Live entities of the current set.
    u32 fEntityCount() const;
    // Calls the function for each live entity of the current set, in the order the refresh
    // found them (never by address, so that runs repeat), until it answers false: -1 when no
    // live entity was visited, 0 when all answered true, 1 when one answered false.
    template <class tFunction>
    s32 fTestEachEntity(tFunction&& function) const
    {
        s32 result = -1;
        for (const tEntity* const found : mEntityOrder)
        {
            const tEntityWeakPtr* const weak = mEntities.fFind(found);
            tEntity* entity = weak != nullptr ? weak->fGetEntity() : nullptr;
            if (entity == nullptr)
            {
                continue;
            }
            result = 0;
            if (!function(entity))
            {
                return 1;
            }
        }
        return result;
    }

    // One search with a world-space shape; the owner never finds itself or its descendants,
    // unless it is the scene graph's root entity.
    void fQueryAabb(const Math::tAabbf& box, const tSceneGraph& sceneGraph, const tEntity* owner);
    void fQueryObb(const Math::tObbf& obb, const tSceneGraph& sceneGraph, const tEntity* owner);
    void fQuerySphere(const Math::tSpheref& sphere, const tSceneGraph& sceneGraph, const tEntity* owner);
    // Adds one found entity (or the entity carrying its logic) to the results.
    void fConsiderEntity(tEntity* entity);

    const tEntitySet& fEntities() const noexcept { return mEntities; }
    const tEntitySet& fNewEntities() const noexcept { return mNewEntities; }
    const tEntitySet& fPrevEntities() const noexcept { return mPrevEntities; }
    const tSightings& fSightings() const noexcept { return mSightings; }
    static bool fContains(const tEntitySet& set, const tEntity* entity);

    tProximityPropertyGroup& fFilter() noexcept { return mFilter; }
    tProximityPropertyGroup& fLogicFilter() noexcept { return mLogicFilter; }
    void fSetRefreshCallback(tRefreshCallback callback, void* userData) noexcept
    {
        mRefreshCallback = callback;
        mRefreshUserData = userData;
    }

    f32 fRefreshPeriod() const noexcept { return mRefreshPeriod; }
    f32 fRefreshCountdown() const noexcept { return mRefreshCountdown; }
    f32 fNextRefreshInterval() const noexcept { return mNextRefreshInterval; }
    Time::tStamp fLastRefreshStamp() const noexcept { return mLastRefreshStamp; }
    const Math::tVec4f& fDebugColor() const noexcept { return mDebugColor; }
    const tStringPtr& fBudgetName() const noexcept { return mBudgetName; }

    // The spatial sets to search; empty means every set.
    std::vector<u32> mSpatialSetIndices;
    bool mFilterByLogicEnts = false;
    bool mQueryInheritedProperties = false;
    bool mTrackNewEnts = false;
    bool mTrackSightings = false;
    // Nonzero lets the budget defer refreshes.
    u16 mAllowDeferral = 0;

private:
    template <class tShape>
    void fSearch(const tShape& shape, const tSceneGraph& sceneGraph, const tEntity* owner);
    void fStampSighting(tEntity* entity);
    template <class tPredicate>
    void fEraseSightings(tPredicate&& erase);
    void fAddShape(const tProximityShape& shape);

    tEntitySet mEntities;
    // The current set's entities in the order they were added.
    std::vector<const tEntity*> mEntityOrder;
    tEntitySet mNewEntities;
    tEntitySet mPrevEntities;
    tSightings mSightings;
    tProximityPropertyGroup mFilter;
    tProximityPropertyGroup mLogicFilter;
    void* mRefreshUserData = nullptr;
    tRefreshCallback mRefreshCallback = nullptr;
    tGrowableArray<tProximityShape> mShapes;
    f32 mRefreshPeriod = 0.0f;
    f32 mRefreshCountdown = 0.0f;
    f32 mNextRefreshInterval = 0.0f;
    bool mPaused = false;
    tStringPtr mBudgetName;
    tProximityBudget* mBudget = nullptr;
    Time::tStamp mLastRefreshStamp = 0;
    Math::tVec4f mDebugColor;
};
} // namespace Ekr
