/*
 * Tests the reading of project XML and the lookups and key allocation on its lists. Most tests
 * build a tProjectFile, pass a literal document to fLoad and compare members with the defaults or
 * with the text. fLoad writes over the current values, so a second load in the same test starts
 * from what the first left, and references taken before a load show its results. Comparing a found
 * pointer with the address of a list item proves that a lookup returns the stored object and not a
 * copy.
 */
#include "engine/app/tProjectFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
// Wraps the body in the root element that fLoad demands, so a test spells out just the sections it
// is about. The text is inserted unescaped, so the body has to be well-formed XML itself.
std::string fProject(const std::string& body)
{
    return "<EkrProj>" + body + "</EkrProj>";
}

TEST(tProjectFile, AnEmptyProjectKeepsEveryDefault)
{
    tProjectFile file;
    // The XML declaration before the root is accepted, and a root without children still counts as
    // a successful load.
    ASSERT_TRUE(file.fLoad("<?xml version=\"1.0\"?><EkrProj></EkrProj>"));
    const tEngineConfig& config = file.EngineConfig;
    const tRendererConfig& renderer = config.Renderer;
    EXPECT_EQ(renderer.PointLightIntensityMultiplier, 1.0f);
    // The renderer's settings take the renderable entities' fade distances as they stand at
    // construction, so these numbers hold as long as nothing changed those distances before the
    // file object was built.
    const f32 far[] = {0, 125, 250, 500};
    const f32 near[] = {0, 65, 125, 250};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(renderer.FarFadeSettings[i], far[i]) << i;
        EXPECT_EQ(renderer.NearFadeSettings[i], near[i]) << i;
    }
    const tShadowShaderConfig& shaders = renderer.ShadowShaderGeneration;
    EXPECT_EQ(shaders.ShadowBack, 1u);
    // NormalShadowValue and percentage-closer filtering start enabled although their structs
    // default Enable to 0; the tShadowShaderConfig constructor makes the difference. The blur
    // sample and the estimated normal keep the struct's 0.
    EXPECT_EQ(shaders.NormalShadowValue.Enable, 1u);
    EXPECT_EQ(shaders.NormalShadowValue.DebugChannel, tStringPtr("r"));
    EXPECT_EQ(shaders.NormalShadowValue.AngleStart, 20.0f);
    EXPECT_EQ(shaders.NormalShadowValue.AngleEnd, 10.0f);
    EXPECT_EQ(shaders.NormalShadowBlurSample.Enable, 0u);
    EXPECT_TRUE(shaders.NormalShadowBlurSample.DebugChannel.fEmpty());
    EXPECT_EQ(shaders.ShadowMapPercentageCloserFiltering.Enable, 1u);
    EXPECT_EQ(shaders.ShadowMapEstimatedNormal.Enable, 0u);
    EXPECT_EQ(shaders.ShadowMapEstimatedNormal.Magnitude, 1.0f);

    // ASSERT ends the test on a wrong count, so the indexing below cannot read past a shorter
    // list. The same guard stands before the other indexed lists.
    ASSERT_EQ(renderer.LenseFlares.fCount(), 1u);
    const tLenseFlare& test = renderer.LenseFlares[0];
    EXPECT_EQ(test.Key, 0u);
    EXPECT_EQ(test.Name, "Test");
    ASSERT_EQ(test.Data.fCount(), 1u);
    EXPECT_TRUE(test.Data[0].t.fEmpty());
    EXPECT_EQ(test.Data[0].p, 0.0f);
    EXPECT_EQ(test.Data[0].c, Math::tVec4f(0, 0, 0, 0));
    // Key 0 is a real key here, that of the default flare, so a lookup of 0 must succeed while 1
    // finds nothing.
    EXPECT_EQ(file.fFindLenseFlare(0), &test);
    EXPECT_EQ(file.fFindLenseFlare(1), nullptr);

    EXPECT_EQ(config.Editor.ScreenRes[0], 1280u);
    EXPECT_EQ(config.Editor.ScreenRes[1], 720u);
    EXPECT_EQ(config.Editor.DefaultLens.fov, 1.5707964f);
    ASSERT_EQ(config.AssetGen.AdditionalPluginPaths.fCount(), 1u);
    EXPECT_EQ(config.AssetGen.AdditionalPluginPaths[0], tFilePathPtr("Bin"));
    EXPECT_EQ(config.AssetGen.MaxMipCount, 0xFFFFFFFFu);
    EXPECT_EQ(config.AssetGen.RayCastMeshReduce, 1.0f);
    const tNavMeshSettings& nav = config.PathfindingSettings.NavMeshSettings;
    EXPECT_EQ(nav.EdgeMaxError, 1.3f);
    EXPECT_EQ(nav.TileSize, 64u);
    for (const tNavMeshTier& tier : nav.Tiers)
    {
        EXPECT_EQ(tier.MaxAgentRadius, 1.0f);
        EXPECT_EQ(tier.MaxClimbSlope, 45.0f);
    }
    // The counts are unsigned, so a sum of zero shows in one check that the five name tables start
    // empty.
    EXPECT_EQ(file.GameFlags.fCount() + file.GameEnumeratedValues.fCount() + file.GameEvents.fCount() +
                  file.KeyframeEvents.fCount() + file.AIFlags.fCount(),
              0u);
}

