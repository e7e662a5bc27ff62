#pragma once

// Script-file images (".nutb") for the runner: the code a file holds, read through the engine's
// load-in-place loader, which checks the image before anything of it is used.

#include <string>

namespace SqRun
{
enum class ImageKind
{
    // The bytes are no script-file image.
    None,
    // The code was read: a compiled-closure stream, or a script's text.
    Code,
    // A script-file image that the loader refuses; the message says why.
    Refused,
};

ImageKind readScriptFileImage(const std::string& bytes, std::string& code, std::string& message);
} // namespace SqRun
