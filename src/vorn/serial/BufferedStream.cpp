/*
 * Passes bytes between callers and a file through one window. For a writer the available count is
 * free room and for a reader it is loaded bytes; in both, zero after an Exchange means that no
 * more can be moved, and this ends the copy loops. Open primes the window with a first Exchange. A
 * writer's last bytes reach the file only through Close, which its destructor also calls.
 */
#include "vorn/serial/BufferedStream.hpp"

#include "vorn/files/File.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/memory/Allocation.hpp"
#include "vorn/system/CoreSystem.hpp"

#include <cstring>

namespace Vorn
{

BufferedStream::BufferedStream(U8* window, U32 size, FileManager* manager) noexcept
    : FileHolder(manager), mWindow(window), mWindowSize(size)
{
}

BufferedStream::~BufferedStream()
{
    // The derived part is already destroyed here, so a virtual Close could not reach it; each
    // derived destructor closes and frees its own window first.
    ReleaseFile();
}

bool BufferedStream::Open(const char* path, U32 flags) noexcept
{
    // Close comes first because a writer still has to send its window to the old file. This
    // happens for a null path too, which is how a stream is detached.
    if (mFile)
    {
        Close();
        ReleaseFile();
    }
    if (!path)
        return true;
    FileManager* manager = Manager();
    if (manager && (flags & FILE_WRITE) && !manager->Exists(Path(path)))
        flags |= FILE_CREATE;
    if (!OpenFile(path, flags))
        return false;
    // A reader loads its first bytes here, while a writer with an empty window only gets its room.
    // The outcome is not part of the answer: an empty file opens with nothing available.
    Exchange();
    return true;
}

BufferedStreamWriter::BufferedStreamWriter(FileManager* manager, Allocator* allocator) noexcept
    : BufferedStream(nullptr, 0, manager), mAllocator(allocator ? allocator : GetDefaultAllocator())
{
    SetWindowUnits(1);
}

BufferedStreamWriter::~BufferedStreamWriter()
{
    // The window must outlive this call, which writes its remaining bytes.
    Close();
    if (mWindow)
        Free(KIND_FREE, mWindow, mAllocator);
}

bool BufferedStreamWriter::SetWindowUnits(U32 units) noexcept
{
    // Bytes not yet exchanged go with the old window, so the size is to be set before writing
    // starts.
    if (mWindow)
        Free(KIND_FREE, mWindow, mAllocator);
    mWindow = nullptr;
    mWindowSize = 0;
    // 0x8000 units are 2^31 bytes; 0x10000 would shift to 2^32 and wrap to 0 in 32 bits.
    if (units != 0 && units <= 0x8000)
    {
        mWindow = Allocate<U8>(KIND_ALLOC, size_t(units) << 16, mAllocator);
        mWindowSize = mWindow ? units << 16 : 0;
    }
    Reset();
    return units == 0 || mWindow != nullptr;
}

void BufferedStreamWriter::Reset() noexcept
{
    mCursor = mWindow;
    mAvailable = mWindowSize;
    mFailed = false;
}

void BufferedStreamWriter::Exchange() noexcept
{
    const U32 used = U32(mCursor - mWindow);
    // A failure lasts until Reset, so later writes take nothing and data cannot continue after a
    // gap.
    if (!mFile || mFailed)
    {
        mAvailable = 0;
        return;
    }
    ++mExchanges;
    if (used > 0)
    {
        U32 written = 0;
        const bool ok = mFile->Write(mWindow, used, &written);
        // Bytes the file took before failing are counted as well.
        mExchanged += written;
        if (!ok || written != used)
        {
            // The file stopped accepting data: nothing more can be moved.
            mFailed = true;
            mAvailable = 0;
            return;
        }
    }
    mCursor = mWindow;
    mAvailable = mWindowSize;
}

bool BufferedStreamWriter::Close() noexcept
{
    if (!mFile)
        return true;
    // A failed exchange leaves the cursor past the window's start, so an earlier failure is
    // reported here too: Exchange returns at once with mFailed still set. The result is taken
    // before Reset clears the flag, and the file is flushed and released either way.
    const bool moved = mCursor == mWindow || (Exchange(), !mFailed);
    const bool flushed = mFile->Flush();
    ReleaseFile();
    Reset();
    return moved && flushed;
}

U32 BufferedStreamWriter::Write(const void* data, U32 length) noexcept
{
    const U8* bytes = static_cast<const U8*>(data);
    if (mAvailable >= length && length > 0)
    {
        std::memcpy(mCursor, bytes, length);
        mCursor += length;
        mAvailable -= length;
        // A full window is sent at once instead of at the next write. If that fails, this call
        // still answers length; the failure shows in the next write or in Close.
        if (mAvailable == 0)
            Exchange();
        return length;
    }
    if (mAvailable == 0)
        Exchange();
    U32 done = 0;
    // The count is of bytes taken into the window. After a failed exchange nothing is available,
    // so the loop ends short if bytes remain.
    while (done < length && mAvailable > 0)
    {
        const U32 step = length - done < mAvailable ? length - done : mAvailable;
        std::memcpy(mCursor, bytes + done, step);
        mCursor += step;
        mAvailable -= step;
        done += step;
        if (mAvailable == 0)
            Exchange();
    }
    return done;
}

U32 BufferedStreamWriter::WriteText(const char* text) noexcept
{
    return text ? Write(text, U32(std::strlen(text))) : 0;
}

U32 BufferedStreamWriter::WriteTextW(const WChar* text) noexcept
{
    if (!text)
        return 0;
    U32 length = 0;
    while (text[length])
        ++length;
    return Write(text, length * 2);
}

BufferedStreamReader::BufferedStreamReader(FileManager* manager, Allocator* allocator) noexcept
    : BufferedStream(nullptr, 0, manager), mAllocator(allocator ? allocator : GetDefaultAllocator())
{
    mWindow = Allocate<U8>(KIND_ALLOC, DEFAULT_WINDOW, mAllocator);
    mWindowSize = mWindow ? DEFAULT_WINDOW : 0;
    Reset();
}

BufferedStreamReader::~BufferedStreamReader()
{
    Close();
    if (mWindow)
        Free(KIND_FREE, mWindow, mAllocator);
}

void BufferedStreamReader::Reset() noexcept
{
    mCursor = mWindow;
    // Nothing is loaded yet, unlike a writer's reset, which makes the whole window available.
    mAvailable = 0;
}

void BufferedStreamReader::Exchange() noexcept
{
    // Whatever was left in the window is dropped, so Move calls this only once it is used up. A
    // failed read looks the same as the end of the file.
    mCursor = mWindow;
    mAvailable = 0;
    if (!mFile || !mWindow)
        return;
    U32 read = 0;
    if (mFile->Read(mWindow, mWindowSize, &read))
        mAvailable = read;
}

bool BufferedStreamReader::Close() noexcept
{
    ReleaseFile();
    Reset();
    return true;
}

U64 BufferedStreamReader::Move(U8* destination, U64 length) noexcept
{
    U64 done = 0;
    while (done < length)
    {
        if (mAvailable == 0)
        {
            Exchange();
            if (mAvailable == 0)
                break;
        }
        // The narrowing cast is taken only when the rest is below mAvailable, so it fits 32 bits
        // even for a 64-bit skip.
        const U32 step = length - done < mAvailable ? U32(length - done) : mAvailable;
        if (destination)
            std::memcpy(destination + done, mCursor, step);
        mCursor += step;
        mAvailable -= step;
        done += step;
    }
    return done;
}

U32 BufferedStreamReader::Read(void* destination, U32 length) noexcept
{
    return U32(Move(static_cast<U8*>(destination), length));
}

U64 BufferedStreamReader::Skip(U64 length) noexcept
{
    return Move(nullptr, length);
}

bool BufferedStreamReader::Holds(U64 length) noexcept
{
    if (length <= mAvailable)
        return true;
    U64 position = 0;
    if (!mFile || !mFile->GetPosition(&position))
        return false;
    // The file's position stands at the end of the window.
    const U64 size = mFile->GetSize();
    // Both differences are taken where they cannot wrap, so a huge length is refused. With 196708
    // bytes in the file and 10 read from a 65536-byte window, 196698 more are held: 196698 - 65526
    // = 131172 = 196708 - 65536.
    return size >= position && length - mAvailable <= size - position;
}
} // namespace Vorn
