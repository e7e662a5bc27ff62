/*
 * Caches the source's box, grown by the margin, until the next refresh.
 */
#include "engine/physics/shapes/tTriangleSourceShape.hpp"

namespace Ekr
{
tTriangleSourceShape::tTriangleSourceShape(u8 kind, tTriangleSource& source) noexcept
    : tCollisionShape(kind, *fGlobalMargin()), mSource(&source),
      mSourceObject(&source.fTriangleSourceObject())
{
    // Needs the source and margin already set; being in a constructor, it runs this class's
    // version.
    fRefreshBounds();
}

tTriangleSourceShape::~tTriangleSourceShape()
{
    mSourceObject.fRelease();
}

void tTriangleSourceShape::fRefreshBounds() noexcept
{
    mBox = mSource->fTriangleSourceBox().fInflate(mMargin);
}
} // namespace Ekr
