#pragma once

// The visitor of a ray query that keeps the nearest hit among the entities a caller cares about:
// the segment against the object's box, then rejected tags, then accepted tags or one enum
// value, then an ignored entity with everything below it, and only then the entity's own ray
// test.
// Made on the stack per query; a tie keeps the hit visited first.

#include "engine/math/tRay.hpp"
#include "engine/math/tRayBoxTest.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
class tSceneGraph;

class tEntityQueryFilter
{
public:
    tEntityQueryFilter(const tEntity* ignored, u32 acceptTags, u32 rejectTags, u32 enumType = 0xFFFFFFFFu,
                       s32 enumValue = 0) noexcept
        : mIgnoredEntity(ignored), mAcceptTags(acceptTags), mRejectTags(rejectTags), mEnumType(enumType),
          mEnumValue(enumValue)
    {
    }

    // True when the object is rejected by the rules or the segment misses its box.
    bool fTestBox(const Math::tRayf& segment, const tSpatialObject& object) const;
    // The same with the segment made ready for box tests.
    bool fTestBox(const Math::tRayBoxTestf& test, const tSpatialObject& object) const;
    // True when the entity's own hit is rejected (outside [0, 1] or not nearer than the best).
    bool fTestRay(const Math::tRayf& segment, const tSpatialObject& object, tRayCastHit& hit) const;
    void fVisit(const Math::tRayf& segment, tSpatialObject& object);
    // Objects whose boxes lie clear of the segment, most of those a walk meets, are passed by
    // here, inline in the walk.
    void fVisit(const Math::tRayf& segment, const Math::tRayBoxTestf& test, tSpatialObject& object)
    {
        if (!test.fClearOf(object.mWorldBox))
        {
            fVisitNear(segment, test, object);
        }
    }
    // The rest of the visit, for an object whose box is near the segment.
    void fVisitNear(const Math::tRayf& segment, const Math::tRayBoxTestf& test, tSpatialObject& object);
    // Searches the sets reserved for ray queries (see `fSetRaySets`) one after the other.
    void fQueryRay(const tSceneGraph& sceneGraph, const Math::tRayf& segment);

    // The sets that ray queries search, chosen at start-up; -1 for none. The extra set is
    // searched only while the switch is on.
    static void fSetRaySets(s32 first, s32 second, s32 extra) noexcept;
    static void fSetSearchExtraSet(bool on) noexcept;
    // Ray set 0, 1 or 2 (the extra one), -1 for none; whether the extra one is searched.
    static s32 fRaySet(u32 which) noexcept;
    static bool fSearchesExtraSet() noexcept;

    Math::tVec3f mBestNormal{0.0f, 1.0f, 0.0f};
    f32 mBestT = 1e10f;
    tSpatialEntity* mBestEntity = nullptr;
    const tEntity* mIgnoredEntity;
    u32 mAcceptTags;
    u32 mRejectTags;
    u32 mEnumType;
    s32 mEnumValue;
};
} // namespace Ekr
