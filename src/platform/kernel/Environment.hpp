#pragma once

// Settings of the user's environment, such as the project folder the tools work on.

#include <string>

namespace Platform
{
// The value of a variable of the process environment; false (and the value left empty) when it
// is not set.
bool fEnvironmentVariable(const char* name, std::string& value);
// Sets a variable of the process environment, or removes it when the value is null; false for
// a name that is empty or holds "=". Children started later see the change. Not safe while
// another thread reads the environment.
bool fSetEnvironmentVariable(const char* name, const char* value);
} // namespace Platform
