#pragma once

// The renderable entities' shared level-of-detail switch: non-zero while levels of detail are
// chosen by distance. The application publishes it from the project settings ("EnableLOD") at
// start-up, whether or not the file loaded; definitions that make renderables read it.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
u32& fRenderableLodSwitch() noexcept;
} // namespace Ekr
