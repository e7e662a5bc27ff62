#pragma once

// The seeds of the effect objects' random cursors, drawn on the main thread from the objective
// generator in spawn order so that every run (and every worker count) replays the same effects.

#include "engine/base/core/Types.hpp"

namespace Ekr::Effects
{
// floor(r x 4294967296 + 0.5) for r the objective generator's next float in [0, 1).
u32 fDrawSeed() noexcept;
} // namespace Ekr::Effects
