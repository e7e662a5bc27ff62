/*
 * Reads a project's settings from XML into nested config records and answers look-ups on them by
 * name or key. fLoad checks the root element and hands each top-level member to fReadMember, which
 * finds the child element of that name and lets the member's type pick the fReadValue overload;
 * records, lists and fixed arrays recurse from there down to plain numbers and text. Reading goes
 * over what the members already hold, so an absent element leaves a constructor's default or the
 * value of an earlier load. One shared instance also supplies navigation with its mesh settings.
 */
#include "engine/app/tProjectFile.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/xml/tXml.hpp"

#include <algorithm>
#include <locale>
#include <sstream>

namespace Ekr
{
namespace
{
// The sizes are compared first, so the comparison stays within both views, which need not end in a
// null. It serves the root element and enumerated names; child elements are found through
// fFindChild instead.
bool fSameNameNoCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() &&
           StringUtil::fCompareNoCaseN(a.data(), b.data(), static_cast<u32>(a.size())) == 0;
}

// The element's text, when it has any.
bool fElementText(const tXmlNode& node, std::string& out)
{
    std::ostringstream text;
    // The text goes to a stream first, so a failure leaves `out` as it was; the std::string reader
    // relies on this to keep its value.
    if (!node.fWriteText(text))
    {
        return false;
    }
    out = text.str();
    return true;
}

// Numbers are read one after the other from the element's text by stream extraction (leading
// white space skipped). A number that does not parse, and every one after it, keeps its value.
template <typename T>
void fReadNumbers(const tXmlNode& node, T* values, u32 count)
{
    std::string text;
    if (!fElementText(node, text))
    {
        return;
    }
    std::istringstream in(text);
    // The classic locale fixes the decimal point as '.', whatever the program's global locale is.
    in.imbue(std::locale::classic());
    for (u32 i = 0; i < count; ++i)
    {
        // A failed extraction can still store a value (0 for text that isn't a number), so it goes
        // to a local first. With four values asked for, "0.5 2 x 7" sets the first two and leaves
        // the last two; a u32 read from "1.5" becomes 1.
        T value{};
        if (!(in >> value))
        {
            return;
        }
        values[i] = value;
    }
}

// The element readers, one per kind of member; each reads the member from its own element.
void fReadValue(const tXmlNode& node, u32& value)
{
    fReadNumbers(node, &value, 1);
}

void fReadValue(const tXmlNode& node, f32& value)
{
    fReadNumbers(node, &value, 1);
}

void fReadValue(const tXmlNode& node, Math::tVec2f& value)
{
    // Starts from the current components, so a short text changes only the leading ones: "3" on
    // (1, 2) gives (3, 2).
    f32 values[2] = {value.x, value.y};
    fReadNumbers(node, values, 2);
    value = Math::tVec2f(values[0], values[1]);
}

void fReadValue(const tXmlNode& node, Math::tVec4f& value)
{
    f32 values[4] = {value.x, value.y, value.z, value.w};
    fReadNumbers(node, values, 4);
    value = Math::tVec4f(values[0], values[1], values[2], values[3]);
}

void fReadValue(const tXmlNode& node, std::string& value)
{
    fElementText(node, value);
}

void fReadValue(const tXmlNode& node, tStringPtr& value)
{
    std::string text;
    if (fElementText(node, text))
    {
        value = tStringPtr(text.c_str());
    }
}

void fReadValue(const tXmlNode& node, tFilePathPtr& value)
{
    std::string text;
    if (fElementText(node, text))
    {
        value = tFilePathPtr(text);
    }
}

// The records' readers, declared here so that the list and member templates below see them.
void fReadValue(const tXmlNode& node, tNamedKey& value);
// A new record type needs its reader declared in this block: argument-dependent lookup doesn't
// reach into the unnamed namespace, so the templates below find only the overloads declared before
// them.
void fReadValue(const tXmlNode& node, tEnumeratedAlias& value);
void fReadValue(const tXmlNode& node, tEnumeratedType& value);
void fReadValue(const tXmlNode& node, tShadowRuntimeConfig& value);
void fReadValue(const tXmlNode& node, tShadowSwitchSetting& value);
void fReadValue(const tXmlNode& node, tShadowSampleSetting& value);
void fReadValue(const tXmlNode& node, tShadowShaderConfig& value);
void fReadValue(const tXmlNode& node, tLenseFlareElement& value);
void fReadValue(const tXmlNode& node, tLenseFlare& value);
void fReadValue(const tXmlNode& node, tRendererConfig& value);
void fReadValue(const tXmlNode& node, tLens& value);
void fReadValue(const tXmlNode& node, tEditorConfig& value);
void fReadValue(const tXmlNode& node, tAssetGenConfig& value);
void fReadValue(const tXmlNode& node, tNavMeshTier& value);
void fReadValue(const tXmlNode& node, tNavMeshSettings& value);
void fReadValue(const tXmlNode& node, tPathfindingSettings& value);
void fReadValue(const tXmlNode& node, tEngineConfig& value);
template <typename T>
void fReadValue(const tXmlNode& node, tGrowableArray<T>& list);
template <typename T, u32 N>
void fReadValue(const tXmlNode& node, T (&slots)[N]);

// Looks up the first child element of exactly the member's name; without one the member keeps
// its value.
template <typename T>
void fReadMember(const tXmlNode& parent, const char* name, T& value)
{
    tXmlNode child;
    if (parent.fFindChild(name, child))
    {
        fReadValue(child, value);
    }
}

// A list takes the element's children in document order, whatever their names: it becomes as
// long as the file's list (items beyond it dropped from the end, missing ones appended as
// defaults), then child i is read into item i.
template <typename T>
void fReadValue(const tXmlNode& node, tGrowableArray<T>& list)
{
    tXmlNodeArray children;
    node.fChildren(children);
    // An element that is present but has no children empties the list, while an absent one leaves
    // it alone. Items that stay are read over, not reset, so a member the file omits keeps what
    // item i held before.
    list.fSetCount(children.fCount());
    for (u32 i = 0; i < list.fCount(); ++i)
    {
        fReadValue(children[i], list[i]);
    }
}

// A fixed array reads its children into its slots in order; children beyond the last slot are
// ignored.
template <typename T, u32 N>
void fReadValue(const tXmlNode& node, T (&slots)[N])
{
    tXmlNodeArray children;
    node.fChildren(children);
    // Slots without a child keep their values: two children for four slots change slots 0 and 1.
    const u32 count = std::min<u32>(children.fCount(), N);
    for (u32 i = 0; i < count; ++i)
    {
        fReadValue(children[i], slots[i]);
    }
}

void fReadValue(const tXmlNode& node, tNamedKey& value)
{
    fReadMember(node, "Name", value.Name);
    fReadMember(node, "Key", value.Key);
}

void fReadValue(const tXmlNode& node, tEnumeratedAlias& value)
{
    fReadMember(node, "Name", value.Name);
    fReadMember(node, "Key", value.Key);
    fReadMember(node, "Hide", value.Hide);
}

void fReadValue(const tXmlNode& node, tEnumeratedType& value)
{
    fReadMember(node, "Name", value.Name);
    fReadMember(node, "Key", value.Key);
    fReadMember(node, "Aliases", value.Aliases);
    fReadMember(node, "Values", value.Values);
    fReadMember(node, "Hide", value.Hide);
}

void fReadValue(const tXmlNode& node, tShadowRuntimeConfig& value)
{
    char name[] = "ShadowDist0";
    for (u32 layer = 0; layer < 4; ++layer)
    {
        // The array has 12 characters with its closing null, so sizeof less 2 is index 10, the
        // final digit; the loop makes ShadowDist0 to ShadowDist3. The name has room for one digit,
        // so layers must stay below 10.
        name[sizeof(name) - 2] = static_cast<char>('0' + layer);
        fReadMember(node, name, value.ShadowDist[layer]);
    }
    fReadMember(node, "ShadowAmount", value.ShadowAmount);
}

void fReadValue(const tXmlNode& node, tShadowSwitchSetting& value)
{
    fReadMember(node, "Enable", value.Enable);
    fReadMember(node, "Magnitude", value.Magnitude);
    fReadMember(node, "DebugChannel", value.DebugChannel);
}

void fReadValue(const tXmlNode& node, tShadowSampleSetting& value)
{
    fReadMember(node, "Enable", value.Enable);
    fReadMember(node, "Magnitude", value.Magnitude);
    fReadMember(node, "DebugChannel", value.DebugChannel);
    fReadMember(node, "AngleStart", value.AngleStart);
    fReadMember(node, "AngleEnd", value.AngleEnd);
}

void fReadValue(const tXmlNode& node, tShadowShaderConfig& value)
{
    fReadMember(node, "ShadowMapLayerCount", value.ShadowMapLayerCount);
    // Clamped after the read, so a value that was kept is bounded too: 7 becomes 4, while 0
    // passes.
    value.ShadowMapLayerCount = std::min<u32>(value.ShadowMapLayerCount, 4);
    fReadMember(node, "ShadowBack", value.ShadowBack);
    fReadMember(node, "NormalShadowValue", value.NormalShadowValue);
    fReadMember(node, "NormalShadowBlurSample", value.NormalShadowBlurSample);
    fReadMember(node, "NormalShadowMoveSample", value.NormalShadowMoveSample);
    fReadMember(node, "ShadowMapNaieveSingleRangeCheck", value.ShadowMapNaieveSingleRangeCheck);
    fReadMember(node, "ShadowMapNaieveBoundingRangesCheck", value.ShadowMapNaieveBoundingRangesCheck);
    fReadMember(node, "ShadowMapPercentageCloserFiltering", value.ShadowMapPercentageCloserFiltering);
    fReadMember(node, "ShadowMapEstimatedNormal", value.ShadowMapEstimatedNormal);
}

void fReadValue(const tXmlNode& node, tLenseFlareElement& value)
{
    fReadMember(node, "t", value.t);
    fReadMember(node, "p", value.p);
    fReadMember(node, "s", value.s);
    fReadMember(node, "c", value.c);
}

void fReadValue(const tXmlNode& node, tLenseFlare& value)
{
    fReadMember(node, "Key", value.Key);
    fReadMember(node, "Name", value.Name);
    // The elements are the children of an "f" inside "Data"; they replace the old ones whole.
    tXmlNode data;
    tXmlNode elements;
    if (node.fFindChild("Data", data) && data.fFindChild("f", elements))
    {
        tXmlNodeArray children;
        elements.fChildren(children);
        // A new list, not fSetCount on the old one: its items begin as defaults, so members the
        // file leaves out don't take over values from earlier elements. Without "Data" or its "f"
        // the old elements stay, and an empty "f" gives an empty list.
        value.Data = tGrowableArray<tLenseFlareElement>();
        value.Data.fSetCount(children.fCount());
        for (u32 i = 0; i < value.Data.fCount(); ++i)
        {
            fReadValue(children[i], value.Data[i]);
        }
    }
}

void fReadValue(const tXmlNode& node, tRendererConfig& value)
{
    fReadMember(node, "EnableLOD", value.EnableLOD);
    fReadMember(node, "BuildLOD", value.BuildLOD);
    fReadMember(node, "PointLightIntensityMultiplier", value.PointLightIntensityMultiplier);
    fReadMember(node, "PointLightSizeMultiplier", value.PointLightSizeMultiplier);
    fReadMember(node, "ShadowRuntime", value.ShadowRuntime);
    fReadMember(node, "ShadowShaderGeneration", value.ShadowShaderGeneration);
    fReadMember(node, "FarFadeSettings", value.FarFadeSettings);
    fReadMember(node, "NearFadeSettings", value.NearFadeSettings);
    // On a first load the list already holds the constructor's "Test" flare, so the file's first
    // flare is read over it and inherits its key, name or data where the file omits them.
    fReadMember(node, "LenseFlares", value.LenseFlares);
}

void fReadValue(const tXmlNode& node, tLens& value)
{
    fReadMember(node, "fov", value.fov);
}

void fReadValue(const tXmlNode& node, tEditorConfig& value)
{
    tXmlNode resolution;
    if (node.fFindChild("ScreenRes", resolution))
    {
        // Both numbers stand in the element's own text, such as "1280 720", so fReadNumbers is
        // called directly; the fixed-array reader would look for one child element per slot.
        fReadNumbers(resolution, value.ScreenRes, 2);
    }
    fReadMember(node, "DefaultLens", value.DefaultLens);
}

void fReadValue(const tXmlNode& node, tAssetGenConfig& value)
{
    fReadMember(node, "UseEnginePlugins", value.UseEnginePlugins);
    // The file's list takes the place of the default "Bin" entry and doesn't add to it, so a
    // project that still wants that path must list it.
    fReadMember(node, "AdditionalPluginPaths", value.AdditionalPluginPaths);
    fReadMember(node, "LodFirstPassTargetCost", value.LodFirstPassTargetCost);
    fReadMember(node, "HighLodRatioBias", value.HighLodRatioBias);
    fReadMember(node, "MediumLodRatioBias", value.MediumLodRatioBias);
    fReadMember(node, "LowLodRatioBias", value.LowLodRatioBias);
    fReadMember(node, "RayCastMeshReduce", value.RayCastMeshReduce);
    fReadMember(node, "MaxMipCount", value.MaxMipCount);
    fReadMember(node, "GenerateDebugShaders", value.GenerateDebugShaders);
    fReadMember(node, "GenerateDebugSwfs", value.GenerateDebugSwfs);
}

void fReadValue(const tXmlNode& node, tNavMeshTier& value)
{
    fReadMember(node, "MaxAgentRadius", value.MaxAgentRadius);
    fReadMember(node, "MaxAgentHeight", value.MaxAgentHeight);
    fReadMember(node, "MaxClimbHeight", value.MaxClimbHeight);
    fReadMember(node, "MaxClimbSlope", value.MaxClimbSlope);
}

void fReadValue(const tXmlNode& node, tNavMeshSettings& value)
{
    fReadMember(node, "CellSize", value.CellSize);
    fReadMember(node, "CellHeight", value.CellHeight);
    fReadMember(node, "RegionMinSize", value.RegionMinSize);
    fReadMember(node, "RegionMergeSize", value.RegionMergeSize);
    fReadMember(node, "EdgeMaxLen", value.EdgeMaxLen);
    fReadMember(node, "EdgeMaxError", value.EdgeMaxError);
    fReadMember(node, "VertsPerPoly", value.VertsPerPoly);
    fReadMember(node, "DetailSampleDist", value.DetailSampleDist);
    fReadMember(node, "DetailSampleMaxError", value.DetailSampleMaxError);
    fReadMember(node, "TileSize", value.TileSize);
    fReadMember(node, "MonotonePartitioning", value.MonotonePartitioning);
    fReadMember(node, "Tiers", value.Tiers);
}

void fReadValue(const tXmlNode& node, tPathfindingSettings& value)
{
    // Filled in place, so the address that fInstance gave to navigation stays good across loads.
    fReadMember(node, "NavMeshSettings", value.NavMeshSettings);
}

void fReadValue(const tXmlNode& node, tEngineConfig& value)
{
    fReadMember(node, "Renderer", value.Renderer);
    fReadMember(node, "Editor", value.Editor);
    fReadMember(node, "AssetGen", value.AssetGen);
    fReadMember(node, "PathfindingSettings", value.PathfindingSettings);
}
} // namespace

