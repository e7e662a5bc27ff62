#pragma once

// The start and stop of the library: Initialize builds the process-wide services (the random
// generator, the thread-local slots and thread registry, the file manager and disk device, the
// diagnostic stand-ins) in static storage and publishes them through CoreSystem's getters, and
// Terminate tears them down in reverse order. A StartUp token counts the starts under a lock, so
// any thread may take or drop one; the services are built by the first and torn down by the last,
// while no other Vorn thread runs.

#include "vorn/base/Types.hpp"

namespace Vorn
{
namespace CoreSystem
{
// Builds the services in order; false when they are already built.
bool Initialize() noexcept;
// Tears them down in reverse order; the memory core stays.
void Terminate() noexcept;
bool IsInitialized() noexcept;
} // namespace CoreSystem

// A counted start of the library: the first token starts it, the last one stops it.
class StartUp
{
public:
    StartUp() noexcept;
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    static U32 GetCount() noexcept;
};
} // namespace Vorn
