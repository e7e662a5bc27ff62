#pragma once

// Names that must not repeat within a run: the entities missiles spawn and the ids of wallet
// transactions. One counter gives "1", "2", "3", ... in the order asked for, for the life of the
// process (after 4294967295 it wraps to "0"). Main thread.

#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
Ekr::tStringPtr fMakeUniqueName();
// The field takes a fresh name (its old string released).
void fAssignUniqueName(Ekr::tStringPtr& field);
} // namespace Gav
