#pragma once
// The parts of a URL as a request carries them.
#include "avuservices/types/string.hpp"

#include <cstdint>

namespace avuservices
{

struct URLInfo
{
    String scheme;
    String userName;
    String password;
    String host;
    int32_t port = 0; // 0: none
    String path;
    String parameters;
    String query;
    String fragment;

    // The whole URL, as a transfer uses it.
    String toString() const;
    // The same text without the password, for logs and descriptions.
    String toDisplayString() const;

private:
    String format(bool withPassword) const;
};

} // namespace avuservices
