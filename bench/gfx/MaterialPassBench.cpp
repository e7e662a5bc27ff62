// 10,000 draws of a compiled material family on the recording device: the pass chosen by
// feature values through the file's pass cache, bound, its shared and per-draw glue run and the
// constants committed, against the same shaders bound and the same values set directly.

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "mtlc/MaterialCompiler.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

// Also sizes the matrices and instances in tFamily, which both benchmarks index by draw number.
constexpr u32 cDraws = 10000;

// The pixel list names draw.ps twice, and the entries differ only in the last number of their glue
// line, 0 or 1. That number matches the material vector which fDirectDraws sets by hand for the
// same shader.
const char* const cFamily = R"(constant cColour 1 float4 0x7E570001
list
shader vertex draw.vs uses gRenderTargetDims gWorldToProjection gModelPosToWorld gInstanceTint
list
shader pixel draw.ps
glue tPsGlueMaterialVector cColour 0
shader pixel draw.ps
glue tPsGlueMaterialVector cColour 1
pass
feature 0 0 1 0 1 1
feature 0 0 0 1 0 1
)";

class tShadingMaterial final : public tMaterial
{
public:
    // Hands out the address of a member, so the pointer is good only as long as the material
    // lives.
    const tShadeMaterialGlueValues* fGlueValues() const noexcept override { return &mValues; }
    tShadeMaterialGlueValues mValues;
};

// Both benchmarks build their own copy of this fixture, so they start from equal inputs. Contexts
// and instances hold pointers into its other members, which therefore have to stay where they are.
struct tFamily
{
    tFamily()
    {
        std::vector<u8> bytes;
        std::string error;
        // The callback answers every request for source with the same empty main, so no shader
        // file is read from disk.
        Tools::fCompileMaterialSource(
            cFamily,
            [](const std::string&, std::string& text, std::string&)
            {
                text = "void main() { }\n";
                return true;
            },
            bytes, error);
        mImage = lip::OwnedImage(bytes);
        // The runtime is built only after placing returned cOk, since && stops at the first
        // failure. mPlaced is true only when both steps worked, and the benchmarks test it before
        // touching the file.
        mPlaced = fPlaceMaterialFile(mImage.fData(), mImage.fSize(), mPins) == lip::tLoadResult::cOk &&
                  fBuildMaterialFileRuntime(fFile(), *mDevice);
        mMaterial.mValues.mVectors = {Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f),
                                      Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f)};
        mContext.mCamera = &mCamera;
        mContext.mRenderTargetDims = Math::tVec4f(1280.0f, 720.0f, 1.0f / 1280.0f, 1.0f / 720.0f);
        // Resized before the loop takes element addresses; a later resize could leave mWorldMatrix
        // dangling.
        mMatrices.resize(cDraws);
        for (u32 i = 0; i < cDraws; ++i)
        {
            mMatrices[i] = Math::tMat3f::cIdentity;
            // Gives each draw a different matrix, for example 250 in the last column of row 0 for
            // draw 250, so the model matrix is never a repeat of the previous draw's.
            mMatrices[i].mRow0.w = static_cast<f32>(i);
            mInstances[i].mWorldMatrix = &mMatrices[i];
        }
    }
    // The runtime is released before the file under it is unloaded. Both happen in the destructor
    // body, while the image, pins and device are still alive.
    ~tFamily()
    {
        if (mPlaced)
        {
            fReleaseMaterialFile(fFile());
            fUnloadInPlaceFile(fFile().base, mPins);
        }
    }
    // The file structure is read in place at the start of the image bytes, so the reference lasts
    // no longer than mImage.
    lip::tMaterialFile& fFile() const { return *reinterpret_cast<lip::tMaterialFile*>(mImage.fData()); }

    // Declared first and so destroyed last, after the image, material and instances.
    tRefCounterPtr<tDevice> mDevice{new tDevice()};
    lip::OwnedImage mImage;
    tPinList mPins;
    bool mPlaced = false;
    tShadingMaterial mMaterial;
    tCameraMatrices mCamera;
    tPassContext mContext;
    std::vector<Math::tMat3f> mMatrices;
    std::unique_ptr<tRenderInstance[]> mInstances{new tRenderInstance[cDraws]};
};

