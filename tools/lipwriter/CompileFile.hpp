#pragma once

// The common run of the compiling tools: read the source file, compile it, write the image
// (when no output is given and the source has the tool's source extension: to the source path
// with "b" appended, or with the extension replaced by the tool's output extension). Messages go to standard
// error prefixed by the tool's name, or by the source path and the place of a fault; the result is the tool's
// exit code: 0 done, 1 the source does not compile, 2 a file cannot be read or written. Nothing is left
// behind on failure: the image is written whole or not at all.

#include "engine/base/core/Types.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Ekr::Tools
{
using tCompile = std::function<bool(const std::string& source, std::vector<u8>& image, std::string& error)>;

int fCompileFile(const char* tool, const char* sourceExtension, const std::string& input, std::string output,
                 const tCompile& compile, const char* outputExtension = nullptr);

// The command line every compiler takes: "--help" (or "-h") prints the usage, the flags and the
// help text; "-o OUTPUT" names the output; each flag sets its switch; one source; anything
// else starting with "-" is refused. Exit codes as fCompileFile's (2 for a wrong command line).
struct tCompilerFlag
{
    const char* mName;
    const char* mHelp;
    bool* mSet;
};

struct tCompilerCommandLine
{
    const char* mTool = nullptr;
    const char* mUsage = nullptr;
    const char* mSourceHelp = nullptr;
    const char* mSourceExtension = nullptr;
    // Null: the output is the source path with "b" appended.
    const char* mOutputExtension = nullptr;
    std::vector<tCompilerFlag> mFlags;
    // What a second source is called in the message ("source", "script").
    const char* mSourceWord = "source";
};

using tCompileSource = std::function<bool(const std::string& input, const std::string& source,
                                          std::vector<u8>& image, std::string& error)>;

int fRunCompilerCommandLine(int argc, char** argv, const tCompilerCommandLine& line,
                            const tCompileSource& compile);

// Reads a whole regular file, without a UTF-8 byte-order mark at its start; false with a
// message ("is a folder", "is empty", the system's reason) otherwise.
bool fReadSourceFile(const std::string& path, std::string& text, std::string& error);
} // namespace Ekr::Tools
