#pragma once

// The engine's lock: a re-entrant critical section (the thread that holds it may enter it
// again). It is neither copied nor moved; `tScopedLock` holds it for a scope.
//
// Which lock to take:
// - By default a std::mutex, held with std::lock_guard or std::unique_lock: a lock that guards
//   some state for a short section from which nothing comes back to the same lock.
// - A tCriticalSection only where the thread that holds it takes it again by design, and its
//   declaration says why: the section calls code that may come back to it (log outputs that log
//   or end in a fatal error, variables filed into the dev menu while it is locked, a heap that
//   allocates again or reports running out while it holds its lock); or the lock is handed to
//   other code as a guard that it only tries (the object pools' guards); or it is entered with
//   a time limit (`tScopedLock`'s timed form).
// - Never wait for another thread while holding a lock (joining it, or waiting for an event it
//   must signal; a condition variable releases its own mutex while it waits): re-entry helps
//   only the holder's own thread.
// - Hold no lock across a call to code whose locks are not known (a callback, a hook, a virtual
//   function of a higher layer) unless the lock is re-entrant for that very reason. Where a
//   section takes a second lock, every section takes the two in the same order.

#include "platform/kernel/CriticalSection.hpp"

namespace Ekr
{
using tCriticalSection = Platform::tCriticalSection;
} // namespace Ekr
