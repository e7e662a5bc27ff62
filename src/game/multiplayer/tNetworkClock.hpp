#pragma once

// The milliseconds the network manager's start-up and shutdown waits count, and the pause
// between two looks at the library. Tests give their own clock, whose pause only moves it on.

#include "engine/base/core/Types.hpp"
#include "nimbral/base/Timer.hpp"

namespace Gav
{
class tNetworkClock : public nimbral::MillisecondClock
{
public:
    virtual void fSleepMs(Ekr::u32 milliseconds) noexcept = 0;
    // The process's tick count and a real sleep.
    static tNetworkClock& fSystem() noexcept;
};
} // namespace Gav
