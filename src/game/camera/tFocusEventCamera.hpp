#pragma once

// The camera that turns the player's view towards an entity of interest (the player's focus
// event): it keeps the eye of the view it found when it was reset and moves the look-at point to
// the entity, blending in linearly over the blend length it is given. Its depth of field is the
// base record of its viewport's row.

#include "game/camera/tUseUnitCamera.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tFocusEventCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // A blend length not above 0 measures the blend from the eyes' distance.
    tFocusEventCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tEntity* target, Ekr::f32 blendLength);
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32 dt) override;
    void fDepthOfField(Ekr::f32 (&out)[4]) const override;

    // Turns to another entity: the view found now is where the new blend starts.
    void fRetarget(Ekr::tEntity* target);
    Ekr::tEntity* fTarget() const noexcept { return mTarget.fGetEntity(); }
    bool fRetargeted() const noexcept { return mRetarget; }

protected:
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) override;

private:
    Ekr::tEntityWeakPtr mTarget;
    bool mRetarget = false;
    Ekr::Math::tVec4f mBaseDof{1.0f, 1.0f, 1.0f, 1.0f};
};
} // namespace Gav
