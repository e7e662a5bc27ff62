#pragma once

// The stored definition of a shape entity: a box, sphere or convex hull placed in a level (and,
// as collision only, a cylinder or a capsule), its state mask, the hull of the hull kind, and
// the visibility sets it belongs to.

#include "engine/resource/lip/tConvexHull.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr
{
namespace lip
{
struct tShapeEntityDef
{
    struct tPVSInformation
    {
        Ptr<tLoadInPlaceStringPtr> mSetName;
        // Non-zero: the entity counts as inverted in that set.
        u32 mInvert;
    };

    tEntityDef base;
    u8 mShapeType;
    u8 pad0;
    // Bit 0 is the entity's initial enabled flag.
    u16 mStateMask;
    // The hull of shape type 2, else null.
    Ptr<tConvexHull> mHull;
    Array<tPVSInformation> mPotentialVisibility;
};

static_assert(sizeof(tShapeEntityDef::tPVSInformation) == 8 &&
              alignof(tShapeEntityDef::tPVSInformation) == 4 &&
              offsetof(tShapeEntityDef::tPVSInformation, mInvert) == 4);
static_assert(sizeof(tShapeEntityDef) == Rtti::FixedSize::tShapeEntityDef && alignof(tShapeEntityDef) == 4);
static_assert(offsetof(tShapeEntityDef, mShapeType) == 176 && offsetof(tShapeEntityDef, pad0) == 177 &&
              offsetof(tShapeEntityDef, mStateMask) == 178 && offsetof(tShapeEntityDef, mHull) == 180 &&
              offsetof(tShapeEntityDef, mPotentialVisibility) == 184);
} // namespace lip

// The definition when the record is of that class, else null.
const lip::tShapeEntityDef* fAsShapeEntityDef(const lip::tEntityDef& def) noexcept;

// Enters the class in the class table; again does nothing. The program's start-up calls it, so
// that the class reach the program even where nothing else names this file.
void fRegisterShapeEntityDef() noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tShapeEntityDef)
EKR_RTTI_DECLARE(Ekr::lip::tShapeEntityDef::tPVSInformation)
