#pragma once

// A viewport's look as the game's post-effect manager keeps it on each viewport's stack: depth
// of field (focal distance, focal width, near and far blur lengths), saturation, contrast,
// exposure, the tint units take and bloom, and an optional film-grain record that switches the
// viewport to the film-grain look while the record is in force.
//
// Copies share the film-grain record: a copy made after the first `fFilmGrainOverride` sees
// every later change made through it; one made before has none and gets none.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/posteffects/tPostEffectParams.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tGamePostEffectsData : public Ekr::tRefCounter
{
public:
    tGamePostEffectsData() = default;
    tGamePostEffectsData(const Ekr::Math::tVec4f& dof, const Ekr::Math::tVec3f& saturation,
                         const Ekr::Math::tVec3f& contrast, const Ekr::Math::tVec3f& exposure,
                         const Ekr::Math::tVec4f& unitTint, const Ekr::Math::tVec3f& bloom) noexcept;
    // The values and the shared film-grain record (the count of the copy starts at 0).
    tGamePostEffectsData(const tGamePostEffectsData& other) = default;
    tGamePostEffectsData& operator=(const tGamePostEffectsData& other) = default;

    // The record's film-grain record, made with the renderer's defaults on first use.
    Ekr::Gfx::tPostEffectParams& fFilmGrainOverride();
    // The film-grain record when there is one.
    Ekr::Gfx::tPostEffectParams* fFilmGrain() const noexcept { return mFilmGrain.fGetRawPtr(); }

    // Script classes "GamePostEffectsDataFilmGrain" (a film-grain record: "TextureKey",
    // "Exposure", "Saturation" and each layer's "...Freq", "...Scale" and "...Speed" for Grain,
    // Hairs, Lines and Smudge) and "GamePostEffectsData" ("Dof", "Saturation", "Contrast",
    // "Exposure", "UnitTint", "Bloom", and "FilmGrainOverride", read only: the record's own
    // film-grain record, edited in place, which the script value keeps alive), in that order.
    // Script-made values own their records.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::Math::tVec4f mDof{1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::Math::tVec3f mSaturation{1.0f, 1.0f, 1.0f};
    Ekr::Math::tVec3f mContrast{1.0f, 1.0f, 1.0f};
    Ekr::Math::tVec3f mExposure{1.0f, 1.0f, 1.0f};
    Ekr::Math::tVec4f mUnitTint{0.0f, 0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mBloom{1.0f, 1.0f, 1.0f};

private:
    Ekr::Gfx::tPostEffectParamsPtr mFilmGrain;
};
using tGamePostEffectsDataPtr = Ekr::tRefCounterPtr<tGamePostEffectsData>;
} // namespace Gav
