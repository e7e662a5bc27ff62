#pragma once

// Files opened on a device: the base, which supports nothing, and the disk file, which owns its
// system descriptor and a write buffer and closes the descriptor when destroyed. A file is used by
// one thread at a time (reads also take the device's file lock when it has one); it belongs to the
// file manager's caller until closed through the manager or its device.

#include "vorn/base/Types.hpp"
#include "vorn/system/Error.hpp"

namespace Vorn
{
class Device;

// Open-mode bits of a file.
constexpr U32 FILE_READ = 1;
constexpr U32 FILE_WRITE = 2;
constexpr U32 FILE_CREATE = 4;
constexpr U32 FILE_OPEN_EXISTING = 16;
constexpr U32 FILE_RANDOM_ACCESS = 32;
constexpr U32 FILE_SHARE_WRITE = 64;
// With FILE_WRITE: every write goes to the end the file has at that moment, also when another
// process writes the same file.
constexpr U32 FILE_APPEND = 128;

// All bits set asks for the end of the file.
constexpr U64 FILE_END = ~U64(0);

// A file opened on a device. The base class supports nothing: every operation sets the current
// error code to Unsupported and fails, an output count or position set to 0 first.
class File
{
public:
    explicit File(Device* device, U32 mode = 0) noexcept;
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    virtual bool Read(void* buffer, U32 size, U32* read) noexcept;
    virtual bool Write(const void* buffer, U32 size, U32* written) noexcept;
    virtual bool Skip(S32 distance) noexcept;
    virtual bool SetPosition(U64 position) noexcept;
    virtual bool GetPosition(U64* position) noexcept;
    virtual U64 GetSize() noexcept;
    virtual bool SetSize(U64 size) noexcept;
    virtual bool AtEnd() noexcept;
    virtual bool Flush() noexcept;

    Device* GetDevice() const noexcept { return mDevice; }
    U32 GetMode() const noexcept { return mMode; }

private:
    friend class Device;
    File* mNext = nullptr;
    File* mPrevious = nullptr;
    Device* mDevice;
    U32 mMode;

protected:
    U64 mPosition = 0;
};

// A file on the disk: writes gather in a 16384-byte buffer that every other operation writes out
// first; a write of more than 8192 bytes into an empty buffer goes straight to the file.
class DiskFile : public File
{
public:
    static constexpr U32 BUFFER_SIZE = 16384;

    DiskFile(Device* device, U32 mode, int descriptor) noexcept;
    ~DiskFile() override;

    bool Read(void* buffer, U32 size, U32* read) noexcept override;
    bool Write(const void* buffer, U32 size, U32* written) noexcept override;
    bool Skip(S32 distance) noexcept override;
    bool SetPosition(U64 position) noexcept override;
    bool GetPosition(U64* position) noexcept override;
    U64 GetSize() noexcept override;
    bool SetSize(U64 size) noexcept override;
    bool AtEnd() noexcept override;
    bool Flush() noexcept override;

    // Closes the descriptor after writing out the buffer; false when that write failed.
    bool Close() noexcept;

private:
    bool WriteOut() noexcept;
    bool WriteAll(const U8* bytes, U32 size) noexcept;
    bool Fail(int systemError) noexcept;

    int mDescriptor;
    U32 mWaiting = 0;
    U8 mBuffer[BUFFER_SIZE];
};
} // namespace Vorn
