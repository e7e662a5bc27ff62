#pragma once

// The running program's own file and the process's working directory.

#include <string>
#include <string_view>

namespace Platform
{
// The full path of the program's file; empty when it cannot be read.
std::string fProgramPath();
// Makes the folder the working directory; false when it cannot.
bool fSetWorkingDirectory(std::string_view folder);
std::string fWorkingDirectory();
} // namespace Platform
