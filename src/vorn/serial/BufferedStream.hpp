#pragma once

// Buffered streams over a file: a window of memory, owned by the stream and taken from its
// allocator, that small reads and writes touch, moved to or from the file the stream holds (owned
// or borrowed, as a file holder holds it) when it is used up. A reader checks a stored count
// against what the file holds before anything is allocated for it. One thread at a time uses a
// stream.

#include "vorn/files/FileHolder.hpp"

namespace Vorn
{
class Allocator;

// A window of memory over a file with a cursor and the bytes still available in it. Small reads
// and writes touch only the window; Exchange moves it to or from the file when it is used up, and
// leaves nothing available when no more data can be moved. The file is held as a file holder
// holds it.
class BufferedStream : public FileHolder
{
public:
    static constexpr U32 DEFAULT_WINDOW = 65536;

    ~BufferedStream() override;

    bool Close() noexcept override = 0;
    virtual void Exchange() noexcept = 0;
    virtual void Reset() noexcept = 0;

    // Opens the file (mode bits as the file manager takes them; 4 is added when the path does not
    // exist and 2 is given) and primes the window. A null path leaves the stream detached.
    bool Open(const char* path, U32 flags = 1) noexcept;
    bool IsOpen() const noexcept { return mFile != nullptr; }
    U32 GetAvailable() const noexcept { return mAvailable; }

protected:
    // The manager is the core's when none is given.
    BufferedStream(U8* window, U32 size, FileManager* manager) noexcept;

    U8* mCursor = nullptr;
    U32 mAvailable = 0;
    U8* mWindow;
    U32 mWindowSize;
};

class BufferedStreamWriter : public BufferedStream
{
public:
    explicit BufferedStreamWriter(FileManager* manager = nullptr, Allocator* allocator = nullptr) noexcept;
    ~BufferedStreamWriter() override;

    // The window in units of 64 KB; 0 gives no window.
    bool SetWindowUnits(U32 units) noexcept;

    bool Close() noexcept override;
    void Exchange() noexcept override;
    void Reset() noexcept override;

    // Answers the bytes written, short when the file stops accepting data.
    U32 Write(const void* data, U32 length) noexcept;
    U32 WriteByte(U8 value) noexcept { return Write(&value, 1); }
    U32 Write4(const void* value) noexcept { return Write(value, 4); }
    U32 Write8(const void* value) noexcept { return Write(value, 8); }
    // The characters without the terminator (2 bytes each in the wide form).
    U32 WriteText(const char* text) noexcept;
    U32 WriteTextW(const WChar* text) noexcept;
    // Bytes moved to the file so far.
    U64 GetBytesExchanged() const noexcept { return mExchanged; }
    U32 GetExchangeCount() const noexcept { return mExchanges; }

private:
    Allocator* mAllocator;
    U64 mExchanged = 0;
    U32 mExchanges = 0;
    bool mFailed = false;
};

class BufferedStreamReader : public BufferedStream
{
public:
    explicit BufferedStreamReader(FileManager* manager = nullptr, Allocator* allocator = nullptr) noexcept;
    ~BufferedStreamReader() override;

    bool Close() noexcept override;
    void Exchange() noexcept override;
    void Reset() noexcept override;

    // Answers the bytes read, short at the end of the file.
    U32 Read(void* destination, U32 length) noexcept;
    // False at the end of the file.
    bool ReadByte(U8& value) noexcept { return Read(&value, 1) == 1; }
    // Moves past up to length bytes without copying them; answers how many, short at the end.
    U64 Skip(U64 length) noexcept;
    // Whether at least length more bytes can be read: a count read from the file is checked with
    // it before anything is allocated for it. The window answers when it holds them, the file's size
    // otherwise (a file that cannot tell its size holds only what the window holds).
    bool Holds(U64 length) noexcept;

private:
    // Copies up to length bytes into the destination, or passes over them when it is null.
    U64 Move(U8* destination, U64 length) noexcept;

    Allocator* mAllocator;
};
} // namespace Vorn
