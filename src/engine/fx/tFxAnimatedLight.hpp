#pragma once

// A point light of an effect whose colour, intensity and radii follow graphs over the effect's
// time: graph 0 the colour, 1 the intensity, 2 the inner and 3 the outer radius. Its effect
// system samples it once per frame. One global tint, (1, 1, 1) at start, multiplies the colour
// of every such light (the scene's lighting sets it).

#include "engine/fx/tGraphList.hpp"
#include "engine/gfxscene/tLightEntity.hpp"

namespace Ekr
{
namespace lip
{
struct tAnimatedLightDef;
}

namespace Effects
{
class tFxAnimatedLight : public Gfx::tLightEntity
{
public:
    static const tLogicClassToken cClassToken;

    // Placed by the definition's matrix, a point light with the radii of graphs 2 and 3 at t = 0.
    explicit tFxAnimatedLight(const lip::tAnimatedLightDef& def);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // The colour, intensity and radii at t; radii given the wrong way round are swapped.
    void fSample(f32 t);

    static void fSetGlobalTint(const Math::tVec3f& tint) noexcept;
    static Math::tVec3f fGlobalTint() noexcept;

    tGraphList mGraphs;
    u32 mFlags = 0;
    tRandomTable mRandom;
    Math::tVec3f mColour{1.0f, 1.0f, 1.0f};
    f32 mIntensity = 1.0f;
    f32 mInnerRadius = 0.0f;
    f32 mOuterRadius = 0.0f;
};
} // namespace Effects
} // namespace Ekr
