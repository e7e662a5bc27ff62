#pragma once

// Where log lines go: the counted output base and its callback, stream, multiple and file outputs,
// the line format, and the clock and file manager the outputs use. An output is shared by counted
// references and released by the last one; any thread may write to it, each output serialising its
// writes and changes under its own lock.

#include "nimbral/log/Logger.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/system/Time.hpp"
#include "vorn/threads/CriticalSection.hpp"

namespace Vorn
{
class File;
class FileManager;
} // namespace Vorn

namespace nimbral
{
// Where the local date and time come from; tests inject a clock. Null restores the system's.
using LocalTimeSource = void (*)(Vorn::LocalDateTime& out);
void SetLocalTimeSource(LocalTimeSource source) noexcept;
// The disk-backed file manager the library's files open through when they are given none.
Vorn::FileManager* GetDefaultFileManager() noexcept;
void GetLogLocalTime(Vorn::LocalDateTime& out) noexcept;

// The default line: ten digits of milliseconds since the start of the month, the level tag, the
// channel, <thread><Uupdates>, the level prefix and the text.
Vorn::String FormatLogLine(const LogRecord& record) noexcept;

// The base of every output: counted references, each change under the output's own lock.
class LogOutput
{
public:
    LogOutput() noexcept = default;
    virtual ~LogOutput() = default;
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;

    virtual void Write(const LogRecord& record) noexcept = 0;

    void AddRef() noexcept;
    // The last reference destroys the output; a count of 0 does nothing.
    void Release() noexcept;
    S32 GetRefCount() const noexcept { return mRefCount; }

protected:
    Vorn::CriticalSection mLock;

private:
    S32 mRefCount = 1;
};

using LogCallback = void (*)(const LogRecord& record, void* userData);

class CallbackOutput final : public LogOutput
{
public:
    CallbackOutput(LogCallback callback, void* userData) noexcept : mUserData(userData), mCallback(callback)
    {
    }
    void Write(const LogRecord& record) noexcept override;

private:
    Vorn::CriticalSection mCallbackLock;
    void* mUserData;
    LogCallback mCallback;
};

// Standard output; the debugger output of other platforms writes to standard error here.
class StreamOutput final : public LogOutput
{
public:
    explicit StreamOutput(bool toStandardError) noexcept : mToStandardError(toStandardError) {}
    void Write(const LogRecord& record) noexcept override;

private:
    bool mToStandardError;
};

// Several outputs, each called in turn under this output's lock.
class MultiOutput final : public LogOutput
{
public:
    ~MultiOutput() override;
    // Takes a reference on the output.
    void Add(LogOutput* output) noexcept;
    // Releases one reference and takes the output out.
    void Remove(LogOutput* output) noexcept;
    void Write(const LogRecord& record) noexcept override;

private:
    Vorn::CriticalSection mSetLock;
    Vorn::Set<LogOutput*> mOutputs;
};

// Log files: one file, daily files, or numbered files of a maximum size, the oldest deleted.
class FileOutput final : public LogOutput
{
public:
    static constexpr U64 NO_SIZE_LIMIT = ~U64(0);

    // A null file manager means the base library's.
    FileOutput(const char* directory, const char* baseName, bool timeStampPerOpen, U32 maxFiles, U64 maxSize,
               Vorn::FileManager* files = nullptr) noexcept;
    ~FileOutput() override;

    void Write(const LogRecord& record) noexcept override;
    // Sizes below 102400 become 102400; raising the size lets a full single file take lines again.
    void SetMaxSize(U64 size) noexcept;
    void SetMaxFiles(U32 count) noexcept { mMaxFiles = count ? count : 1; }
    U64 GetMaxSize() const noexcept { return mMaxSize; }

private:
    EResult OpenFile() noexcept;
    void CloseFile() noexcept;
    void WriteText(const Vorn::String& text) noexcept;
    void WriteBanner(const char* what) noexcept;
    // Existing log files of this output, ordered by name.
    void ListFiles(Vorn::Map<Vorn::String, Vorn::String>& files) noexcept;
    U32 NextFileNumber() noexcept;
    void DeleteOldFiles() noexcept;
    Vorn::String FolderPath() const noexcept;

    Vorn::LocalDateTime mFileDate{};
    Vorn::String mDirectory;
    Vorn::String mBaseName;
    Vorn::FileManager* mFiles;
    Vorn::File* mFile = nullptr;
    U64 mMaxSize;
    bool mSizeLimitReached = false;
    U32 mMaxFiles;
    bool mTimeStampPerOpen;
    Vorn::CriticalSection mWriteLock;
};

// Each with one reference (null when memory runs out).
LogOutput* CreateCallbackOutput(LogCallback callback, void* userData) noexcept;
LogOutput* CreateConsoleOutput() noexcept;
LogOutput* CreateDebuggerOutput() noexcept;
MultiOutput* CreateMultiOutput() noexcept;
FileOutput* CreateFileOutput(const char* directory, const char* baseName, bool timeStampPerOpen, U32 maxFiles,
                             U64 maxSize, Vorn::FileManager* files = nullptr) noexcept;
} // namespace nimbral
