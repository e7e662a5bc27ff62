#pragma once

// The command line of the tools that compile one source into one image:
//     TOOL SOURCE [-o OUTPUT] [OPTIONS]   compiles (fCompileFile's results: 0, 1 or 2)
//     TOOL --help | -h                    prints the usage, the options and the source form; 0
// An unknown option, "-o" without a name, a second source or none print a message to standard
// error and give 2.

#include "lipwriter/CompileFile.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace Ekr::Tools
{
struct tCompileTool
{
    // "tablec"
    const char* mName;
    // "SOURCE.tab [-o OUTPUT.tabb]"
    const char* mUsage;
    // The source form, printed last by --help.
    const char* mHelp;
    // The sources whose image is named when no output is given.
    std::span<const tSourceKind> mKinds;
    // Compiles the source read from the path.
    std::function<bool(const std::string& path, const std::string& source, std::vector<u8>& image,
                       std::string& error)>
        mCompile;
    // The tool's own options: true when it takes the argument. Null for none.
    std::function<bool(std::string_view argument)> mOption = nullptr;
    // Their lines, printed after the usage by --help.
    const char* mOptionsHelp = "";
};

int fRunCompileTool(int argc, char** argv, const tCompileTool& tool);
} // namespace Ekr::Tools
