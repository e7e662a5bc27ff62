#pragma once

// The drawn trajectory of a player's cannon: a ribbon of the arc's width through its points,
// facing up, drawn full-bright in white times a tint whose alpha fades it. It stands below the
// scene root, so its points are world points. Main thread.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
namespace Effects
{
class tFxQuadTrail;
}
} // namespace Ekr

namespace Gav
{
class tCannonArcRenderable : public Ekr::tRefCounter
{
public:
    // A hidden, empty arc below the root.
    explicit tCannonArcRenderable(Ekr::tEntity& root);
    ~tCannonArcRenderable() override;

    // Rebuilds the ribbon: one quad from each point to the next, half the width to each side
    // across the segment's horizontal direction (x for a vertical one); fewer than two points
    // draw nothing.
    void fSetPoints(const std::vector<Ekr::Math::tVec3f>& points, Ekr::f32 width);
    void fSetHidden(bool hidden);
    void fSetTint(const Ekr::Math::tVec4f& tint);
    // The viewports the arc shows in, one bit each (kept for the renderer's viewport masks).
    void fSetViewportMask(Ekr::u32 mask) noexcept { mViewportMask = mask; }

    bool fHidden() const noexcept { return mHidden; }
    Ekr::u32 fViewportMask() const noexcept { return mViewportMask; }
    // The ribbon that draws the arc.
    Ekr::Effects::tFxQuadTrail& fRibbon() const noexcept { return *mRibbon; }

private:
    Ekr::tRefCounterPtr<Ekr::Effects::tFxQuadTrail> mRibbon;
    Ekr::Math::tVec4f mTint{1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::u32 mViewportMask = 0;
    bool mHidden = true;
};

using tCannonArcRenderablePtr = Ekr::tRefCounterPtr<tCannonArcRenderable>;
} // namespace Gav
