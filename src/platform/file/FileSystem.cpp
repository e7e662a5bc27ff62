/*
 * Turns engine paths, which use drive letters, device names and either slash in any letter case,
 * into host paths, and does file and directory work on them. One process-wide table of folder
 * mappings decides where a drive, a device or a path with neither begins. A path is first split
 * and joined as written; only when nothing exists under that spelling is each part looked up in
 * another case. An open file holds a descriptor, and a buffered stream is laid over it at the
 * first call that needs one, while positioned reads, size and write time go straight to the
 * descriptor. Injected failures are taken just before the real open, read or write.
 */
#include "platform/file/FileSystem.hpp"

#include "platform/kernel/InjectedFailures.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Platform
{
namespace
{
// 100 ns ticks from 1601 to 1970.
constexpr std::uint64_t cUnixEpochInFileTime = 116444736000000000ull;

// The process-wide mappings. Each access holds mLock, which is not recursive, so code holding it
// must not call another function here that locks it.
struct tFolders
{
    std::mutex mLock;
    // The base of a path that starts with neither a drive nor a device.
    std::string mRoot = ".";
    // The parent of drives without a folder of their own; empty means a folder below the user's
    // data folder.
    std::string mDrives;
    // Indexed by letter - 'a'; an empty entry means the drive has no folder of its own.
    std::string mDrive[26];
    // The host folder of each drive that `fHostFolderAsEnginePath` gave out.
    std::string mHostFolder[26];
    // Named devices, by their lower-case names.
    std::map<std::string, std::string, std::less<>> mDevices;
};

// Every letter but those of the data drive (c), the game root (g), the application-data folders
// (l, r) and the drives tests map (d, x).
constexpr std::string_view cHostFolderDrives = "hijkmnopqstuvwyzabef";

tFolders& fFolders()
{
    // Never destroyed: files may be touched by exit-time code.
    static tFolders* folders = new tFolders;
    return *folders;
}

bool fIsSeparator(char c) noexcept
{
    return c == '\\' || c == '/';
}

// The folder a drive letter maps to.
std::string fDriveFolder(char letter)
{
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    // The letter is an index, so callers must pass it in lower case: 'c' reads entry 2.
    const std::string& own = folders.mDrive[letter - 'a'];
    if (!own.empty())
    {
        return own;
    }
    // With no drives folder set and user data in /data, drive c becomes /data/gavrolt/drives/c.
    const std::string base =
        folders.mDrives.empty() ? fUserDataFolder() + "/gavrolt/drives" : folders.mDrives;
    return base + "/" + letter;
}

std::string fLowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
    {
        // tolower is undefined for negative values, which bytes above 127 are where char is
        // signed, hence the cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// The folder of a named device; false when it has none.
bool fDeviceFolder(std::string_view device, std::string& folder)
{
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    const auto found = folders.mDevices.find(fLowerCase(device));
    if (found == folders.mDevices.end())
    {
        return false;
    }
    folder = found->second;
    return true;
}

std::string fRootFolder()
{
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    return folders.mRoot;
}

bool fExists(const std::string& path) noexcept
{
    struct stat status;
    // lstat does not follow links, so a link whose target is gone still counts as existing and its
    // spelling is kept.
    return ::lstat(path.c_str(), &status) == 0;
}

// Orders names without regard to case and breaks ties by byte value, so only identical names
// compare equal: "A", then "a", then "b".
int fCompareNames(const std::string& a, const std::string& b) noexcept
{
    const int noCase = ::strcasecmp(a.c_str(), b.c_str());
    return noCase != 0 ? noCase : std::strcmp(a.c_str(), b.c_str());
}

// The name in the folder spelled like `part` in any case; the first in listing order.
bool fFindNoCase(const std::string& folder, const std::string& part, std::string& found)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
    {
        return false;
    }
    bool any = false;
    while (const dirent* entry = ::readdir(directory))
    {
        const std::string name = entry->d_name;
        // The whole folder is scanned, since readdir gives no fixed order. With "Data" and "DATA"
        // on disk, a request for "data" always finds "DATA". The old content of `found` is not
        // compared until a first match has replaced it.
        if (::strcasecmp(name.c_str(), part.c_str()) == 0 && (!any || fCompareNames(name, found) < 0))
        {
            found = name;
            any = true;
        }
    }
    ::closedir(directory);
    return any;
}

void fFillInfo(const struct stat& status, std::string_view name, tFileInfo& info) noexcept
{
    info.mIsDirectory = S_ISDIR(status.st_mode);
    info.mIsRegular = S_ISREG(status.st_mode);
    // Pipes, sockets and devices end up here.
    info.mSystem = !info.mIsDirectory && !info.mIsRegular;
    info.mHidden = !name.empty() && name.front() == '.';
    // Looks at the owner's write bit alone, not at whether this process may write.
    info.mReadOnly = (status.st_mode & S_IWUSR) == 0;
    info.mSize = static_cast<std::uint64_t>(status.st_size);
    info.mWriteTime = fFileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

// Returns a view into the caller's string, which must outlive it. Trailing separators are dropped
// first: "a/b//" gives "b", and a path of separators alone gives an empty name.
std::string_view fLeafName(std::string_view path) noexcept
{
    while (!path.empty() && fIsSeparator(path.back()))
    {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
} // namespace

void fSetRootFolder(std::string_view folder)
{
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    folders.mRoot = folder.empty() ? "." : std::string(folder);
}

void fSetDrivesFolder(std::string_view folder)
{
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    folders.mDrives = folder;
}

void fSetDeviceFolder(std::string_view device, std::string_view folder)
{
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    // An empty folder removes the device, after which paths that begin with it no longer
    // translate.
    if (folder.empty())
    {
        folders.mDevices.erase(fLowerCase(device));
    }
    else
    {
        folders.mDevices[fLowerCase(device)] = std::string(folder);
    }
}

void fSetDriveFolder(char letter, std::string_view folder)
{
    if (letter >= 'A' && letter <= 'Z')
    {
        letter = static_cast<char>(letter - 'A' + 'a');
    }
    if (letter < 'a' || letter > 'z')
    {
        return;
    }
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    // An empty folder puts the drive back on its default below the drives folder.
    folders.mDrive[letter - 'a'] = folder;
}

std::string fUserDataFolder()
{
    // A relative value is passed over, as the XDG rules ask, and HOME is tried next.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    {
        return data;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0)
    {
        return std::string(home) + "/.local/share";
    }
    return ".";
}

std::string fHostFolderAsEnginePath(std::string_view hostFolder)
{
    // Only absolute host folders get a drive; a relative or empty one comes back unchanged.
    if (hostFolder.empty() || hostFolder.front() != '/')
    {
        return std::string(hostFolder);
    }
    // "/a/" and "/a" must share one drive, so trailing slashes go; the size test keeps "/" itself.
    while (hostFolder.size() > 1 && hostFolder.back() == '/')
    {
        hostFolder.remove_suffix(1);
    }
    tFolders& folders = fFolders();
    std::lock_guard lock(folders.mLock);
    // Entries are filled in this order and never emptied, so a folder that already has a letter is
    // met before the first free entry. The first folder gets "h:", a second one "i:", and the
    // first one asked for again "h:" once more.
    for (const char letter : cHostFolderDrives)
    {
        std::string& host = folders.mHostFolder[letter - 'a'];
        if (host.empty())
        {
            host = hostFolder;
            folders.mDrive[letter - 'a'] = hostFolder;
        }
        if (host == hostFolder)
        {
            return std::string(1, letter) + ":";
        }
    }
    // The twenty letters all belong to other folders; the empty result tells the caller so.
    return {};
}

std::string fEnginePathAsHostFolder(std::string_view enginePath)
{
    // Accepts "h:" and "h:\x" but not "h:x"; whatever does not fit is returned unchanged.
    if (enginePath.size() < 2 || enginePath[1] != ':' ||
        (enginePath.size() > 2 && !fIsSeparator(enginePath[2])))
    {
        return std::string(enginePath);
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(enginePath[0])));
    if (cHostFolderDrives.find(letter) == std::string_view::npos)
    {
        return std::string(enginePath);
    }
    {
        // The lock lives in its own block because fTranslatePath below locks the same mutex to
        // find the drive's folder; holding it across that call would deadlock.
        tFolders& folders = fFolders();
        std::lock_guard lock(folders.mLock);
        if (folders.mHostFolder[letter - 'a'].empty())
        {
            return std::string(enginePath);
        }
    }
    std::string host;
    return fTranslatePath(enginePath, host) ? host : std::string(enginePath);
}

namespace
{
// The path as written: its parts, "." and ".." resolved, below its drive's folder or the root.
// False when it climbs out of its root. Nothing is looked up on disk.
bool fSplitPath(std::string_view enginePath, std::string& base, std::vector<std::string_view>& parts)
{
    // Callers pass `base` and `parts` empty. The parts are views into enginePath, so they are
    // valid only as long as its text is.
    bool first = true;
    std::size_t start = 0;
    // The bound includes size() so that the last part is handled by the same code; start then
    // becomes size() + 1 and the loop ends.
    while (start <= enginePath.size())
    {
        std::size_t end = start;
        while (end < enginePath.size() && !fIsSeparator(enginePath[end]))
        {
            ++end;
        }
        const std::string_view part = enginePath.substr(start, end - start);
        start = end + 1;
        // Doubled, leading and trailing separators give empty parts. Skipping them means "/a" lies
        // below the root folder just as "a" does, and never at the host's own root.
        if (part.empty())
        {
            continue;
        }
        // A drive counts only as the first part; later on, "c:" is an ordinary name.
        if (first && part.size() == 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0])))
        {
            base = fDriveFolder(static_cast<char>(std::tolower(static_cast<unsigned char>(part[0]))));
            first = false;
            continue;
        }
        // One letter and a colon is a drive, so a device name needs at least two characters. An
        // unknown device fails the whole path instead of falling back to the root folder.
        if (first && part.size() > 2 && part.back() == ':')
        {
            if (!fDeviceFolder(part.substr(0, part.size() - 1), base))
            {
                return false;
            }
            first = false;
            continue;
        }
        first = false;
        if (part == ".")
        {
            continue;
        }
        if (part == "..")
        {
            // Nothing is left to drop, so the path would leave its base. "c:\a\..\b" keeps just
            // "b", while "c:\.." is refused.
            if (parts.empty())
            {
                return false;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (base.empty())
    {
        base = fRootFolder();
    }
    return true;
}

void fJoinParts(const std::string& base, const std::vector<std::string_view>& parts, std::string& osPath)
{
    osPath = base;
    for (const std::string_view part : parts)
    {
        osPath += '/';
        osPath += part;
    }
}

// The operating-system path as written, without looking at the disk; `parts` says whether the
// path has any part below its base (a bare base needs no look-up in another case).
bool fTranslateAsWritten(std::string_view enginePath, std::string& osPath, bool& anyPart)
{
    std::string base;
    std::vector<std::string_view> parts;
    if (!fSplitPath(enginePath, base, parts))
    {
        return false;
    }
    fJoinParts(base, parts, osPath);
    anyPart = !parts.empty();
    return true;
}

// Runs an operation on the path as written and, only when it fails there, on the path that
// `fTranslatePath` finds: the same result as translating first, without the existence check
// when the path is spelled as on disk. An operation that succeeds on a path shows that the path
// exists as written, which is the only case in which translating first uses it unchanged.
// False when the path climbs out of its root or the operation fails.
template <typename tOperation>
bool fOnTranslatedPath(std::string_view enginePath, std::string& osPath, const tOperation& operation)
{
    bool anyPart = false;
    if (!fTranslateAsWritten(enginePath, osPath, anyPart))
    {
        return false;
    }
    // The operation may run twice, so it must leave nothing behind when it fails.
    if (operation(osPath))
    {
        return true;
    }
    std::string found;
    // A second try is pointless when the path is a bare base or the look-up gives the same
    // spelling again.
    if (!anyPart || !fTranslatePath(enginePath, found) || found == osPath)
    {
        return false;
    }
    // The caller sees the path that was really used; fQueryFile takes the file's name from it.
    osPath = std::move(found);
    return operation(osPath);
}
} // namespace

bool fTranslatePath(std::string_view enginePath, std::string& osPath)
{
    // The parts of the path, "." and ".." resolved; climbing above the root is refused.
    std::string base;
    std::vector<std::string_view> parts;
    if (!fSplitPath(enginePath, base, parts))
    {
        return false;
    }
    fJoinParts(base, parts, osPath);
    // A bare base is returned without checking that it exists. Success from this function
    // therefore means that the path could be formed, not that something is there.
    if (parts.empty() || fExists(osPath))
    {
        return true;
    }
    // Not there as written: take each part that exists in another case.
    osPath = base;
    // Cleared at the first part found in no spelling; the rest is then added as written, so paths
    // of files yet to be created translate too. With drive c at /data holding "Save",
    // "c:\SAVE\new\x" becomes /data/Save/new/x.
    bool lookUp = true;
    for (const std::string_view part : parts)
    {
        std::string name(part);
        // The exact spelling wins over a match in another case.
        if (lookUp && !fExists(osPath + '/' + name))
        {
            std::string found;
            lookUp = fFindNoCase(osPath, name, found);
            if (lookUp)
            {
                name = found;
            }
        }
        osPath += '/';
        osPath += name;
    }
    return true;
}

std::uint64_t fFileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) noexcept
{
    // One second is 10,000,000 ticks and a fraction below 100 ns is cut off: 1 s and 250 ns give
    // the epoch plus 10,000,002. Times before 1970 wrap in the unsigned product, and adding the
    // epoch wraps them back to the right value.
    return static_cast<std::uint64_t>(seconds) * 10000000ull + static_cast<std::uint64_t>(nanoseconds) / 100 +
           cUnixEpochInFileTime;
}

// Takes a host path exactly as given, with no drives and no look-up in another case. Links are
// followed, so one whose target is gone gives false.
bool fQueryOsFile(const std::string& osPath, tFileInfo& info)
{
    struct stat status;
    if (osPath.empty() || ::stat(osPath.c_str(), &status) != 0)
    {
        return false;
    }
    fFillInfo(status, fLeafName(osPath), info);
    return true;
}

bool fQueryFile(std::string_view enginePath, tFileInfo& info)
{
    std::string path;
    struct stat status;
    if (!fOnTranslatedPath(enginePath, path,
                           [&status](const std::string& osPath)
                           { return ::stat(osPath.c_str(), &status) == 0; }))
    {
        return false;
    }
    fFillInfo(status, fLeafName(path), info);
    return true;
}

eCreateDirectory fCreateDirectory(std::string_view enginePath)
{
    std::string path;
    if (!fTranslatePath(enginePath, path))
    {
        return eCreateDirectory::cFailed;
    }
    // Translation has already settled on an existing folder that differs only in case, so mkdir
    // reports it as existing instead of making a twin beside it.
    if (::mkdir(path.c_str(), 0777) == 0)
    {
        return eCreateDirectory::cCreated;
    }
    if (errno == EEXIST)
    {
        return eCreateDirectory::cExists;
    }
    // A drive is the root of its engine paths: making it makes the folder it maps to, with the
    // folders above that.
    while (!enginePath.empty() && fIsSeparator(enginePath.back()))
    {
        enginePath.remove_suffix(1);
    }
    // errno is still that of the mkdir above, since trimming the separators makes no system call.
    // Only a bare drive such as "c:" gets its missing parents; any other path without its parent
    // folder fails.
    if (errno != ENOENT || enginePath.size() != 2 || enginePath[1] != ':')
    {
        return eCreateDirectory::cFailed;
    }
    // Makes each folder above the last in turn, starting past the leading slash. For /u/share/c
    // these are /u and /u/share. Results are ignored because most may exist already; the mkdir
    // after the loop decides.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        ::mkdir(path.substr(0, slash).c_str(), 0777);
    }
    if (::mkdir(path.c_str(), 0777) == 0)
    {
        return eCreateDirectory::cCreated;
    }
    // Another game starting on the same user folder may have made it meanwhile.
    return errno == EEXIST ? eCreateDirectory::cExists : eCreateDirectory::cFailed;
}

