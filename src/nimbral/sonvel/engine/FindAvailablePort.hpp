#pragma once

// The engine start-up's choice of a free local port and of its secure key bytes. Functions over the
// caller's parameter block, called on the thread that starts the engine.

#include "nimbral/net/IpAddress.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

namespace nimbral
{
// The 200 ports from the configured one up, on the given local address: the first free one is
// stored (or the last tried, with Failed when none is free). The key block stays as it is.
EResult PickPort(sonvel::engine::SEngineParamStartUp& parameters, const IpAddress& local) noexcept;
// PickPort, then four key bytes from the system's random source and a key length of 4.
EResult PickPortAndKey(sonvel::engine::SEngineParamStartUp& parameters, const IpAddress& local) noexcept;
// Refuses a key length beyond the key block.
EResult CheckStartUpParameters(const sonvel::engine::SEngineParamStartUp& parameters) noexcept;
} // namespace nimbral
