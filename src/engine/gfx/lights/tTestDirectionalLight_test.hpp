#pragma once

// A directional light for tests of the light passes: a description and the placement its
// direction gives, written into light slots as the light entities write theirs.

#include "engine/gfx/lights/LightParams.hpp"
#include "engine/gfx/lights/ShadowCameras.hpp"
#include "engine/gfx/lights/tLight.hpp"
#include "engine/scene/render/tRenderScene.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
class tTestDirectionalLight final : public tSceneLight
{
public:
    tTestDirectionalLight(const Math::tVec3f& direction, const Math::tVec3f& front,
                          const Math::tVec3f& ambient)
        : mPlacement(fLightMatrixFromDirection(direction))
    {
        mLight.fSetDirectional(front, ambient);
    }
    void fWriteLight(tLightParams& slot, const Math::tVec3f& eye) const override
    {
        fFillLightParams(slot, mLight, mPlacement, eye);
    }
    bool fIsDirectional() const override { return true; }
    tSceneLightInfo fSceneInfo() const override
    {
        tSceneLightInfo info;
        info.mKind = tSceneLightInfo::cDirectional;
        info.mActive = true;
        info.mColor = Math::tVec3f(mLight.mColors[0].x, mLight.mColors[0].y, mLight.mColors[0].z);
        return info;
    }
    // The light's share on a surface of normal n (unit length): front colour by N.L plus the
    // ambient colour, per channel.
    Math::tVec3f fShare(const Math::tVec3f& n) const noexcept
    {
        const Math::tVec3f d = mPlacement.fZAxis();
        const f32 nDotL = std::max(0.0f, -(n.x * d.x + n.y * d.y + n.z * d.z) / d.fLength());
        return Math::tVec3f(nDotL * mLight.mColors[0].x + mLight.mColors[1].x,
                            nDotL * mLight.mColors[0].y + mLight.mColors[1].y,
                            nDotL * mLight.mColors[0].z + mLight.mColors[1].z);
    }

    tLight mLight;
    Math::tMat3f mPlacement;
};
} // namespace Ekr::Gfx
