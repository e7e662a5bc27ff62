#pragma once

// Names for entities that must not share one (the entities missiles spawn): "1", "2", "3", ...
// in the order asked for, for the life of the process. Main thread.

#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
Ekr::tStringPtr fMakeUniqueName();
} // namespace Gav
