/*
 * Finds where a point fixed to an entity falls in each player's viewport and remembers the latest
 * result per player. fFollow computes a placement through fPlace and stores it; fPlacement hands
 * it back, so it is only as fresh as that player's last fFollow.
 */
#include "game/unit/controls/tWorldSpaceControl.hpp"

#include "engine/scene/render/tCamera.hpp"

#include <algorithm>

namespace Gav::Gui
{
using namespace Ekr;

tWorldSpaceControl::tPlacement tWorldSpaceControl::fPlace(const tUnitPlayerLooks::tView& view,
                                                          const Math::tVec3f& world,
                                                          const Math::tVec2f& screenOffset) noexcept
{
    tPlacement placement;
    if (view.mCamera == nullptr || view.mWidth <= 0.0f || view.mHeight <= 0.0f)
    {
        // Without a camera or a viewport area the placement keeps its default values.
        return placement;
    }
    // Points behind the eye come out of the projection mirrored, with a depth outside 0..1.
    const Math::tVec3f at = view.mCamera->fProject(world);
    placement.mDepth = at.z;
    // Depth alone decides this: a point past the viewport's sides still counts as visible.
    placement.mVisible = at.z >= 0.0f && at.z <= 1.0f;
    // The projection gives fractions of the viewport: 0.5 across 1000 pixels with an offset of 20
    // lands at 520.
    placement.mPoint =
        Math::tVec2f(at.x * view.mWidth + screenOffset.x, at.y * view.mHeight + screenOffset.y);
    return placement;
}

void tWorldSpaceControl::fSetAlpha(f32 alpha) noexcept
{
    mAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

void tWorldSpaceControl::fFollow(s32 player, const tUnitPlayerLooks::tView& view, const Math::tMat3f& entity)
{
    // The offset goes through the entity's matrix, so it turns with the entity, while the screen
    // offset stays in pixels.
    tPlacement placement = fPlace(view, entity.fXformPoint(mOffset), mScreenOffset);
    placement.mPlayer = player;
    // Replacing a found entry keeps one placement per player however often this runs.
    const auto found = std::find_if(mPlacements.begin(), mPlacements.end(),
                                    [player](const tPlacement& p) { return p.mPlayer == player; });
    if (found != mPlacements.end())
    {
        *found = placement;
    }
    else
    {
        mPlacements.push_back(placement);
    }
}

const tWorldSpaceControl::tPlacement* tWorldSpaceControl::fPlacement(s32 player) const noexcept
{
    const auto found = std::find_if(mPlacements.begin(), mPlacements.end(),
                                    [player](const tPlacement& p) { return p.mPlayer == player; });
    // Null until the player has been followed. The pointer looks into the stored list, so fetch it
    // again after fFollow, which may overwrite or move the entries.
    return found != mPlacements.end() ? &*found : nullptr;
}
} // namespace Gav::Gui
