#pragma once

// The folder of the project the tools and the developers work on, named by the setting
// "EkrCurrentProject" of the user's environment. Call-stack reports show script sources under
// its "Res" folder, where the source forms of the game's files live.

#include "engine/base/files/tFilePathPtr.hpp"

namespace Ekr
{
// The project folder joined with "Res"; just "res" while the setting is missing.
tFilePathPtr fProjectResourceFolder();
} // namespace Ekr
