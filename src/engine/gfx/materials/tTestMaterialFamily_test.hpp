#pragma once

// The material family of the tests, compiled by the material compiler from sources held here,
// and a material file placed from an image the way the loader places one. The family draws
// the system quad over the whole target: its vertex shader reads "gRenderTargetDims" (one
// over the width must arrive for anything to be drawn), its three pixel shaders each write one
// of the material's vectors through glue (tTestShadingMaterial holds them). Pass 0 takes (any, v): vertex
// list 0 shader 0, pixel list 1 shader v.

#include "engine/gfx/materials/EngineShaderSources_test.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "mtlc/MaterialCompiler.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
inline const std::map<std::string, std::string> cTestShaderFiles = {
    {"quad.vs", R"(
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition.xy * 2.0 - 1.0, 0.0, gRenderTargetDims.z * 64.0); }
)"},
    {"colour.ps", R"(
layout(location = 0) out vec4 oColour;
void main() { oColour = cColour; }
)"},
    {"fill.cs", R"(
layout(local_size_x = 1) in;
void main() { }
)"},
};

inline const char* const cTestFamily = R"(# the tests' family
constant cColour 1 float4 0x7E570001
list
shader vertex quad.vs uses gRenderTargetDims
shader vertex quad.vs uses gRenderTargetDims
list
shader pixel colour.ps
glue tPsGlueMaterialVector cColour 0
shader pixel colour.ps
glue tPsGlueMaterialVector cColour 1
shader pixel colour.ps
glue tPsGlueMaterialVector cColour 2
list
shader compute fill.cs uses gTime
pass
feature 0 0 1 0 1 1
feature 0 0 0 1 0 2
)";

inline std::vector<u8> fCompileTestMaterial(const std::string& source, std::string* errorOut = nullptr)
{
    std::vector<u8> image;
    std::string error;
    const bool compiled = Tools::fCompileMaterialSource(
        source,
        [](const std::string& name, std::string& text, std::string& readError)
        {
            const auto found = cTestShaderFiles.find(name);
            if (found == cTestShaderFiles.end())
            {
                readError = "no file " + name;
                return false;
            }
            text = found->second;
            return true;
        },
        image, error);
    if (errorOut != nullptr)
    {
        *errorOut = error;
    }
    else
    {
        EXPECT_TRUE(compiled) << error;
    }
    return compiled ? image : std::vector<u8>();
}

// The image of one of the engine's material sources ("phong.mtlml"); empty (and a failure)
// when it does not compile.
inline std::vector<u8> fCompileEngineMaterial(const std::string& name)
{
    std::string source, error;
    std::vector<u8> image;
    const bool compiled = fReadEngineShaderSource(name, source, error) &&
                          Tools::fCompileMaterialSource(source, &fReadEngineShaderSource, image, error);
    EXPECT_TRUE(compiled) << name << ": " << error;
    return compiled ? image : std::vector<u8>();
}

// A shading material whose glue values the tests fill.
class tTestShadingMaterial final : public tMaterial
{
public:
    const tShadeMaterialGlueValues* fGlueValues() const noexcept override { return &mValues; }
    tShadeMaterialGlueValues mValues;
};

// A placed material file with its run time on a device; released when it goes.
class tPlacedMaterialFile
{
public:
    explicit tPlacedMaterialFile(const std::vector<u8>& bytes) : mImage(bytes)
    {
        mResult = fPlaceMaterialFile(mImage.fData(), mImage.fSize(), mPins);
    }
    ~tPlacedMaterialFile()
    {
        if (mResult == lip::tLoadResult::cOk)
        {
            fReleaseMaterialFile(fFile());
            fUnloadInPlaceFile(fFile().base, mPins);
        }
    }

    lip::tLoadResult fResult() const noexcept { return mResult; }
    lip::tMaterialFile& fFile() const noexcept
    {
        return *reinterpret_cast<lip::tMaterialFile*>(mImage.fData());
    }
    u8* fData() const noexcept { return mImage.fData(); }
    u64 fSize() const noexcept { return mImage.fSize(); }

private:
    lip::OwnedImage mImage;
    tPinList mPins;
    lip::tLoadResult mResult;
};
} // namespace Ekr::Gfx
