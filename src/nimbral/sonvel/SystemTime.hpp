#pragma once

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/Timer.hpp"

namespace nimbral::sonvel::time
{
// The clock the engine's system time reads instead of the core's (null: the core's own clock).
void SetSystemClock(const MillisecondClock* clock) noexcept;

namespace inFunc
{
// The engine's system time in milliseconds; EngineNotCreated without an engine, and then the time
// is left as it was.
EResult GetSystemTimeInMs(U32& time) noexcept;
} // namespace inFunc
} // namespace nimbral::sonvel::time
