#pragma once
// What an engine transfer yields before the public response is built: status and header.
#include "avuservices/http/httpHeader.hpp"

#include <cstdint>

namespace avuservices
{

struct HttpInternalResponse
{
    void setStatusAndHeader(int32_t status, const HttpHeader& responseHeader);

    int32_t statusCode = 0;
    HttpHeader header;
};

} // namespace avuservices
