#pragma once

// A grid volume placed in a level: an oriented box (the cube -1..1 under the entity's matrix)
// with a number of cells along each of its axes. Breakable objects cut themselves into pieces
// along the grid volumes below them.

#include "engine/math/tObb.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
namespace lip
{
struct t3dGridEntityDef
{
    tEntityDef base;
    // Cells along x, y and z.
    Math::tVec3u mCellCounts;
};

static_assert(sizeof(t3dGridEntityDef) == Rtti::FixedSize::t3dGridEntityDef &&
              alignof(t3dGridEntityDef) == 4);
static_assert(offsetof(t3dGridEntityDef, mCellCounts) == 176);
} // namespace lip

class t3dGridEntity : public tSpatialEntity
{
public:
    static const tLogicClassToken cClassToken;

    // The object box is the definition's local box (the unit cube for one made in code).
    t3dGridEntity(const Math::tAabbf& objectBox, const Math::tMat3f& matrix, const Math::tVec3u& cellCounts,
                  const lip::t3dGridEntityDef* def = nullptr);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnMoved(bool recomputeRelative) override;
    // Against the oriented box. A hit of the segment (true) holds the fraction where it enters
    // the box (or leaves it, for a segment that starts inside) and the unit vector from the box's
    // centre to that point. Not the entity's ray cast: scene rays pass through grid volumes.
    bool fIntersectsSegment(const Math::tRayf& segment, tRayCastHit& hit) const noexcept;
    bool fIntersectsSphere(const Math::tSpheref& sphere) const override;
    bool fIntersectsBox(const Math::tAabbf& box) const override;

    // The cube -1..1 carried by the matrix: its translation, its columns normalised (a column
    // within 1e-6 of zero length kept as it is) and their lengths as half extents.
    static Math::tObbf fObbFromMatrix(const Math::tMat3f& matrix) noexcept;

    const Math::tObbf& fBox() const noexcept { return mBox; }
    const Math::tVec3u& fCellCounts() const noexcept { return mCellCounts; }
    const lip::t3dGridEntityDef* fDefinition() const noexcept { return mDef; }

private:
    void fComputeBox();

    const lip::t3dGridEntityDef* mDef;
    Math::tObbf mBox;
    Math::tVec3u mCellCounts;
};
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::t3dGridEntityDef)
