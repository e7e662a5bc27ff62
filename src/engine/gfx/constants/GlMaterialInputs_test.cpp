// What a shader receives on the OpenGL back end (Mesa's software rasteriser), read back and
// compared with values worked out here: texels of sampled 2D, block-compressed and cube
// textures, what a render-target set holds after rendering (plain, multisampled and resolved,
// one depth slice, read-only depth), constant-block values, and a target saved as PNG and
// loaded again.

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"

#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/gfx/targets/tTestScreen_test.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/scene/render/tTextureReference.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;
using tType = tShaderConstantType;

const tShaderConstant cSampled(-1, tType::fTexture2D(), "gSampled", 501);

const char* const cSampleBody = R"(
layout(binding = EKR_TEX0) uniform sampler2D uTexture;
layout(location = 0) out vec4 oColour;
void main() { oColour = texture(uTexture, gl_FragCoord.xy / 64.0); }
)";

// One image file of B8G8R8A8 texels (or blocks) in memory.
std::vector<u8> fFile(const D3d::ImageFile::tImage& image, u32 kind)
{
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(D3d::ImageFile::fWrite(image, kind, bytes, error)) << error;
    return bytes;
}

class GlMaterialInputs : public tGlDeviceTest
{
protected:
    void SetUp() override
    {
        tGlDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        tShaderConstantRequirements table;
        table.fMarkPixel(cSampled);
        mBlock.fBuild(*mDevice, table, 0);
        mSample = fShader(D3d::eShaderStage::cPixel, cSampleBody);
        ASSERT_TRUE(mSample);
    }
    void TearDown() override
    {
        mBlock.fRelease();
        mSample.fReset();
        tGlDeviceTest::TearDown();
    }

    // Samples a handle over the whole target with point filtering.
    void fSampleOntoTarget(tTexturePlatformHandle* handle, D3d::tShader* pixel = nullptr)
    {
        tTextureReference reference;
        reference.fSetPlatformHandle(handle);
        reference.fSetSampler(cFilterPoint, cAddressModeClamp);
        fBindTarget();
        mBlock.fSetSamplerState(cSampled, reference);
        fDrawFullScreen(pixel != nullptr ? pixel : mSample.fGet());
    }

    tMaterialConstantBlock mBlock;
    D3d::tRef<D3d::tShader> mSample;
};

TEST_F(GlMaterialInputs, SampledTexturesGiveTheirTexels)
{
    // 4 x 4 texels: red 60 x column, green 60 x row, blue 200.
    D3d::ImageFile::tImage image;
    image.mWidth = 4;
    image.mHeight = 4;
    std::vector<u8> texels;
    for (u32 row = 0; row < 4; ++row)
    {
        for (u32 column = 0; column < 4; ++column)
        {
            texels.insert(texels.end(), {200, static_cast<u8>(row * 60), static_cast<u8>(column * 60), 255});
        }
    }
    image.mSubresources.push_back(texels);
    const std::vector<u8> png = fFile(image, D3d::cImageFilePng);
    tPlatformTexture texture;
    ASSERT_EQ(texture.fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageDefault), D3d::cOk);
    fSampleOntoTarget(texture.fHandle());
    for (u32 row = 0; row < 4; ++row)
    {
        for (u32 column = 0; column < 4; ++column)
        {
            EXPECT_TRUE(fNear(fPixel(nullptr, 8 + column * 16, 8 + row * 16),
                              {column * 60.0f, row * 60.0f, 200.0f, 255.0f}))
                << column << ", " << row;
        }
    }

    // BC1 blocks through S3TC: red and blue end points, column i on index i, so the columns are
    // red, blue, (2 red + blue) / 3 and (red + 2 blue) / 3.
    D3d::ImageFile::tImage blocks;
    blocks.mWidth = 4;
    blocks.mHeight = 4;
    blocks.mFormat = D3d::cFormatBc1Unorm;
    blocks.mSubresources.push_back({0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4});
    const std::vector<u8> dds = fFile(blocks, D3d::cImageFileDds);
    ASSERT_EQ(
        texture.fLoadFromMemory(*mDevice, dds.data(), dds.size(), cTextureUsageDefault, cTextureFormatBc1),
        D3d::cOk);
    fSampleOntoTarget(texture.fHandle());
    const f32 expected[4][3] = {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}};
    for (u32 column = 0; column < 4; ++column)
    {
        EXPECT_TRUE(fNear(fPixel(nullptr, 8 + column * 16, 40),
                          {expected[column][0], expected[column][1], expected[column][2], 255.0f}, 3.0f))
            << "column " << column;
    }

    // A cube of six one-texel faces in the order +X, -X, +Y, -Y, +Z, -Z, sampled along each axis
    // in columns of eight pixels.
    D3d::ImageFile::tImage cube;
    cube.mWidth = 1;
    cube.mHeight = 1;
    cube.mArraySize = 6;
    cube.mCube = true;
    for (u32 face = 0; face < 6; ++face)
    {
        cube.mSubresources.push_back({static_cast<u8>(face * 40), 0, 0, 255});
    }
    const std::vector<u8> cubeFile = fFile(cube, D3d::cImageFileDds);
    ASSERT_EQ(texture.fLoadFromMemory(*mDevice, cubeFile.data(), cubeFile.size(), cTextureUsageDefault),
              D3d::cOk);
    EXPECT_EQ(texture.fType(), cTextureTypeCube);
    const D3d::tRef<D3d::tShader> faces = fShader(D3d::eShaderStage::cPixel, R"(
layout(binding = EKR_TEX0) uniform samplerCube uCube;
layout(location = 0) out vec4 oColour;
const vec3 cAxes[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1));
void main() { oColour = texture(uCube, cAxes[min(int(gl_FragCoord.x) / 8, 5)]); }
)");
    ASSERT_TRUE(faces);
    fSampleOntoTarget(texture.fHandle(), faces.fGet());
    for (u32 face = 0; face < 6; ++face)
    {
        EXPECT_TRUE(fNear(fPixel(nullptr, 4 + face * 8, 32), {0.0f, 0.0f, face * 40.0f, 255.0f}))
            << "face " << face;
    }
}

