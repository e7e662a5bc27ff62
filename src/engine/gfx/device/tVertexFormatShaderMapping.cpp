/*
 * Hands out a vertex shader's input layouts, looked up or made under one lock and keyed by the
 * handle each vertex format holds.
 */
#include "engine/gfx/device/tVertexFormatShaderMapping.hpp"

#include "engine/gfx/device/tVertexFormatVRam.hpp"

#include <new>

namespace Ekr::Gfx
{
tVertexFormatShaderMapping::tVertexFormatShaderMapping(const void* code, u32 codeSize)
    : mCode(static_cast<const u8*>(code), code != nullptr ? codeSize : 0)
{
}

tShaderInputLayout* tVertexFormatShaderMapping::fInputLayout(tDevice& device, const tVertexFormatVRam& format)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The handle is taken as it stands, so it must be acquired first: formats without one would
    // share the null key's slot.
    tRefCounterPtr<tShaderInputLayout>& slot = mLayouts[format.fHandle()];
    if (!slot)
    {
        slot = new (std::nothrow) tShaderInputLayout(device, mCode.begin(), mCode.fCount(), format);
    }
    return slot.fGetRawPtr();
}

u32 tVertexFormatShaderMapping::fLayoutCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return static_cast<u32>(mLayouts.size());
}
} // namespace Ekr::Gfx
