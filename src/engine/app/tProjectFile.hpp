#pragma once

// The project settings of "Project.xml": the engine configuration the program reads at
// start-up. Every member the file does not give keeps its compiled-in default, so the program
// runs on the defaults when the file is missing or unreadable. This form reads the renderer's
// settings that start-up and the screen use; the remaining sections are kept for later.

#include "engine/base/core/Types.hpp"

#include <string_view>

namespace Ekr
{
class tXmlNode;

struct tShadowRuntimeConfig
{
    f32 ShadowDist[4] = {0.55f, 0.0f, 0.0f, 0.0f};
    f32 ShadowAmount = 1.0f;
};

struct tShadowShaderConfig
{
    // At most 4.
    u32 ShadowMapLayerCount = 4;
    u32 ShadowBack = 1;
};

struct tRendererConfig
{
    u32 EnableLOD = 0;
    u32 BuildLOD = 0;
    f32 PointLightIntensityMultiplier = 1.0f;
    f32 PointLightSizeMultiplier = 1.0f;
    tShadowRuntimeConfig ShadowRuntime;
    tShadowShaderConfig ShadowShaderGeneration;
};

struct tEngineConfig
{
    tRendererConfig Renderer;
};

class tProjectFile
{
public:
    static tProjectFile& fInstance();

    // Reads the document's text; false (and nothing read) when it does not parse or its root
    // is not "EkrProj" (in any letter case).
    bool fLoad(std::string_view text);
    // Back to the compiled-in defaults.
    void fReset() { *this = tProjectFile(); }

    tEngineConfig EngineConfig;

private:
    void fReadRenderer(const tXmlNode& renderer);
};

// The renderable entities' shared level-of-detail switch, published from `EnableLOD` at
// start-up.
u32& fRenderableLodSwitch() noexcept;
} // namespace Ekr