// Red where x is below 16, nothing elsewhere.
const char* const cLeftHalfBody = R"(
layout(location = 0) out vec4 oColour;
void main()
{
    if (gl_FragCoord.x >= 16.0)
    {
        discard;
    }
    oColour = vec4(1.0, 0.0, 0.0, 1.0);
}
)";

TEST_F(GlMaterialInputs, TargetSetsHoldWhatWasRenderedIntoThem)
{
    tTestScreen screen(*mDevice);
    const D3d::tRef<D3d::tShader> leftHalf = fShader(D3d::eShaderStage::cPixel, cLeftHalfBody);
    ASSERT_TRUE(leftHalf);
    const f32 blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    D3d::tDeviceContext* const context = mDevice->fImmediateContext();
    const u32 formats[] = {cTextureFormatR8G8B8A8};
    // Plain and multisampled: the left half red over blue, then sampled (the multisampled set
    // through its resolve into its texture).
    for (const u32 samples : {0u, 4u})
    {
        SCOPED_TRACE(samples);
        const tRenderToTexture::tPtr set = tRenderToTexture::fCreateColorAndDepth(
            *mDevice, 32, 32, formats, 1, cTextureFormatDepth32, samples, 0, false);
        ASSERT_EQ(set->fColorTargetCount(), 1u);
        set->fApply(screen, 0, false);
        set->fSetViewport(screen, 0.0f, 0.0f, 1.0f, 1.0f);
        context->ClearRenderTargetView(set->fColorTarget(0)->fView(0), blue);
        context->ClearDepthStencilView(set->fDepthTarget()->fView(0), D3d::cClearDepth, 1.0f, 0);
        fDrawFullScreen(leftHalf.fGet());
        set->fResolveTo(screen, nullptr, 0);
        fSampleOntoTarget(set->fTexture(0).fPlatformHandle());
        EXPECT_TRUE(fNear(fPixel(nullptr, 8, 32), {255.0f, 0.0f, 0.0f, 255.0f}));
        EXPECT_TRUE(fNear(fPixel(nullptr, 56, 32), {0.0f, 0.0f, 255.0f, 255.0f}));
    }
}

