#pragma once

// The units' answers to the cameras that follow them: a unit's camera values and aim point, and
// its end of use for the player who leaves it. A camera that follows a unit installs them
// unless another implementation is installed.

namespace Gav
{
void fInstallUnitCameraServices() noexcept;
} // namespace Gav
