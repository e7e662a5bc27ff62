#pragma once

// The camera of a turret a player mans: it stands at the turret's default view in the frame of
// the turret's aim direction at its position and blends into the scope while the player holds
// the aim button. Each frame it first steps the turret's aim: a turret aiming by itself takes 1
// less its aim progress as its camera value, else the aim stick's pitch drives it. A turret that
// switches its camera in at once (its quick-switch flag with the player quick-switching, or a
// player state that allows it) is steady from the first frame.

#include "game/camera/tUseUnitCamera.hpp"

namespace Gav
{
class tTurretCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    tTurretCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* turret);
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    // While it may tick and is given time: the blend in, then the steady placement.
    void fOnTick(Ekr::f32 dt) override;

protected:
    Ekr::Gfx::tTripod fBlendTarget(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) override;
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) override;

private:
    void fAimStep(Ekr::f32 dt);
    // The turret's aim frame at its position; false without a turret or its aim.
    bool fAimFrame(Ekr::Math::tMat3f& frame) const;
};
} // namespace Gav
