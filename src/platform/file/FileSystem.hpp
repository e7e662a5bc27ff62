#pragma once

// The file system boundary. Engine paths use backslashes (slashes are taken too) and may
// begin with a drive such as "c:"; here they become operating-system paths:
// - a drive letter maps to a folder of its own, by default "<user data>/gavrolt/drives/<letter>";
// - any other path lies below the root folder, by default the working directory;
// - "." parts are dropped and ".." parts go up, but a path that climbs out of its drive or
//   root is refused;
// - when a part does not exist as written, a name of the same letters in another case is used
//   (engine paths are lower case, files on disk may not be).
// Directory listings are sorted case-insensitively so that every run sees one order. Times
// are in the Windows unit: 100 ns since 1601.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{
// The folder below which relative engine paths lie; "." by default.
void fSetRootFolder(std::string_view folder);
// The folder that holds one folder per drive letter.
void fSetDrivesFolder(std::string_view folder);
// Maps one drive letter to a folder of its own; an empty folder restores the default.
void fSetDriveFolder(char letter, std::string_view folder);
// Maps a named device ("update:", a content item's root such as "dlc1:") to a folder; an empty
// folder removes it. Names compare without regard to case. A path on a named device that has
// no folder is refused: such devices reach nothing until configured.
void fSetDeviceFolder(std::string_view device, std::string_view folder);
// $XDG_DATA_HOME, else $HOME/.local/share, else the working directory.
std::string fUserDataFolder();
// The user's roaming application-data folder as an engine path: a drive of its own, whose
// folder `fSetDriveFolder` may change like any other.
inline constexpr char cRoamingAppDataDrive = 'r';
inline constexpr const char* cRoamingAppDataPath = "r:";
// The user's local application-data folder likewise.
inline constexpr char cLocalAppDataDrive = 'l';
inline constexpr const char* cLocalAppDataPath = "l:";

// Folders the operating system names (an absolute path such as "/home/me/proj", read from the
// environment or the settings store) enter the engine as drives, since normalising an engine
// path would make such a path relative: each distinct folder gets a drive of its own, mapped to
// it for the life of the process, and its engine path is "<letter>:". Twenty letters serve
// (those of the data drive, the game root, the application-data folders and the tests' drives
// d: and x: are left out); "" once all are taken. Any other text (an engine path such as
// "x:\proj", or a relative one) comes back as it is.
std::string fHostFolderAsEnginePath(std::string_view hostFolder);
// The reverse, for paths handed back to the operating system or to the store: a path on one of
// those drives becomes its host path (with parts found in any case, as `fTranslatePath` finds
// them); any other text comes back as it is.
std::string fEnginePathAsHostFolder(std::string_view enginePath);

// The operating-system path of an engine path; false when it climbs out of its root.
bool fTranslatePath(std::string_view enginePath, std::string& osPath);

struct tFileInfo
{
    bool mIsDirectory = false;
    bool mIsRegular = false;
    // Names beginning with a full stop.
    bool mHidden = false;
    // Neither a regular file nor a directory (devices, pipes, sockets).
    bool mSystem = false;
    bool mReadOnly = false;
    std::uint64_t mSize = 0;
    std::uint64_t mWriteTime = 0;
};

// False when the path does not exist or is refused.
bool fQueryFile(std::string_view enginePath, tFileInfo& info);
// The same for an operating-system path (tools take those from their command line); links are
// followed.
bool fQueryOsFile(const std::string& osPath, tFileInfo& info);
// A time of the operating system (seconds and nanoseconds since 1970) in the Windows unit.
std::uint64_t fFileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) noexcept;

enum class eCreateDirectory
{
    cCreated,
    cExists,
    cFailed,
};
// One folder; a bare drive ("x:") makes the folder the drive maps to with every folder above it.
eCreateDirectory fCreateDirectory(std::string_view enginePath);
// Only empty directories are removed.
bool fRemoveDirectory(std::string_view enginePath);
bool fDeleteFile(std::string_view enginePath);
// Replaces an existing target.
bool fCopyFile(std::string_view from, std::string_view to);
// Fails when the target exists or lies on another volume.
bool fMoveFile(std::string_view from, std::string_view to);