TEST_F(GlMaterialInputs, DepthReachesOneSliceOrNone)
{
    tTestScreen screen(*mDevice);
    D3d::tDeviceContext* const context = mDevice->fImmediateContext();
    // Triangles at depth 0.25 over the whole target, nothing but depth.
    const D3d::tRef<D3d::tShader> quarter = fShader(D3d::eShaderStage::cVertex, R"(
void main()
{
    const vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.25, 1.0);
}
)");
    ASSERT_TRUE(quarter);
    const tRenderToTexture::tPtr set =
        tRenderToTexture::fCreateDepthOnly(*mDevice, 16, 16, cTextureFormatDepth32, 4);
    ASSERT_NE(set->fDepthTarget(), nullptr);
    for (u32 slice = 0; slice < 4; ++slice)
    {
        context->ClearDepthStencilView(set->fDepthTarget()->fView(slice), D3d::cClearDepth, 1.0f, 0);
    }
    const auto draw = [&]
    {
        const D3d::tViewport viewport{0.0f, 0.0f, 16.0f, 16.0f, 0.0f, 1.0f};
        context->RSSetViewports(1, &viewport);
        context->IASetInputLayout(nullptr);
        context->IASetPrimitiveTopology(D3d::cTopologyTriangleList);
        context->VSSetShader(quarter.fGet());
        context->PSSetShader(nullptr);
        mDevice->fApplyDefaultRasterizerState();
        context->Draw(3, 0);
    };
    const auto depth = [&](u32 slice)
    {
        const std::vector<u8> bytes =
            fPixel(set->fDepthTarget()->fPlatformHandle()->fResource(), 8, 8, slice);
        f32 value = -1.0f;
        if (bytes.size() == 4)
        {
            std::memcpy(&value, bytes.data(), 4);
        }
        return value;
    };
    set->fApplySingle(screen, 2);
    draw();
    for (u32 slice = 0; slice < 4; ++slice)
    {
        EXPECT_EQ(depth(slice), slice == 2 ? 0.25f : 1.0f) << "slice " << slice;
    }
    // Read-only depth tests but keeps its values.
    set->fApply(screen, 0, true);
    draw();
    EXPECT_EQ(depth(0), 1.0f);
    set->fApply(screen, 0, false);
    draw();
    EXPECT_EQ(depth(0), 0.25f);
}

TEST_F(GlMaterialInputs, ComputeShadersWriteThroughUnorderedAccess)
{
    // A 16 x 16 target with unordered access (flags 21), written by image stores of 8 x 8 groups.
    const tRenderTargetPtr target(new tRenderTarget(*mDevice, 16, 16, cTextureFormatR8G8B8A8, 0, 21));
    ASSERT_NE(target->fUnorderedAccessView(0), nullptr);
    const std::string code = D3d::GlBindings::fPreamble(D3d::eShaderStage::cCompute) + R"(
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = EKR_UAV0, rgba8) uniform writeonly image2D uOut;
void main()
{
    const uvec2 at = gl_GlobalInvocationID.xy;
    imageStore(uOut, ivec2(at), vec4(float(at.x) / 15.0, float(at.y) / 15.0, 0.5, 1.0));
}
)";
    D3d::tShader* compute = nullptr;
    ASSERT_EQ(mDevice->fD3DDevice()->CreateComputeShader(code.data(), code.size(), &compute), D3d::cOk);
    const D3d::tRef<D3d::tShader> shader = D3d::tRef<D3d::tShader>::fAdopt(compute);
    D3d::tDeviceContext* const context = mDevice->fImmediateContext();
    D3d::tView* uav = target->fUnorderedAccessView(0);
    context->CSSetShader(shader.fGet());
    context->CSSetUnorderedAccessViews(0, 1, &uav);
    mDevice->fDispatch(2, 2, 1);
    D3d::tResource* const texture = target->fPlatformHandle()->fResource();
    EXPECT_TRUE(fNear(fPixel(texture, 0, 0), {0.0f, 0.0f, 127.5f, 255.0f}));
    EXPECT_TRUE(fNear(fPixel(texture, 15, 3), {255.0f, 51.0f, 127.5f, 255.0f}));
    EXPECT_TRUE(fNear(fPixel(texture, 9, 12), {153.0f, 204.0f, 127.5f, 255.0f}));
}

