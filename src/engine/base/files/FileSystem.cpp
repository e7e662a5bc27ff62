/*
 * Answers questions about files and folders, lists them, and reads, writes, copies and deletes
 * them by handing engine paths to the platform layer. Queries go through one helper and ask the
 * platform anew at each call, so an answer can be out of date by the time it is used. The listing
 * functions share one recursive walk and differ in what they let through to the callback. Failure
 * is reported by the return value alone: false, 0 or an empty string.
 */
#include "engine/base/files/FileSystem.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/base/files/tDirectoryIterator.hpp"
#include "engine/base/files/tFileReader.hpp"
#include "engine/base/files/tFileWriter.hpp"
#include "platform/file/FileSystem.hpp"

#include <cstring>
#include <vector>

namespace Ekr::FileSystem
{
namespace
{
// The two entries of every listing that the walks pass over.
const tFilePathPtr& fDotPath() noexcept
{
    static const tFilePathPtr path(".");
    return path;
}

const tFilePathPtr& fDotDotPath() noexcept
{
    static const tFilePathPtr path("..");
    return path;
}

// The contents of `info` count only when this returns true, so callers test the result before they
// read a field.
bool fQuery(const tFilePathPtr& path, Platform::tFileInfo& info) noexcept
{
    return Platform::fQueryFile(path.fView(), info);
}

// Calls `visit` (iterator) for every entry but "." and "..", descending into visible folders
// after each one when asked to.
template <typename tVisit>
void fWalk(const tFilePathPtr& directory, bool recursive, tVisit&& visit)
{
    // Each depth of the recursion has its own iterator, and a folder is visited before its
    // contents. Without the test for "." and ".." the walk would call itself on the same folder or
    // climb to the parent.
    tDirectoryIterator entries(directory);
    while (entries.fNext())
    {
        const tFilePathPtr name = entries.fName();
        if (name == fDotPath() || name == fDotDotPath())
        {
            continue;
        }
        visit(entries, name);
        if (recursive && entries.fIsVisibleDirectory())
        {
            fWalk(entries.fFullPath(), recursive, visit);
        }
    }
}
} // namespace

bool fFileExists(const tFilePathPtr& path) noexcept
{
    // Any entry the platform can describe counts, folders included; fDeleteDirectory relies on
    // that.
    Platform::tFileInfo info;
    return fQuery(path, info);
}

bool fDirectoryExists(const tFilePathPtr& path) noexcept
{
    Platform::tFileInfo info;
    return fQuery(path, info) && info.mIsDirectory;
}

bool fCreateDirectories(const tFilePathPtr& path) noexcept
{
    // An empty path or an existing folder ends the recursion, so the missing folders are then
    // created from the outermost inwards.
    if (path.fLength() == 0 || fDirectoryExists(path))
    {
        return true;
    }
    // The result is not needed: if a parent could not be made, creating the child fails and that
    // is what the caller gets.
    fCreateDirectories(path.fParentDirectory(cPlatformPcDx11));
    return Platform::fCreateDirectory(path.fView()) != Platform::eCreateDirectory::cFailed;
}

bool fDeleteDirectory(const tFilePathPtr& path) noexcept
{
    // A folder that is not there counts as deleted, so deleting it twice succeeds both times.
    if (path.fLength() == 0 || !fFileExists(path))
    {
        return true;
    }
    return Platform::fRemoveDirectory(path.fView());
}

bool fDeleteFile(const tFilePathPtr& path) noexcept
{
    return Platform::fDeleteFile(path.fView());
}

bool fCopyFile(const tFilePathPtr& from, const tFilePathPtr& to) noexcept
{
    return Platform::fCopyFile(from.fView(), to.fView());
}

bool fMoveFile(const tFilePathPtr& from, const tFilePathPtr& to) noexcept
{
    return Platform::fMoveFile(from.fView(), to.fView());
}

u32 fFileSize(const tFilePathPtr& path) noexcept
{
    Platform::tFileInfo info;
    // 0 stands for an empty file as well as for one that cannot be queried.
    return fQuery(path, info) ? static_cast<u32>(info.mSize) : 0;
}

u64 fFileTime(const tFilePathPtr& path) noexcept
{
    Platform::tFileInfo info;
    return fQuery(path, info) ? info.mWriteTime : 0;
}

bool fIsNewer(const tFilePathPtr& a, const tFilePathPtr& b) noexcept
{
    // A file that cannot be queried enters the comparison with time 0.
    return fFileTimeIsLater(fFileTime(a), fFileTime(b));
}

bool fIsAnyNewer(const tPathArray& paths, const tFilePathPtr& target) noexcept
{
    // The target is queried once for the whole list. An empty list gives false.
    const u64 targetTime = fFileTime(target);
    for (const tFilePathPtr& path : paths)
    {
        if (fFileTimeIsLater(fFileTime(path), targetTime))
        {
            return true;
        }
    }
    return false;
}

bool fIsReadOnly(const tFilePathPtr& path) noexcept
{
    Platform::tFileInfo info;
    return fQuery(path, info) && info.mReadOnly;
}

bool fReadBytes(void* buffer, u32 bytes, const tFilePathPtr& path) noexcept
{
    tFileReader reader(path);
    // A file shorter than `bytes` gives false, though the start of the buffer may have been filled
    // by then.
    return reader.fIsOpen() && reader.fRead(buffer, bytes) == bytes;
}

bool fReadFile(tByteArray& bytes, const tFilePathPtr& path, const char* suffix) noexcept
{
    // The size is the opened file's: another process can rename a new file over the path
    // between a look at the path and the open, and the old size would cut the new file short.
    Platform::tFileInfo info;
    tFileReader reader;
    // An empty file is a failure here too, so a caller that accepts empty files must deal with
    // them itself, as fWriteWholeFile does.
    if (path.fLength() == 0 || !reader.fOpen(path, &info) || info.mSize == 0)
    {
        return false;
    }
    // The suffix is added with its terminator: "ab" takes 3 bytes. The sum is made in 64 bits, so
    // a total that does not fit the array's 32-bit count is refused and does not wrap.
    const u64 extra = suffix != nullptr ? std::strlen(suffix) + 1 : 0;
    if (info.mSize + extra > 0xFFFFFFFFu)
    {
        return false;
    }
    const u32 size = static_cast<u32>(info.mSize);
    const u32 total = size + static_cast<u32>(extra);
    // An array that already has the right count is reused and overwritten without a new
    // allocation.
    if (bytes.fCount() != total)
    {
        bytes.fDeleteArray();
        if (!bytes.fSetCapacity(total))
        {
            return false;
        }
        bytes.fSetCount(total);
    }
    const u32 read = reader.fRead(bytes.fBegin(), size);
    if (suffix != nullptr)
    {
        std::memcpy(bytes.fBegin() + size, suffix, extra);
    }
    // After a short read the array has its full count but not the whole file, so its contents must
    // not be used when this is false.
    return read == size;
}

bool fReadFileToString(std::string& text, const tFilePathPtr& path, const char* suffix) noexcept
{
    tByteArray bytes;
    if (!fReadFile(bytes, path, suffix))
    {
        return false;
    }
    // The suffix's terminator stays out: the string has its own.
    const u32 length = bytes.fCount() - (suffix != nullptr ? 1 : 0);
    // With a file of 10 bytes and the suffix "\n" the array has 12 bytes and the string gets 11.
    // On failure the string is left as it was.
    text.assign(reinterpret_cast<const char*>(bytes.fBegin()), length);
    return true;
}

bool fWriteBytes(const void* data, u32 length, const tFilePathPtr& path, const char* suffix) noexcept
{
    tFileWriter writer(path, false);
    if (!writer.fIsOpen())
    {
        return false;
    }
    bool written = writer.fWrite(data, length);
    if (suffix != nullptr)
    {
        // The write stands before `&& written`, so the suffix is written even when the data
        // failed, and an earlier failure is still kept. The terminator goes into the file as well.
        written = writer.fWrite(suffix, static_cast<u32>(std::strlen(suffix) + 1)) && written;
    }
    // The close comes first so that it runs after a failed write too; its own failure also makes
    // the result false.
    return writer.fClose() && written;
}

bool fWriteFile(const tByteArray& bytes, const tFilePathPtr& path, const char* suffix) noexcept
{
    return fWriteBytes(bytes.fBegin(), bytes.fCount(), path, suffix);
}

bool fWriteWholeFile(const void* data, u32 length, const tFilePathPtr& path) noexcept
{
    Platform::tFileInfo info;
    // If the file already holds these bytes it is left alone and keeps its write time, so fIsNewer
    // does not see a change. Comparing the sizes first saves reading a file that must differ.
    if (fQuery(path, info) && info.mIsRegular && info.mSize == length)
    {
        tByteArray held;
        // Length 0 is decided by the size alone, because fReadFile returns false for an empty
        // file.
        if (length == 0 || (fReadFile(held, path) && held.fCount() == length &&
                            std::memcmp(held.fBegin(), data, length) == 0))
        {
            return true;
        }
    }
    fCreateDirectories(path.fParentDirectory(cPlatformPcDx11));
    std::string osPath;
    if (!Platform::fTranslatePath(path.fView(), osPath))
    {
        return false;
    }
    std::string error;
    return Platform::fWriteWholeFileAt(osPath, data, length, error);
}

void fForEachFile(const tFilePathPtr& directory, bool fullPaths, bool recursive, const char* extension,
                  const tPathCallback& callback)
{
    fWalk(directory, recursive,
          [&](const tDirectoryIterator& entry, const tFilePathPtr& name)
          {
              if (entry.fIsFile() &&
                  (extension == nullptr || StringUtil::fHasExtension(name.fView(), extension)))
              {
                  // Without full paths the callback gets the bare name even in a recursive walk,
                  // so files of the same name in different folders look alike.
                  callback(fullPaths ? entry.fFullPath() : name);
              }
          });
}

void fForEachDirectory(const tFilePathPtr& directory, bool fullPaths, bool recursive,
                       const tPathCallback& callback)
{
    fWalk(directory, recursive,
          [&](const tDirectoryIterator& entry, const tFilePathPtr& name)
          {
              if (entry.fIsVisibleDirectory())
              {
                  callback(fullPaths ? entry.fFullPath() : name);
              }
          });
}

void fFindFiles(tPathArray& found, const tFilePathPtr& directory, bool fullPaths, bool recursive,
                const char* extension)
{
    // Results are appended; what the array held before stays in it.
    fForEachFile(directory, fullPaths, recursive, extension,
                 [&](const tFilePathPtr& path) { found.fPushBack(path); });
}

void fFindDirectories(tPathArray& found, const tFilePathPtr& directory, bool fullPaths, bool recursive)
{
    fForEachDirectory(directory, fullPaths, recursive,
                      [&](const tFilePathPtr& path) { found.fPushBack(path); });
}

void fDeleteFilesInDirectory(const tFilePathPtr& directory)
{
    // The names are collected before the first deletion, so the folder does not change while it is
    // being listed. Subfolders are left alone, and a file that cannot be deleted does not stop the
    // rest.
    tPathArray files;
    fFindFiles(files, directory, true, false, nullptr);
    for (const tFilePathPtr& file : files)
    {
        fDeleteFile(file);
    }
}

bool fIsInDirectory(const tFilePathPtr& directory, const tFilePathPtr& path) noexcept
{
    const std::string_view folder = directory.fView();
    const std::string_view text = path.fView();
    if (text.size() <= folder.size() || !text.starts_with(folder))
    {
        return false;
    }
    // The separator must follow the prefix directly, or "database" would count as lying in "data".
    // An empty directory contains every path that is not empty.
    return folder.empty() || text[folder.size()] == fPlatformPathSeparator(cPlatformPcDx11);
}

bool fIsDirectChild(const tFilePathPtr& directory, const tFilePathPtr& path) noexcept
{
    if (!fIsInDirectory(directory, path))
    {
        return false;
    }
    // The search starts behind the folder and its separator, at 5 for "data"; any further
    // separator means that the path lies deeper.
    const std::size_t start = directory.fLength() == 0 ? 0 : directory.fLength() + 1;
    return path.fView().find(fPlatformPathSeparator(cPlatformPcDx11), start) == std::string_view::npos;
}

std::string fFindFirstMatch(const char* pattern)
{
    std::string folder = StringUtil::fGetDirectory(pattern);
    // A result equal to the whole pattern is taken to mean that the pattern names no folder.
    if (folder == pattern)
    {
        folder.clear();
    }
    // The folder's length marks where the name part begins, and the match below is joined to the
    // folder with nothing between them, so the folder text has to keep its trailing separator.
    const std::string_view namePattern = std::string_view(pattern).substr(folder.size());
    std::vector<Platform::tDirectoryEntry> entries;
    Platform::fListDirectory(folder, entries);
    for (const Platform::tDirectoryEntry& entry : entries)
    {
        if (Platform::fMatchesPattern(namePattern, entry.mName))
        {
            return folder + entry.mName;
        }
    }
    return {};
}
} // namespace Ekr::FileSystem
