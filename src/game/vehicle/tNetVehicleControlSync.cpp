/*
 * Carries the driver's steering between machines. fSerialize polls the attached controller and
 * writes a record when the input differs from mLast; fDeserialize stores what arrives in mLast and
 * hands it to the controller. As both directions share mLast, an input just received is not sent
 * again should this machine become the sender.
 */
#include "game/vehicle/tNetVehicleControlSync.hpp"

#include "game/player/tPlayer.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/vehicle/tVehicleLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

void tNetVehicleControlSync::fAttach(tVehicleLogic& vehicle, tNetVehicleInputController* controller)
{
    mVehicle.fReset(&vehicle);
    mController = controller;
}

bool tNetVehicleControlSync::fSerialize(tBinaryStream& stream)
{
    const auto* vehicle = static_cast<const tVehicleLogic*>(mVehicle.fGet());
    if (vehicle == nullptr || mController == nullptr)
    {
        return false;
    }
    const tPlayer* driver = vehicle->fControllingSeatPlayer();
    if (driver != nullptr ? !driver->fIsLocalUser() : !fIsAuthority())
    {
        return false;
    }
    const tNetVehicleInput input = mController->fCurrentNetInput();
    if (input.fSameAs(mLast))
    {
        return false;
    }
    // Updated only on a send, so slow changes add up against the last sent value: after 0.5, 0.505
    // is held back and 0.52 goes.
    mLast = input;
    tArchiveWriter archive(stream);
    archive.fF32(mLast.mValue);
    for (u8& byte : mLast.mBytes)
    {
        archive.fU8(byte);
    }
    return true;
}

void tNetVehicleControlSync::fDeserialize(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    tNetVehicleInput input;
    archive.fF32(input.mValue);
    for (u8& byte : input.mBytes)
    {
        archive.fU8(byte);
    }
    // Checked before mLast changes, so a refused record leaves the previous input standing.
    if (!archive.fOk() || !std::isfinite(input.mValue))
    {
        return;
    }
    mLast = input;
    if (mVehicle.fGet() != nullptr && mController != nullptr)
    {
        input.mFromNetwork = 1;
        input.mExtra = Math::tVec2f(0.0f, 0.0f);
        mController->fApplyNetInput(input);
    }
}
} // namespace Gav