bool fRemoveDirectory(std::string_view enginePath)
{
    std::string path;
    // rmdir removes only an empty directory, so a folder with content stays and the call gives
    // false.
    return fTranslatePath(enginePath, path) && ::rmdir(path.c_str()) == 0;
}

bool fDeleteFile(std::string_view enginePath)
{
    std::string path;
    return fTranslatePath(enginePath, path) && ::unlink(path.c_str()) == 0;
}

bool fCopyFile(std::string_view from, std::string_view to)
{
    std::string fromPath;
    std::string toPath;
    if (!fTranslatePath(from, fromPath) || !fTranslatePath(to, toPath))
    {
        return false;
    }
    const int source = ::open(fromPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
    {
        return false;
    }
    // An existing target is emptied here, unlike in fMoveFile, which refuses one.
    const int target = ::open(toPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = target >= 0;
    char buffer[65536];
    while (ok)
    {
        const ssize_t got = ::read(source, buffer, sizeof(buffer));
        if (got <= 0)
        {
            // Zero is the end of the file, a negative count a read error.
            ok = got == 0;
            break;
        }
        // A write may take fewer bytes than offered, so the rest of the buffer is offered again
        // from where it stopped.
        for (ssize_t done = 0; ok && done < got;)
        {
            const ssize_t put = ::write(target, buffer + done, static_cast<std::size_t>(got - done));
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
    }
    ::close(source);
    // Closing can report a write error that was held back until then, so it counts towards the
    // result.
    if (target >= 0 && ::close(target) != 0)
    {
        ok = false;
    }
    return ok;
}

bool fMoveFile(std::string_view from, std::string_view to)
{
    std::string fromPath;
    std::string toPath;
    if (!fTranslatePath(from, fromPath) || !fTranslatePath(to, toPath))
    {
        return false;
    }
    // The check for an existing target and the rename are one step in the kernel, so no other
    // process can create the target in between.
    if (::renameat2(AT_FDCWD, fromPath.c_str(), AT_FDCWD, toPath.c_str(), RENAME_NOREPLACE) == 0)
    {
        return true;
    }
    // Only the errors that mean "not supported" go on to the hard link; an existing target or a
    // move to another file system fails here.
    if (errno != EINVAL && errno != ENOSYS)
    {
        return false;
    }
    // File systems without a no-replace rename: a hard link fails on an existing target just
    // the same, and the old name is dropped once the new one is there.
    struct stat info
    {
    };
    // Directories cannot be hard-linked, so they are turned away.
    if (::lstat(fromPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode) ||
        ::link(fromPath.c_str(), toPath.c_str()) != 0)
    {
        return false;
    }
    return ::unlink(fromPath.c_str()) == 0;
}

bool fListDirectory(std::string_view enginePath, std::vector<tDirectoryEntry>& entries)
{
    std::string path;
    if (!fTranslatePath(enginePath, path))
    {
        return false;
    }
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr)
    {
        return false;
    }
    // Entries are appended to what the caller already holds, and only the new ones are sorted.
    const std::size_t first = entries.size();
    while (const dirent* entry = ::readdir(directory))
    {
        tDirectoryEntry listed;
        listed.mName = entry->d_name;
        struct stat status;
        // Links are followed, so a link to a file is listed with that file's details. One whose
        // target is gone is still listed, marked as system. "." and ".." are listed too.
        if (::fstatat(::dirfd(directory), entry->d_name, &status, 0) == 0)
        {
            fFillInfo(status, listed.mName, listed.mInfo);
        }
        else
        {
            listed.mInfo.mSystem = true;
        }
        entries.push_back(std::move(listed));
    }
    ::closedir(directory);
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
              [](const tDirectoryEntry& a, const tDirectoryEntry& b)
              { return fCompareNames(a.mName, b.mName) < 0; });
    return true;
}

bool fMatchesPattern(std::string_view pattern, std::string_view name)
{
    // fnmatch needs terminated strings, which views do not promise, hence the copies. FNM_NOESCAPE
    // makes a backslash an ordinary character, and case is ignored: "*.TXT" matches "a.txt".
    return ::fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), FNM_CASEFOLD | FNM_NOESCAPE) ==
           0;
}

