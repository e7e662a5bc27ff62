#include "engine/base/memory/tBaseDump.hpp"

#include "engine/base/files/tBinaryStream.hpp"

namespace Ekr
{
namespace
{
void fDumpWriteU32(tBinaryStream& stream, u32 value)
{
    const u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                         static_cast<u8>(value >> 24)};
    stream.fWrite(bytes, 4);
}

void fDumpWriteU64(tBinaryStream& stream, u64 value)
{
    fDumpWriteU32(stream, static_cast<u32>(value));
    fDumpWriteU32(stream, static_cast<u32>(value >> 32));
}

void fDumpWriteText(tBinaryStream& stream, const std::string& text)
{
    fDumpWriteU32(stream, static_cast<u32>(text.size()));
    stream.fWrite(text.data(), static_cast<u32>(text.size()));
}
} // namespace

void tBaseDump::fWrite(tBinaryStream& stream) const
{
    stream.mMode = 0;
    const u8 header[2] = {stream.mPlatform, cVersion};
    stream.fWrite(header, 2);
    fDumpWriteU32(stream, static_cast<u32>(mAllocations.size()));
    for (const tDumpAllocation& allocation : mAllocations)
    {
        if (stream.fFailed())
        {
            return;
        }
        fDumpWriteText(stream, allocation.mFile);
        fDumpWriteU32(stream, allocation.mLine);
        fDumpWriteText(stream, allocation.mType);
        fDumpWriteText(stream, allocation.mContext);
        fDumpWriteU32(stream, allocation.mSize);
        fDumpWriteText(stream, allocation.mUserString);
        fDumpWriteU64(stream, allocation.mAddress);
    }
    fDumpWriteU32(stream, static_cast<u32>(mPages.size()));
    for (const tDumpPage& page : mPages)
    {
        if (stream.fFailed())
        {
            return;
        }
        fDumpWriteText(stream, page.mHeap);
        fDumpWriteU64(stream, page.mAddress);
        fDumpWriteU32(stream, page.mSize);
        fDumpWriteU32(stream, page.mFreeBytes);
    }
}
} // namespace Ekr
