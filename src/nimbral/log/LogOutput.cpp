/*
 * Formats log records and delivers them to a callback, a standard stream, a set of other outputs
 * or files on disk. The stream and file outputs turn a record into text with FormatLogLine, while
 * the callback and multiple outputs pass the record on as it is. An output starts with one
 * reference owned by its creator, and the Release that takes the count to zero deletes it.
 * FileOutput opens its file at the first write, then changes files by day or by size, or stops at
 * the limit when it may keep one file only.
 */
#include "nimbral/log/LogOutput.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include "vorn/base/FormatString.hpp"
#include "vorn/base/NumberText.hpp"
#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/File.hpp"
#include "vorn/files/FileManager.hpp"

#include <atomic>
#include <cstdio>
#include <new>

namespace nimbral
{
namespace
{
// Null selects the system clock. The release store and acquire load let a thread that sees a new
// source also see whatever was set up before it was installed.
std::atomic<LocalTimeSource> gLocalTime{nullptr};

// The tags are all three characters wide, so the channel name starts in the same column whatever
// the level.
const char* LevelTag(S32 level) noexcept
{
    return level == LOG_ERROR ? " E " : level == LOG_WARNING ? " W " : "   ";
}

const char* LevelPrefix(S32 level) noexcept
{
    return level == LOG_ERROR ? "ERROR: " : level == LOG_WARNING ? "WARNING: " : "";
}

// The file manager log files go through when the output was given none: a disk device of our own,
// made on first use and kept for the process.
Vorn::FileManager* DefaultFiles() noexcept
{
    // The disk is registered by pointer, so manager and disk live together in storage that is
    // never destroyed. An output released late in process exit can still close its file through
    // them.
    struct Files
    {
        Vorn::FileManager manager;
        Vorn::DiskDevice disk;
        Files() noexcept { manager.RegisterDevice(&disk); }
    };
    alignas(Files) static unsigned char storage[sizeof(Files)];
    static Files* files = new (storage) Files();
    return &files->manager;
}

// The empty test comes first because Length() - 1 has no valid index in an empty text.
bool EndsWithLineFeed(const Vorn::String& text) noexcept
{
    return !text.IsEmpty() && text[text.Length() - 1] == '\n';
}
} // namespace

void SetLocalTimeSource(LocalTimeSource source) noexcept
{
    gLocalTime.store(source, std::memory_order_release);
}

Vorn::FileManager* GetDefaultFileManager() noexcept
{
    return DefaultFiles();
}

void GetLogLocalTime(Vorn::LocalDateTime& out) noexcept
{
    if (LocalTimeSource source = gLocalTime.load(std::memory_order_acquire))
        source(out);
    else
        Vorn::GetLocalDateTime(out);
}

Vorn::String FormatLogLine(const LogRecord& record) noexcept
{
    Vorn::LocalDateTime now;
    GetLogLocalTime(now);
    // Day 2 at 01:00:00.005 gives 86400000 + 3600000 + 5 = 90000005, printed as 0090000005. The
    // largest value, at the end of day 31, is 2678399999: it fits 32 unsigned bits but not signed
    // ones.
    const U32 stamp = U32(now.day - 1) * 86400000u + U32(now.hour) * 3600000u + U32(now.minute) * 60000u +
                      U32(now.second) * 1000u + U32(now.millisecond);
    const char* channel = record.channel && record.channel->GetText() ? record.channel->GetText() : "";
    // Only the head is built in the fixed buffer; the message is appended to a string afterwards,
    // so its length is not bound by these 160 bytes.
    char head[160];
    Vorn::FormatString(head, sizeof(head), "%010u%s%s<%02d><U%08d> %s", stamp, LevelTag(record.level),
                       channel, S32(record.threadIndex), S32(record.updateCount), LevelPrefix(record.level));
    Vorn::String line(head);
    line.Append(record.text);
    return line;
}

void LogOutput::AddRef() noexcept
{
    Vorn::ScopedLock guard(&mLock);
    ++mRefCount;
}

// Deletes through DeleteObject, so a counted output must come from NewObject, as the Create
// functions below do.
void LogOutput::Release() noexcept
{
    bool last = false;
    {
        Vorn::ScopedLock guard(&mLock);
        if (mRefCount == 0)
            return;
        last = --mRefCount == 0;
    }
    // The deletion waits until the guard's scope has ended, because mLock is a member and must not
    // be unlocked after the object is gone.
    if (last)
        DeleteObject(this);
}

// Calls to the callback never overlap for one output. The lock is separate from the reference
// count's, so other threads can take or drop references while a callback runs.
void CallbackOutput::Write(const LogRecord& record) noexcept
{
    Vorn::ScopedLock guard(&mCallbackLock);
    if (mCallback)
        mCallback(record, mUserData);
}

void StreamOutput::Write(const LogRecord& record) noexcept
{
    Vorn::String text = FormatLogLine(record);
    if (!EndsWithLineFeed(text))
        text.Append("\n");
    // The text is complete before the lock is taken, so threads wait for each other only during
    // the stream write. The flush makes the line appear at once even when the stream is buffered.
    Vorn::ScopedLock guard(&mLock);
    std::FILE* stream = mToStandardError ? stderr : stdout;
    std::fwrite(text.CStr(), 1, text.Length(), stream);
    std::fflush(stream);
}

MultiOutput::~MultiOutput()
{
    for (LogOutput* output : mOutputs)
        output->Release();
}

// Adding an output twice takes one reference, since Insert reports true only for a new member. The
// caller keeps its own reference and must still release it.
void MultiOutput::Add(LogOutput* output) noexcept
{
    if (!output)
        return;
    Vorn::ScopedLock guard(&mSetLock);
    if (mOutputs.Insert(output).second)
        output->AddRef();
}

void MultiOutput::Remove(LogOutput* output) noexcept
{
    Vorn::ScopedLock guard(&mSetLock);
    // An output that is not in the set is left alone; releasing it would drop a reference that
    // belongs to someone else.
    if (mOutputs.Find(output) == mOutputs.End())
        return;
    // The pointer leaves the set before the release, which may destroy the output.
    mOutputs.EraseKey(output);
    output->Release();
}

void MultiOutput::Write(const LogRecord& record) noexcept
{
    // Held over the whole round, so Remove cannot release an output while a line is being written
    // to it here.
    Vorn::ScopedLock guard(&mSetLock);
    for (LogOutput* output : mOutputs)
        output->Write(record);
}

// Opens nothing yet. The file manager is not owned and must outlive this output, whose destructor
// closes the file through it. mMaxSize starts at 0 so that SetMaxSize has a defined value to
// compare with.
FileOutput::FileOutput(const char* directory, const char* baseName, bool timeStampPerOpen, U32 maxFiles,
                       U64 maxSize, Vorn::FileManager* files) noexcept
    : mDirectory(directory), mBaseName(baseName), mFiles(files ? files : DefaultFiles()), mMaxSize(0),
      mMaxFiles(maxFiles ? maxFiles : 1), mTimeStampPerOpen(timeStampPerOpen)
{
    SetMaxSize(maxSize);
}

FileOutput::~FileOutput()
{
    CloseFile();
}

void FileOutput::SetMaxSize(U64 size) noexcept
{
    Vorn::ScopedLock guard(&mWriteLock);
    if (size < 102400)
        size = 102400;
    // The flag only keeps the limit notice from being repeated. Going from 102400 to 204800 clears
    // it, so the notice can be written again when the new limit is reached.
    if (size > mMaxSize)
        mSizeLimitReached = false;
    mMaxSize = size;
}

// "logs" becomes "logs/", while an empty directory stays empty and leaves the file name relative
// to the working directory.
Vorn::String FileOutput::FolderPath() const noexcept
{
    Vorn::String path(mDirectory);
    if (!path.IsEmpty() && path[path.Length() - 1] != '/' && path[path.Length() - 1] != '\\')
        path.Append("/");
    return path;
}

void FileOutput::WriteText(const Vorn::String& text) noexcept
{
    if (!mFile)
        return;
    U32 written = 0;
    mFile->Write(text.CStr(), text.Length(), &written);
    if (!EndsWithLineFeed(text))
        mFile->Write("\r\n", 2, &written);
    // Each line reaches the file at once: a process that ends without closing the file (a crash,
    // or an exit that skips the shutdown) keeps every line it wrote. Moving to the end writes out
    // the file's buffer without the disk sync of a flush, which at each line took 7 % of the
    // processor time of a logged co-op run.
    mFile->SetPosition(Vorn::FILE_END);
}

// Goes straight to WriteText, so banners skip the size and day checks of Write and cannot start
// another file change.
void FileOutput::WriteBanner(const char* what) noexcept
{
    Vorn::LocalDateTime now;
    GetLogLocalTime(now);
    char text[96];
    Vorn::FormatString(text, sizeof(text), "[*****] Log file %s at %4d-%02d-%02d %02d:%02d:%02d", what,
                       now.year, now.month, now.day, now.hour, now.minute, now.second);
    WriteText(Vorn::String(text));
}

void FileOutput::CloseFile() noexcept
{
    if (!mFile)
        return;
    WriteBanner("closed");
    mFiles->Close(mFile);
    mFile = nullptr;
}

// The first matching case names the file: a time stamp per open, a single fixed name, a name per
// day, or the next number, where 12 gives "-0000012.log". On failure mFile stays null and Write
// tries again with the next line.
EResult FileOutput::OpenFile() noexcept
{
    CloseFile();
    char suffix[64];
    if (mTimeStampPerOpen)
    {
        GetLogLocalTime(mFileDate);
        Vorn::FormatString(suffix, sizeof(suffix), "_%4d-%02d-%02d_%02dh-%02dm-%02ds.log", mFileDate.year,
                           mFileDate.month, mFileDate.day, mFileDate.hour, mFileDate.minute,
                           mFileDate.second);
    }
    else if (mMaxFiles == 1)
        Vorn::FormatString(suffix, sizeof(suffix), ".log");
    else if (mMaxSize == NO_SIZE_LIMIT)
    {
        // Write compares this date with the current one to see that a new day has begun.
        GetLogLocalTime(mFileDate);
        Vorn::FormatString(suffix, sizeof(suffix), "_%4d-%02d-%02d.log", mFileDate.year, mFileDate.month,
                           mFileDate.day);
    }
    else
        Vorn::FormatString(suffix, sizeof(suffix), "-%07d.log", S32(NextFileNumber()));

    Vorn::String path = FolderPath();
    path.Append(mBaseName);
    path.Append(suffix);
    // Another game on the same log folder may write the same file: its lines and these go one
    // after another, never over each other.
    mFile = mFiles->Open(Vorn::Path(path), Vorn::FILE_WRITE | Vorn::FILE_CREATE | Vorn::FILE_OPEN_EXISTING |
                                               Vorn::FILE_SHARE_WRITE | Vorn::FILE_APPEND);
    if (!mFile)
        return EResult::Failed;
    mFile->SetPosition(Vorn::FILE_END);
    WriteBanner("opened");
    return EResult::Ok;
}

void FileOutput::ListFiles(Vorn::Map<Vorn::String, Vorn::String>& files) noexcept
{
    Vorn::String pattern(mBaseName);
    if (mMaxFiles == 1)
        pattern.Append(".log");
    else if (mMaxSize == NO_SIZE_LIMIT)
        pattern.Append("_\?\?\?\?-\?\?-\?\?.log");
    else
        pattern.Append("-*.log");
    struct Visit
    {
        Vorn::Map<Vorn::String, Vorn::String>* files;
        Vorn::String folder;
    } visit{&files, FolderPath()};
    Vorn::String folder = mDirectory.IsEmpty() ? Vorn::String(".") : mDirectory;
    mFiles->FindFiles(
        Vorn::Path(folder), pattern.CStr(),
        [](void* context, const char* name, bool isFile)
        {
            // Folders that match the pattern are left out, so DeleteOldFiles is never handed one.
            if (!isFile)
                return;
            auto* v = static_cast<Visit*>(context);
            Vorn::String path(v->folder);
            path.Append(name);
            v->files->Insert(Vorn::String(name), path);
        },
        &visit);
}

U32 FileOutput::NextFileNumber() noexcept
{
    Vorn::Map<Vorn::String, Vorn::String> files;
    ListFiles(files);
    U32 highest = 0;
    const U32 baseLength = mBaseName.Length();
    for (const auto& file : files)
    {
        const Vorn::String& name = file.first;
        // Five characters surround the digits: the hyphen and ".log". With base "net",
        // "net-0000012.log" has 15 characters, so 15 - 3 - 5 = 7 digits are read as 12 and the
        // next number is 13. An empty folder gives 1.
        if (name.Length() < baseLength + 5)
            continue;
        const U32 digits = name.Length() - baseLength - 5;
        U32 value = 0;
        for (U32 i = 0; i < digits; ++i)
        {
            const char c = name[baseLength + 1 + i];
            if (c < '0' || c > '9')
                break;
            value = value * 10 + U32(c - '0');
        }
        if (value > highest)
            highest = value;
    }
    return highest + 1;
}

// Name order is age order here, because numbers are padded with zeros and dates run from year to
// day. With five files and a maximum of three, the first two are deleted.
void FileOutput::DeleteOldFiles() noexcept
{
    Vorn::Map<Vorn::String, Vorn::String> files;
    ListFiles(files);
    U32 count = files.Count();
    for (auto it = files.Begin(); it != files.End() && count > mMaxFiles; ++it, --count)
        mFiles->Delete(Vorn::Path(it->second));
}

void FileOutput::Write(const LogRecord& record) noexcept
{
    Vorn::ScopedLock guard(&mWriteLock);
    if (!mFile)
        OpenFile();
    const Vorn::String text = FormatLogLine(record);
    if (mMaxFiles == 1)
    {
        // The size is tested before the line is added, so the file may pass the limit by the last
        // line and the notice.
        if (mFile && mFile->GetSize() <= mMaxSize)
            WriteText(text);
        else if (mFile && !mSizeLimitReached)
        {
            mSizeLimitReached = true;
            WriteText(Vorn::String(
                "[*****] Log file has reached its maximum size. No more output would be logged."));
        }
        return;
    }
    bool due;
    if (mMaxSize == NO_SIZE_LIMIT)
    {
        Vorn::LocalDateTime now;
        GetLogLocalTime(now);
        due = now.year != mFileDate.year || now.month != mFileDate.month || now.day != mFileDate.day;
    }
    else
        due = mFile && mFile->GetSize() > mMaxSize;
    if (due)
    {
        // The new file is opened before old ones are deleted, so it counts towards the maximum.
        // The line that found the change due goes into the new file.
        OpenFile();
        DeleteOldFiles();
    }
    WriteText(text);
}

LogOutput* CreateCallbackOutput(LogCallback callback, void* userData) noexcept
{
    return NewObject<CallbackOutput>(callback, userData);
}

LogOutput* CreateConsoleOutput() noexcept
{
    return NewObject<StreamOutput>(false);
}

LogOutput* CreateDebuggerOutput() noexcept
{
    return NewObject<StreamOutput>(true);
}

MultiOutput* CreateMultiOutput() noexcept
{
    return NewObject<MultiOutput>();
}

FileOutput* CreateFileOutput(const char* directory, const char* baseName, bool timeStampPerOpen, U32 maxFiles,
                             U64 maxSize, Vorn::FileManager* files) noexcept
{
    return NewObject<FileOutput>(directory, baseName, timeStampPerOpen, maxFiles, maxSize, files);
}
} // namespace nimbral
