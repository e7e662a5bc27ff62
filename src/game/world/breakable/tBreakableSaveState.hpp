#pragma once

// A breakable's save state: its damage state, put back through the unit's damage-state setter
// (which closes its waypoints again as a state change does).

#include "game/unit/state/tUnitSaveState.hpp"

namespace Gav
{
class tBreakableSaveState : public tUnitSaveState
{
public:
    static constexpr Ekr::Rtti::tClassId cClassId = 0x7A840518;

    Ekr::Rtti::tClassId fClassId() const noexcept override { return cClassId; }
    Ekr::u32 fSize() const noexcept override { return sizeof(tBreakableSaveState); }
    // Sets the damage state of the entity's unit logic; nothing for another logic.
    void fApplyTo(Ekr::tEntity& entity) override;
    // One byte.
    bool fSerialize(Ekr::tBinaryStream& stream) override;
    // Registers the class with the save-state family; repeated calls do nothing.
    static void fRegisterLoadInPlace();

    Ekr::u8 mDamageState = 0;
};
} // namespace Gav
