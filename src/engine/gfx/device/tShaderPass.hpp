#pragma once

// The device shaders of one pass: a vertex and a pixel shader, with the vertex shader's
// format-to-layout mapping, or a compute shader. A pass whose shaders could not all be made
// keeps the error of the first that failed; binding it unbinds the shaders.

#include "engine/base/core/Types.hpp"
#include "engine/gfx/device/tVertexFormatShaderMapping.hpp"

#include <memory>

namespace Platform::D3d11
{
class tShader;
} // namespace Platform::D3d11

namespace Ekr::Gfx
{
class tShaderPass
{
public:
    // A vertex and pixel pair from their byte code (GLSL text here).
    tShaderPass(tDevice& device, const void* vertexCode, u32 vertexSize, const void* pixelCode,
                u32 pixelSize);
    // A compute pass.
    tShaderPass(tDevice& device, const void* computeCode, u32 computeSize);
    ~tShaderPass();
    tShaderPass(const tShaderPass&) = delete;
    tShaderPass& operator=(const tShaderPass&) = delete;

    Platform::D3d11::tShader* fVertexShader() const noexcept { return mVertex; }
    Platform::D3d11::tShader* fPixelShader() const noexcept { return mPixel; }
    Platform::D3d11::tShader* fComputeShader() const noexcept { return mCompute; }
    tVertexFormatShaderMapping* fMapping() const noexcept { return mMapping.get(); }
    // 0, or the device's result for the first shader that could not be made.
    s32 fBuildError() const noexcept { return mBuildError; }

private:
    Platform::D3d11::tShader* mVertex = nullptr;
    Platform::D3d11::tShader* mPixel = nullptr;
    Platform::D3d11::tShader* mCompute = nullptr;
    std::unique_ptr<tVertexFormatShaderMapping> mMapping;
    s32 mBuildError = 0;
};
} // namespace Ekr::Gfx
