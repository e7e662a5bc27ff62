/*
 * Wraps the POSIX file and folder calls so that failures come back as a false or -1 answer with
 * errno copied into the caller's error. Descriptors pass through as plain integers that the caller
 * closes with CloseFile. Reads and writes loop over partial transfers, so a true answer from
 * WriteFile means every byte was taken, while ReadFile may also stop at the end of the file.
 */
#include "vorn/platform/Files.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorn::Platform
{
static_assert(MAX_PATH_BYTES == PATH_MAX, "the path limit is the system's");

namespace
{
// Answers false so that it can end an || chain; it must run before another call changes errno.
bool FailWith(int& error) noexcept
{
    error = errno;
    return false;
}
} // namespace

int OpenFile(const char* path, uint32_t access, int& error) noexcept
{
    int flags = O_CLOEXEC;
    // Without read or write access the file opens read-only. ACCESS_TRUNCATE has an effect only
    // together with ACCESS_CREATE.
    if ((access & (ACCESS_READ | ACCESS_WRITE)) == (ACCESS_READ | ACCESS_WRITE))
        flags |= O_RDWR;
    else if (access & ACCESS_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (access & ACCESS_CREATE)
        flags |= (access & ACCESS_TRUNCATE) ? (O_CREAT | O_TRUNC) : O_CREAT;
    if (access & ACCESS_APPEND)
        flags |= O_APPEND;
    const int descriptor = ::open(path, flags, 0666);
    if (descriptor < 0)
    {
        error = errno;
        return -1;
    }
    // This is advice on read-ahead; its result is ignored because the file works without it.
    posix_fadvise(descriptor, 0, 0, (access & ACCESS_RANDOM) ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);
    return descriptor;
}

void CloseFile(int descriptor) noexcept
{
    ::close(descriptor);
}

bool ReadFile(int descriptor, void* buffer, uint32_t size, uint32_t& read, int& error) noexcept
{
    read = 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    while (read < size)
    {
        const ssize_t done = ::read(descriptor, out + read, size - read);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            return FailWith(error);
        }
        // The end of the file is no error: 16 bytes asked from a 10-byte file answer true with
        // read at 10, so callers compare the count.
        if (done == 0)
            break;
        read += uint32_t(done);
    }
    return true;
}

bool WriteFile(int descriptor, const void* bytes, uint32_t size, int& error) noexcept
{
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    while (size > 0)
    {
        const ssize_t done = ::write(descriptor, at, size);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            return FailWith(error);
        }
        // Reported as a full disk, since repeating a write that takes nothing could loop forever.
        if (done == 0)
        {
            error = ENOSPC;
            return false;
        }
        at += done;
        size -= uint32_t(done);
    }
    return true;
}

bool SeekFile(int descriptor, int64_t offset, SeekFrom from, uint64_t& position, int& error) noexcept
{
    const int whence = from == SeekFrom::START ? SEEK_SET : from == SeekFrom::CURRENT ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(descriptor, off_t(offset), whence);
    if (at < 0)
        return FailWith(error);
    position = uint64_t(at);
    return true;
}

bool GetFileSize(int descriptor, uint64_t& size, int& error) noexcept
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return FailWith(error);
    size = uint64_t(status.st_size);
    return true;
}

bool SetFileSize(int descriptor, uint64_t size, int& error) noexcept
{
    return ::ftruncate(descriptor, off_t(size)) == 0 || FailWith(error);
}

bool SyncFile(int descriptor, int& error) noexcept
{
    // EINVAL counts as success: fsync gives it for descriptors that cannot be synced, such as
    // pipes.
    return ::fsync(descriptor) == 0 || errno == EINVAL || FailWith(error);
}

bool IsRegularFile(const char* path) noexcept
{
    struct stat status;
    // stat follows links, so a link to a regular file counts; a path that cannot be read answers
    // false.
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool DeletePath(const char* path, int& error) noexcept
{
    return ::unlink(path) == 0 || FailWith(error);
}

bool MakeFolder(const char* path, int& error) noexcept
{
    // A path that already exists counts as success. Parent folders are not made.
    return ::mkdir(path, 0777) == 0 || errno == EEXIST || FailWith(error);
}

bool ListFolder(const char* path, FolderVisitor visit, void* context, int& error) noexcept
{
    DIR* folder = ::opendir(path);
    if (!folder)
        return FailWith(error);
    const int folderDescriptor = ::dirfd(folder);
    while (dirent* found = ::readdir(folder))
    {
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0)
            continue;
        struct stat status;
        // Looking up relative to the open folder needs no joined path. An entry whose status
        // cannot be read is still visited, as not a file.
        const bool isFile =
            ::fstatat(folderDescriptor, found->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
        // A visitor that answers false ends the listing early, which still counts as success. The
        // name belongs to readdir, so a visitor that keeps it must copy it.
        if (!visit(context, found->d_name, isFile))
            break;
    }
    ::closedir(folder);
    return true;
}
} // namespace Vorn::Platform