TEST(tProjectFile, ReadsEverySectionByItsMembersNames)
{
    tProjectFile file;
    // The children of lists and fixed arrays carry arbitrary names (p, q, x, y, e) because
    // position decides where they go, while the members inside an item are matched by name.
    ASSERT_TRUE(file.fLoad(fProject(
        "<EngineConfig>"
        "<Renderer><ShadowShaderGeneration><NormalShadowMoveSample><Enable>1</Enable>"
        "<DebugChannel>g</DebugChannel><AngleEnd>5.5</AngleEnd></NormalShadowMoveSample>"
        "<ShadowMapEstimatedNormal><Magnitude>0.5</Magnitude></ShadowMapEstimatedNormal>"
        "</ShadowShaderGeneration></Renderer>"
        "<Editor><ScreenRes> 1920\n1080 </ScreenRes><DefaultLens><fov>0.75</fov></DefaultLens></Editor>"
        "<AssetGen><MaxMipCount>9</MaxMipCount><AdditionalPluginPaths><p>plugins\\a</p><q>b</q>"
        "</AdditionalPluginPaths></AssetGen>"
        "<PathfindingSettings><NavMeshSettings><CellSize>0.5</CellSize><Tiers><x/><y><MaxAgentRadius>2"
        "</MaxAgentRadius></y><z><MaxClimbSlope>30</MaxClimbSlope></z><w><MaxAgentRadius>9</MaxAgentRadius>"
        "</w></Tiers></NavMeshSettings></PathfindingSettings>"
        "</EngineConfig>"
        "<GameEvents><e><Name>Fire</Name><Key>3</Key></e></GameEvents>"
        "<KeyframeEvents><e><Name>Step</Name></e></KeyframeEvents>"
        "<AIFlags><e><Name>Alert</Name><Key>-1</Key></e><e/></AIFlags>")));
    const tEngineConfig& config = file.EngineConfig;
    const tShadowShaderConfig& shaders = config.Renderer.ShadowShaderGeneration;
    EXPECT_EQ(shaders.NormalShadowMoveSample.Enable, 1u);
    EXPECT_EQ(shaders.NormalShadowMoveSample.DebugChannel, tStringPtr("g"));
    // The text gives this sample an AngleEnd and no AngleStart, so 20 is the default surviving
    // inside a partly filled struct.
    EXPECT_EQ(shaders.NormalShadowMoveSample.AngleStart, 20.0f);
    // 5.5, 0.5 and 0.75 are exact in binary, so the parsed floats can be compared with plain
    // equality.
    EXPECT_EQ(shaders.NormalShadowMoveSample.AngleEnd, 5.5f);
    EXPECT_EQ(shaders.ShadowMapEstimatedNormal.Magnitude, 0.5f);
    EXPECT_EQ(shaders.ShadowMapLayerCount, 4u);
    // ScreenRes holds both numbers in one element's text. The leading space and the line break
    // between 1920 and 1080 are skipped as white space.
    EXPECT_EQ(config.Editor.ScreenRes[0], 1920u);
    EXPECT_EQ(config.Editor.ScreenRes[1], 1080u);
    EXPECT_EQ(config.Editor.DefaultLens.fov, 0.75f);
    EXPECT_EQ(config.AssetGen.MaxMipCount, 9u);
    // Two paths and not three: the default "Bin" is overwritten by the first item instead of
    // staying in front of the file's own.
    ASSERT_EQ(config.AssetGen.AdditionalPluginPaths.fCount(), 2u);
    EXPECT_EQ(config.AssetGen.AdditionalPluginPaths[0], tFilePathPtr("plugins\\a"));
    EXPECT_EQ(config.AssetGen.AdditionalPluginPaths[1], tFilePathPtr("b"));
    // Tiers are a fixed array: children fill the slots in order, names unexamined, and the
    // fourth has no slot.
    const tNavMeshSettings& nav = config.PathfindingSettings.NavMeshSettings;
    EXPECT_EQ(nav.CellSize, 0.5f);
    EXPECT_EQ(nav.CellHeight, 0.2f);
    // The empty element x uses up slot 0 and leaves its defaults, which is why y's radius of 2
    // lands in slot 1.
    EXPECT_EQ(nav.Tiers[0].MaxAgentRadius, 1.0f);
    EXPECT_EQ(nav.Tiers[1].MaxAgentRadius, 2.0f);
    EXPECT_EQ(nav.Tiers[2].MaxAgentRadius, 1.0f);
    // z gives a slope and no radius, so slot 2 has 30 beside the default radius of 1; the 9 of the
    // surplus fourth child must not appear in it.
    EXPECT_EQ(nav.Tiers[2].MaxClimbSlope, 30.0f);

    ASSERT_EQ(file.GameEvents.fCount(), 1u);
    EXPECT_EQ(file.GameEvents[0].Name, "Fire");
    EXPECT_EQ(file.GameEvents[0].Key, 3u);
    ASSERT_EQ(file.KeyframeEvents.fCount(), 1u);
    EXPECT_EQ(file.KeyframeEvents[0].Key, 0xFFFFFFFFu) << "an item without a key has none";
    ASSERT_EQ(file.AIFlags.fCount(), 2u);
    // The text "-1" is accepted for an unsigned key and wraps to 0xFFFFFFFF, the value that means
    // no key.
    EXPECT_EQ(file.AIFlags[0].Key, 0xFFFFFFFFu);
    // The empty second item still makes an entry, with an empty name.
    EXPECT_EQ(file.AIFlags[1].Name, "");
}

