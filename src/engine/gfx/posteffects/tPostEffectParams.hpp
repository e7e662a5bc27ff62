#pragma once

// The film-grain post effect's tuning: exposure, saturation and four scrolling, flickering
// layers (grain, hairs, lines and smudges), each with a flicker frequency, a flicker scale and a
// scroll speed. The dev variables "Renderer_PostEffects_FilmGrain_*" hold the live values; a
// parameter block (`tPostEffectParams`, one per game situation) snapshots them when made and
// reports its own values unless "Renderer_PostEffects_FilmGrain_UseDevVarValues" is on, when
// every block reports the live ones so the effect can be tuned while running.
//
// The five "Renderer_PostEffects_Allow_*" switches that the manager tests when it builds its
// passes are here too.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
struct tFilmGrainLayer
{
    f32 mFlickerFreq = 0.0f;
    f32 mFlickerScale = 0.0f;
    Math::tVec2f mSpeed{0.0f, 0.0f};
};

class tPostEffectParams : public tRefCounter
{
public:
    enum : u32
    {
        cGrain = 0,
        cHairs = 1,
        cLines = 2,
        cSmudges = 3,
        cLayerCount = 4,
    };

    // The dev variables' current values, an empty name.
    tPostEffectParams();

    Math::tVec3f fExposure() const noexcept;
    Math::tVec3f fSaturation() const noexcept;
    f32 fGrainFlickerFreq() const noexcept { return fLayer(cGrain).mFlickerFreq; }
    f32 fGrainFlickerScale() const noexcept { return fLayer(cGrain).mFlickerScale; }
    f32 fHairsFlickerFreq() const noexcept { return fLayer(cHairs).mFlickerFreq; }
    f32 fHairsFlickerScale() const noexcept { return fLayer(cHairs).mFlickerScale; }
    f32 fLinesFlickerFreq() const noexcept { return fLayer(cLines).mFlickerFreq; }
    f32 fLinesFlickerScale() const noexcept { return fLayer(cLines).mFlickerScale; }
    f32 fSmudgesFlickerFreq() const noexcept { return fLayer(cSmudges).mFlickerFreq; }
    f32 fSmudgesFlickerScale() const noexcept { return fLayer(cSmudges).mFlickerScale; }
    Math::tVec2f fGrainSpeed() const noexcept { return fLayer(cGrain).mSpeed; }
    Math::tVec2f fHairsSpeed() const noexcept { return fLayer(cHairs).mSpeed; }
    Math::tVec2f fLinesSpeed() const noexcept { return fLayer(cLines).mSpeed; }
    Math::tVec2f fSmudgesSpeed() const noexcept { return fLayer(cSmudges).mSpeed; }
    // A layer's values (the live ones while the dev variables are in use).
    tFilmGrainLayer fLayer(u32 layer) const noexcept;

    // The dev variables' current values.
    static Math::tVec3f fLiveExposure() noexcept;
    static Math::tVec3f fLiveSaturation() noexcept;
    static tFilmGrainLayer fLiveLayer(u32 layer) noexcept;
    static bool fUsesDevVarValues() noexcept;

    tStringPtr mName;
    Math::tVec3f mExposure{0.0f, 0.0f, 0.0f};
    Math::tVec3f mSaturation{0.0f, 0.0f, 0.0f};
    tFilmGrainLayer mLayers[cLayerCount];
};
using tPostEffectParamsPtr = tRefCounterPtr<tPostEffectParams>;

// The "Renderer_PostEffects_Allow_*" switches (all on by default).
struct tPostEffectSwitches
{
    static bool fAllowAmbientOcclusion() noexcept;
    static bool fAllowDepthOfField() noexcept;
    static bool fAllowFxaa() noexcept;
    static bool fAllowFog() noexcept;
    static bool fAllowHdr() noexcept;
    // "Renderer_PostEffects_BloomLevels" (0 to 4, 4 by default): the most bloom levels a
    // sequence builds.
    static u32 fBloomLevels() noexcept;
};
} // namespace Ekr::Gfx
