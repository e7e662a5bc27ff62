#pragma once
// Settings shared by the component engine, its implementation and its time-out component.
#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

struct ProxySettings
{
    ProxyInfo proxy;
    bool keepDefaultProxy = false;
};

class HttpEngineConfig : public RefCountedObject
{
public:
    // A request that moves no byte for longer than this (steady-clock nanoseconds) fails.
    uint64_t requestTimeout = 30ull * 1000000000ull;
    int32_t bufferSize = 16384;
    int32_t threadAffinityMask = -1;
    // Pause of the engine thread between passes with and without requests.
    int32_t activeSleepMs = 1;
    int32_t idleSleepMs = 100;
    String userAgent;
    ProxyInfo proxy;
    // When set, the proxy option of requests is left as the transfer library has it.
    bool keepDefaultProxy = false;
    bool validateCertificates = true;
    // Bytes per second, 0 for no limit.
    int64_t maxSendSpeed = 0;
    int64_t maxReceiveSpeed = 0;
    // A body held in memory larger than this fails the request (streamed bodies go to the
    // caller's buffers and are not limited).
    uint32_t maxResponseBytes = 64u * 1024u * 1024u;
};

} // namespace avuservices
