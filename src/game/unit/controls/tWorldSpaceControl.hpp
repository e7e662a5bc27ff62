#pragma once

// Where a control that floats in the world (a unit's health bar or icon marker, a turret's
// status icon) stands on each player's screen: the point of its entity moved by the control's
// offset (in the entity's frame) is projected through the player's camera into the player's
// viewport (pixels, y down) and moved by the control's screen offset. A point outside the
// camera's depth range, behind the eye included, hides the control in that view. The HUD draws
// each control at its placement with the control's alpha.

#include "game/unit/controls/tUnitPlayerLooks.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"

#include <vector>

namespace Gav::Gui
{
class tWorldSpaceControl
{
public:
    struct tPlacement
    {
        Ekr::s32 mPlayer = -1;
        bool mVisible = false;
        Ekr::Math::tVec2f mPoint{0.0f, 0.0f};
        Ekr::f32 mDepth = 0.0f;
    };

    // The placement of the world point in the view; hidden without a camera or an area.
    static tPlacement fPlace(const tUnitPlayerLooks::tView& view, const Ekr::Math::tVec3f& world,
                             const Ekr::Math::tVec2f& screenOffset) noexcept;

    void fSetOffset(const Ekr::Math::tVec3f& offset) noexcept { mOffset = offset; }
    const Ekr::Math::tVec3f& fOffset() const noexcept { return mOffset; }
    void fSetScreenOffset(const Ekr::Math::tVec2f& offset) noexcept { mScreenOffset = offset; }
    const Ekr::Math::tVec2f& fScreenOffset() const noexcept { return mScreenOffset; }
    // Clamped to 0..1.
    void fSetAlpha(Ekr::f32 alpha) noexcept;
    Ekr::f32 fAlpha() const noexcept { return mAlpha; }

    // Places the control of the player over the entity (its world matrix) in the player's view.
    void fFollow(Ekr::s32 player, const tUnitPlayerLooks::tView& view, const Ekr::Math::tMat3f& entity);
    // The player's latest placement; null before the first.
    const tPlacement* fPlacement(Ekr::s32 player) const noexcept;

private:
    Ekr::Math::tVec3f mOffset{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec2f mScreenOffset{0.0f, 0.0f};
    Ekr::f32 mAlpha = 1.0f;
    std::vector<tPlacement> mPlacements;
};
} // namespace Gav::Gui
