#pragma once

// A segment cast through the scene graph's spatial trees: each entity offered by the walk is
// tested against its world box, then with its own ray test; the query keeps the closest hit
// and, when asked, every hit in visiting order. Entities tagged 0x4 (projectiles and their
// effects) or 0x1000 are never hit; an entity under a group (tag 0x200) is tested through its
// group, once per query; an ignored team (below 3) skips entities whose logic carries it.
// A query is made per cast and changes nothing else, so casts may run on several workers.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tEntity;
class tSceneGraph;
class tSpatialEntity;
struct tSpatialObject;
} // namespace Ekr

namespace Gav
{
class tRayCastQuery
{
public:
    // Tags read from the entity's game-tag word.
    static constexpr Ekr::u32 cTagExcluded = 0x1004;
    static constexpr Ekr::u32 cTagSpecialSetAdmitted = 0x100000;
    static constexpr Ekr::u32 cTagGroup = 0x200;
    static constexpr Ekr::u32 cTagGroupChild = 0x400;
    static constexpr Ekr::f32 cNoHit = 1e10f;

    struct tHit
    {
        Ekr::tEntity* mEntity = nullptr;
        Ekr::Math::tVec3f mNormal{0.0f, 0.0f, 0.0f};
        Ekr::f32 mT = cNoHit;
    };

    tRayCastQuery(Ekr::u32 ignoredValue, bool collectAll) noexcept
        : mIgnoredValue(ignoredValue), mCollectAll(collectAll)
    {
    }

    // The spatial set whose entities take part only with tag 0x100000; -1 for none.
    static void fSetSpecialSet(Ekr::s32 set) noexcept;
    // This query's special set in place of the process-wide one (-1 goes back to that one): a
    // beam passes what its own search finds in that set.
    void fSetQuerySpecialSet(Ekr::s32 set) noexcept { mSpecialSet = set; }

    void fVisit(const Ekr::Math::tRayf& segment, Ekr::tSpatialObject& object);
    void fVisitEntity(const Ekr::Math::tRayf& segment, Ekr::tSpatialEntity& entity);
    void fTestEntity(const Ekr::Math::tRayf& segment, Ekr::tEntity& entity);
    void fVisitGroup(const Ekr::Math::tRayf& segment, Ekr::tEntity& group);
    // Walks the scene graph's ray sets (the default set when none is chosen) and then, when it
    // is not -1 and not among them, the extra set.
    void fCast(const Ekr::tSceneGraph& sceneGraph, const Ekr::Math::tRayf& segment, Ekr::s32 extraSet);

    // Every hit when collecting, else the closest as one hit when 0 <= t <= 1, else none.
    Ekr::u32 fHitCount() const noexcept;
    const tHit* fHits() const noexcept;

    Ekr::tEntity* fClosestEntity() const noexcept { return mClosest.mEntity; }
    const Ekr::Math::tVec3f& fClosestNormal() const noexcept { return mClosest.mNormal; }
    Ekr::f32 fClosestT() const noexcept { return mClosest.mT; }

private:
    Ekr::u32 mIgnoredValue;
    bool mCollectAll;
    Ekr::s32 mSpecialSet = -1;
    tHit mClosest;
    Ekr::tGrowableArray<tHit> mHits;
    Ekr::tGrowableArray<const Ekr::tEntity*> mVisitedGroups;
};
} // namespace Gav
