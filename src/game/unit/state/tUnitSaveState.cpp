/*
 * Creates save-state records by class id: registration puts a factory into the class table under
 * the family pointer, and creation looks the id up under that same pointer, so a class must be
 * registered before its records can be made.
 */
#include "game/unit/state/tUnitSaveState.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/rtti/tClassTable.hpp"

namespace Gav
{
bool tUnitSaveState::fSerialize(Ekr::tBinaryStream& stream)
{
    return !stream.fFailed();
}

const void* tUnitSaveState::fFamily() noexcept
{
    // Only the address counts, as a key; the value is not read.
    static const char family = 0;
    return &family;
}

void tUnitSaveState::fRegisterLoadInPlace()
{
    Ekr::Rtti::tClassFactoryEntry native;
    native.mCreate = [](Ekr::u32) -> void* { return new tUnitSaveState(); };
    native.mFamily = fFamily();
    Ekr::Rtti::fRegisterNativeClass(cClassId, native);
}

Ekr::tRefCounterPtr<tUnitSaveState> tUnitSaveState::fCreate(Ekr::Rtti::tClassId id)
{
    const Ekr::Rtti::tClassFactoryEntry* native = Ekr::Rtti::fFindNativeClass(id, fFamily());
    return native != nullptr && native->mCreate != nullptr
               ? tUnitSaveStatePtr(static_cast<tUnitSaveState*>(native->mCreate(0)))
               : tUnitSaveStatePtr();
}
} // namespace Gav
