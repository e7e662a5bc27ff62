#pragma once

// The common run of the compiling tools: read the source file, compile it, write the image
// (when no output is given, to the source path with its image extension, provided the source
// has one of the tool's source extensions). Messages go to standard error prefixed by the tool's name, or by
// the source path and the place of a fault; the result is the tool's exit code: 0 done, 1 the source does not
// compile, 2 a file cannot be read or written. Nothing is left behind on failure: the image is written whole
// or not at all.

#include "engine/base/core/Types.hpp"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Ekr::Tools
{
using tCompile = std::function<bool(const std::string& source, std::vector<u8>& image, std::string& error)>;

// A kind of source a tool compiles: its extension (".sklml") and its image's (".sklb"); a null
// image extension appends "b" to the source's name.
struct tSourceKind
{
    const char* mSource;
    const char* mImage = nullptr;
};

// The image's name for a source of one of the kinds (its extension matched without regard to
// case); empty for a source of no kind.
std::string fDefaultOutputPath(std::span<const tSourceKind> kinds, const std::string& input);

int fCompileFile(const char* tool, std::span<const tSourceKind> kinds, const std::string& input,
                 std::string output, const tCompile& compile);

// Reads a whole regular file, without a UTF-8 byte-order mark at its start; false with a
// message ("is a folder", "is empty", the system's reason) otherwise.
bool fReadSourceFile(const std::string& path, std::string& text, std::string& error);
} // namespace Ekr::Tools
