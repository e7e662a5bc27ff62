/*
 * Turns an option number and an untyped pointer into a typed write to one field; the thread
 * variant tries its own options first and passes the rest down to the base.
 */
#include "avuservices/httpEngine/httpEngineConfiguration.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

// Declared pure virtual to keep the class abstract, yet derived destructors still call it, so it
// needs this body.
HTTPEngineConfiguration::~HTTPEngineConfiguration() = default;

// `value` must be non-null and point at an object of the option's type, as no size or type travels
// with it. Option 2, for instance, reads eight bytes as a uint64_t count of milliseconds.
bool HTTPEngineConfiguration::SetOption(int32_t option, const void* value)
{
    switch (option)
    {
        case BufferSize:
            AVU_ASSERT(*static_cast<const uint32_t*>(value) != 0, "Unexpected");
            bufferSize = *static_cast<const uint32_t*>(value);
            return true;
        case UseEnvironmentProxy:
            useEnvironmentProxy = *static_cast<const bool*>(value);
            return true;
        case Timeout:
            AVU_ASSERT(*static_cast<const uint64_t*>(value) != 0, "Unexpected");
            timeoutMs = *static_cast<const uint64_t*>(value);
            return true;
        case CertificateValidation:
            certificateValidation = *static_cast<const bool*>(value);
            return true;
        case ThirdFlag:
            thirdFlag = *static_cast<const bool*>(value);
            return true;
        case MaxSendSpeed:
            maxSendSpeed = *static_cast<const uint64_t*>(value);
            return true;
        case MaxRecvSpeed:
            maxRecvSpeed = *static_cast<const uint64_t*>(value);
            return true;
        case MaxResponseBytes:
            maxResponseBytes = *static_cast<const uint32_t*>(value);
            return true;
        default:
            AVU_LOG(Error, HttpInternal, "HTTPEngineConfiguration::SetOption: unsupported option");
            return false;
    }
}

bool HTTPEngineThreadConfiguration::SetOption(int32_t option, const void* value)
{
    switch (option)
    {
        case ThreadAffinity:
            affinityMask = *static_cast<const int32_t*>(value);
            return true;
        case ActivePeriod:
            activePeriodMs = *static_cast<const uint32_t*>(value);
            return true;
        // Option 2 falls through to here and sets `timeoutMs`; option 5 belongs to neither class,
        // so the base logs it and the answer is false.
        default:
            return HTTPEngineConfiguration::SetOption(option, value);
    }
}

} // namespace avuservices
