#pragma once

// An entity with a 16-bit state mask that passes state changes on to its attached logic
// (an audio logic, say, runs the events it keeps for each state). Level scripts switch states
// on whole subtrees; the walks skip entities that are not stateable but go on into their
// children.

#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
class tStateableEntity : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    explicit tStateableEntity(u16 stateMask = 0xFFFF) noexcept : mStateMask(stateMask) {}

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // The attached logic's `fSetState` with the state and this entity's mask; nothing
    // without a logic.
    virtual void fStateMaskEnable(s32 state);

    u16 fStateMask() const noexcept { return mStateMask; }
    void fSetStateMask(u16 mask) noexcept { mStateMask = mask; }

    // The start entity, then every descendant depth first in child order.
    static void fSetStateMaskRecursive(tEntity& entity, u32 mask);
    // As above; the state is cut to 16 bits.
    static void fStateMaskEnableRecursive(tEntity& entity, s32 state);

private:
    u16 mStateMask;
};
} // namespace Ekr
