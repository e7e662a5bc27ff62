#pragma once

// Runs a program to its end and hands back what it wrote. The program is a name looked up on
// PATH, or a path of the system; its arguments go to it one by one, never through a shell. Its
// output arrives as raw bytes.

#include <span>
#include <string>
#include <string_view>

namespace Ekr
{
class tPipeToString
{
public:
    // Standard output into `out`, standard error into `err`; when both are one string, the two
    // streams land in it in the order they were written. False when the program cannot be
    // started (the strings then stay empty) or wrote more than the engine keeps.
    static bool fRun(std::string_view program, std::span<const std::string> arguments, std::string& out,
                     std::string& err);
    // Standard error is dropped.
    static bool fRun(std::string_view program, std::span<const std::string> arguments, std::string& out);
};
} // namespace Ekr
