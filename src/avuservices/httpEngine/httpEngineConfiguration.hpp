#pragma once
// The tunables of an HTTP engine, set by number through `SetOption` (the value is read through the
// pointer with the option's type: 0 uint32_t, 1/3/4 bool, 2/8/9 uint64_t, 6 int32_t, 7/10 uint32_t).
#include "avuservices/memory/rootObject.hpp"

#include <cstdint>

namespace avuservices
{

class HTTPEngineConfiguration : public RootObject
{
public:
    enum Option : int32_t
    {
        BufferSize = 0,
        UseEnvironmentProxy = 1,
        Timeout = 2,
        CertificateValidation = 3,
        ThirdFlag = 4,
        ThreadAffinity = 6,
        ActivePeriod = 7,
        MaxSendSpeed = 8,
        MaxRecvSpeed = 9,
        MaxResponseBytes = 10,
    };

    virtual ~HTTPEngineConfiguration() = 0;
    virtual bool SetOption(int32_t option, const void* value);

    uint32_t bufferSize = 16384;
    bool useEnvironmentProxy = false;
    bool certificateValidation = true;
    bool thirdFlag = false;
    uint64_t timeoutMs = 30000;
    uint64_t maxSendSpeed = 0;
    uint64_t maxRecvSpeed = 0;
    // An answer body held in memory larger than this fails the request (code 83); bodies streamed
    // into the caller's buffers are not limited. The component engine's limit, with its default.
    uint32_t maxResponseBytes = 64u * 1024u * 1024u;

protected:
    HTTPEngineConfiguration() = default;
    HTTPEngineConfiguration(const HTTPEngineConfiguration&) = default;
};

class HTTPEngineThreadConfiguration final : public HTTPEngineConfiguration
{
public:
    HTTPEngineThreadConfiguration() = default;
    HTTPEngineThreadConfiguration(const HTTPEngineThreadConfiguration&) = default;
    ~HTTPEngineThreadConfiguration() override = default;

    bool SetOption(int32_t option, const void* value) override;

    int32_t affinityMask = -1; // -1: leave the thread's affinity alone
    uint32_t activePeriodMs = 1;
};

} // namespace avuservices
