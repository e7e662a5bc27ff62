#pragma once

// Stored entity definitions: the records of a scene file that each spawn one kind of entity
// under a parent. Every definition starts with its class id, the property block it gives its
// entities, its bounds and its placement; the scene-reference definition places a whole other
// scene file.

#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/tEntityDefProperties.hpp"

namespace Ekr
{
namespace lip
{
struct tEntityDef
{
    Rtti::tClassId mClassId;
    tEntityDefProperties mProperties;
    Math::tAabbf mBounds;
    Math::tMat3f mObjectToLocal;
    Math::tMat3f mLocalToObject;
};

// Level-of-detail settings that replace those of the referenced scene.
struct tSceneLODSettings
{
    u32 mFadeSetting;
    f32 mFadeOverride;
    f32 mLODMediumDistanceOverride;
    f32 mLODFarDistanceOverride;
};

struct tSceneRefEntityDef
{
    tEntityDef base;
    tResourceId mReferenceFile;
    Ptr<tSceneLODSettings> mLODSettings;
};

static_assert(sizeof(tEntityDef) == Rtti::FixedSize::tEntityDef && alignof(tEntityDef) == 4);
static_assert(offsetof(tEntityDef, mProperties) == 4 && offsetof(tEntityDef, mBounds) == 56 &&
              offsetof(tEntityDef, mObjectToLocal) == 80 && offsetof(tEntityDef, mLocalToObject) == 128);
static_assert(sizeof(tSceneLODSettings) == 16);
static_assert(sizeof(tSceneRefEntityDef) == Rtti::FixedSize::tSceneRefEntityDef &&
              offsetof(tSceneRefEntityDef, mReferenceFile) == 176 &&
              offsetof(tSceneRefEntityDef, mLODSettings) == 184);
} // namespace lip

// The definition when the record is of that class (or derives from it), else null.
const lip::tSceneRefEntityDef* fAsSceneRefEntityDef(const lip::tEntityDef& def) noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tEntityDef)
EKR_RTTI_DECLARE(Ekr::lip::tSceneLODSettings)
EKR_RTTI_DECLARE(Ekr::lip::tSceneRefEntityDef)
