#pragma once

// The engine's lock: a re-entrant critical section (the thread that holds it may enter it
// again). It is neither copied nor moved; `tScopedLock` holds it for a scope.

#include "platform/kernel/CriticalSection.hpp"

namespace Ekr
{
using tCriticalSection = Platform::tCriticalSection;
} // namespace Ekr
