#pragma once
// The check both HTTP engines make on every redirect: the services' answers may only send a
// request on within the origin (scheme, host and port) it was sent to. A redirect elsewhere is
// refused before libcurl follows it, so that no request of the library, nor what it carries,
// reaches a host the configuration did not name.
#include "avuservices/log/string.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>
#include <functional>

namespace avuservices
{

// Whether a redirect that `location` (a "Location" value) gives to an answer from `current` (the
// address that answered) stays on the origin of `origin` (the address first asked). The location
// is resolved against `current` as libcurl resolves it when it follows; hosts compare without
// regard to ASCII letter case and a missing port is the scheme's own. `target` receives the
// origin the redirect leads to ("scheme://host:port"), or a note when the location cannot be
// read as an address (which is refused too).
bool redirectKeepsOrigin(const String& origin, const String& current, const String& location, String& target);

// The header callbacks' check of one received line: true, with `refusal` (code 83, "The answer
// redirects the request from <origin> to <target>, another origin: the redirect is refused."),
// when `status` is one libcurl follows (3xx but 304), the line is its "Location" header (name
// without regard to letter case) and the location leads off the origin of `origin`. `current`
// gives the address that answered; it is asked only for such a line.
bool isRefusedRedirect(int32_t status, const char* line, size_t length, const String& origin,
                       const std::function<String()>& current, ErrorDetails& refusal);

} // namespace avuservices
