/*
 * Turns a vertex format into device element descriptions, asks the device for an input layout that
 * matches the given vertex shader code, and holds that layout until the object is destroyed.
 */
#include "engine/gfx/device/tShaderInputLayout.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/device/tVertexFormatVRam.hpp"

#include <atomic>

namespace Ekr::Gfx
{
namespace
{
std::atomic<bool> gFailureLogged{false};
} // namespace

tShaderInputLayout::tShaderInputLayout(tDevice& device, const void* code, u32 codeSize,
                                       const tVertexFormatVRam& format)
    : mElements(format.fFormat())
{
    Platform::D3d11::tInputElementDesc descs[cMaxVertexElements];
    const u32 count = mElements.fCount();
    for (u32 i = 0; i < count; ++i)
    {
        descs[i] = tCachedFormat::fMakeInputElement(mElements[i]);
    }
    if (device.fD3DDevice() != nullptr)
    {
        device.fD3DDevice()->CreateInputLayout(descs, count, code, codeSize, &mLayout);
    }
    // The exchange runs only after a failure, since && stops at a valid layout, so a success does
    // not use up the one message shared by all layouts.
    if (mLayout == nullptr && !gFailureLogged.exchange(true))
    {
        fLogPrint(LOG_GROUP_GRAPHICS,
                  "An input layout of %u elements could not be made; its draws have no inputs.\n", count);
    }
}

tShaderInputLayout::~tShaderInputLayout()
{
    if (mLayout != nullptr)
    {
        mLayout->Release();
    }
}
} // namespace Ekr::Gfx
