#include "engine/resource/depot/tResourceLoader.hpp"

namespace Ekr
{
tResourceLoader::tResourceLoader(tResource& resource) noexcept : mResource(&resource) {}

tResourceLoader::~tResourceLoader() = default;

Rtti::tClassId tResourceLoader::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

const tResourceLoader* tResourceLoader::fIsA(Rtti::tClassId classId) const noexcept
{
    return classId == fClassId() ? this : nullptr;
}

void tResourceLoader::fInitiateLoad()
{
    fAttach();
    fSetBuffer(tLoadInPlaceResourceBuffer::fCreate());
}

void tResourceLoader::fAttach()
{
    mResource->fAttachLoader(this);
    mResource->fOnLoaderAttached();
}

void tResourceLoader::fSetBuffer(tLoadInPlaceResourceBuffer* buffer) noexcept
{
    if (mResource->fBuffer() != buffer)
    {
        mResource->fSetBuffer(buffer);
    }
}

void tResourceLoader::fFreeBuffer() noexcept
{
    if (tLoadInPlaceResourceBuffer* buffer = fBuffer())
    {
        buffer->fFree();
    }
}

tAllocStamp tResourceLoader::fMakeAllocStamp(const char* file, u32 line, u32 bytes) const noexcept
{
    return tAllocStamp("Resource", file, line, "", bytes,
                       tAllocStamp::tBorrowedText{mResource->fId().mPath.fCStr()});
}
} // namespace Ekr
