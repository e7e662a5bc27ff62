#pragma once
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

enum class HttpMethod : int32_t
{
    Get = 0,
    Post = 1,
    Put = 2,
    Head = 3,
    Delete = 4,
};

// "GET", "POST", "PUT", "HEAD", "DELETE"; any other value is reported and gives an empty text.
String getMethodText(HttpMethod method);

} // namespace avuservices
