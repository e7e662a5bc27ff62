#pragma once

#include "vorn/base/Types.hpp"

namespace Vorn
{
// Building and tearing down the library's process-wide services, which the layers below find
// through CoreSystem's getters (vorn/system/CoreSystem.hpp).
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