TEST(tProjectFile, ListsTakeExactlyTheFilesItemsAndFixedArraysTheirSlots)
{
    tProjectFile file;
    ASSERT_TRUE(
        file.fLoad(fProject("<GameFlags><a><Name>Ground</Name><Key>4</Key></a><b><Name>Air</Name>"
                            "</b><c/></GameFlags>"
                            "<EngineConfig><Renderer><FarFadeSettings><a>1</a><b>2</b><c>3</c><d>4</d>"
                            "<e>5</e></FarFadeSettings><NearFadeSettings><a>7</a></NearFadeSettings>"
                            "<LenseFlares><x><Name>Sun</Name></x><y><Key>6</Key><Data><f>"
                            "<g><t>fx\\glow.png</t><p>0.5</p><s>2 3</s><c>1 0.5 0.25 1</c></g><h/>"
                            "</f></Data></y></LenseFlares></Renderer></EngineConfig>")));
    // The empty element c counts as an item, so the list has three entries and the last one is
    // nameless.
    ASSERT_EQ(file.GameFlags.fCount(), 3u);
    EXPECT_EQ(file.GameFlags[0].Name, "Ground");
    EXPECT_EQ(file.GameFlags[0].Key, 4u);
    EXPECT_EQ(file.GameFlags[2].Name, "");

    const tRendererConfig& renderer = file.EngineConfig.Renderer;
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(renderer.FarFadeSettings[i], f32(i + 1)) << "five children, four slots";
    }
    EXPECT_EQ(renderer.NearFadeSettings[0], 7.0f);
    // One child fills the first slot; the second keeps its default of 65, since a fixed array is
    // not cleared before it is read.
    EXPECT_EQ(renderer.NearFadeSettings[1], 65.0f);

    // The file's first flare is read over the default one (its key and elements stay); the
    // second is appended as a default flare, whose elements the file replaces.
    ASSERT_EQ(renderer.LenseFlares.fCount(), 2u);
    const tLenseFlare& sun = renderer.LenseFlares[0];
    EXPECT_EQ(sun.Key, 0u);
    EXPECT_EQ(sun.Name, "Sun");
    EXPECT_EQ(sun.Data.fCount(), 1u);
    const tLenseFlare* glow = file.fFindLenseFlare(6);
    ASSERT_EQ(glow, &renderer.LenseFlares[1]);
    ASSERT_EQ(glow->Data.fCount(), 2u);
    EXPECT_EQ(glow->Data[0].t, tFilePathPtr("fx\\glow.png"));
    EXPECT_EQ(glow->Data[0].p, 0.5f);
    // A vector is read like ScreenRes, from numbers separated by spaces in one text: "2 3" gives x
    // = 2 and y = 3.
    EXPECT_EQ(glow->Data[0].s, Math::tVec2f(2, 3));
    EXPECT_EQ(glow->Data[0].c, Math::tVec4f(1, 0.5f, 0.25f, 1));
    // The empty h becomes a second flare element that holds its defaults, here no texture.
    EXPECT_TRUE(glow->Data[1].t.fEmpty());

    // Read again: a list element that is present but empty empties the list; an absent one
    // keeps it.
    ASSERT_TRUE(file.fLoad(fProject("<GameFlags></GameFlags>")));
    EXPECT_EQ(file.GameFlags.fCount(), 0u);
    EXPECT_EQ(renderer.LenseFlares.fCount(), 2u);
}

