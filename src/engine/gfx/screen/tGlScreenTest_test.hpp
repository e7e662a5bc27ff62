#pragma once

// What the screen's OpenGL frame tests share: the pixel shaders of their quads (the tint, and
// the G-buffer pass writing the tint with a normal facing up), a test material family compiled
// from shader texts with its run time on the device, and the back buffer read after a frame.

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
inline const char* const cTintPixelShader = R"(
layout(location = 0) out vec4 oColour;
void main() { oColour = gInstanceTint; }
)";
inline const char* const cUpwardGBufferPixelShader = R"(
layout(location = 0) out vec4 oDiffuse;
layout(location = 1) out vec4 oNormal;
void main()
{
    oDiffuse = gInstanceTint;
    oNormal = vec4(0.5, 1.0, 0.5, 1.0);
}
)";

// The family compiled from the shader texts and placed, its run time made on the device; a
// failure is reported and gives null.
inline std::unique_ptr<tPlacedMaterialFile>
fPlaceTestFamily(const char* family, const std::map<std::string, std::string>& shaders, tDevice& device)
{
    std::vector<u8> image;
    std::string error;
    if (!Tools::fCompileMaterialSource(
            family,
            [&shaders](const std::string& name, std::string& text, std::string&)
            {
                text = shaders.at(name);
                return true;
            },
            image, error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    auto file = std::make_unique<tPlacedMaterialFile>(image);
    if (file->fResult() != lip::tLoadResult::cOk || !fBuildMaterialFileRuntime(file->fFile(), device))
    {
        ADD_FAILURE() << "the test family does not load";
        return nullptr;
    }
    return file;
}

// The engine's deferred shading file placed with its run time on the device (null on failure).
inline std::unique_ptr<tPlacedMaterialFile> fPlaceDeferredShadingFile(tDevice& device)
{
    auto file = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("deferredshading.mtlml"));
    if (file->fResult() != lip::tLoadResult::cOk || !fBuildMaterialFileRuntime(file->fFile(), device))
    {
        ADD_FAILURE() << "the deferred shading file does not load";
        return nullptr;
    }
    return file;
}

// The bytes of the swap chain's back buffer (RGBA rows), empty when it cannot be read.
inline std::vector<u8> fReadBackBuffer(tDevice& device, tScreen& screen)
{
    Platform::D3d11::tTexture2D* buffer = nullptr;
    if (screen.fOutput().fSwapChain() == nullptr ||
        screen.fOutput().fSwapChain()->GetBuffer(0, &buffer) != Platform::D3d11::cOk || buffer == nullptr)
    {
        return {};
    }
    std::vector<u8> bytes;
    u32 pitch = 0;
    device.fImmediateContext()->ReadBack(buffer, 0, &bytes, &pitch);
    buffer->Release();
    return bytes;
}
} // namespace Ekr::Gfx