TEST_F(GlMaterialInputs, ConstantBlockValuesReachTheShader)
{
    const tShaderConstant offset(0, tType::fFloat4(), "gOffset", 510);
    const tShaderConstant tint(1, tType::fFloat4(), "gTint", 511);
    const tShaderConstant xform(1, tType::fFloat3x4(), "gXform", 512);
    tShaderConstantRequirements table;
    table.fMarkPixel(offset);
    table.fMarkPixel(tint);
    table.fMarkPixel(xform);
    tMaterialConstantBlock block;
    block.fBuild(*mDevice, table, 0);
    // The engine's rows, uploaded as they are: row_major mat4x3 times a vector is the rows' dot
    // products.
    const D3d::tRef<D3d::tShader> pixel = fShader(D3d::eShaderStage::cPixel, R"(
layout(std140, binding = EKR_CB0) uniform tView { vec4 gOffset; };
layout(std140, binding = EKR_CB1) uniform tMaterial { vec4 gTint; layout(row_major) mat4x3 gXform; };
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(gXform * vec4(gTint.xyz, 1.0) + gOffset.xyz, gTint.w); }
)");
    ASSERT_TRUE(pixel);
    const Math::tVec4f tintValue(0.5f, 0.25f, 1.0f, 0.75f);
    const Math::tMat3f rows(0.2f, 0.4f, 0.0f, 0.1f, 0.0f, 1.0f, 0.2f, -0.1f, 0.3f, 0.0f, 0.5f, 0.05f);
    const Math::tVec4f offsetValue(0.1f, 0.2f, -0.1f, 0.0f);
    block.fSetVector4(tint, tintValue);
    block.fSetMatrix3x4(xform, rows);
    block.fSetVector4(offset, offsetValue);
    block.fUpload();
    fBindTarget();
    fDrawFullScreen(pixel.fGet());
    // Each row: r.x * 0.5 + r.y * 0.25 + r.z * 1 + r.w, plus the offset, in steps of 1/255.
    const f32 red = 0.2f * 0.5f + 0.4f * 0.25f + 0.0f + 0.1f + 0.1f;
    const f32 green = 0.0f * 0.5f + 1.0f * 0.25f + 0.2f - 0.1f + 0.2f;
    const f32 blue = 0.3f * 0.5f + 0.0f + 0.5f + 0.05f - 0.1f;
    EXPECT_TRUE(
        fNear(fPixel(nullptr, 20, 40), {red * 255.0f, green * 255.0f, blue * 255.0f, 0.75f * 255.0f}));

    // A changed value reaches the next draw.
    block.fSetVector4(offset, Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    block.fUpload();
    fDrawFullScreen(pixel.fGet());
    EXPECT_TRUE(fNear(fPixel(nullptr, 20, 40), {(red - 0.1f) * 255.0f, (green - 0.2f) * 255.0f,
                                                (blue + 0.1f) * 255.0f, 0.75f * 255.0f}));
}

TEST_F(GlMaterialInputs, APngSavedAndLoadedAgainIsUnchanged)
{
    const tRenderTargetPtr target(new tRenderTarget(*mDevice, 32, 32, cTextureFormatR8G8B8A8, 0, 5));
    const D3d::tRef<D3d::tShader> gradient = fShader(D3d::eShaderStage::cPixel, R"(
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(gl_FragCoord.x / 32.0, gl_FragCoord.y / 32.0, 0.5, 1.0 - gl_FragCoord.x / 64.0); }
)");
    ASSERT_TRUE(gradient);
    fBindTarget(target->fView(0), 32);
    fDrawFullScreen(gradient.fGet());
    std::vector<u8> drawn;
    u32 pitch = 0;
    ASSERT_EQ(
        mDevice->fImmediateContext()->ReadBack(target->fPlatformHandle()->fResource(), 0, &drawn, &pitch),
        D3d::cOk);

    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("gl_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Platform::fSetDriveFolder('x', folder.string());
    ASSERT_EQ(target->fSaveToFile(*mDevice, tFilePathPtr("x:\\frame.png"), cTextureFilePng), D3d::cOk);
    tPlatformTexture loaded;
    EXPECT_TRUE(
        loaded.fLoadFromFile(*mDevice, tFilePathPtr("x:\\frame.png"), false, cTextureUsageDefault, 0));
    Platform::fSetDriveFolder('x', "");
    std::filesystem::remove_all(folder);

    std::vector<u8> read;
    ASSERT_EQ(mDevice->fImmediateContext()->ReadBack(loaded.fHandle()->fResource(), 0, &read, &pitch),
              D3d::cOk);
    ASSERT_EQ(read.size(), drawn.size());
    // The loaded texture is B8G8R8A8, the target R8G8B8A8.
    for (std::size_t i = 0; i < drawn.size(); i += 4)
    {
        std::swap(drawn[i], drawn[i + 2]);
    }
    EXPECT_EQ(read, drawn);
}
} // namespace
} // namespace Ekr::Gfx
