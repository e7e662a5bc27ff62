#pragma once

// The logic of a part attached to a unit (a vehicle's wheel, say) that has no unit logic of its
// own: its renderables ask it for the game camera's tint of each player, so that the part is
// drawn with the same per-player tint as the unit it belongs to. It keeps nothing of its own.

#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tSpecialCamTintLogic : public tDerivedLogic<tSpecialCamTintLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // "SpecialCamTint" for player index i: the unit tint of player i's game-camera post effects
    // (the development colour, alpha 0, while the post effects' dev values are on); any other
    // name, or no application to ask, the engine's default tint.
    void fQueryInstanceVector(Ekr::Math::tVector4<Ekr::f32>& out, const Ekr::tStringPtr& name,
                              Ekr::u32 index) override;

    // Makes one and attaches it to the entity; the new logic, null without an entity.
    static tSpecialCamTintLogic* fAttachSpecialCamTintLogic(Ekr::tEntity* entity);
};
} // namespace Gav
