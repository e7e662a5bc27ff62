#pragma once
// A UDP port free on every loopback address a test binds, for tests that must not take the
// engine's default ports (parallel runs would clash on them). The port is leased to the test
// program until it ends (support/PortLease.hpp): no test beside it takes the port between this
// look and the bind of the engine or program the test hands it to.
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

#include "support/PortLease.hpp"

#include <initializer_list>

namespace nimbral::Testing
{
struct LoopbackPorts
{
    // The first of `count` consecutive ports free on all the addresses, all leased; 0 when none is.
    static U16 FreeOnAll(std::initializer_list<const char*> addresses, int count = 1)
    {
        return U16(TestSupport::fLeasePorts(
            count,
            [addresses](int port)
            {
                bool free = true;
                for (const char* address : addresses)
                {
                    IpAddress probe(address, U16(port));
                    free =
                        free && sonvel::FindAvailablePort(probe, 0, U16(port), U16(port + 1)).HasSucceeded();
                }
                return free;
            }));
    }
};
} // namespace nimbral::Testing
