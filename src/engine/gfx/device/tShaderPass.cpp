#include "engine/gfx/device/tShaderPass.hpp"

#include "engine/gfx/device/tDevice.hpp"

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

tShaderPass::tShaderPass(tDevice& device, const void* vertexCode, u32 vertexSize, const void* pixelCode,
                         u32 pixelSize)
{
    D3d::tDevice* const d3d = device.fD3DDevice();
    const D3d::tResult vertex =
        d3d != nullptr ? d3d->CreateVertexShader(vertexCode, vertexSize, &mVertex) : D3d::cFail;
    const D3d::tResult pixel =
        d3d != nullptr ? d3d->CreatePixelShader(pixelCode, pixelSize, &mPixel) : D3d::cFail;
    mBuildError = vertex != D3d::cOk ? vertex : pixel != D3d::cOk ? pixel : 0;
    if (mVertex != nullptr)
    {
        mMapping = std::make_unique<tVertexFormatShaderMapping>(vertexCode, vertexSize);
    }
}

tShaderPass::tShaderPass(tDevice& device, const void* computeCode, u32 computeSize)
{
    D3d::tDevice* const d3d = device.fD3DDevice();
    const D3d::tResult compute =
        d3d != nullptr ? d3d->CreateComputeShader(computeCode, computeSize, &mCompute) : D3d::cFail;
    mBuildError = compute != D3d::cOk ? compute : 0;
}

tShaderPass::~tShaderPass()
{
    for (D3d::tShader* shader : {mVertex, mPixel, mCompute})
    {
        if (shader != nullptr)
        {
            shader->Release();
        }
    }
}
} // namespace Ekr::Gfx
