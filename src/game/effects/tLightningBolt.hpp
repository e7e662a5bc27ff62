#pragma once

// One jagged electric bolt: a quad trail of 2^N segments from its effect's position to its end
// point, whose inner points are displaced at random by recursive midpoint displacement and
// rebuilt at every update, so the bolt flickers. Each bolt draws from a generator of its own,
// seeded from the objective generator, so bolts update in parallel and alike on every peer.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/fx/tFxQuadTrail.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResource.hpp"

namespace Gav
{
// The look of a family of bolts.
class tLightningTrailDesc : public Ekr::tRefCounter
{
public:
    // Set: the bolt updates in the effects list; clear: in the co-render list.
    Ekr::u32 mUpdateInEffects = 0;
    Ekr::f32 mWidthFactor = 1.0f;
    Ekr::tResourcePtr mTexture;
    Ekr::f32 mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::u32 mCrossed = 0;
};
using tLightningTrailDescPtr = Ekr::tRefCounterPtr<tLightningTrailDesc>;

class tLightningBolt : public Ekr::Effects::tFxQuadTrail
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::f32 cAmplitude = 10.0f;

    explicit tLightningBolt(const tLightningTrailDesc& description);
    ~tLightningBolt() override;

    Ekr::tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    void fOnSpawn() override;
    // Paused: out of the effects, think and co-render lists; resumed: in all three.
    void fOnPause(Ekr::u32 pauseMask) override;
    void fEffectsMT(Ekr::f32 dt) override;
    // The fade, then the trail's render step.
    void fThinkST(Ekr::f32 dt) override;
    void fCoRenderMT(Ekr::f32 dt) override;

    // 2^n segments; a new count resets every point.
    void fSetPower(Ekr::s32 power);
    void fUpdate(Ekr::f32 dt);
    void fRebuild();

    // The byte colour of float components (each times 255, kept within 0 to 255, truncated).
    static Ekr::u32 fByteColour(const Ekr::f32 (&colour)[4]) noexcept;
    // The seed a value of the objective generator in [0, 1) gives.
    static Ekr::u32 fSeedFrom(Ekr::f32 value) noexcept;

    Ekr::Math::tVec3f mEndPoint{0.0f, 0.0f, 10.0f};
    Ekr::f32 mTargetAlpha = 0.0f;
    Ekr::f32 fAlpha() const noexcept { return mAlpha; }
    Ekr::u32 fSegmentCount() const noexcept { return mSegmentCount; }
    Ekr::s32 fPower() const noexcept { return mPower; }
    Ekr::tRandom& fRandom() noexcept { return mRandom; }

private:
    void fDisplace(const Ekr::Math::tVec3f& a, const Ekr::Math::tVec3f& b, const Ekr::Math::tVec3f& u,
                   const Ekr::Math::tVec3f& v, Ekr::s32 level, Ekr::f32 amplitude, Ekr::u32 first, Ekr::u32 last);

    Ekr::u32 mSegmentCount = 0;
    Ekr::s32 mPower = 0;
    Ekr::tRandom mRandom;
    Ekr::f32 mAlpha = 0.0f;
    tLightningTrailDescPtr mDescription;
};
} // namespace Gav
