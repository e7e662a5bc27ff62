#pragma once
// A UDP port free on every loopback address a test binds, for tests that must not take the
// engine's default ports (parallel runs would clash on them).
#include "nimbral/sonvel/EntryFunctions.hpp"

#include <unistd.h>

#include <initializer_list>

namespace nimbral::Testing
{
struct LoopbackPorts
{
    // The first port free on all the addresses, from a start that differs between processes; 0
    // when none of 2000 is.
    static U16 FreeOnAll(std::initializer_list<const char*> addresses)
    {
        const U16 first = U16(20000 + (getpid() % 20000));
        for (U32 port = first; port < first + 2000u; ++port)
        {
            bool free = true;
            for (const char* address : addresses)
            {
                IpAddress probe(address, U16(port));
                free = free && sonvel::FindAvailablePort(probe, 0, U16(port), U16(port + 1)).HasSucceeded();
            }
            if (free)
                return U16(port);
        }
        return 0;
    }
};
} // namespace nimbral::Testing
