#pragma once
// The parts of a URL as a request carries them.
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// The address that stands for "none known yet": an HTTP URL naming this machine, path "/".
inline constexpr const char* kLocalMachineUrl = "http://127.0.0.1/";

struct URLInfo
{
    URLInfo() = default;
    // Splits the text (see `parse`).
    explicit URLInfo(const String& url) { parse(url); }

    // Fills every field from the text; never fails: missing parts stay empty, a missing or
    // non-numeric port is 0, a missing scheme is "http". The fragment is cut first, then the
    // query, then the parameters, so each mark counts only before the ones cut earlier.
    void parse(const String& url);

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
