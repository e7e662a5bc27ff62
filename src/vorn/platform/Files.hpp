#pragma once

// The disk as the system offers it: files by descriptor, paths, folders. Vorn's disk device and
// disk files are built on these calls and keep all state (positions, buffers, locks) themselves; a
// descriptor belongs to the disk file that opened it. Calls on different descriptors may run on any
// threads at once; the calls on one descriptor are serialised by its owner. Failures answer false
// (or -1) and give the system's error number in `error`, which the caller maps onto Vorn's error
// codes.

#include <cstdint>

namespace Vorn::Platform
{
// The longest system path, its terminator included.
constexpr uint32_t MAX_PATH_BYTES = 4096;

enum FileAccess : uint32_t
{
    ACCESS_READ = 1,
    ACCESS_WRITE = 2,
    // Makes the file when it is missing.
    ACCESS_CREATE = 4,
    // With ACCESS_CREATE: empties a file that exists.
    ACCESS_TRUNCATE = 8,
    // Tells the system that reads jump about, not one after another.
    ACCESS_RANDOM = 16,
    // Every write goes to the end the file has when it is made, so that writers in other
    // processes never write over each other's bytes.
    ACCESS_APPEND = 32,
};

enum class SeekFrom
{
    START,
    CURRENT,
    END,
};

// A descriptor, closed on exec, or -1. New files are made with the permissions 0666 less the
// process's mask.
int OpenFile(const char* path, uint32_t access, int& error) noexcept;
void CloseFile(int descriptor) noexcept;

// Reads until the buffer is full or the file ends, resuming interrupted reads; `read` counts the
// bytes read, also on failure.
bool ReadFile(int descriptor, void* buffer, uint32_t size, uint32_t& read, int& error) noexcept;
// Writes every byte, resuming interrupted and short writes; a device that takes no byte fails
// with ENOSPC.
bool WriteFile(int descriptor, const void* bytes, uint32_t size, int& error) noexcept;
// Moves the position and answers where it is now.
bool SeekFile(int descriptor, int64_t offset, SeekFrom from, uint64_t& position, int& error) noexcept;
bool GetFileSize(int descriptor, uint64_t& size, int& error) noexcept;
bool SetFileSize(int descriptor, uint64_t size, int& error) noexcept;
// Writes the file's data through to the device; a descriptor that cannot be synchronised (a pipe,
// a terminal) succeeds.
bool SyncFile(int descriptor, int& error) noexcept;

// True when the path names a regular file (links followed).
bool IsRegularFile(const char* path) noexcept;
bool DeletePath(const char* path, int& error) noexcept;
// Makes one folder; one that exists already is success.
bool MakeFolder(const char* path, int& error) noexcept;

// Called for each entry of a folder but "." and "..", in the system's order, with whether it is a
// regular file; answers false to stop the listing.
using FolderVisitor = bool (*)(void* context, const char* name, bool isFile);
// Lists a folder; false when it cannot be opened.
bool ListFolder(const char* path, FolderVisitor visit, void* context, int& error) noexcept;
} // namespace Vorn::Platform