// Alternating between the two pixel shaders every 100 draws, as a sorted list would.
void fMaterialPassDraws(benchmark::State& state)
{
    tFamily family;
    if (!family.mPlaced)
    {
        state.SkipWithError("the family does not place");
        return;
    }
    tDevice& device = *family.mDevice;
    tMaterialFileRuntime& runtime = *fMaterialFileRuntime(family.fFile());
    const lip::tMaterialFilePass& filePass = family.fFile().mPasses[0];
    const tGeometryBufferVRam& quad = device.fSysGeometry();
    for (auto _ : state)
    {
        for (u32 i = 0; i < cDraws; ++i)
        {
            // The shader choice and shared values are renewed once per run of 100 draws, which
            // makes 100 switches in each pass over cDraws.
            if (i % 100 == 0)
            {
                // Integer division numbers the run and its parity picks the pixel shader: draw 250
                // is in run 2 and gives 0, draw 350 is in run 3 and gives 1.
                const u8 values[2] = {0, static_cast<u8>(i / 100 % 2)};
                tShaderChoice vertex, pixel;
                fSelectShaders(filePass, values, 2, vertex, pixel);
                tShaderPass* const pass = runtime.fShaderPass(vertex, pixel);
                device.fApplyShaderPass(pass, quad.fFormat());
                // Runs after the pass is bound and fills the values that hold for the whole run.
                fApplyMaterialGlue(*pass, family.mMaterial, runtime.fConstantsForThread(), device,
                                   family.mContext);
            }
            tMaterialConstantBlock& block = runtime.fConstantsForThread();
            // Takes the pass from the device rather than from the branch above, so it relies on
            // draw 0 having bound one; i = 0 always enters that branch.
            fApplyInstanceGlue(*device.fBoundPass(), family.mMaterial, block, device, family.mContext,
                               &family.mInstances[i]);
            fCommitConstantBuffers(block);
        }
        device.fBeginFrame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cDraws));
}
BENCHMARK(fMaterialPassDraws)->Unit(benchmark::kMillisecond);

// The same shaders and values, bound and set by hand.
void fDirectDraws(benchmark::State& state)
{
    tFamily family;
    if (!family.mPlaced)
    {
        state.SkipWithError("the family does not place");
        return;
    }
    tDevice& device = *family.mDevice;
    tMaterialFileRuntime& runtime = *fMaterialFileRuntime(family.fFile());
    // Both passes are looked up before timing starts, so the loop below pays for no selection. The
    // pairs differ only in the pixel entry, matching the two values chosen in fMaterialPassDraws.
    tShaderPass* const passes[2] = {runtime.fShaderPass({0, 0}, {1, 0}), runtime.fShaderPass({0, 0}, {1, 1})};
    const tShaderConstant& dims = fShaderGlobalConstant(*fFindShaderGlobal("gRenderTargetDims"));
    const tShaderConstant& view = fShaderGlobalConstant(*fFindShaderGlobal("gWorldToProjection"));
    const tShaderConstant& model = fShaderGlobalConstant(*fFindShaderGlobal("gModelPosToWorld"));
    const tShaderConstant& tint = fShaderGlobalConstant(*fFindShaderGlobal("gInstanceTint"));
    // Slot, type, name and id repeat the constant line of cFamily and must change together with
    // it.
    const tShaderConstant colour(1, tShaderConstantType::fFloat4(), "cColour", 0x7E570001);
    Platform::D3d11::tDeviceContext* const context = device.fImmediateContext();
    for (auto _ : state)
    {
        for (u32 i = 0; i < cDraws; ++i)
        {
            tMaterialConstantBlock& block = runtime.fConstants(0);
            if (i % 100 == 0)
            {
                const u32 which = i / 100 % 2;
                // The pass is recorded on the device and its two shaders are set on the context
                // separately, in place of the single fApplyShaderPass call.
                device.fSetBoundPass(passes[which]);
                context->VSSetShader(passes[which]->fVertexShader());
                context->PSSetShader(passes[which]->fPixelShader());
                block.fSetVector4(dims, family.mContext.mRenderTargetDims);
                block.fSetMatrix4x4(view, family.mCamera.mWorldToProjection);
                // Run 0 takes the first vector (1, 0, 0, 1) and run 1 the second (0, 1, 0, 1), the
                // same pairing as the glue indices.
                block.fSetVector4(colour, family.mMaterial.mValues.mVectors[which]);
            }
            // Matrix and tint are set for each draw, as the instance glue does in the other
            // benchmark. The matrix changes every time, while nothing here alters the tints.
            block.fSetMatrix3x4(model, family.mMatrices[i]);
            block.fSetVector4(tint, family.mInstances[i].mTint);
            block.fUpload();
        }
        // Inside the timed loop here as in fMaterialPassDraws, so both times include one frame
        // turn per 10,000 draws.
        device.fBeginFrame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cDraws));
}
BENCHMARK(fDirectDraws)->Unit(benchmark::kMillisecond);
} // namespace
