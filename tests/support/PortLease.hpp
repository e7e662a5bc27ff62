#pragma once

// Ports that a test hands to the programs it starts, which bind them later. A port found free and
// then let go is anyone's until the program binds it: another test's own look finds it free too,
// and any process's socket bound to port 0 may be given it, when it lies in the system's
// ephemeral range. A lease keeps both away: its ports lie below that range (32768 and up by
// default), and each is locked for the process that leased it, in one lock file that every test
// program of this user shares (a byte per port), until the process ends however it ends; another
// process's lease skips it, even while nothing binds it yet.

#include <functional>

namespace TestSupport
{
// The first of `count` consecutive ports, all leased to this process and each free by `isFree`
// (called with each port) now; 0 when none is. Leases of one process differ too, and a start that
// differs between processes keeps their looks apart.
int fLeasePorts(int count, const std::function<bool(int port)>& isFree);
} // namespace TestSupport