tShadowShaderConfig::tShadowShaderConfig()
{
    // These defaults are set before an element is read, so a file that names the same members
    // overrides them.
    NormalShadowValue.Enable = 1;
    NormalShadowValue.DebugChannel = tStringPtr("r");
    ShadowMapPercentageCloserFiltering.Enable = 1;
}

tRendererConfig::tRendererConfig()
{
    // Categories 0 to 3 start with the fades of tRenderableEntity, which then hold for a project
    // without fade elements.
    for (u32 level = 0; level < 4; ++level)
    {
        FarFadeSettings[level] = Gfx::tRenderableEntity::fFarFadeForCategory(level);
        NearFadeSettings[level] = Gfx::tRenderableEntity::fNearFadeForCategory(level);
    }
    // The reference leads to the item in the list, so the single default element lands in the
    // stored flare and not in a copy.
    tLenseFlare& test = fAddLenseFlare("Test");
    test.Data.fSetCount(1);
}

// Appends without looking for an equal name, so a name can occur twice. The returned reference
// points into the list: use it before another flare is added, because growth may move the items.
tLenseFlare& tRendererConfig::fAddLenseFlare(std::string_view name)
{
    tLenseFlare flare;
    // Chosen while the new flare is still outside the list, so its own default key isn't counted
    // as taken.
    flare.Key = fNextFreeKey(LenseFlares);
    flare.Name = std::string(name);
    LenseFlares.fPushBack(flare);
    return LenseFlares[LenseFlares.fCount() - 1];
}