TEST(tProjectFile, TextThatIsNoNumberLeavesTheMember)
{
    tProjectFile file;
    ASSERT_TRUE(file.fLoad(fProject("<EngineConfig><Renderer><BuildLOD>many</BuildLOD>"
                                    "<PointLightSizeMultiplier>x2</PointLightSizeMultiplier>"
                                    "<EnableLOD> 3 apples</EnableLOD></Renderer>"
                                    "<Editor><ScreenRes>800 tall</ScreenRes></Editor>"
                                    "<PathfindingSettings><NavMeshSettings><TileSize>99999999999</TileSize>"
                                    "</NavMeshSettings></PathfindingSettings></EngineConfig>")));
    const tRendererConfig& renderer = file.EngineConfig.Renderer;
    EXPECT_EQ(renderer.BuildLOD, 0u);
    EXPECT_EQ(renderer.PointLightSizeMultiplier, 1.0f);
    EXPECT_EQ(renderer.EnableLOD, 3u) << "extraction stops after the number";
    // "800 tall" fills the first component, then extraction fails on the word and the height stays
    // at 720. A pair can therefore be half replaced.
    EXPECT_EQ(file.EngineConfig.Editor.ScreenRes[0], 800u);
    EXPECT_EQ(file.EngineConfig.Editor.ScreenRes[1], 720u);
    // 99999999999 exceeds the 32-bit maximum of 4294967295. The failed read leaves the default of
    // 64 rather than a clamped or wrapped number.
    EXPECT_EQ(file.EngineConfig.PathfindingSettings.NavMeshSettings.TileSize, 64u) << "out of range";

    // A long list reads whole.
    std::string flags;
    for (u32 i = 0; i < 5000; ++i)
    {
        flags += "<f><Key>" + std::to_string(i) + "</Key></f>";
    }
    ASSERT_TRUE(file.fLoad(fProject("<GameFlags>" + flags + "</GameFlags>")));
    ASSERT_EQ(file.GameFlags.fCount(), 5000u);
    EXPECT_EQ(file.GameFlags[4999].Key, 4999u);
    // The keys run from 0 to 4999, so the greatest plus one is 5000.
    EXPECT_EQ(fNextFreeKey(file.GameFlags), 5000u);
}

