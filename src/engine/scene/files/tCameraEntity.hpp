#pragma once

// A camera placed in a level: an entity whose placement is the view (eye at its translation,
// looking along its Z axis, up its Y axis) with a vertical field of view. Scripted and level
// cameras blend onto it. Scene files place it with a camera definition; game code makes one
// from a placement and a definition of its own.

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
namespace lip
{
struct tLensProperties
{
    // Vertical, in radians.
    f32 mFOV;
};

struct tCameraEntityDef
{
    tEntityDef base;
    tLensProperties mLensProperties;
};

static_assert(sizeof(tLensProperties) == 4);
static_assert(sizeof(tCameraEntityDef) == Rtti::FixedSize::tCameraEntityDef &&
              alignof(tCameraEntityDef) == 4);
static_assert(offsetof(tCameraEntityDef, mLensProperties) == 176);
} // namespace lip

// Makes a zeroed definition one made at run time: identity placement, no properties, a field of
// view of pi/2.
void fInitCameraEntityDef(lip::tCameraEntityDef& def) noexcept;

// Enters the definition's class in the class table; again does nothing. The program's start-up
// calls it, so that scene files find the class even where nothing else names this file.
void fRegisterCameraEntityDef() noexcept;

class tCameraEntity : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    // The field of view is vertical, in radians.
    tCameraEntity(const Math::tMat3f& objectToWorld, f32 fieldOfView) noexcept;
    // Placed at `objectToWorld` with the definition's field of view; the definition must
    // outlive the entity.
    tCameraEntity(const Math::tMat3f& objectToWorld, const lip::tCameraEntityDef& definition) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // The definition's block hangs the entity on its bone, then the skeleton goes on.
    tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override;

    f32 fFieldOfView() const noexcept { return mFieldOfView; }
    // Null for a camera made without a definition.
    const lip::tCameraEntityDef* fDefinition() const noexcept { return mDefinition; }

private:
    const lip::tCameraEntityDef* mDefinition = nullptr;
    f32 mFieldOfView;
};
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tLensProperties)
EKR_RTTI_DECLARE(Ekr::lip::tCameraEntityDef)
