#include "game/unit/tUnitCameraServices.hpp"

#include "game/camera/tCameraUnitServices.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/tWeaponUI.hpp"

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
