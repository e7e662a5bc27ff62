#include "avuservices/http/httpMethod.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

String getMethodText(HttpMethod method)
{
    switch (method)
    {
        case HttpMethod::Get:
            return String("GET");
        case HttpMethod::Post:
            return String("POST");
        case HttpMethod::Put:
            return String("PUT");
        case HttpMethod::Head:
            return String("HEAD");
        case HttpMethod::Delete:
            return String("DELETE");
    }
    AVU_ASSERT(false, "Http request unknown method");
    return String();
}

} // namespace avuservices
