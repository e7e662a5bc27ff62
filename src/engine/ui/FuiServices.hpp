#pragma once

// Small services of the UI layer that other areas ask about, and the levels of its error-report
// dev variables.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tEnumNames;

// True while the UI's performance monitor is shown and takes the input ("Fui_ShowPerfmon" and
// "Fui_IgnoreInputForPerfmon" both set): no user's devices may be read then.
bool fFuiIgnoreInput() noexcept;
// Whether the UI draws its movies grouped ("Fui_GroupRendering", off by default).
bool fFuiGroupRendering() noexcept;
// True, unless "Internet_Available_DoForce" is set, in which case the value of
// "Internet_Available_ForeValue".
bool fIsInternetAvailable() noexcept;

// The levels of the layer's error-report variables ("Fui_Errors_..."): "None", "Log", "Warning",
// "Assert"; each variable is registered on first use of its operation at "Warning".
const tEnumNames& fFuiErrorLevels() noexcept;
inline constexpr u32 cFuiErrorWarning = 2;
} // namespace Ekr
