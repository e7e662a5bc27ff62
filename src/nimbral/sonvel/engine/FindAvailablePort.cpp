/*
 * Prepares the caller's start-up block by searching for a port that can be bound and filling four
 * key bytes, and checks a key length against the block's size.
 */
#include "nimbral/sonvel/engine/FindAvailablePort.hpp"

#include "nimbral/platform/Random.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

namespace nimbral
{
EResult PickPort(sonvel::engine::SEngineParamStartUp& parameters, const IpAddress& local) noexcept
{
    constexpr U32 PORT_COUNT = 200;
    IpAddress probe(local);
    // Added in 32 bits so that the sum cannot wrap. The end is exclusive: 31000 gives 31200, and
    // 31199 is the last port tried.
    const U32 end = U32(parameters.localPort) + PORT_COUNT;
    // Near the top of the range only the ports that exist are tried.
    const EResult result =
        sonvel::FindAvailablePort(probe, 0, parameters.localPort, U16(end > 0xFFFF ? 0xFFFF : end));
    parameters.localPort = probe.GetPort();
    return result;
}

EResult PickPortAndKey(sonvel::engine::SEngineParamStartUp& parameters, const IpAddress& local) noexcept
{
    // A failed search does not stop the key step; its result is kept and returned last.
    const EResult result = PickPort(parameters, local);
    U8 key[4];
    if (!platform::FillRandomBytes(key, sizeof(key)))
        return EResult::Failed;
    for (U32 i = 0; i < 4; ++i)
        parameters.key[i] = key[i];
    parameters.keyLength = 4;
    return result;
}

EResult CheckStartUpParameters(const sonvel::engine::SEngineParamStartUp& parameters) noexcept
{
    return parameters.keyLength <= parameters.KEY_BLOCK_SIZE ? EResult::Ok : EResult::Failed;
}
} // namespace nimbral
