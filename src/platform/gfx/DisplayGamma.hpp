#pragma once

// The desktop's gamma ramp: three ramps (red, green, blue) of 256 16-bit entries. Headless
// there is no display to change; the layer keeps the last ramp set so that tests can read it,
// and tests can make the desktop refuse (as when its device context cannot be had).

#include <array>
#include <cstdint>

namespace Platform
{
namespace DisplayGamma
{
using tRamp = std::array<std::array<std::uint16_t, 256>, 3>;

// False, the ramp unchanged, when the desktop refuses.
bool fSetDeviceGammaRamp(const tRamp& ramp) noexcept;
// The ramp last set (the identity ramp i x 257 until one is).
const tRamp& fDeviceGammaRamp() noexcept;
std::uint32_t fSetCount() noexcept;
// The next `count` sets fail.
void fInjectFailures(std::uint32_t count) noexcept;
// The identity ramp, no sets counted, no failures pending.
void fReset() noexcept;
} // namespace DisplayGamma
} // namespace Platform
