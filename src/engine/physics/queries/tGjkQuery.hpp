#pragma once

// The distance between two convex shapes A and B, given as support mappings, by the
// Gilbert-Johnson-Keerthi method on their Minkowski difference A - B: the closest points of the
// two cores and, with the margins, a contact (point, unit normal from B towards A, depth that is
// positive when the inflated shapes overlap). When the cores themselves overlap (the simplex
// encloses the origin) the penetration comes from the separating-axis test on the final
// simplex's corners.
//
// The simplex is kept between calls: `fRefresh` re-evaluates it from its vertex ids after the
// shapes moved, so a pair's query usually ends within a step or two. A query and its two
// mappings are used by one thread at a time; it allocates nothing except the debug history.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/physics/queries/tNewContact.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
// One simplex vertex: the two support points and their difference.
struct tGjkVertex
{
    tSupportPoint mPointA;
    tSupportPoint mPointB;
    Math::tVec3f mW{0.f};
};

// The simplex after one solver run, kept while `Physics_Collision_GJK_Debug` is on.
struct tGjkSnapshot
{
    tGjkVertex mSimplex[4];
    u32 mCount = 0;
    Math::tVec3f mSearchDir{0.f};
    Math::tVec3f mClosest{0.f};

    // Equal counts and, in every used slot, equal vertex ids.
    bool operator==(const tGjkSnapshot& other) const noexcept;
};

class tGjkQuery
{
public:
    // Holds a reference on each shape; both must be given before the query is used. The first
    // fCompute starts the iteration.
    tGjkQuery(tSupportMapping* shapeA, tSupportMapping* shapeB) noexcept;

    // Starts again from one support vertex in the direction (0, 1, 0).
    void fReset() noexcept;
    // Warm start after the shapes moved: the simplex re-evaluated from its vertex ids (a reset
    // when either shape has no vertices).
    void fRefresh() noexcept;
    // Iterates until done (or `Physics_Collision_GJK_MaxIterations` support steps), then finds
    // the closest points.
    void fCompute() noexcept;
    // The contact of the inflated shapes; a normal given replaces the computed one (the depth
    // stays).
    tNewContact fGetContact(const Math::tVec3f* normal = nullptr) const noexcept;

    const Math::tVec3f& fClosestPointA() const noexcept { return mClosestA; }
    const Math::tVec3f& fClosestPointB() const noexcept { return mClosestB; }
    f32 fPenetrationDepth() const noexcept { return mPenetrationDepth; }
    const Math::tVec3f& fPenetrationNormal() const noexcept { return mPenetrationNormal; }
    bool fOverlap() const noexcept { return mOverlap; }
    bool fDone() const noexcept { return mDone; }
    u32 fCount() const noexcept { return mCount; }
    const tGjkVertex& fVertex(u32 slot) const noexcept { return mSimplex[slot]; }
    const tGrowableArray<tGjkSnapshot>& fHistory() const noexcept { return mHistory; }
    tSupportMapping* fShapeA() const noexcept { return mShapeA.fGetRawPtr(); }
    tSupportMapping* fShapeB() const noexcept { return mShapeB.fGetRawPtr(); }

private:
    tGjkVertex fSupportVertex(const Math::tVec3f& direction) const noexcept;
    bool fIsDuplicate(const tGjkVertex& vertex) const noexcept;
    // With the origin on the simplex (a segment or triangle through it) there is no direction
    // towards it: the simplex is grown across itself to a tetrahedron, so that a difference
    // that holds the origin is found enclosing it rather than touching it.
    void fEncloseOrigin() noexcept;
    void fAddVertex(const tGjkVertex& vertex) noexcept;
    void fSolve() noexcept;
    void fSolveTwo() noexcept;
    void fSolveThree() noexcept;
    void fSolveFour() noexcept;
    // The progress test of a candidate closest point: false drops the newest vertex and ends.
    bool fAccept(const Math::tVec3f& closest) noexcept;
    // Takes the chosen region: the closest point, the search direction and the simplex made of
    // the listed slots.
    void fTake(const Math::tVec3f& closest, const Math::tVec3f& searchDir, const u32* slots,
               u32 count) noexcept;
    // A region whose feature does not hold the newest vertex ends the iteration when
    // `Physics_Collision_GJK_DegenerateTerm` is on.
    void fDegenerate() noexcept;
    void fClosestPoints() noexcept;
    void fPenetration() noexcept;

    tSupportMappingPtr mShapeA;
    tSupportMappingPtr mShapeB;
    bool mBothHaveVertices;
    tGjkVertex mSimplex[4];
    u32 mCount = 0;
    Math::tVec3f mSearchDir{0.f};
    Math::tVec3f mClosest{0.f};
    bool mOverlap = false;
    bool mDone = true;
    f32 mLastDistSq = 0.f;
    Math::tVec3f mClosestA{0.f};
    Math::tVec3f mClosestB{0.f};
    f32 mPenetrationDepth = 0.f;
    Math::tVec3f mPenetrationNormal{0.f, 1.f, 0.f};
    tGrowableArray<tGjkSnapshot> mHistory;
};
} // namespace Ekr
