#pragma once

// The device input layout of one vertex format for one vertex shader, with a copy of the
// format's elements. Counted; the layout goes with the last reference.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/formats/tVertexFormat.hpp"

namespace Platform::D3d11
{
class tInputLayout;
} // namespace Platform::D3d11

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tVertexFormatVRam;

class tShaderInputLayout : public tThreadSafeRefCounter
{
public:
    // Builds the descriptions of the format's elements and asks the device for the layout;
    // a refusal leaves a null layout (logged once), which binds as no layout.
    tShaderInputLayout(tDevice& device, const void* code, u32 codeSize, const tVertexFormatVRam& format);
    ~tShaderInputLayout() override;

    Platform::D3d11::tInputLayout* fLayout() const noexcept { return mLayout; }
    const tVertexFormat& fElements() const noexcept { return mElements; }

private:
    tVertexFormat mElements;
    Platform::D3d11::tInputLayout* mLayout = nullptr;
};
} // namespace Ekr::Gfx
