/*
 * Creates or borrows the device shaders of a pass and settles who releases them. The constructors
 * taking a device make the shaders from code, record the first error and leave mOwnsShaders true;
 * those taking finished shaders clear it, so the destructor leaves them alone. The borrowing
 * passes also collect glue lists, which hold plain pointers the pass does not delete.
 */
#include "engine/gfx/device/tShaderPass.hpp"

#include "engine/gfx/device/tDevice.hpp"

#include <algorithm>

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
    // The vertex result takes precedence: if both fail, the pixel error is not kept. Without a D3D
    // device both results are cFail.
    mBuildError = vertex != D3d::cOk ? vertex : pixel != D3d::cOk ? pixel : 0;
    // The mapping depends on the vertex shader alone, so it exists even when the pixel shader
    // failed.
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

tShaderPass::tShaderPass(D3d::tShader* vertex, D3d::tShader* pixel, tVertexFormatShaderMapping* mapping,
                         const tGlueList& vertexShared, const tGlueList& pixelShared,
                         const tGlueList& vertexInstance, const tGlueList& pixelInstance)
    : mVertex(vertex), mPixel(pixel), mBorrowedMapping(mapping), mOwnsShaders(false),
      mSharedGlue(fMergeGlue(vertexShared, pixelShared)),
      mInstanceGlue(fMergeGlue(vertexInstance, pixelInstance))
{
}

tShaderPass::tShaderPass(D3d::tShader* compute, const tGlueList& shared, const tGlueList& instance)
    : mCompute(compute), mOwnsShaders(false), mSharedGlue(shared), mInstanceGlue(instance)
{
}

tShaderPass::tGlueList tShaderPass::fMergeGlue(const tGlueList& first, const tGlueList& second)
{
    tGlueList merged;
    merged.reserve(first.size() + second.size());
    merged = first;
    // Entries are compared by address, and against the growing result: {A, B} with {B, C, C} gives
    // {A, B, C}. Repeats inside the first list stay.
    for (const tMaterialGlue* glue : second)
    {
        if (std::find(merged.begin(), merged.end(), glue) == merged.end())
        {
            merged.push_back(glue);
        }
    }
    return merged;
}

tShaderPass::~tShaderPass()
{
    if (!mOwnsShaders)
    {
        return;
    }
    for (D3d::tShader* shader : {mVertex, mPixel, mCompute})
    {
        if (shader != nullptr)
        {
            shader->Release();
        }
    }
}
} // namespace Ekr::Gfx
