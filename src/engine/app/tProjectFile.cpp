#include "engine/app/tProjectFile.hpp"

#include "engine/xml/tXml.hpp"

#include <algorithm>
#include <sstream>
#include <strings.h>

namespace Ekr
{
namespace
{
// A member element's text read by stream extraction; a missing element or one without text
// leaves the value as it is.
template <typename T>
void fReadMember(const tXmlNode& parent, const char* name, T& value)
{
    tXmlNode child;
    if (!parent.fFindChild(name, child))
    {
        return;
    }
    std::ostringstream text;
    if (!child.fWriteText(text))
    {
        return;
    }
    std::istringstream in(text.str());
    in >> value;
}
} // namespace

tProjectFile& tProjectFile::fInstance()
{
    static tProjectFile instance;
    return instance;
}

u32& fRenderableLodSwitch() noexcept
{
    static u32 enabled = 0;
    return enabled;
}

bool tProjectFile::fLoad(std::string_view text)
{
    tXmlReader reader;
    if (!reader.fParse(text))
    {
        return false;
    }
    std::string rootName;
    if (!reader.fRoot().fName(rootName) || ::strcasecmp(rootName.c_str(), "EkrProj") != 0)
    {
        return false;
    }
    tXmlNode engine;
    tXmlNode renderer;
    if (reader.fRoot().fFindChild("EngineConfig", engine) && engine.fFindChild("Renderer", renderer))
    {
        fReadRenderer(renderer);
    }
    return true;
}

void tProjectFile::fReadRenderer(const tXmlNode& node)
{
    tRendererConfig& renderer = EngineConfig.Renderer;
    fReadMember(node, "EnableLOD", renderer.EnableLOD);
    fReadMember(node, "BuildLOD", renderer.BuildLOD);
    fReadMember(node, "PointLightIntensityMultiplier", renderer.PointLightIntensityMultiplier);
    fReadMember(node, "PointLightSizeMultiplier", renderer.PointLightSizeMultiplier);
    tXmlNode runtime;
    if (node.fFindChild("ShadowRuntime", runtime))
    {
        const char* const names[] = {"ShadowDist0", "ShadowDist1", "ShadowDist2", "ShadowDist3"};
        for (u32 layer = 0; layer < 4; ++layer)
        {
            fReadMember(runtime, names[layer], renderer.ShadowRuntime.ShadowDist[layer]);
        }
        fReadMember(runtime, "ShadowAmount", renderer.ShadowRuntime.ShadowAmount);
    }
    tXmlNode shaders;
    if (node.fFindChild("ShadowShaderGeneration", shaders))
    {
        fReadMember(shaders, "ShadowMapLayerCount", renderer.ShadowShaderGeneration.ShadowMapLayerCount);
        renderer.ShadowShaderGeneration.ShadowMapLayerCount =
            std::min<u32>(renderer.ShadowShaderGeneration.ShadowMapLayerCount, 4);
        fReadMember(shaders, "ShadowBack", renderer.ShadowShaderGeneration.ShadowBack);
    }
}
} // namespace Ekr
