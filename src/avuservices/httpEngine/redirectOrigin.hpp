#pragma once
// The check both HTTP engines make on every redirect: the services' answers may only send a
// request on within the origin (scheme, host and port) it was sent to. A redirect elsewhere is
// refused before libcurl follows it, so that no request of the library, nor what it carries,
// reaches a host the configuration did not name.
#include "avuservices/log/string.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

// Whether a redirect that `location` (a "Location" value) gives to an answer from `current` (the
// address that answered) stays on the origin of `origin` (the address first asked). The location
// is resolved against `current` as libcurl resolves it when it follows; hosts compare without
// regard to ASCII letter case and a missing port is the scheme's own. `target` receives the
// origin the redirect leads to ("scheme://host:port"), or a note when the location cannot be
// read as an address (which is refused too).
bool redirectKeepsOrigin(const String& origin, const String& current, const String& location, String& target);

// The error of a refused redirect (code 83): "The answer redirects the request from <origin of
// `origin`> to <target>, another origin: the redirect is refused."
ErrorDetails makeRedirectRefusal(const String& origin, const String& target);

// Of a response's status and header line, the redirect's location: true when the status is one
// libcurl follows (3xx but 304) and the line is a "Location" header (name without regard to
// letter case) with a value, trimmed in `location`.
bool readRedirectLocation(int32_t status, const char* line, size_t length, String& location);

} // namespace avuservices
