#pragma once

// The project settings of "Project.xml": the engine configuration (renderer, editor, asset
// generation and path-finding settings) and the project's name tables (game flags, enumerated
// value types, game events, key-frame events and AI flags). Every member the file does not give
// keeps its compiled-in default, so the program runs on the defaults when the file is missing or
// unreadable. Members are named after the file's elements.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/fx/tLenseFlare.hpp"
#include "engine/math/tVector.hpp"
#include "engine/nav/mesh/tNavMeshSettings.hpp"
#include "engine/scene/render/RenderableLodSwitch.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
class tXmlNode;

// A name with a key; the key -1 means none.
struct tNamedKey
{
    std::string Name;
    u32 Key = 0xFFFFFFFFu;
};

// A second name of an enumerated type, with a key of its own.
struct tEnumeratedAlias
{
    std::string Name;
    u32 Key = 0xFFFFFFFFu;
    u32 Hide = 0;
};

struct tEnumeratedType
{
    std::string Name;
    u32 Key = 0xFFFFFFFFu;
    tGrowableArray<tEnumeratedAlias> Aliases;
    tGrowableArray<tNamedKey> Values;
    u32 Hide = 0;

    // The index of the first value of the name (ASCII letter case ignored), or -1.
    s32 fValueIndexByName(std::string_view name) const noexcept;
    // The index of the first value with the key, or -1.
    s32 fValueIndexByKey(u32 key) const noexcept;
    // Inserts a value of the name with the next free key at the position (past the end
    // appends).
    void fAddValue(std::string_view name, u32 position);
};

struct tShadowRuntimeConfig
{
    // The split distances of the four shadow-map layers ("ShadowDist0" to "ShadowDist3").
    f32 ShadowDist[4] = {0.55f, 0.0f, 0.0f, 0.0f};
    f32 ShadowAmount = 1.0f;
};

struct tShadowSwitchSetting
{
    u32 Enable = 0;
    f32 Magnitude = 1.0f;
    // A colour-channel letter such as "r"; null for none.
    tStringPtr DebugChannel;
};

struct tShadowSampleSetting
{
    u32 Enable = 0;
    f32 Magnitude = 1.0f;
    tStringPtr DebugChannel;
    f32 AngleStart = 20.0f;
    f32 AngleEnd = 10.0f;
};

struct tShadowShaderConfig
{
    tShadowShaderConfig();

    // At most 4.
    u32 ShadowMapLayerCount = 4;
    u32 ShadowBack = 1;
    tShadowSampleSetting NormalShadowValue;
    tShadowSampleSetting NormalShadowBlurSample;
    tShadowSampleSetting NormalShadowMoveSample;
    tShadowSwitchSetting ShadowMapNaieveSingleRangeCheck;
    tShadowSwitchSetting ShadowMapNaieveBoundingRangesCheck;
    tShadowSwitchSetting ShadowMapPercentageCloserFiltering;
    tShadowSwitchSetting ShadowMapEstimatedNormal;
};

struct tRendererConfig
{
    tRendererConfig();

    // Appends a flare of the name with the next free key and no elements.
    tLenseFlare& fAddLenseFlare(std::string_view name);

    u32 EnableLOD = 0;
    u32 BuildLOD = 0;
    f32 PointLightIntensityMultiplier = 1.0f;
    f32 PointLightSizeMultiplier = 1.0f;
    tShadowRuntimeConfig ShadowRuntime;
    tShadowShaderConfig ShadowShaderGeneration;
    // The renderable entities' fade-out distances by fade level 0 to 3, as they were when the
    // settings were built.
    f32 FarFadeSettings[4];
    f32 NearFadeSettings[4];
    // By default one flare, key 0, "Test", with one element of no texture.
    tGrowableArray<tLenseFlare> LenseFlares;
};

struct tLens
{
    // The field of view in radians.
    f32 fov = 1.5707964f;
};

struct tEditorConfig
{
    // Width and height.
    u32 ScreenRes[2] = {1280, 720};
    tLens DefaultLens;
};

struct tAssetGenConfig
{
    tAssetGenConfig();

    u32 UseEnginePlugins = 1;
    // By default the one path "Bin".
    tGrowableArray<tFilePathPtr> AdditionalPluginPaths;
    f32 LodFirstPassTargetCost = 0.0f;
    f32 HighLodRatioBias = 0.0f;
    f32 MediumLodRatioBias = 0.0f;
    f32 LowLodRatioBias = 0.0f;
    f32 RayCastMeshReduce = 1.0f;
    // -1: no limit.
    u32 MaxMipCount = 0xFFFFFFFFu;
    u32 GenerateDebugShaders = 0;
    u32 GenerateDebugSwfs = 0;
};

struct tPathfindingSettings
{
    tNavMeshSettings NavMeshSettings;
};

struct tEngineConfig
{
    tRendererConfig Renderer;
    tEditorConfig Editor;
    tAssetGenConfig AssetGen;
    tPathfindingSettings PathfindingSettings;
};

class tProjectFile
{
public:
    static tProjectFile& fInstance();

    // Reads the document's text over the current values; false (and nothing read) when it
    // does not parse or its root is not "EkrProj" (in any letter case). Member elements are
    // matched by their exact names; a list takes exactly the file's items (an empty element
    // empties it), a fixed array the first children up to its size. Text that is no number
    // leaves a number as it was.
    bool fLoad(std::string_view text);
    // Back to the compiled-in defaults.
    void fReset() { *this = tProjectFile(); }

    // The first enumerated type whose name, or one of whose aliases' names, equals the name
    // (ASCII letter case ignored; each type's own name before its aliases). `key` receives
    // the key of what matched: the type's or the alias's. Null when nothing matches.
    const tEnumeratedType* fFindEnumeratedType(std::string_view name, u32* key = nullptr) const noexcept;
    // The first enumerated type whose key, or one of whose aliases' keys, is the key.
    const tEnumeratedType* fFindEnumeratedTypeByKey(u32 key) const noexcept;
    // The flare of the key, or null.
    const tLenseFlare* fFindLenseFlare(u32 key) const noexcept;

    tEngineConfig EngineConfig;
    tGrowableArray<tNamedKey> GameFlags;
    tGrowableArray<tEnumeratedType> GameEnumeratedValues;
    tGrowableArray<tNamedKey> GameEvents;
    tGrowableArray<tNamedKey> KeyframeEvents;
    tGrowableArray<tNamedKey> AIFlags;
};

// One more than the greatest key of the list, each key taken as unsigned and increased by one
// first: a key of -1 counts as 0, and an empty list gives 0.
template <typename T>
u32 fNextFreeKey(const tGrowableArray<T>& list) noexcept
{
    u32 next = 0;
    for (const T& item : list)
    {
        next = item.Key + 1u > next ? item.Key + 1u : next;
    }
    return next;
}
} // namespace Ekr