struct tDirectoryEntry
{
    std::string mName;
    tFileInfo mInfo;
};
// Every entry of a directory, "." and ".." included, sorted case-insensitively (names that
// differ only in case in byte order). False when the directory cannot be read.
bool fListDirectory(std::string_view enginePath, std::vector<tDirectoryEntry>& entries);
// Whether a file name matches a pattern of "*" and "?", ignoring case.
bool fMatchesPattern(std::string_view pattern, std::string_view name);

// For tests: the next `count` calls of one kind fail as a failing disk would. An open
// refuses the file, a read (fRead, fReadAt) gives no bytes, a write accepts none.
enum class eFileFailure
{
    cOpen,
    cRead,
    cWrite,
};
void fInjectFileFailures(eFileFailure kind, std::uint32_t count) noexcept;

// Writes a whole file at an operating-system path so that it ends up either complete or as it
// was: the bytes go to a new file beside it (same folder, so the rename stays on one volume),
// every write, the flush to the disk and the close are checked, and only then is the new file
// renamed over the path. On failure the new file is removed and `error` says what failed. A
// path that names a directory or anything but a regular file is refused. For tests, `stopAfter`
// makes the disk take no more than that many bytes, as a full disk stops a write half-way, and
// `beforeReplace`, when given, is called once the new file is whole on the disk: false stops the
// write there, as an interruption would.
bool fWriteWholeFileAt(const std::string& osPath, const void* data, std::size_t size, std::string& error,
                       std::size_t stopAfter = SIZE_MAX, const std::function<bool()>& beforeReplace = {});

// A buffered file of the C runtime. An open never waits: a pipe without its other end is
// refused at once, and a file to read must be a regular file (a pipe, a device or a directory
// in its place is refused).
class tFile
{
public:
    enum class eMode
    {
        cRead,
        cWrite,
        cAppend,
    };

    tFile() noexcept = default;
    ~tFile() { fClose(); }
    tFile(const tFile&) = delete;
    tFile& operator=(const tFile&) = delete;

    // Closes what was open first. `opened`, when given, receives what the file was when it was
    // opened (its size and write time), which saves asking again.
    bool fOpen(std::string_view enginePath, eMode mode, tFileInfo* opened = nullptr);
    // Flushes and closes; false when buffered bytes could not be written.
    bool fClose() noexcept;
    bool fIsOpen() const noexcept { return mDescriptor >= 0; }

    std::size_t fRead(void* buffer, std::size_t bytes) noexcept;
    // The bytes accepted (into the buffer or the file).
    std::size_t fWrite(const void* data, std::size_t bytes) noexcept;
    bool fFlush() noexcept;
    // Origin 0 start, 1 current, 2 end.
    bool fSeek(std::int64_t offset, int origin) noexcept;
    std::int64_t fTell() const noexcept;
    // Cuts the file at `size` bytes.
    bool fTruncate(std::int64_t size) noexcept;
    // The write time of the open file.
    std::uint64_t fWriteTime() const noexcept;
    // The size of the open file.
    std::int64_t fSize() const noexcept;
    // Reads `bytes` at `offset` without moving the position; the bytes read.
    std::size_t fReadAt(void* buffer, std::size_t bytes, std::uint64_t offset) const noexcept;
    // One read from `offset` into consecutive spans of memory, filled in turn (at most
    // `cMaxSpans` of them), that takes only what the system holds in memory already: the bytes
    // read (fewer when the rest would have to come from the disk), or -1 when nothing could be
    // had without waiting for the disk, or on any failure.
    struct tSpan
    {
        void* mData;
        std::size_t mBytes;
    };
    static constexpr std::uint32_t cMaxSpans = 1024;
    std::ptrdiff_t fReadSpansAtIfCached(const tSpan* spans, std::uint32_t count,
                                        std::uint64_t offset) const noexcept;
    // The same read, waiting for the disk where it must: fewer bytes only at the file's end.
    std::ptrdiff_t fReadSpansAt(const tSpan* spans, std::uint32_t count, std::uint64_t offset) const noexcept;

private:
    // The buffered stream over the descriptor, made on first use: a file that is only read at
    // offsets never needs one.
    std::FILE* fStream() const noexcept;

    int mDescriptor = -1;
    eMode mMode = eMode::cRead;
    mutable std::FILE* mFile = nullptr;
};
} // namespace Platform
