#pragma once

// The engine's synchronous file functions over interned paths (normalised for the PC):
// existence, folders, copies and moves, sizes and times, whole-file reads and writes, and
// walks through folders in a fixed, case-insensitive order. Failures are a false result, a
// zero size or time; nothing is logged.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

#include <functional>
#include <string>

namespace Ekr
{
using tPathArray = tGrowableArray<tFilePathPtr>;
using tByteArray = tGrowableArray<u8>;
} // namespace Ekr

namespace Ekr::FileSystem
{
// True for files and folders.
bool fFileExists(const tFilePathPtr& path) noexcept;
// True for folders only.
bool fDirectoryExists(const tFilePathPtr& path) noexcept;
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool fCreateDirectories(const tFilePathPtr& path) noexcept;
// True for an empty path or one that does not exist; only empty folders are removed.
bool fDeleteDirectory(const tFilePathPtr& path) noexcept;
bool fDeleteFile(const tFilePathPtr& path) noexcept;
// Replaces an existing target.
bool fCopyFile(const tFilePathPtr& from, const tFilePathPtr& to) noexcept;
// Fails when the target exists.
bool fMoveFile(const tFilePathPtr& from, const tFilePathPtr& to) noexcept;

// The low 32 bits of the size; 0 when the file cannot be read.
u32 fFileSize(const tFilePathPtr& path) noexcept;
// The last-write time in 100 ns since 1601; 0 when unknown.
u64 fFileTime(const tFilePathPtr& path) noexcept;
inline bool fFileTimeIsLater(u64 a, u64 b) noexcept
{
    return a > b;
}
bool fIsNewer(const tFilePathPtr& a, const tFilePathPtr& b) noexcept;
bool fIsAnyNewer(const tPathArray& paths, const tFilePathPtr& target) noexcept;
bool fIsReadOnly(const tFilePathPtr& path) noexcept;

// Exactly `bytes` bytes from the file's start.
bool fReadBytes(void* buffer, u32 bytes, const tFilePathPtr& path) noexcept;
// The whole file, followed by the suffix and its terminator when one is given (pass "" for a
// zero-terminated text). False for a missing or empty file, which leaves the array alone.
bool fReadFile(tByteArray& bytes, const tFilePathPtr& path, const char* suffix = nullptr) noexcept;
// The file's bytes followed by the suffix.
bool fReadFileToString(std::string& text, const tFilePathPtr& path, const char* suffix = nullptr) noexcept;
// Replaces the file (creating its folders) with the data and, when given, the suffix with its
// terminator; true only when every byte reached the file.
bool fWriteBytes(const void* data, u32 length, const tFilePathPtr& path,
                 const char* suffix = nullptr) noexcept;
bool fWriteFile(const tByteArray& bytes, const tFilePathPtr& path, const char* suffix = nullptr) noexcept;
// Replaces the file (creating its folders) with the data so that it ends up either whole or as
// it was, never half-written where another program may read it: the bytes go to a new file
// beside it, which is renamed over the path once all of them are on the disk. A file that
// already holds exactly these bytes is left alone. True when the file holds the data.
bool fWriteWholeFile(const void* data, u32 length, const tFilePathPtr& path) noexcept;

using tPathCallback = std::function<void(const tFilePathPtr&)>;
// Files directly in the folder (or in all folders below it), with the extension when one is
// given, as full paths or bare names; hidden files and folders are passed over.
void fForEachFile(const tFilePathPtr& directory, bool fullPaths, bool recursive, const char* extension,
                  const tPathCallback& callback);
void fForEachDirectory(const tFilePathPtr& directory, bool fullPaths, bool recursive,
                       const tPathCallback& callback);
void fFindFiles(tPathArray& found, const tFilePathPtr& directory, bool fullPaths, bool recursive,
                const char* extension);
void fFindDirectories(tPathArray& found, const tFilePathPtr& directory, bool fullPaths, bool recursive);
void fDeleteFilesInDirectory(const tFilePathPtr& directory);

// Whether the path lies below the folder (for a non-empty folder, right after a separator).
bool fIsInDirectory(const tFilePathPtr& directory, const tFilePathPtr& path) noexcept;
// The same, with no further separator.
bool fIsDirectChild(const tFilePathPtr& directory, const tFilePathPtr& path) noexcept;
// The pattern's folder part followed by the first name in that folder that the pattern's
// last part matches ("*" and "?", any case); "" when none does.
std::string fFindFirstMatch(const char* pattern);
} // namespace Ekr::FileSystem