TEST(tProjectFile, EnumeratedTypesAreFoundByNameAliasOrKey)
{
    tProjectFile file;
    ASSERT_TRUE(file.fLoad(fProject(
        "<GameEnumeratedValues>"
        "<t><Name>NavMeshModifier</Name><Key>2</Key><Values><v><Name>NavMeshSolid</Name><Key>0</Key></v>"
        "<v><Name>NavMeshCarve</Name><Key>4</Key></v><v><Name>NavMeshSlow</Name></v></Values></t>"
        "<t><Name>Other</Name><Key>7</Key><Aliases><a><Name>navmeshmodifier</Name><Key>9</Key></a>"
        "<a><Name>Old</Name><Key>11</Key><Hide>1</Hide></a></Aliases></t>"
        "</GameEnumeratedValues>")));
    ASSERT_EQ(file.GameEnumeratedValues.fCount(), 2u);
    const tEnumeratedType& modifier = file.GameEnumeratedValues[0];
    const tEnumeratedType& other = file.GameEnumeratedValues[1];
    u32 key = 0;
    // An alias equal to an earlier type's name: the earlier type, with its own key.
    EXPECT_EQ(file.fFindEnumeratedType("NAVMESHMODIFIER", &key), &modifier);
    EXPECT_EQ(key, 2u);
    // "old" differs in case from the alias "Old", the second alias of the second type. The result
    // is the owning type, but key receives the alias's 11 and not the type's 7.
    EXPECT_EQ(file.fFindEnumeratedType("old", &key), &other);
    EXPECT_EQ(key, 11u) << "the alias's key";
    EXPECT_EQ(file.fFindEnumeratedType("Other"), &other);
    EXPECT_EQ(file.fFindEnumeratedType("Missing", &key), nullptr);
    // Key 9 belongs to an alias of the second type, so the search by key covers aliases too.
    EXPECT_EQ(file.fFindEnumeratedTypeByKey(9), &other);
    EXPECT_EQ(file.fFindEnumeratedTypeByKey(2), &modifier);
    EXPECT_EQ(file.fFindEnumeratedTypeByKey(3), nullptr);
    EXPECT_EQ(other.Aliases[1].Hide, 1u);

    EXPECT_EQ(modifier.fValueIndexByName("navmeshcarve"), 1);
    // One letter short of "NavMeshCarve": the whole name must match, a prefix is not enough.
    EXPECT_EQ(modifier.fValueIndexByName("NavMeshCarv"), -1);
    EXPECT_EQ(modifier.fValueIndexByKey(4), 1);
    // NavMeshSlow has no key and so holds 0xFFFFFFFF. Searching for that value finds it at index
    // 2, so "no key" is compared like an ordinary key.
    EXPECT_EQ(modifier.fValueIndexByKey(0xFFFFFFFFu), 2);
    EXPECT_EQ(modifier.fValueIndexByKey(5), -1);
}

TEST(tProjectFile, AddedItemsTakeTheNextFreeKey)
{
    tGrowableArray<tNamedKey> keys;
    EXPECT_EQ(fNextFreeKey(keys), 0u);
    // Increased by one first, the keys become 0, 5 and 3, so the result is 5. Without the wrap of
    // -1 to 0 that entry would win as the greatest.
    for (u32 key : {0xFFFFFFFFu, 4u, 2u})
    {
        keys.fPushBack({"", key});
    }
    EXPECT_EQ(fNextFreeKey(keys), 5u);
    // Cutting the list to one item leaves just the key of -1.
    keys.fSetCount(1);
    EXPECT_EQ(fNextFreeKey(keys), 0u) << "a key of -1 counts as 0";

    tEnumeratedType type;
    type.Values.fPushBack({"a", 3});
    // The existing key is 3, so the inserted value gets 4 although it goes in front; keys follow
    // the greatest key, not the position.
    type.fAddValue("first", 0);
    // Position 99 lies past the end of two values, so the item is appended, with 5 as the next key
    // after 4.
    type.fAddValue("last", 99);
    ASSERT_EQ(type.Values.fCount(), 3u);
    EXPECT_EQ(type.Values[0].Name, "first");
    EXPECT_EQ(type.Values[0].Key, 4u);
    EXPECT_EQ(type.Values[2].Name, "last");
    EXPECT_EQ(type.Values[2].Key, 5u);

    tRendererConfig renderer;
    const tLenseFlare& added = renderer.fAddLenseFlare("Moon");
    // The default "Test" flare already holds key 0, so the added one gets 1.
    EXPECT_EQ(added.Key, 1u);
    EXPECT_EQ(added.Name, "Moon");
    EXPECT_EQ(added.Data.fCount(), 0u);
}

