#pragma once

// The script compiler: turns a script's text into the image of its script file. What the file
// exports is named by comment lines in the script, described by cScriptSourceHelp.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cScriptSourceHelp;

struct tScriptCompileOptions
{
    // Store the text instead of byte code (the engine compiles it when the file loads).
    bool mKeepText = false;
    // Write the byte code in the other byte order, for a target that has it.
    bool mSwapBytes = false;
};

// The image of the script file, or false with a message (a directive's line, or where the
// script failed to compile).
bool fCompileScriptSource(std::string_view text, const char* sourceName, const tScriptCompileOptions& options,
                          std::vector<u8>& image, std::string& error);
} // namespace Ekr::Tools
