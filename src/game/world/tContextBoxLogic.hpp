#pragma once

// A context box: a place in the level where soldiers make a special move (vault, climb, jump,
// step over wire). Its box is the entity's placement (centre and axes, scale taken out) with
// half extents of its own; its entity's CONTEXT_ANIM_TYPE value, or else its name, picks the
// row of "DataTables/ContextAnims.tab". Spawned boxes are listed (main thread) for the soldiers'
// context scan, which only reads the list.

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tContextBoxLogic : public tDerivedLogic<tContextBoxLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::s32 cEnumContextAnimType = 15;

    void fOnSpawn() override;
    void fOnDelete() override;

    // The spawned context boxes, in spawn order.
    static const std::vector<tContextBoxLogic*>& fSpawned() noexcept;

    // Centre, unit axes (right, up, forward) and half extents, inflated on every axis.
    void fBox(Ekr::Math::tVec3f& centre, Ekr::Math::tVec3f axes[3], Ekr::Math::tVec3f& half,
              Ekr::f32 inflate) const noexcept;
    // The point lies in the box inflated by the amount.
    bool fContains(const Ekr::Math::tVec3f& point, Ekr::f32 inflate) const noexcept;

    Ekr::Math::tVec3f mHalfExtents{1.0f, 1.0f, 1.0f};
    bool mDisabled = false;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};
} // namespace Gav
