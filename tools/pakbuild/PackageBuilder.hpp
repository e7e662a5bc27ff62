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
};

// The bytes of a package holding the files. Names that are empty, climb out of the package
// or occur twice are refused: `error` says which, and the result is empty.
std::vector<u8> fBuildPackage(std::vector<tSourceFile> files, const tBuildOptions& options,
                              std::string& error);

// Every file below the folder, named relative to it; false (with `error`) when one cannot be
// read.
bool fCollectFolder(const std::string& folder, std::vector<tSourceFile>& out, std::string& error);

// Packs the folder into the output file.
bool fPackFolder(const std::string& folder, const std::string& output, const tBuildOptions& options,
                 std::string& error);
} // namespace Ekr::pak
