/*
 * Turns device paths into system paths and serves them through the platform's file calls. Open,
 * Exists, Delete and FindFiles first convert the path into a buffer on their own stack, so calls
 * share no path state. Open hands the descriptor to a new DiskFile, which closes it later.
 * FindFiles gathers matching entries into a list, sorts them, and then calls the visitor.
 */
#include "vorn/files/DiskDevice.hpp"

#include "vorn/base/CString.hpp"
#include "vorn/containers/Sort.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/files/File.hpp"
#include "vorn/memory/Allocation.hpp"
#include "vorn/platform/Files.hpp"

#include <cerrno>

namespace Vorn
{
// Drops the prefix once and copies up to the terminator, so "disk:a\b" becomes "a/b". The size
// includes the terminator: with size 4, "abc" fits and "abcd" fails. On failure the output may be
// left without a terminator. A bare "disk:" gives an empty path and true, which callers must
// handle.
bool DiskDevice::ToSystemPath(const char* path, char* out, U32 size) noexcept
{
    if (!path || size == 0)
        return false;
    if (StrNICmp(path, "disk:", 5) == 0)
        path += 5;
    U32 length = 0;
    for (; path[length]; ++length)
    {
        if (length + 1 >= size)
            return false;
        out[length] = path[length] == '\\' ? '/' : path[length];
    }
    out[length] = 0;
    return true;
}

namespace
{
// Makes every missing folder above the file; false, with the system's error, when one cannot be
// made.
bool MakeFolders(char* path, int& error)
{
    // Starting at the second character keeps a leading "/" from being cut to an empty path. For
    // "/a/b/f" this makes "/a" and then "/a/b", but not "/a/b/f". It relies on MakeFolder
    // accepting folders that already exist.
    for (char* at = path + 1; *at; ++at)
    {
        if (*at != '/')
            continue;
        *at = 0;
        const bool made = Platform::MakeFolder(path, error);
        *at = '/';
        // The separator is back in place before this check, because Open uses the same buffer
        // again.
        if (!made)
            return false;
    }
    return true;
}
} // namespace

File* DiskDevice::Open(const char* path, U32 mode) noexcept
{
    char systemPath[Platform::MAX_PATH_BYTES];
    if (!ToSystemPath(path, systemPath, sizeof(systemPath)) || systemPath[0] == 0)
    {
        ReportError(ERROR_BAD_PARAMETER);
        return nullptr;
    }
    U32 access = 0;
    if (mode & FILE_READ)
        access |= Platform::ACCESS_READ;
    if (mode & FILE_WRITE)
        access |= Platform::ACCESS_WRITE;
    // FILE_OPEN_EXISTING counts only together with FILE_CREATE, where it keeps the old content.
    if (mode & FILE_CREATE)
        access |= (mode & FILE_OPEN_EXISTING) ? Platform::ACCESS_CREATE
                                              : (Platform::ACCESS_CREATE | Platform::ACCESS_TRUNCATE);
    if (mode & FILE_RANDOM_ACCESS)
        access |= Platform::ACCESS_RANDOM;
    if (mode & FILE_APPEND)
        access |= Platform::ACCESS_APPEND;
    // Sharing bits have no meaning here: other processes are not kept out.
    int error = 0;
    int descriptor = Platform::OpenFile(systemPath, access, error);
    // Folders are made only after the first try finds something missing, so an ordinary open costs
    // one call. If making them fails, error holds that failure for the report below.
    if (descriptor < 0 && error == ENOENT && (mode & FILE_CREATE) && MakeFolders(systemPath, error))
        descriptor = Platform::OpenFile(systemPath, access, error);
    if (descriptor < 0)
    {
        ReportSystemError(error);
        return nullptr;
    }
    File* file = New<DiskFile>(nullptr, this, mode, descriptor);
    if (!file)
    {
        // No DiskFile took over the descriptor, so it has to be closed here.
        Platform::CloseFile(descriptor);
        ReportError(ERROR_OUT_OF_MEMORY);
    }
    return file;
}

bool DiskDevice::Exists(const char* path) noexcept
{
    char systemPath[Platform::MAX_PATH_BYTES];
    return ToSystemPath(path, systemPath, sizeof(systemPath)) && Platform::IsRegularFile(systemPath);
}

bool DiskDevice::Delete(const char* path) noexcept
{
    char systemPath[Platform::MAX_PATH_BYTES];
    if (!ToSystemPath(path, systemPath, sizeof(systemPath)))
    {
        ReportError(ERROR_BAD_PARAMETER);
        return false;
    }
    int error = 0;
    if (!Platform::DeletePath(systemPath, error))
    {
        ReportSystemError(error);
        return false;
    }
    return true;
}

namespace
{
struct Entry
{
    char name[256];
    bool isFile;
};

struct Listing
{
    const char* pattern;
    Vector<Entry> entries;
};

// Keeps the entries that match the pattern; stops when one cannot be kept.
bool KeepMatching(void* context, const char* name, bool isFile)
{
    Listing& listing = *static_cast<Listing*>(context);
    if (listing.pattern && !WildcardMatch(listing.pattern, name))
        return true;
    Entry entry;
    StrCopy(entry.name, name, sizeof(entry.name));
    entry.isFile = isFile;
    return listing.entries.PushBack(entry);
}

struct CaseInsensitiveLess
{
    bool operator()(const Entry& a, const Entry& b) const noexcept
    {
        // Names equal but for case, such as "A.txt" and "a.txt", are ordered by the exact
        // comparison, so the result doesn't depend on the order of the listing.
        const int order = StrICmp(a.name, b.name);
        return order != 0 ? order < 0 : StrCmp(a.name, b.name) < 0;
    }
};
} // namespace

U32 DiskDevice::FindFiles(const char* folder, const char* pattern, Visitor visit, void* context) noexcept
{
    char systemPath[Platform::MAX_PATH_BYTES];
    if (!ToSystemPath(folder, systemPath, sizeof(systemPath)))
    {
        ReportError(ERROR_BAD_PARAMETER);
        return 0;
    }
    Listing listing{pattern, {}};
    int error = 0;
    // An empty path means the current folder. A result of 0 can also mean that nothing matched;
    // only a failure reports an error.
    if (!Platform::ListFolder(systemPath[0] ? systemPath : ".", &KeepMatching, &listing, error))
    {
        ReportSystemError(error);
        return 0;
    }
    Vector<Entry>& entries = listing.entries;
    Sort(entries.Begin(), entries.End(), CaseInsensitiveLess());
    for (const Entry& entry : entries)
        visit(context, entry.name, entry.isFile);
    return entries.Count();
}
} // namespace Vorn
