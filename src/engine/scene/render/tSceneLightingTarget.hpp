#pragma once

// What a scene's environment block is handed to: the screen's scene-lighting operations
// (ambient occlusion, the two fogs, depth of field, tone mapping) and the commit that makes
// them the current ones. The screen implements it; the environment entity calls it.

#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
class tSceneLightingTarget
{
public:
    virtual ~tSceneLightingTarget() = default;

    // The occlusion parameters (w 0) with the blur radius and sharpness.
    virtual void fSetAmbientOcclusion(const Math::tVec4f& parameters, f32 blurRadius, f32 blurSharpness) = 0;
    // The distance fog and the vertical fog, two vectors each.
    virtual void fSetFog(const Math::tVec4f (&fog)[4]) = 0;
    virtual void fSetDepthOfField(const Math::tVec4f& focus) = 0;
    // The tone-mapping vector and (exposure, burn-out, 0).
    virtual void fSetToneMapping(const Math::tVec4f& toneMap, const Math::tVec3f& exposure) = 0;
    // Makes the values set the scene's: the first for a level's scene, the second for scenes
    // spawned beside it.
    virtual void fCommitLighting() = 0;
    virtual void fCommitLightingAlt() = 0;
};
} // namespace Ekr::Gfx
