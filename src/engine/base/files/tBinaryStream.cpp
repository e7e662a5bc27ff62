#include "engine/base/files/tBinaryStream.hpp"

#include "engine/base/files/ProfileSeal.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
tBinaryStream::tBinaryStream(u32 userValue) noexcept : mMode(0), mVersion(255), mUserValue(userValue) {}

tBinaryStream::tBinaryStream(const void* data, u32 size, u32 userValue) noexcept
    : mMode(1), mVersion(0), mUserValue(userValue), mData(static_cast<const u8*>(data)), mSize(size)
{
}

void tBinaryStream::fRead(void* destination, u32 bytes) noexcept
{
    if (bytes == 0)
    {
        return;
    }
    if (fBytesLeft() < bytes)
    {
        mFailed = 1;
        return;
    }
    std::memcpy(destination, mData + mCursor, bytes);
    mCursor += bytes;
}

u32 tBinaryStream::fSkip(u32 bytes) noexcept
{
    const u32 left = fBytesLeft();
    if (left < bytes)
    {
        mFailed = 1;
    }
    else
    {
        mCursor += bytes;
    }
    return left;
}

bool tBinaryStream::fCanRead(u32 bytes) noexcept
{
    if (fBytesLeft() < bytes)
    {
        mFailed = 1;
    }
    return mFailed == 0;
}

void tBinaryStream::fWrite(const void* source, u32 bytes) noexcept
{
    // An empty write may come with no buffer at all.
    if (bytes == 0)
    {
        return;
    }
    const u32 count = mWritten.fCount();
    const u32 capacity = mWritten.fCapacity();
    if (count + bytes > capacity)
    {
        const u32 step = std::max(std::min(2 * capacity, 10240u), 256u);
        if (!mWritten.fSetCapacity(capacity + std::max(bytes, step)))
        {
            mFailed = 1;
            return;
        }
    }
    mWritten.fSetCount(count + bytes, 0);
    std::memcpy(mWritten.fBegin() + count, source, bytes);
}

void tBinaryStream::fSeal()
{
    tGrowableArray<u8> sealed;
    fSealProfile(mWritten, sealed);
    mWritten.fSwap(sealed);
    sealed.fDeleteArray();
}

bool tBinaryStream::fUnsealInput(const void* data, u32 size)
{
    tGrowableArray<u8> copy;
    if (size > 0)
    {
        const u8* const bytes = static_cast<const u8*>(data);
        copy.fInsert(0, bytes, bytes + size);
    }
    tGrowableArray<u8> unsealed;
    fUnsealProfile(copy, unsealed);
    mWritten.fSwap(unsealed);
    mMode = 1;
    mData = mWritten.fBegin();
    mSize = mWritten.fCount();
    mCursor = 0;
    return mSize > 0;
}

void fWriteArchiveHeader(tBinaryStream& stream) noexcept
{
    stream.fWrite(&stream.mPlatform, 1);
    if (stream.mPlatform >= cPlatformCount)
    {
        stream.fSetFailed();
        return;
    }
    stream.fWrite(&stream.mVersion, 1);
}

bool fReadArchiveHeader(tBinaryStream& stream) noexcept
{
    stream.mReadingHeader = 1;
    u8 platform = 0;
    stream.fRead(&platform, 1);
    if (!stream.fFailed())
    {
        stream.mPlatform = platform;
        if (platform >= cPlatformCount)
        {
            stream.fSetFailed();
        }
        else
        {
            stream.fRead(&stream.mVersion, 1);
        }
    }
    stream.mReadingHeader = 0;
    return !stream.fFailed();
}
} // namespace Ekr
