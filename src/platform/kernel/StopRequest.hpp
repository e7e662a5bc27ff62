#pragma once

// The program's request to stop: made when a person asks the program to end (a termination
// signal), read by waits that could otherwise last long, which give up once it is made. Making
// it is safe inside a signal handler.

namespace Platform
{
void fRequestStop() noexcept;
bool fStopRequested() noexcept;
// For tests: forgets a request made before.
void fClearStopRequest() noexcept;
} // namespace Platform
