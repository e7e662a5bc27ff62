#include "vorn/files/DiskDevice.hpp"

#include "vorn/base/CString.hpp"
#include "vorn/containers/Sort.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/files/File.hpp"
#include "vorn/memory/Allocation.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorn
{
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
// Makes every missing folder above the file; false when one cannot be made.
bool MakeFolders(char* path)
{
    for (char* at = path + 1; *at; ++at)
    {
        if (*at != '/')
            continue;
        *at = 0;
        const bool made = ::mkdir(path, 0777) == 0 || errno == EEXIST;
        *at = '/';
        if (!made)
            return false;
    }
    return true;
}
} // namespace

File* DiskDevice::Open(const char* path, U32 mode) noexcept
{
    char systemPath[PATH_MAX];
    if (!ToSystemPath(path, systemPath, sizeof(systemPath)) || systemPath[0] == 0)
    {
        ReportError(ERROR_BAD_PARAMETER);
        return nullptr;
    }
    int flags = O_CLOEXEC;
    if ((mode & (FILE_READ | FILE_WRITE)) == (FILE_READ | FILE_WRITE))
        flags |= O_RDWR;
    else if (mode & FILE_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & FILE_CREATE)
        flags |= (mode & FILE_OPEN_EXISTING) ? O_CREAT : (O_CREAT | O_TRUNC);
    // Sharing bits have no meaning here: other processes are not kept out.
    int descriptor = ::open(systemPath, flags, 0666);
    if (descriptor < 0 && errno == ENOENT && (mode & FILE_CREATE) && MakeFolders(systemPath))
        descriptor = ::open(systemPath, flags, 0666);
    if (descriptor < 0)
    {
        ReportSystemError(errno);
        return nullptr;
    }
    posix_fadvise(descriptor, 0, 0, (mode & FILE_RANDOM_ACCESS) ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);
    File* file = New<DiskFile>(nullptr, this, mode, descriptor);
    if (!file)
    {
        ::close(descriptor);
        ReportError(ERROR_OUT_OF_MEMORY);
    }
    return file;
}

bool DiskDevice::Exists(const char* path) noexcept
{
    char systemPath[PATH_MAX];
    struct stat status;
    return ToSystemPath(path, systemPath, sizeof(systemPath)) && ::stat(systemPath, &status) == 0 &&
           S_ISREG(status.st_mode);
}

bool DiskDevice::Delete(const char* path) noexcept
{
    char systemPath[PATH_MAX];
    if (!ToSystemPath(path, systemPath, sizeof(systemPath)))
    {
        ReportError(ERROR_BAD_PARAMETER);
        return false;
    }
    if (::unlink(systemPath) != 0)
    {
        ReportSystemError(errno);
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

struct CaseInsensitiveLess
{
    bool operator()(const Entry& a, const Entry& b) const noexcept
    {
        const int order = StrICmp(a.name, b.name);
        return order != 0 ? order < 0 : StrCmp(a.name, b.name) < 0;
    }
};
} // namespace

U32 DiskDevice::FindFiles(const char* folder, const char* pattern, Visitor visit, void* context) noexcept
{
    char systemPath[PATH_MAX];
    if (!ToSystemPath(folder, systemPath, sizeof(systemPath)))
    {
        ReportError(ERROR_BAD_PARAMETER);
        return 0;
    }
    DIR* directory = ::opendir(systemPath[0] ? systemPath : ".");
    if (!directory)
    {
        ReportSystemError(errno);
        return 0;
    }
    Vector<Entry> entries;
    const int folderDescriptor = ::dirfd(directory);
    while (dirent* found = ::readdir(directory))
    {
        if (StrCmp(found->d_name, ".") == 0 || StrCmp(found->d_name, "..") == 0)
            continue;
        if (pattern && !WildcardMatch(pattern, found->d_name))
            continue;
        Entry entry;
        StrCopy(entry.name, found->d_name, sizeof(entry.name));
        struct stat status;
        entry.isFile = ::fstatat(folderDescriptor, found->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
        if (!entries.PushBack(entry))
            break;
    }
    ::closedir(directory);
    Sort(entries.Begin(), entries.End(), CaseInsensitiveLess());
    for (const Entry& entry : entries)
        visit(context, entry.name, entry.isFile);
    return entries.Count();
}
} // namespace Vorn
