#pragma once

// Builds file packages: a header block (the load-in-place package header with one entry per
// file, sorted by the stable hash of the names) followed by the stored bytes of each file,
// zlib-compressed when asked and when that makes the file smaller.

#include "engine/base/core/Types.hpp"

#include <string>
#include <vector>

namespace Ekr::pak
{
struct tSourceFile
{
    // The path inside the package; normalised when the package is built.
    std::string mName;
    std::vector<u8> mBytes;
    u64 mTime = 0;
};

struct tBuildOptions
{
    bool mCompress = false;
    // An index: every entry names its file and holds none of its bytes (a game root's meta
    // package, which tells the engine which loose files exist).
    bool mIndexOnly = false;
};

// The bytes of a package holding the files. Names that are empty, climb out of the package
// or occur twice are refused: `error` says which, and the result is empty.
std::vector<u8> fBuildPackage(std::vector<tSourceFile> files, const tBuildOptions& options,
                              std::string& error);

// Every regular file below the folder, named by its path inside the folder. A link to a file
// is packed with the linked file's bytes under the link's own name; a link to a folder is not
// followed. Empty files are left out (the engine cannot load an empty file), each with a line
// in `warnings`, and so is the file `skip` names (the package being rebuilt inside its own
// folder). False (with `error`) when the folder or a file cannot be read.
bool fCollectFolder(const std::string& folder, std::vector<tSourceFile>& out, std::string& error,
                    const std::string& skip = {}, std::vector<std::string>* warnings = nullptr);

// Packs the folder into the output file, written whole or not at all.
bool fPackFolder(const std::string& folder, const std::string& output, const tBuildOptions& options,
                 std::string& error, std::vector<std::string>* warnings = nullptr);
} // namespace Ekr::pak
