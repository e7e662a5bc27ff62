#pragma once

// Settings of the user's environment, such as the project folder the tools work on.

#include <string>

namespace Platform
{
// The value of a variable of the process environment; false (and the value left empty) when it
// is not set.
bool fEnvironmentVariable(const char* name, std::string& value);
} // namespace Platform