tAssetGenConfig::tAssetGenConfig()
{
    AdditionalPluginPaths.fPushBack(tFilePathPtr("Bin"));
}

// Gives the index of the first value with that name, ignoring case, or -1 when there is none. The
// type's aliases aren't searched.
s32 tEnumeratedType::fValueIndexByName(std::string_view name) const noexcept
{
    for (u32 i = 0; i < Values.fCount(); ++i)
    {
        if (fSameNameNoCase(Values[i].Name, name))
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

// Maps a key to the current index, or -1. Indices shift when fAddValue inserts in the middle, so
// hold on to the key, not the index, across edits.
s32 tEnumeratedType::fValueIndexByKey(u32 key) const noexcept
{
    for (u32 i = 0; i < Values.fCount(); ++i)
    {
        if (Values[i].Key == key)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

void tEnumeratedType::fAddValue(std::string_view name, u32 position)
{
    tNamedKey value;
    value.Name = std::string(name);
    value.Key = fNextFreeKey(Values);
    // A position beyond the end appends: 99 with three values inserts at 3. Inserting at 1 moves
    // the old values 1 and 2 to 2 and 3, while their keys stay.
    Values.fInsert(std::min(position, Values.fCount()), value);
}

tProjectFile& tProjectFile::fInstance()
{
    // Built on the first call. The hook below takes an address inside this object, so the object
    // must come first; the hook's flag is static as well, so the address is handed over once and
    // not on every call.
    static tProjectFile instance;
    // Navigation reads its tiers and build values from here at every use.
    static const bool navigationHooked =
        (Pathfinding::fSetProjectNavMeshSettings(&instance.EngineConfig.PathfindingSettings.NavMeshSettings),
         true);
    (void)navigationHooked;
    return instance;
}

// Gives false, with the members untouched, when the text doesn't parse or the root isn't EkrProj
// (in upper or lower case). After that it gives true even if no member element is present, so true
// doesn't mean that a setting was read.
bool tProjectFile::fLoad(std::string_view text)
{
    tXmlReader reader;
    if (!reader.fParse(text))
    {
        return false;
    }
    const tXmlNode root = reader.fRoot();
    std::string rootName;
    if (!root.fName(rootName) || !fSameNameNoCase(rootName, "EkrProj"))
    {
        return false;
    }
    fReadMember(root, "EngineConfig", EngineConfig);
    fReadMember(root, "GameFlags", GameFlags);
    fReadMember(root, "GameEnumeratedValues", GameEnumeratedValues);
    fReadMember(root, "GameEvents", GameEvents);
    fReadMember(root, "KeyframeEvents", KeyframeEvents);
    fReadMember(root, "AIFlags", AIFlags);
    return true;
}

// Tests each type's own name and then its aliases before moving on, so an earlier type's alias
// wins over a later type's name. For a type with key 3 and an alias "Tint" with key 8, "tint"
// returns that type and sets `key` to 8. Without a match `key` isn't written, so test the pointer
// first.
const tEnumeratedType* tProjectFile::fFindEnumeratedType(std::string_view name, u32* key) const noexcept
{
    for (const tEnumeratedType& type : GameEnumeratedValues)
    {
        if (fSameNameNoCase(type.Name, name))
        {
            if (key != nullptr)
            {
                *key = type.Key;
            }
            return &type;
        }
        for (const tEnumeratedAlias& alias : type.Aliases)
        {
            if (fSameNameNoCase(alias.Name, name))
            {
                if (key != nullptr)
                {
                    *key = alias.Key;
                }
                return &type;
            }
        }
    }
    return nullptr;
}

// Accepts the alias keys that fFindEnumeratedType hands out, so key 8 in its example leads back to
// the type with key 3. The Key of the type returned may therefore differ from the key asked for.
const tEnumeratedType* tProjectFile::fFindEnumeratedTypeByKey(u32 key) const noexcept
{
    for (const tEnumeratedType& type : GameEnumeratedValues)
    {
        if (type.Key == key)
        {
            return &type;
        }
        for (const tEnumeratedAlias& alias : type.Aliases)
        {
            if (alias.Key == key)
            {
                return &type;
            }
        }
    }
    return nullptr;
}

// Gives null for an unknown key. The pointer leads into the flare list, so don't hold it across a
// load or a call of fAddLenseFlare.
const tLenseFlare* tProjectFile::fFindLenseFlare(u32 key) const noexcept
{
    for (const tLenseFlare& flare : EngineConfig.Renderer.LenseFlares)
    {
        if (flare.Key == key)
        {
            return &flare;
        }
    }
    return nullptr;
}
} // namespace Ekr
