#pragma once

// The in-memory byte stream that binary serialisers read from and write to. A reading stream
// runs over the caller's bytes; a writing stream owns a growing byte array. A read or skip
// past the end sets the failed flag, which stays set: a serialiser reads a whole record and
// tests `fFailed` once. Multi-byte values are swapped for `mPlatform` by the serialisers.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tPlatformInfo.hpp"

namespace Ekr
{
class tBinaryStream
{
public:
    // A writing stream over an empty array.
    explicit tBinaryStream(u32 userValue = 0) noexcept;
    // A reading stream over the caller's bytes.
    tBinaryStream(const void* data, u32 size, u32 userValue = 0) noexcept;
    tBinaryStream(const tBinaryStream&) = delete;
    tBinaryStream& operator=(const tBinaryStream&) = delete;

    bool fIsReading() const noexcept { return mMode == 1; }
    bool fFailed() const noexcept { return mFailed != 0; }
    void fSetFailed() noexcept { mFailed = 1; }

    // Copies n bytes, or nothing and fails when fewer are left.
    void fRead(void* destination, u32 bytes) noexcept;
    // Moves over n bytes, or fails when fewer are left; the bytes that were left.
    u32 fSkip(u32 bytes) noexcept;
    // Fails when fewer than n bytes are left; true while the stream has not failed.
    bool fCanRead(u32 bytes) noexcept;
    u32 fBytesLeft() const noexcept { return mCursor < mSize ? mSize - mCursor : 0; }
    const u8* fCursor() const noexcept { return mData + mCursor; }

    // Appends n bytes to a writing stream.
    void fWrite(const void* source, u32 bytes) noexcept;
    // Room for n bytes in a writing stream's buffer, so that a large write does not grow it step
    // by step; false when the heap gave no block.
    bool fReserve(u32 bytes) noexcept { return mWritten.fReserve(bytes); }
    const tGrowableArray<u8>& fBuffer() const noexcept { return mWritten; }
    tGrowableArray<u8>& fBuffer() noexcept { return mWritten; }

    // Replaces the bytes written so far with their sealed form (the profile seal) and frees the
    // old block; the failed flag stays as it is and later writes follow the sealed bytes.
    void fSeal();
    // Makes this a reading stream over the bytes sealed in `data`, unsealed into a buffer of the
    // stream's own (the caller's bytes are not kept); false, with nothing to read, when the seal
    // holds no bytes or its check fails.
    bool fUnsealInput(const void* data, u32 size);

    u32 mMode;
    u32 mFailed = 0;
    // Set by the archive-header reader while it reads the header.
    u32 mReadingHeader = 0;
    u8 mPlatform = cCurrentPlatform;
    u8 mVersion;
    u32 mUserValue;

private:
    // Reading: the caller's bytes and the count already read.
    const u8* mData = nullptr;
    u32 mSize = 0;
    u32 mCursor = 0;
    // Writing: the bytes written.
    tGrowableArray<u8> mWritten;
};

// The two bytes an archive begins with: the writer's platform id, then the format's version.
// Writing takes both from the stream (`mPlatform`, `mVersion`); reading puts them there. A
// platform id of 14 or more is no platform: the stream fails after that first byte.
void fWriteArchiveHeader(tBinaryStream& stream) noexcept;
// True when the stream has not failed.
bool fReadArchiveHeader(tBinaryStream& stream) noexcept;
} // namespace Ekr
