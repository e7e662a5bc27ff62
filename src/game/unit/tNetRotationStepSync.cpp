/*
 * Sends a unit's facing step when it differs from mLastStep, and applies a received step to the
 * unit. Sending and receiving share mLastStep, so a copy does not send back a step it has just
 * applied. A local player holding the use lock turns the direction round: his machine sends and
 * leaves incoming steps unread.
 */
#include "game/unit/tNetRotationStepSync.hpp"

#include "game/player/tPlayer.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"

namespace Gav
{
using namespace Ekr;

void tNetRotationStepSync::fAttach(tUnitLogic& unit)
{
    unit.fSetRotationStepSync(this);
    fLink(unit);
}

bool tNetRotationStepSync::fHeldHere() const
{
    const tUnitLogic* unit = fUnit();
    const tPlayer* holder = unit != nullptr ? unit->fLockHolderPlayer() : nullptr;
    return holder != nullptr && holder->fIsLocalUser();
}

bool tNetRotationStepSync::fSerialize(tBinaryStream& stream)
{
    const tUnitLogic* unit = fUnit();
    if (unit == nullptr || (!fIsAuthority() && !fHeldHere()))
    {
        return false;
    }
    // The step is kept as a signed byte; -1 (unset) goes out as 255, like the mark of nothing sent.
    const u8 step = static_cast<u8>(static_cast<s8>(unit->fFacingIndex()));
    if (step == mLastStep)
    {
        return false;
    }
    mLastStep = step;
    tArchiveWriter archive(stream);
    u8 written = step;
    archive.fU8(written);
    return true;
}

void tNetRotationStepSync::fDeserialize(tBinaryStream& stream)
{
    tUnitLogic* unit = fUnit();
    if (unit == nullptr || fHeldHere())
    {
        return;
    }
    tArchiveReader archive(stream);
    u8 step = mLastStep;
    archive.fU8(step);
    if (!archive.fOk())
    {
        return;
    }
    mLastStep = step;
    unit->fSetFacingIndex(static_cast<s8>(step));
    unit->fRotateFacing(0, false);
    if (fIsAuthority())
    {
        // Forgetting the step makes the next fSerialize pass it on: a received 3 differs from 255,
        // goes out once and then matches.
        mLastStep = cNothingSent;
    }
}
} // namespace Gav
