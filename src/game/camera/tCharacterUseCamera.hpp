#pragma once

// The camera of a soldier a local player takes over: it stands at the soldier's default view in
// the frame of its aim, its eye turned about the look-at point by the aim pitch, and blends into
// the weapon's scope while the soldier aims. The soldier's camera value follows the weapon's scope
// value at 0.2 per tick (or, while the soldier climbs into a vehicle, rises towards 1 and carries
// the view to the vehicle). The camera keeps the value it found at activation and gives it back
// on deactivation.

#include "game/camera/tUseUnitCamera.hpp"

namespace Gav
{
class tCharacterUseCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    tCharacterUseCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* character);
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    // On: a blend in from scratch, the character's camera value saved; off: the saved value back.
    void fSetActive(bool active) override;
    // While it may tick and is given time: the blend in, then the steady placement.
    void fOnTick(Ekr::f32 dt) override;

    Ekr::f32 fSavedValue() const noexcept { return mSavedValue; }

protected:
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) override;

private:
    Ekr::f32 mSavedValue = 0.0f;
};
} // namespace Gav
