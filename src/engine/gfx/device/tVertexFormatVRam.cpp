/*
 * Pairs a copy of a format's elements with the counted handle acquired for them, dropping the old
 * handle before fSetFormat, fCopyFormat or fReset changes the elements.
 */
#include "engine/gfx/device/tVertexFormatVRam.hpp"

namespace Ekr::Gfx
{
void tVertexFormatVRam::fSetFormat(const tVertexFormat& format)
{
    fCopyFormat(format);
    fAcquireHandle();
}

void tVertexFormatVRam::fCopyFormat(const tVertexFormat& format)
{
    fReleaseHandle();
    if (&format != &mFormat)
    {
        mFormat = format;
    }
}

void tVertexFormatVRam::fAssign(const tVertexFormat& format)
{
    // Only the elements change here; a handle already held stays.
    if (&format != &mFormat)
    {
        mFormat = format;
    }
}

tCachedFormat* tVertexFormatVRam::fAcquireHandle()
{
    // At most one reference is held, however often this is called, so one release balances it.
    if (mHandle == nullptr)
    {
        mHandle = tCachedFormat::fAcquire(mFormat.fElements(), mFormat.fCount());
    }
    return mHandle;
}

void tVertexFormatVRam::fReleaseHandle() noexcept
{
    if (mHandle != nullptr)
    {
        tCachedFormat::fRelease(mHandle);
        mHandle = nullptr;
    }
}

void tVertexFormatVRam::fReset()
{
    fReleaseHandle();
    mFormat = tVertexFormat();
}
} // namespace Ekr::Gfx
