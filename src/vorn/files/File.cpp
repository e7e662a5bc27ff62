/*
 * Implements the unsupporting base file and the buffered disk file. DiskFile has two positions:
 * mPosition, which counts bytes accepted from the caller, and the descriptor's own, which lags
 * behind while bytes wait in the buffer. Operations that depend on the descriptor's position or
 * the file's size therefore call WriteOut first. System failures pass through Fail, which reports
 * to the device or, without one, sets the current error.
 */
#include "vorn/files/File.hpp"

#include "vorn/files/Device.hpp"
#include "vorn/platform/Files.hpp"
#include "vorn/threads/CriticalSection.hpp"

#include <cstring>

namespace Vorn
{
File::File(Device* device, U32 mode) noexcept : mDevice(device), mMode(mode)
{
    // A new file starts with its device's earlier error cleared; the file itself is passed along
    // as the detail.
    if (mDevice)
        mDevice->ResetError(this);
}

File::~File() = default;

bool File::Read(void*, U32, U32* read) noexcept
{
    if (read)
        *read = 0;
    SetError(ERROR_UNSUPPORTED);
    return false;
}

bool File::Write(const void*, U32, U32* written) noexcept
{
    if (written)
        *written = 0;
    SetError(ERROR_UNSUPPORTED);
    return false;
}

bool File::Skip(S32) noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return false;
}

bool File::SetPosition(U64) noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return false;
}

bool File::GetPosition(U64* position) noexcept
{
    if (position)
        *position = 0;
    SetError(ERROR_UNSUPPORTED);
    return false;
}

U64 File::GetSize() noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return 0;
}

bool File::SetSize(U64) noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return false;
}

bool File::AtEnd() noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return false;
}

bool File::Flush() noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return false;
}

// Takes over the descriptor and enters the file in the device's list, which the destructor leaves
// again.
DiskFile::DiskFile(Device* device, U32 mode, int descriptor) noexcept
    : File(device, mode), mDescriptor(descriptor)
{
    if (device)
        device->Attach(this);
}

DiskFile::~DiskFile()
{
    // Closing comes before detaching, as a failed last write is still reported to the device. The
    // result is lost here, so a caller who needs it calls Close or Flush beforehand.
    Close();
    if (GetDevice())
        GetDevice()->Detach(this);
}

bool DiskFile::Close() noexcept
{
    // A negative descriptor marks a closed file, so the destructor can follow an explicit Close.
    if (mDescriptor < 0)
        return true;
    const bool written = WriteOut();
    Platform::CloseFile(mDescriptor);
    mDescriptor = -1;
    return written;
}

// The result is false in both cases, so callers can write "call || Fail(error)".
bool DiskFile::Fail(int systemError) noexcept
{
    if (GetDevice())
        GetDevice()->ReportSystemError(systemError);
    else
        SetError(MapSystemError(systemError));
    return false;
}

bool DiskFile::WriteAll(const U8* bytes, U32 size) noexcept
{
    int error = 0;
    return Platform::WriteFile(mDescriptor, bytes, size, error) || Fail(error);
}

bool DiskFile::WriteOut() noexcept
{
    if (mWaiting == 0)
        return true;
    const U32 waiting = mWaiting;
    // The buffer is emptied even when the write fails, so that a full device does not keep the
    // same bytes waiting for ever.
    mWaiting = 0;
    return WriteAll(mBuffer, waiting);
}

bool DiskFile::Read(void* buffer, U32 size, U32* read) noexcept
{
    if (read)
        *read = 0;
    if (!(GetMode() & FILE_READ))
    {
        if (GetDevice())
            GetDevice()->ReportError(ERROR_UNSUPPORTED);
        return false;
    }
    // Waiting bytes go out first, so that the read sees them and starts at mPosition.
    if (!WriteOut())
        return false;
    CriticalSection* lock = GetDevice() ? GetDevice()->GetFileLock() : nullptr;
    ScopedLock hold(lock);
    U32 total = 0;
    int error = 0;
    if (!Platform::ReadFile(mDescriptor, buffer, size, total, error))
        return Fail(error);
    mPosition += total;
    if (read)
        *read = total;
    return true;
}

bool DiskFile::Write(const void* buffer, U32 size, U32* written) noexcept
{
    if (written)
        *written = 0;
    if (!(GetMode() & FILE_WRITE))
    {
        if (GetDevice())
            GetDevice()->ReportError(ERROR_UNSUPPORTED);
        else
            SetError(ERROR_UNSUPPORTED);
        return false;
    }
    if (!buffer)
    {
        if (GetDevice())
            GetDevice()->ReportError(ERROR_BAD_PARAMETER);
        else
            SetError(ERROR_BAD_PARAMETER);
        return false;
    }
    if (size == 0)
        return true;
    const U8* bytes = static_cast<const U8*>(buffer);
    // Into an empty buffer, 10000 bytes go straight out and 5000 are buffered. With even one byte
    // waiting, 10000 bytes pass through the buffer too, which keeps the bytes in order.
    if (mWaiting == 0 && size > BUFFER_SIZE / 2)
    {
        if (!WriteAll(bytes, size))
            return false;
    }
    else
    {
        U32 left = size;
        while (left > 0)
        {
            // Room is at least 1, because a full buffer is written out at once. With 1000 waiting,
            // a write of 20000 copies 15384, writes out the full buffer and leaves 4616 waiting.
            const U32 room = BUFFER_SIZE - mWaiting;
            const U32 step = left < room ? left : room;
            std::memcpy(mBuffer + mWaiting, bytes, step);
            mWaiting += step;
            bytes += step;
            left -= step;
            if (mWaiting == BUFFER_SIZE && !WriteOut())
                return false;
        }
    }
    mPosition += size;
    if (written)
        *written = size;
    return true;
}

bool DiskFile::SetPosition(U64 position) noexcept
{
    if (!WriteOut())
        return false;
    int error = 0;
    const bool moved =
        position == FILE_END
            ? Platform::SeekFile(mDescriptor, 0, Platform::SeekFrom::END, mPosition, error)
            : Platform::SeekFile(mDescriptor, S64(position), Platform::SeekFrom::START, mPosition, error);
    return moved || Fail(error);
}

bool DiskFile::Skip(S32 distance) noexcept
{
    // The seek is relative to the descriptor's position. With 100 bytes waiting at the start of a
    // file, Skip(10) would otherwise land at 10 instead of 110.
    if (!WriteOut())
        return false;
    int error = 0;
    return Platform::SeekFile(mDescriptor, distance, Platform::SeekFrom::CURRENT, mPosition, error) ||
           Fail(error);
}

bool DiskFile::GetPosition(U64* position) noexcept
{
    if (position)
        *position = mPosition;
    return true;
}

U64 DiskFile::GetSize() noexcept
{
    // Buffered bytes must reach the file to be counted in its size.
    if (!WriteOut())
        return 0;
    U64 size = 0;
    int error = 0;
    if (!Platform::GetFileSize(mDescriptor, size, error))
    {
        Fail(error);
        return 0;
    }
    return size;
}

bool DiskFile::SetSize(U64 size) noexcept
{
    // Bytes still waiting would otherwise be written after the resize and could lengthen the file
    // again.
    if (!WriteOut())
        return false;
    int error = 0;
    return Platform::SetFileSize(mDescriptor, size, error) || Fail(error);
}

bool DiskFile::AtEnd() noexcept
{
    return mPosition >= GetSize();
}

bool DiskFile::Flush() noexcept
{
    if (!WriteOut())
        return false;
    int error = 0;
    return Platform::SyncFile(mDescriptor, error) || Fail(error);
}
} // namespace Vorn
