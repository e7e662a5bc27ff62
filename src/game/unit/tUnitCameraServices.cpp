#include "game/unit/tUnitCameraServices.hpp"

#include "game/camera/tCameraUnitServices.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/tWeaponUI.hpp"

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
    void fSetScopeBlend(Ekr::tLogic& logic, Ekr::f32 blend) override
    {
        const tUnitLogic* const unit = fUnit(logic);
        const tWeapon* const weapon = unit != nullptr ? unit->fCameraWeapon() : nullptr;
        if (tWeaponUI* const ui = weapon != nullptr ? weapon->fWeaponUI() : nullptr)
        {
            ui->fSetScopeBlend(blend);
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
    bool fCharacterCameraPoints(const Ekr::tLogic& logic, Ekr::Math::tVec3f& eye, Ekr::Math::tVec3f& look) override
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
