#pragma once

// The load hooks of data-table files: a loaded file builds the name look-ups of its tables,
// and an unload releases them before the block is freed.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

namespace Ekr
{
extern const tLoadInPlaceFileOps cDataTableFileOps;
} // namespace Ekr
