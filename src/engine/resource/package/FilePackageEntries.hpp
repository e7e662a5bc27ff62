#pragma once

// Finding files in a package's header block: entries are sorted by the stable hash of their
// names, so a name is found by a binary search over the hashes and an exact comparison of the
// names that share its hash. The check that a loaded header block is safe to use lives here
// too: every entry must lie inside the package file and name a relative path.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/package/tFilePackageFile.hpp"

#include <functional>
#include <string_view>

namespace Ekr
{
// The stored flag of an entry whose bytes are one zlib stream.
inline constexpr u32 cPackageEntryCompressed = 1;
inline constexpr u32 cFilePackageVersion = 2;

// MurmurHash2 over the text (seed 5381 exclusive-or the length), taken modulo 0xFFFFFFFF.
u32 fStableNameHash(std::string_view text) noexcept;
inline u32 fStableNameHash(const tFilePathPtr& path) noexcept
{
    return fStableNameHash(path.fView());
}

// The entry's name without its terminating zero.
std::string_view fEntryName(const lip::tFileHeader& entry) noexcept;

// The index of the entry named exactly by the path, or -1. An unsorted table is searched
// linearly.
s32 fFindEntry(const lip::tFilePackageFile& package, const tFilePathPtr& path) noexcept;
s32 fFindEntryLinear(const lip::tFilePackageFile& package, const tFilePathPtr& path) noexcept;

// Calls `visit` with each entry whose name lies in the folder (directly in it unless
// `recursive`) and, when extensions are given, ends in one of them (compared without case; a
// leading "." is ignored). Entries in table order.
void fForEachEntry(const lip::tFilePackageFile& package, bool recursive,
                   const std::function<void(const tFilePathPtr&)>& visit, const tFilePathPtr& folder,
                   const char* const* extensions = nullptr, u32 extensionCount = 0);

// Whether a relocated header block of `headerSize` bytes, from a package file of `fileSize`
// bytes, can be used: its table size lies between its header and the file's size, every
// entry lies inside the file without overflow, holds less than 4 GiB, is stored whole when
// not compressed, and names a relative path that does not climb out of the package.
bool fIsUsablePackageHeader(const lip::tFilePackageFile& package, u64 headerSize, u64 fileSize) noexcept;

// Whether a path read from data stays below its root: not absolute, no drive, no ".."
// component.
bool fIsContainedPath(std::string_view path) noexcept;
} // namespace Ekr
