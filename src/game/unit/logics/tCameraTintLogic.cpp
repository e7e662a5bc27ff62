/*
 * Turns a per-instance query into a lookup in the unit services, made afresh each time, so a
 * changed tint shows at the next query with nothing to update here.
 */
#include "game/unit/logics/tCameraTintLogic.hpp"

#include "game/unit/tUnitLogic.hpp"
#include "game/unit/controls/tUnitPlayerLooks.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tSpecialCamTintLogic::cClassToken{"tSpecialCamTintLogic"};

void tSpecialCamTintLogic::fQueryInstanceVector(Ekr::Math::tVector4<Ekr::f32>& out,
                                                const Ekr::tStringPtr& name, Ekr::u32 index)
{
    tUnitServices& host = tUnitServices::fGet();
    out = name == tUnitLogic::fCameraTintKey() ? host.fGameCameraTint(static_cast<Ekr::s32>(index))
                                               : tUnitPlayerLooks::fDefaultTint();
}

tSpecialCamTintLogic* tSpecialCamTintLogic::fAttachSpecialCamTintLogic(Ekr::tEntity* entity)
{
    if (entity == nullptr)
    {
        return nullptr;
    }
    tSpecialCamTintLogic* logic = new tSpecialCamTintLogic();
    // The entity takes the logic over, so the pointer returned is for the caller to use and not to
    // delete.
    entity->fAcquireLogic(logic);
    return logic;
}
} // namespace Gav
