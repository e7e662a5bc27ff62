#pragma once

// The device shaders of one pass: a vertex and a pixel shader, with the vertex shader's
// format-to-layout mapping, or a compute shader. A pass whose shaders could not all be made
// keeps the error of the first that failed; binding it unbinds the shaders.
//
// A pass of a material file borrows the shaders and mapping the file made (the file outlives
// its passes) and carries the glue of its shaders: the shared glue, run once when a material
// is bound with the pass, and the instance glue, run before every draw. Each list is the first
// shader's glue followed by the second's, without repeating an object the first already has.
// Passes are counted; a material file's pass cache keeps them.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/device/tVertexFormatShaderMapping.hpp"

#include <memory>
#include <vector>

namespace Platform::D3d11
{
class tShader;
} // namespace Platform::D3d11

namespace Ekr::Gfx
{
class tMaterialGlue;

class tShaderPass : public tThreadSafeRefCounter
{
public:
    using tGlueList = std::vector<const tMaterialGlue*>;

    // A vertex and pixel pair of a material file's shaders (either may be null).
    tShaderPass(Platform::D3d11::tShader* vertex, Platform::D3d11::tShader* pixel,
                tVertexFormatShaderMapping* mapping, const tGlueList& vertexShared,
                const tGlueList& pixelShared, const tGlueList& vertexInstance,
                const tGlueList& pixelInstance);
    // A compute pass of a material file's compute shader; without a shader it is no compute
    // pass and binds no shaders.
    tShaderPass(Platform::D3d11::tShader* compute, const tGlueList& shared, const tGlueList& instance);

    // A vertex and pixel pair from their byte code (GLSL text here).
    tShaderPass(tDevice& device, const void* vertexCode, u32 vertexSize, const void* pixelCode,
                u32 pixelSize);
    // A compute pass.
    tShaderPass(tDevice& device, const void* computeCode, u32 computeSize);
    ~tShaderPass() override;
    tShaderPass(const tShaderPass&) = delete;
    tShaderPass& operator=(const tShaderPass&) = delete;

    Platform::D3d11::tShader* fVertexShader() const noexcept { return mVertex; }
    Platform::D3d11::tShader* fPixelShader() const noexcept { return mPixel; }
    Platform::D3d11::tShader* fComputeShader() const noexcept { return mCompute; }
    tVertexFormatShaderMapping* fMapping() const noexcept
    {
        return mMapping ? mMapping.get() : mBorrowedMapping;
    }
    const tGlueList& fSharedGlue() const noexcept { return mSharedGlue; }
    const tGlueList& fInstanceGlue() const noexcept { return mInstanceGlue; }

    // The first list, then every entry of the second that the result does not hold yet.
    static tGlueList fMergeGlue(const tGlueList& first, const tGlueList& second);
    // 0, or the device's result for the first shader that could not be made.
    s32 fBuildError() const noexcept { return mBuildError; }

private:
    Platform::D3d11::tShader* mVertex = nullptr;
    Platform::D3d11::tShader* mPixel = nullptr;
    Platform::D3d11::tShader* mCompute = nullptr;
    std::unique_ptr<tVertexFormatShaderMapping> mMapping;
    tVertexFormatShaderMapping* mBorrowedMapping = nullptr;
    // Whether the shaders are the pass's own (released with it).
    bool mOwnsShaders = true;
    s32 mBuildError = 0;
    tGlueList mSharedGlue;
    tGlueList mInstanceGlue;
};
} // namespace Ekr::Gfx