TEST(tProjectFile, ReadsTheRendererSettingsOverItsDefaults)
{
    tProjectFile file;
    // This reference stays in use across the three loads below, so later checks see values
    // accumulated from earlier ones.
    const tRendererConfig& renderer = file.EngineConfig.Renderer;
    EXPECT_TRUE(file.fLoad("<ekrPROJ/>")) << "the root's letter case does not matter";
    EXPECT_EQ(renderer.EnableLOD, 0u);
    EXPECT_EQ(renderer.ShadowShaderGeneration.ShadowMapLayerCount, 4u);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowDist[0], 0.55f);
    EXPECT_EQ(renderer.PointLightSizeMultiplier, 1.0f);

    EXPECT_TRUE(file.fLoad("<EkrProj><EngineConfig><Renderer>"
                           "<EnableLOD> 1</EnableLOD><enablelod>7</enablelod>"
                           "<PointLightSizeMultiplier>2.5</PointLightSizeMultiplier>"
                           "<BuildLOD/>"
                           "<ShadowRuntime><ShadowDist2>30</ShadowDist2><ShadowAmount>0.25</ShadowAmount>"
                           "</ShadowRuntime>"
                           "<ShadowShaderGeneration><ShadowMapLayerCount>9</ShadowMapLayerCount>"
                           "</ShadowShaderGeneration>"
                           "</Renderer></EngineConfig></EkrProj>"));
    EXPECT_EQ(renderer.EnableLOD, 1u) << "member names are matched exactly";
    EXPECT_EQ(renderer.BuildLOD, 0u) << "an element without text keeps the value";
    EXPECT_EQ(renderer.PointLightSizeMultiplier, 2.5f);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowDist[0], 0.55f);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowDist[2], 30.0f);
    EXPECT_EQ(renderer.ShadowRuntime.ShadowAmount, 0.25f);
    // The file asks for 9 layers, above the limit of 4, and the member ends at 4.
    EXPECT_EQ(renderer.ShadowShaderGeneration.ShadowMapLayerCount, 4u);

    // Zero layers is a valid setting: it is stored as given and not raised to one.
    EXPECT_TRUE(file.fLoad("<EkrProj><EngineConfig><Renderer><ShadowShaderGeneration>"
                           "<ShadowMapLayerCount>0</ShadowMapLayerCount>"
                           "</ShadowShaderGeneration></Renderer></EngineConfig></EkrProj>"));
    EXPECT_EQ(renderer.ShadowShaderGeneration.ShadowMapLayerCount, 0u);
}

TEST(tProjectFile, RefusesMalformedTextAndOtherRoots)
{
    // The first text breaks off with open elements; the second is well formed but has a foreign
    // root. Its EnableLOD of 1 would show up below if the content were read despite the refusal.
    for (const char* text :
         {"<EkrProj><EngineConfig>", "<Project><EngineConfig><Renderer><EnableLOD>1</EnableLOD>"
                                     "</Renderer></EngineConfig></Project>"})
    {
        tProjectFile file;
        EXPECT_FALSE(file.fLoad(text)) << text;
        EXPECT_EQ(file.EngineConfig.Renderer.EnableLOD, 0u) << text;
    }
}
} // namespace
} // namespace Ekr
