#pragma once

// Settings of the user's environment, such as the project folder the tools work on, and the
// switch between the shipped program and the development programs.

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

// Whether this is a development program: its cheats, debug switches and test hooks act (pads,
// files and folders that environment variables name). Every program is one (the development
// game, the tools, the tests and benchmarks) except the shipped game, whose main turns it off
// first of all, before anything reads the environment.
bool fDevelopmentBuild() noexcept;
void fSetDevelopmentBuild(bool development) noexcept;
// A test hook's variable: as fEnvironmentVariable in a development program; in the shipped one
// never set (false, the value left empty), whatever the environment holds.
bool fDevelopmentVariable(const char* name, std::string& value);
} // namespace Platform
