#pragma once

// The record a unit saves of itself (a rewind point carries one per saved unit): this base holds
// a flag and saves nothing more; turrets and breakables extend it. Records are made by class id
// through the class table, as native classes of the save-state family: a look-up for a save
// state finds only save-state classes.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/rtti/tClassId.hpp"

namespace Ekr
{
class tBinaryStream;
class tEntity;
} // namespace Ekr

namespace Gav
{
class tUnitSaveState : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::Rtti::tClassId cClassId = 0x0237B67A;

    tUnitSaveState() noexcept = default;
    ~tUnitSaveState() override = default;

    virtual Ekr::Rtti::tClassId fClassId() const noexcept { return cClassId; }
    virtual Ekr::u32 fSize() const noexcept { return sizeof(tUnitSaveState); }
    // Kept for derived records; empty here.
    virtual void fReset() {}
    // Puts the saved state back on the entity's unit; nothing in the base.
    virtual void fApplyTo(Ekr::tEntity& /*entity*/) {}
    // Reads or writes the record's own fields by the stream's direction; false once the stream
    // has failed.
    virtual bool fSerialize(Ekr::tBinaryStream& stream);

    // What every save-state class registers with the class table under its id.
    static const void* fFamily() noexcept;
    // Registers this class; repeated calls do nothing.
    static void fRegisterLoadInPlace();
    // A new record of the class, null when the id names no save-state class.
    static Ekr::tRefCounterPtr<tUnitSaveState> fCreate(Ekr::Rtti::tClassId id);

    Ekr::u8 mFlag = 0;
};

using tUnitSaveStatePtr = Ekr::tRefCounterPtr<tUnitSaveState>;
} // namespace Gav
