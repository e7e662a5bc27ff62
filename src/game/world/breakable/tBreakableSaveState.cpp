/*
 * Carries one damage-state byte between a stream and a unit, and registers a factory so that
 * records can be made from their class id.
 */
#include "game/world/breakable/tBreakableSaveState.hpp"

#include "game/unit/tUnitLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/rtti/tClassTable.hpp"

namespace Gav
{
void tBreakableSaveState::fApplyTo(Ekr::tEntity& entity)
{
    if (tUnitLogic* unit = tUnitLogic::fFromEntity(&entity))
    {
        unit->fSetDamageState(mDamageState);
    }
}

bool tBreakableSaveState::fSerialize(Ekr::tBinaryStream& stream)
{
    if (stream.fIsReading())
    {
        stream.fRead(&mDamageState, 1);
    }
    else
    {
        stream.fWrite(&mDamageState, 1);
    }
    // Reading from a stream with no byte left makes this false.
    return !stream.fFailed();
}

void tBreakableSaveState::fRegisterLoadInPlace()
{
    Ekr::Rtti::tClassFactoryEntry native;
    native.mCreate = [](Ekr::u32) -> void* { return new tBreakableSaveState(); };
    // The family is what lets tUnitSaveState::fCreate refuse ids registered for other kinds of
    // class.
    native.mFamily = tUnitSaveState::fFamily();
    Ekr::Rtti::fRegisterNativeClass(cClassId, native);
}
} // namespace Gav
