#pragma once

// The command line of the tools that compile one source into one image:
//     TOOL SOURCE [-o OUTPUT]      compiles (fCompileFile's results: 0, 1 or 2)
//     TOOL --help | -h             prints the usage and the source form, 0
// Anything else prints the usage to standard error and gives 2.

#include "lipwriter/CompileFile.hpp"

#include <string>

namespace Ekr::Tools
{
struct tCompileTool
{
    // "tablec"
    const char* mName;
    // "SOURCE.tab [-o OUTPUT.tabb]"
    const char* mUsage;
    // The source form, printed after the usage by --help.
    const char* mHelp;
    // The output when none is given, from the source path; null: the source path with "b".
    std::string (*mDefaultOutput)(const std::string& input) = nullptr;
    tCompile mCompile;
};

int fRunCompileTool(int argc, char** argv, const tCompileTool& tool);
} // namespace Ekr::Tools
