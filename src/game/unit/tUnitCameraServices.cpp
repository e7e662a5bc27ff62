#include "game/unit/tUnitCameraServices.hpp"

#include "game/camera/tCameraUnitServices.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/tWeaponUI.hpp"

#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
const tUnitLogic* fUnit(const Ekr::tLogic& logic) noexcept
{
    return Ekr::fLogicCast<tUnitLogic>(const_cast<Ekr::tLogic*>(&logic));
}

// An anchor's field of view: a camera placed in the unit's scene gives its own; any other anchor
// is the default anchor's quarter turn.
Ekr::f32 fAnchorFieldOfView(Ekr::tEntity& anchor) noexcept
{
    const Ekr::tCameraEntity* const camera = Ekr::fLogicCast<Ekr::tCameraEntity>(&anchor);
    return camera != nullptr ? camera->fFieldOfView() : 1.5707964f;
}

// Whether a weapon of the unit's stations lets its user look through a scope.
bool fAnyScopeEnabled(const tUnitLogic& unit) noexcept
{
    for (Ekr::u32 i = 0; i < unit.fWeaponStationCount(); ++i)
    {
        if (const tWeaponStation* const station = unit.fWeaponStationPtr(i);
            station && station->fAnyScopeEnabled())
        {
            return true;
        }
    }
    return false;
}

class tUnitCameraServices final : public tCameraUnitServices
{
public:
    bool fCameraView(const Ekr::tLogic& logic, Ekr::Math::tVec3f& direction, Ekr::Math::tVec3f& eye) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        if (unit == nullptr)
        {
            return false;
        }
        unit->fCameraViewLocal(direction, eye);
        return true;
    }
    Ekr::Math::tVec3f fReferencePoint(const Ekr::tLogic& logic) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        return unit != nullptr ? unit->fTargetOffset() : Ekr::Math::tVec3f(0.0f);
    }
    // The near anchor's field of view, blended towards the far anchor's by the unit's camera
    // zoom; none without a near anchor.
    bool fFieldOfView(const Ekr::tLogic& logic, Ekr::f32& fov) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        Ekr::tEntity* const nearAnchor =
            unit != nullptr ? unit->fCameraAnchor(tUnitLogic::cCamNear) : nullptr;
        if (nearAnchor == nullptr)
        {
            return false;
        }
        fov = fAnchorFieldOfView(*nearAnchor);
        if (Ekr::tEntity* const farAnchor = unit->fCameraAnchor(tUnitLogic::cCamFar))
        {
            fov += (fAnchorFieldOfView(*farAnchor) - fov) * unit->fCameraZoom();
        }
        return true;
    }
    // A unit has a scope while a weapon of its stations enables one and its scene gives the
    // scope's anchor ("useCamScopeAnchor"): the eye's frame where the anchor stands in the world,
    // and the anchor's field of view. A character's frame is built further by its camera from
    // its current weapon's offset and its aim pitch.
    bool fScope(const Ekr::tLogic& logic, tCameraScopeView& scope) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        Ekr::tEntity* const anchor =
            unit != nullptr ? unit->fCameraAnchor(tUnitLogic::cCamScopeAnchor) : nullptr;
        if (anchor == nullptr || !fAnyScopeEnabled(*unit))
        {
            return false;
        }
        scope.mFov = fAnchorFieldOfView(*anchor);
        scope.mFrame = anchor->fGetMatrix();
        if (const tWeapon* const weapon = unit->fCameraWeapon())
        {
            scope.mCharacter = true;
            scope.mHasWeaponOffset = true;
            scope.mWeaponOffset = weapon->fDesc().mScopeAdjust;
        }
        return true;
    }
    bool fSprinting(const Ekr::tLogic& logic) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        return unit != nullptr && unit->fSprintsForCamera();
    }
    bool fWeaponScopeOffset(const Ekr::tLogic& logic, Ekr::Math::tVec3f& offset) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        const tWeapon* const weapon = unit != nullptr ? unit->fCameraWeapon() : nullptr;
        if (weapon == nullptr)
        {
            return false;
        }
        offset = weapon->fDesc().mScopeAdjust;
        return true;
    }
    // A character's current weapon hears it; any other unit's stations that a player holds
    // pass it to their weapon HUDs.
    void fSetScopeBlend(Ekr::tLogic& logic, Ekr::f32 blend) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        if (unit == nullptr)
        {
            return;
        }
        if (const tWeapon* const weapon = unit->fCameraWeapon())
        {
            if (tWeaponUI* const ui = weapon->fWeaponUI())
            {
                ui->fSetScopeBlend(blend);
            }
            return;
        }
        for (Ekr::u32 i = 0; i < unit->fWeaponStationCount(); ++i)
        {
            const tWeaponStation* const station = unit->fWeaponStationPtr(i);
            tWeaponUI* const ui =
                station != nullptr && station->fPlayer() != nullptr ? station->fWeaponUI() : nullptr;
            if (ui != nullptr)
            {
                ui->fSetScopeBlend(blend);
            }
        }
    }
    Ekr::f32 fCameraValue(const Ekr::tLogic& logic) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        return unit != nullptr ? unit->mCameraValue : 0.0f;
    }
    void fSetCameraValue(Ekr::tLogic& logic, Ekr::f32 value) override
    {
        if (tUnitLogic* const unit = const_cast<tUnitLogic*>(fUnit(logic)))
        {
            unit->mCameraValue = value;
        }
    }
    Ekr::Math::tVec3f fFacing(const Ekr::tLogic& logic) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        Ekr::Math::tVec3f facing(0.0f, 0.0f, 1.0f);
        if (unit != nullptr && !unit->fCameraFacing(facing) && unit->fOwnerEntity() != nullptr)
        {
            facing = unit->fOwnerEntity()->fGetMatrix().fZAxis();
        }
        return facing;
    }
    bool fAimDirection(const Ekr::tLogic& logic, Ekr::Math::tVec3f& direction) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        return unit != nullptr && unit->fCameraAimDirection(direction);
    }
    bool fQuickSwitchCamera(const Ekr::tLogic& logic) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        return unit != nullptr && unit->fCameraQuickSwitch();
    }
    // The eye at the unit's camera position and the look point along its view, as far as the
    // default placement looks.
    bool fCharacterCameraPoints(const Ekr::tLogic& logic, Ekr::Math::tVec3f& eye,
                                Ekr::Math::tVec3f& look) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        if (unit == nullptr)
        {
            return false;
        }
        Ekr::Math::tVec3f direction(0.0f, 0.0f, 1.0f);
        unit->fCameraViewLocal(direction, eye);
        look = eye + direction * std::max(std::fabs(direction.fDot(eye)), 0.1f);
        return true;
    }
    bool fEndUse(Ekr::tLogic& logic, tPlayer* player) override
    {
        tUnitLogic* const unit = const_cast<tUnitLogic*>(fUnit(logic));
        if (unit == nullptr || player == nullptr)
        {
            return false;
        }
        const Ekr::s32 index = tLevelServices::fGet().fPlayerIndexOf(*player);
        return index >= 0 && unit->fEndUse(index);
    }
};
} // namespace

void fInstallUnitCameraServices() noexcept
{
    static tUnitCameraServices sServices;
    tCameraUnitServices::fInstallIfNone(sServices);
}
} // namespace Gav
