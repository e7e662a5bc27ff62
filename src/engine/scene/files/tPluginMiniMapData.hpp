#pragma once

// Per-scene entity data for the mini-map: its texture, the world position of the texture's
// origin and the world units per texel.

#include "engine/math/tVector.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"

namespace Ekr::lip
{
struct tPluginMiniMapData
{
    tEntityData base;
    Ptr<tLoadInPlaceResourcePtr> mTexture;
    Math::tVec2f mWorldOrigin;
    f32 mUnitScale;
};

static_assert(sizeof(tPluginMiniMapData) == Rtti::FixedSize::tPluginMiniMapData &&
              alignof(tPluginMiniMapData) == 4);
static_assert(offsetof(tPluginMiniMapData, mTexture) == 12 && offsetof(tPluginMiniMapData, mWorldOrigin) == 16 &&
              offsetof(tPluginMiniMapData, mUnitScale) == 24);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tPluginMiniMapData)
