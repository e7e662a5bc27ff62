#include "vorn/files/File.hpp"

#include "vorn/files/Device.hpp"
#include "vorn/threads/CriticalSection.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorn
{
File::File(Device* device, U32 mode) noexcept : mDevice(device), mMode(mode)
{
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

DiskFile::DiskFile(Device* device, U32 mode, int descriptor) noexcept
    : File(device, mode), mDescriptor(descriptor)
{
    if (device)
        device->Attach(this);
}

DiskFile::~DiskFile()
{
    Close();
    if (GetDevice())
        GetDevice()->Detach(this);
}

bool DiskFile::Close() noexcept
{
    if (mDescriptor < 0)
        return true;
    const bool written = WriteOut();
    ::close(mDescriptor);
    mDescriptor = -1;
    return written;
}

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
    while (size > 0)
    {
        const ssize_t done = ::write(mDescriptor, bytes, size);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (done == 0)
            return Fail(ENOSPC);
        bytes += done;
        size -= U32(done);
    }
    return true;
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
    if (!WriteOut())
        return false;
    CriticalSection* lock = GetDevice() ? GetDevice()->GetFileLock() : nullptr;
    ScopedLock hold(lock);
    U32 total = 0;
    U8* out = static_cast<U8*>(buffer);
    while (total < size)
    {
        const ssize_t done = ::read(mDescriptor, out + total, size - total);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (done == 0)
            break;
        total += U32(done);
    }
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
    const off_t at = position == FILE_END ? ::lseek(mDescriptor, 0, SEEK_END)
                                          : ::lseek(mDescriptor, off_t(position), SEEK_SET);
    if (at < 0)
        return Fail(errno);
    mPosition = U64(at);
    return true;
}

bool DiskFile::Skip(S32 distance) noexcept
{
    if (!WriteOut())
        return false;
    const off_t at = ::lseek(mDescriptor, distance, SEEK_CUR);
    if (at < 0)
        return Fail(errno);
    mPosition = U64(at);
    return true;
}

bool DiskFile::GetPosition(U64* position) noexcept
{
    if (position)
        *position = mPosition;
    return true;
}

U64 DiskFile::GetSize() noexcept
{
    if (!WriteOut())
        return 0;
    struct stat status;
    if (::fstat(mDescriptor, &status) != 0)
    {
        Fail(errno);
        return 0;
    }
    return U64(status.st_size);
}

bool DiskFile::SetSize(U64 size) noexcept
{
    if (!WriteOut())
        return false;
    if (::ftruncate(mDescriptor, off_t(size)) != 0)
        return Fail(errno);
    return true;
}

bool DiskFile::AtEnd() noexcept
{
    return mPosition >= GetSize();
}

bool DiskFile::Flush() noexcept
{
    if (!WriteOut())
        return false;
    if (::fsync(mDescriptor) != 0 && errno != EINVAL)
        return Fail(errno);
    return true;
}
} // namespace Vorn
