#pragma once

// The screen of the player who holds a station: its user's viewport and camera, the current
// level's unit lists, and the scene's spatial trees for the reticle ray. A station makes one
// for itself and reads its player anew at every call, so the view follows every hand-over.

#include "game/weapon/bank/tWeaponStation.hpp"

namespace Ekr
{
class tSceneGraph;
namespace Gfx
{
class tViewport;
}
} // namespace Ekr

namespace Gav
{
class tPlayerScreenView : public tScreenTargetingView
{
public:
    explicit tPlayerScreenView(const tWeaponStation& station) noexcept : mStation(station) {}

    // Through the camera of the player's viewport, in its pixels (the HUD's 1280 x 720 layout).
    bool fProject(Ekr::tEntity& entity, Ekr::f32& x, Ekr::f32& y) override;
    void fUnits(Ekr::u32 team, Ekr::u32 unitType, std::vector<Ekr::tEntity*>& out) override;
    // From the near plane to the far plane of the viewport's camera, for a local player whose
    // top camera is active and serves the player's user.
    bool fRayThroughScreenPoint(Ekr::f32 x, Ekr::f32 y, Ekr::Math::tVec3f& origin,
                                Ekr::Math::tVec3f& direction) override;
    // The nearest hit in the scene graph of the ignored entity (else the application's).
    Ekr::f32 fRaycast(const Ekr::Math::tVec3f& origin, const Ekr::Math::tVec3f& direction,
                      const Ekr::tEntity* ignored, Ekr::tEntity*& hit) override;

    // The walk behind it: the scene graph's ray sets and the collision shapes' set, each
    // spatial tree once. Entities tagged as dummies or as not stopping bullets are passed
    // over, and so are the ignored entity and what hangs below it; under
    // WeaponStation_LongRangeRC_QuickReject an entity whose box the segment misses is not
    // asked. The fraction along origin + direction, 1e10 for no hit.
    static Ekr::f32 fRaycastSpatialTrees(const Ekr::tSceneGraph& sceneGraph, const Ekr::Math::tVec3f& origin,
                                         const Ekr::Math::tVec3f& direction, const Ekr::tEntity* ignored,
                                         Ekr::tEntity*& hit);

private:
    const Ekr::Gfx::tViewport* fViewport() const noexcept;

    const tWeaponStation& mStation;
};
} // namespace Gav