namespace
{
// Indexed by the value of eFileFailure, so a further kind needs a larger array.
tInjectedFailures gFileFailures[3];

bool fInjectedFailure(eFileFailure kind) noexcept
{
    return gFileFailures[static_cast<int>(kind)].fTake();
}
} // namespace

void fInjectFileFailures(eFileFailure kind, std::uint32_t count) noexcept
{
    gFileFailures[static_cast<int>(kind)].fSet(count);
}

// Replaces a file as a whole: the data goes to a temporary file, is synced, and is then renamed
// over the target. Until the rename succeeds the old content stays untouched, and `error` is set
// only on failure.
bool fWriteWholeFileAt(const std::string& osPath, const void* data, std::size_t size, std::string& error,
                       std::size_t stopAfter, const std::function<bool()>& beforeReplace)
{
    const auto fail = [&error](const std::string& what, int code)
    {
        error = what + ": " + std::strerror(code);
        return false;
    };
    const std::size_t slash = osPath.rfind('/');
    // Keeps its trailing slash, or is empty for the current directory. The temporary file must lie
    // in the target's folder because a rename cannot cross file systems.
    const std::string folder = slash == std::string::npos ? std::string() : osPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? osPath : osPath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
    {
        error = "no file name in " + osPath;
        return false;
    }
    struct stat status;
    // A missing target is fine, but the rename must not put a plain file in the place of a pipe or
    // device.
    if (::stat(osPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    {
        error = osPath + " is not a regular file";
        return false;
    }
    // A hidden name of this process and call beside the target; an existing one is never reused.
    static std::atomic<std::uint32_t> gCounter{0};
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0; ++attempt)
    {
        // For /s/a.sav in process 123 the first name is /s/.a.sav.tmp123-0. If a name is taken,
        // the next counter value is tried, and the 101st clash gives up.
        temporary = folder + "." + name + ".tmp" + std::to_string(::getpid()) + "-" +
                    std::to_string(gCounter.fetch_add(1, std::memory_order_relaxed));
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && (errno != EEXIST || attempt == 100))
        {
            return fail("cannot create a file beside " + osPath, errno);
        }
    }
    int code = 0;
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; code == 0 && done < size;)
    {
        // stopAfter imitates a full disk: with 10 bytes to write and a limit of 4, four are
        // written and the next round ends with ENOSPC. A limit of at least `size` has no effect,
        // since the loop ends first.
        if (done >= stopAfter || fInjectedFailure(eFileFailure::cWrite))
        {
            code = ENOSPC;
            break;
        }
        const ssize_t put = ::write(descriptor, bytes + done, std::min(size, stopAfter) - done);
        // An interrupted write leaves `code` at zero and is tried again; a write of zero bytes
        // becomes EIO so that the loop cannot spin for ever.
        if (put > 0)
        {
            done += static_cast<std::size_t>(put);
        }
        else if (put == 0 || errno != EINTR)
        {
            code = put == 0 ? EIO : errno;
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (code == 0 && ::fsync(descriptor) != 0)
    {
        code = errno;
    }
    // The descriptor is closed whatever happened before, and an earlier error is kept over one
    // from closing.
    if (::close(descriptor) != 0 && code == 0)
    {
        code = errno;
    }
    // The caller's last chance to keep the old file, asked once the new one is complete. A refusal
    // is reported as EINTR and removes the temporary file.
    if (code == 0 && beforeReplace && !beforeReplace())
    {
        code = EINTR;
    }
    if (code == 0 && ::rename(temporary.c_str(), osPath.c_str()) != 0)
    {
        code = errno;
    }
    if (code != 0)
    {
        ::unlink(temporary.c_str());
        return fail("cannot write " + osPath, code);
    }
    return true;
}

bool tFile::fOpen(std::string_view enginePath, eMode mode, tFileInfo* opened)
{
    // The file held before is closed even if the new one then fails to open.
    fClose();
    // Opened without waiting (opening a pipe waits for its other end). A file to read must be
    // a regular file; one to write is emptied only once it is known to be one.
    static constexpr int cFlags[] = {O_RDONLY, O_WRONLY | O_CREAT, O_WRONLY | O_CREAT | O_APPEND};
    // The mode indexes cFlags here and cModes in fStream, so both tables must keep the order of
    // eMode.
    const int index = static_cast<int>(mode);
    int descriptor = -1;
    const auto open = [&descriptor, index](const std::string& osPath)
    {
        descriptor = ::open(osPath.c_str(), cFlags[index] | O_NONBLOCK | O_CLOEXEC, 0666);
        return descriptor >= 0;
    };
    std::string path;
    if (mode == eMode::cRead)
    {
        // Opening to read creates nothing, so the path as written is tried first and looked up
        // in another case only when it cannot be opened.
        bool anyPart = false;
        // Translation comes before the injected failure, so a path that is refused anyway does not
        // use one up.
        if (!fTranslateAsWritten(enginePath, path, anyPart) || fInjectedFailure(eFileFailure::cOpen) ||
            !fOnTranslatedPath(enginePath, path, open))
        {
            return false;
        }
    }
    else if (!fTranslatePath(enginePath, path) || fInjectedFailure(eFileFailure::cOpen) || !open(path))
    {
        return false;
    }
    struct stat status;
    // Writing to something other than a regular file, such as a pipe, is allowed; it is just not
    // emptied.
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    // The status flags asked for, without O_NONBLOCK (F_SETFL keeps the access mode and takes
    // only the status flags).
    if ((mode == eMode::cRead && !regular) || ::fcntl(descriptor, F_SETFL, cFlags[index] & ~O_CREAT) != 0 ||
        (mode == eMode::cWrite && regular && ::ftruncate(descriptor, 0) != 0))
    {
        ::close(descriptor);
        return false;
    }
    if (opened != nullptr)
    {
        fFillInfo(status, fLeafName(path), *opened);
        // The status was taken before the file was emptied, so its size is out of date.
        if (mode == eMode::cWrite && regular)
        {
            opened->mSize = 0;
        }
    }
    // The members change only after each step has succeeded; until then the object stays closed.
    mDescriptor = descriptor;
    mMode = mode;
    return true;
}

// The stream is made at the first buffered call, so a file used only through positioned reads
// never has one. It takes over the descriptor, and closing the stream closes both.
std::FILE* tFile::fStream() const noexcept
{
    if (mFile == nullptr && mDescriptor >= 0)
    {
        // fdopen does not empty a file for "wb"; fOpen has already done that.
        static constexpr const char* cModes[] = {"rb", "wb", "ab"};
        mFile = ::fdopen(mDescriptor, cModes[static_cast<int>(mMode)]);
    }
    return mFile;
}

bool tFile::fClose() noexcept
{
    // Closing a file that is not open counts as success, so a second call does no harm.
    if (mDescriptor < 0)
    {
        return true;
    }
    // fclose writes out what is buffered and closes the descriptor as well, so exactly one of the
    // two calls may run.
    const bool ok = mFile != nullptr ? std::fclose(mFile) == 0 : ::close(mDescriptor) == 0;
    mFile = nullptr;
    mDescriptor = -1;
    return ok;
}

std::size_t tFile::fRead(void* buffer, std::size_t bytes) noexcept
{
    std::FILE* stream = fStream();
    // Zero stands for a failure as well as for the end of the file.
    return stream != nullptr && !fInjectedFailure(eFileFailure::cRead) ? std::fread(buffer, 1, bytes, stream)
                                                                       : 0;
}

std::size_t tFile::fWrite(const void* data, std::size_t bytes) noexcept
{
    // A write of zero bytes makes no stream and uses up no injected failure. Accepted bytes may
    // still sit in the buffer, so a disk error can show first in fFlush or fClose.
    std::FILE* stream = bytes != 0 ? fStream() : nullptr;
    return stream != nullptr && !fInjectedFailure(eFileFailure::cWrite) ? std::fwrite(data, 1, bytes, stream)
                                                                        : 0;
}

bool tFile::fFlush() noexcept
{
    // Without a stream nothing is buffered.
    return mDescriptor >= 0 && (mFile == nullptr || std::fflush(mFile) == 0);
}

bool tFile::fSeek(std::int64_t offset, int origin) noexcept
{
    const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Origins are 0 for the start, 1 for the current position and 2 for the end; others fail
    // before a stream is made.
    std::FILE* stream = origin >= 0 && origin <= 2 ? fStream() : nullptr;
    return stream != nullptr && ::fseeko(stream, offset, whence[origin]) == 0;
}

std::int64_t tFile::fTell() const noexcept
{
    std::FILE* stream = fStream();
    return stream != nullptr ? ::ftello(stream) : 0;
}

bool tFile::fTruncate(std::int64_t size) noexcept
{
    // Buffered bytes are written out first; left in the stream, they could reach the file after
    // the cut and lengthen it again.
    return mDescriptor >= 0 && (mFile == nullptr || std::fflush(mFile) == 0) &&
           ::ftruncate(mDescriptor, size) == 0;
}

std::uint64_t tFile::fWriteTime() const noexcept
{
    struct stat status;
    if (mDescriptor < 0 || ::fstat(mDescriptor, &status) != 0)
    {
        return 0;
    }
    tFileInfo info;
    fFillInfo(status, "", info);
    return info.mWriteTime;
}

std::int64_t tFile::fSize() const noexcept
{
    struct stat status;
    // This is the size the system knows: bytes still in the stream's buffer are not counted until
    // they are flushed.
    return mDescriptor >= 0 && ::fstat(mDescriptor, &status) == 0 ? status.st_size : 0;
}

// Reads past the stream and without moving the file position, so it does not disturb fRead or
// fTell.
std::size_t tFile::fReadAt(void* buffer, std::size_t bytes, std::uint64_t offset) const noexcept
{
    if (mDescriptor < 0 || fInjectedFailure(eFileFailure::cRead))
    {
        return 0;
    }
    std::size_t done = 0;
    // pread may return less than asked, so it goes on until the count is full, the file ends or an
    // error comes. For 100 bytes at offset 950 of a 1000-byte file, the first call gives 50, the
    // next 0, and the result is 50.
    while (done < bytes)
    {
        const ssize_t got = ::pread(mDescriptor, static_cast<char*>(buffer) + done, bytes - done,
                                    static_cast<off_t>(offset + done));
        if (got <= 0)
        {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Arrays of tSpan are handed to the system as iovec without copying, so the two layouts must agree
// in size and in both offsets.
static_assert(sizeof(tFile::tSpan) == sizeof(iovec) && offsetof(tFile::tSpan, mData) == offsetof(iovec, iov_base) &&
              offsetof(tFile::tSpan, mBytes) == offsetof(iovec, iov_len));

namespace
{
std::ptrdiff_t fReadSpans(int descriptor, const tFile::tSpan* spans, std::uint32_t count,
                          std::uint64_t offset, int flags) noexcept
{
    // Bad arguments and an injected failure give -1, which keeps them apart from 0, the end of the
    // file.
    if (descriptor < 0 || count == 0 || count > tFile::cMaxSpans || fInjectedFailure(eFileFailure::cRead))
    {
        return -1;
    }
    ssize_t got = 0;
    do
    {
        // One call may fill fewer bytes than the spans hold. Only an interrupted call is repeated,
        // so callers must compare the result with what they asked for.
        got = ::preadv2(descriptor, reinterpret_cast<const iovec*>(spans), static_cast<int>(count),
                        static_cast<off_t>(offset), flags);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
}
} // namespace

std::ptrdiff_t tFile::fReadSpansAtIfCached(const tSpan* spans, std::uint32_t count,
                                           std::uint64_t offset) const noexcept
{
    // RWF_NOWAIT makes the call fail instead of waiting for the disk when the data is not in
    // memory. A -1 may thus mean only "not cached", and a short count that just the first part
    // was.
    return fReadSpans(mDescriptor, spans, count, offset, RWF_NOWAIT);
}

std::ptrdiff_t tFile::fReadSpansAt(const tSpan* spans, std::uint32_t count,
                                   std::uint64_t offset) const noexcept
{
    // Without the flag the same read waits for the disk.
    return fReadSpans(mDescriptor, spans, count, offset, 0);
}
} // namespace Platform
