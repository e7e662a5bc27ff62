/*
 * Tests effect files from bytes to running entities. One group builds an image by hand with
 * fBuildEffect and checks loading, bounds and the refusal of single corrupted fields; another
 * compiles text sources and checks the loaded values or the error message. Two tests load mutated
 * copies of compiled effects and then sample or play whatever was accepted. A tLoadedFx holds each
 * image, and its result has to be checked before the effect is read. The subresource hook is
 * called by hand where a test needs the grown bounds.
 */
#include "engine/fx/tFxFile.hpp"

#include "engine/fx/tFxAnimatedLight.hpp"
#include "engine/fx/tFxMeshSystem.hpp"
#include "engine/fx/tLoadedFx_test.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/fx/tParticleSystem.hpp"

#include "engine/fx/tAnimatedLightDef.hpp"
#include "engine/fx/tEffectRefEntityDef.hpp"
#include "engine/fx/tMeshSystemDef.hpp"
#include "engine/fx/tParticleAttractorDef.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "animc/AnimCompiler.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Ekr::lip
{
namespace
{

// Where a fixture's fields lie, for the corruptions.
struct tFxOffsets
{
    // Start of the pointer array; entry i lies at mObjects + 4 * i.
    u32 mObjects = 0;
    // Start of the particle system's record, where its class id lies. The graph and material
    // offsets below also point at the start of their records.
    u32 mParticles = 0;
    u32 mGraph = 0;
    u32 mMaterial = 0;
};

void fWriteBox(ImageWriter& writer, u32 def, Math::tVec3f min, Math::tVec3f max)
{
    writer.fWrite<Math::tVec3f>(def + offsetof(tEntityDef, mBounds), min);
    // The maximum follows the minimum, whose three floats take 12 bytes.
    writer.fWrite<Math::tVec3f>(def + offsetof(tEntityDef, mBounds) + 12, max);
}

// An effect of 2.5 s whose stored box is (-1, -1, -1) .. (1, 1, 1), holding: a particle system
// (box (0, 0, 0) .. (3, 1, 1), named "Sparks", one emission graph, a particle material), a mesh system with an
// empty box, an attractor far away, a null entry and a light (box (0, -5, 0) .. (0, 0, 0)).
std::vector<u8> fBuildEffect(tFxOffsets* offsets = nullptr)
{
    ImageWriter writer;
    const u32 root = writer.fRoot<tFxFile>();
    writer.fFileHeader(Rtti::FixedId::tFxFile, cFxFileVersion);
    writer.fWrite<f32>(root + offsetof(tFxFile, mLifetime), 2.5f);
    // Equal to 4, the number the loading test expects in mFlags.
    writer.fWrite<u32>(root + offsetof(tFxFile, mFlags), tFxFile::cFlagRandomStart);
    writer.fWrite<Math::tVec3f>(root + offsetof(tFxFile, mBounds), {-1.0f, -1.0f, -1.0f});
    writer.fWrite<Math::tVec3f>(root + offsetof(tFxFile, mBounds) + 12, {1.0f, 1.0f, 1.0f});
    // Five pointers of 4 bytes each. The one at objects + 12 is not written anywhere below and is
    // the null entry.
    const u32 objects = writer.fArray<Ptr<tEntityDef>>(root + offsetof(tFxFile, mObjects), 5);

    const u32 particles = writer.fRecords<tParticleSystemDef>();
    writer.fPoint(objects, particles);
    fWriteBox(writer, particles, {0.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 1.0f});
    writer.fPoint(particles + offsetof(tParticleSystemDef, mParticleSystemName),
                  writer.fStringEntry("Sparks"));
    // The array sits inside the nested state, so the offset of mState and the offset within the
    // state are added.
    const u32 emission =
        writer.fArray<Ptr<tBinaryGraph>>(particles + offsetof(tParticleSystemDef, mState) +
                                             offsetof(tBinaryParticleSystemState, mEmissionGraphs),
                                         1);
    const u32 graph = writer.fRecords<tBinaryF32Graph>();
    writer.fPoint(emission, graph);
    const u32 keys = writer.fArray<QuantizedVector<1>>(graph + 32, 2);
    // Key 0 stays zero and key 1 gets the largest 16-bit value. With the 10 written below and
    // interpolation on, the graph runs from 0 to 10, which is why a sample at 0.5 must give 5.
    writer.fWrite<u16>(keys + 2, 65535);
    writer.fWrite<f32>(graph + 44, 10.0f);
    writer.fWrite<u16>(graph + offsetof(lip::tBinaryGraph, mUseLerp), 1);
    const u32 material = writer.fRecords<tParticleMaterial>();
    writer.fPoint(particles + offsetof(tParticleSystemDef, mMaterial), material);

    const u32 mesh = writer.fRecords<tMeshSystemDef>();
    writer.fPoint(objects + 4, mesh);
    // Empty because the minimum x of 1 lies above the maximum x of 0. Its y and z reach 2, so the
    // grown bounds would show it if it were counted by mistake.
    fWriteBox(writer, mesh, {1.0f, 1.0f, 1.0f}, {0.0f, 2.0f, 2.0f});
    const u32 attractor = writer.fRecords<tParticleAttractorDef>();
    writer.fPoint(objects + 8, attractor);
    // This box is valid and far outside the others, so only the attractor's lack of geometry can
    // keep it out of the bounds.
    fWriteBox(writer, attractor, {-10.0f, -10.0f, -10.0f}, {-9.0f, -9.0f, -9.0f});
    const u32 light = writer.fRecords<tAnimatedLightDef>();
    writer.fPoint(objects + 16, light);
    // Flat in x and z but not empty, as no maximum lies below its minimum, so the light still
    // counts.
    fWriteBox(writer, light, {0.0f, -5.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // Only the corruption test needs the offsets; the others pass nothing.
    if (offsets != nullptr)
    {
        *offsets = {objects, particles, graph, material};
    }
    return writer.fFinish();
}

// Fixes the ids and sizes that stored images depend on: a changed member or class name that alters
// either would stop existing files from matching.
TEST(FxFile, EveryClassAnEffectHoldsIsRegisteredAsADefinition)
{
    const struct
    {
        const Rtti::tClassDescriptor& mClass;
        Rtti::tClassId mId;
        u32 mSize;
    } classes[] = {
        {Rtti::fDescriptorOf<tAnimatedLightDef>(), 0xbb7acd8e, 256},
        {Rtti::fDescriptorOf<tMeshSystemDef>(), 0x02ae8074, 192},
        {Rtti::fDescriptorOf<tParticleAttractorDef>(), 0x6d33c597, 228},
        {Rtti::fDescriptorOf<tParticleSystemDef>(), 0x2d7450a8, 272},
        {Rtti::fDescriptorOf<tEffectRefEntityDef>(), 0x7cf40c88, 200},
    };
    // The class name is added to each message, because one loop covers all the classes.
    for (const auto& c : classes)
    {
        EXPECT_EQ(c.mClass.fClassId(), c.mId) << c.mClass.mName;
        EXPECT_EQ(c.mClass.mSize, c.mSize) << c.mClass.mName;
        EXPECT_TRUE(c.mClass.fIsA(Rtti::fDescriptorOf<tEntityDef>())) << c.mClass.mName;
        // A descriptor alone is not enough. The loader finds a record by its id, so the class must
        // also be in the table, which the static registration has filled by now.
        EXPECT_NE(Rtti::fFindRecordClass(c.mId), nullptr) << c.mClass.mName;
    }
    EXPECT_EQ(Rtti::fDescriptorOf<tFxFile>().mSize, 136u);
    EXPECT_NE(Rtti::fFindRecordClass(0x0d00a932), nullptr);
}

TEST(FxFile, LoadsWithItsDefinitionsAndGraphs)
{
    const tLoadedFx fx(fBuildEffect());
    // ASSERT, not EXPECT, since the lines below read through the loaded file.
    ASSERT_EQ(fx.fResult(), tLoadResult::cOk);
    EXPECT_EQ(fx->mLifetime, 2.5f);
    EXPECT_EQ(fx->mFlags, 4u);
    ASSERT_EQ(fx->mObjects.fCount(), 5u);
    // The null entry keeps its place in the array, so the light is still at index 4.
    EXPECT_EQ(fx->mObjects[3].get(), nullptr);
    const tParticleSystemDef* particles = cast<tParticleSystemDef>(fx->mObjects[0].get());
    ASSERT_NE(particles, nullptr);
    // cast must refuse a wrong type as well as accept the right one, or the checks around it would
    // prove nothing.
    EXPECT_EQ(cast<tMeshSystemDef>(fx->mObjects[0].get()), nullptr);
    EXPECT_NE(cast<tMeshSystemDef>(fx->mObjects[1].get()), nullptr);
    EXPECT_NE(cast<tParticleAttractorDef>(fx->mObjects[2].get()), nullptr);
    EXPECT_NE(cast<tAnimatedLightDef>(fx->mObjects[4].get()), nullptr);
    // Names are compared by string id, so the text in the file and the one made here must lead to
    // the same id.
    EXPECT_EQ(particles->mParticleSystemName.get()->fStringId(), tStringPtr("Sparks").fId());
    ASSERT_EQ(particles->mState.mEmissionGraphs.fCount(), 1u);
    const tBinaryF32Graph* graph = cast<tBinaryF32Graph>(particles->mState.mEmissionGraphs[0].get());
    ASSERT_NE(graph, nullptr);
    tRandom random;
    // Halfway between the keys 0 and 10. The graph has no random range, so the unseeded generator
    // does not affect the result.
    EXPECT_EQ(graph->base.fSample(random, 0.5f).x, 5.0f);
}

// The stored box is -1 to 1 on each axis. The particle system raises the maximum x to 3 and the
// light lowers the minimum y to -5; counting the attractor would bring -10, and counting the mesh
// a maximum y of 2.
TEST(FxFile, BoundsGrowByTheDefinitionsThatShowSomethingOnceAllLoaded)
{
    const struct
    {
        bool mAllLoaded;
        Math::tVec3f mMin;
        Math::tVec3f mMax;
    } cases[] = {
        // The particle system and the light; not the empty mesh box nor the attractor.
        {true, {-1.0f, -5.0f, -1.0f}, {3.0f, 1.0f, 1.0f}},
        {false, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        // Loaded anew for each case, because the hook grows the box in place and the first case
        // would otherwise show up in the second.
        const tLoadedFx fx(fBuildEffect());
        ASSERT_EQ(fx.fResult(), tLoadResult::cOk);
        // The hook is called directly with the outcome under test, so neither success nor failure
        // needs a real subresource.
        fFileOps(fx.fBase())->mOnSubResourcesDone(fx.fBase(), nullptr, c.mAllLoaded);
        EXPECT_EQ(fx->mBounds.mMin, c.mMin) << c.mAllLoaded;
        EXPECT_EQ(fx->mBounds.mMax, c.mMax) << c.mAllLoaded;
    }
}

// Each case overwrites one 4-byte field of a valid image and names the exact result expected, so a
// refusal for some other reason also fails the test. Version 6 is one below the only version
// accepted, and 0x10000000 is far past the end of this small image both as an offset and as a
// count.
TEST(FxFile, RefusesWhatItCannotRead)
{
    tFxOffsets at;
    const std::vector<u8> bytes = fBuildEffect(&at);
    const struct
    {
        const char* mWhat;
        u32 mField;
        u32 mValue;
        tLoadResult mExpected;
    } corruptions[] = {
        {"an older version", offsetof(tBinaryFileBase, mVersion), 6, tLoadResult::cBadHeader},
        {"another file type", offsetof(tBinaryFileBase, mFileType), Rtti::FixedId::tMotionMapFile,
         tLoadResult::cBadHeader},
        {"a graph where a definition belongs", at.mParticles, Rtti::FixedId::tBinaryF32Graph,
         tLoadResult::cBadClassId},
        {"a definition where a graph belongs", at.mGraph, Rtti::FixedId::tMeshSystemDef,
         tLoadResult::cBadClassId},
        {"a graph where a material belongs", at.mMaterial, Rtti::FixedId::tBinaryF32Graph,
         tLoadResult::cBadClassId},
        {"a material outside the file",
         at.mParticles + static_cast<u32>(offsetof(tParticleSystemDef, mMaterial)), 0x10000000,
         tLoadResult::cOutOfBounds},
        {"a count past the end", offsetof(tFxFile, mObjects) + 4, 0x10000000, tLoadResult::cOutOfBounds},
    };
    for (const auto& c : corruptions)
    {
        // A new copy each time, so that a case holds its own corruption and none of the earlier
        // ones.
        std::vector<u8> corrupt = bytes;
        // memcpy because the field is a place in a byte buffer, not an object of type u32.
        std::memcpy(corrupt.data() + c.mField, &c.mValue, 4);
        const tLoadedFx fx(corrupt);
        EXPECT_EQ(fx.fResult(), c.mExpected) << c.mWhat;
    }
}

// Covers both directions, a path that already has the wanted ending and paths with neither ending.
// ".fx" is the start of both endings but matches neither.
TEST(FxFile, PathsSwapBetweenSourceAndCompiled)
{
    EXPECT_TRUE(fIsFxPath("effects\\spark.fxml"));
    EXPECT_TRUE(fIsFxPath("effects\\spark.fxb"));
    EXPECT_FALSE(fIsFxPath("effects\\spark.fx"));
    EXPECT_EQ(fFxCompiledPath("effects\\spark.fxml"), "effects\\spark.fxb");
    EXPECT_EQ(fFxSourcePath("effects\\spark.fxb"), "effects\\spark.fxml");
    EXPECT_EQ(fFxCompiledPath("effects\\spark.fxb"), "effects\\spark.fxb");
    EXPECT_EQ(fFxSourcePath("effects\\spark.momapb"), "effects\\spark.momapb");
}
// Three definitions: particles with an emission ramp and a random two-channel graph, an
// attractor and a light.
constexpr const char* cEffectSource = "effect\n"
                                      "lifetime 2.5\n"
                                      "randomstart\n"
                                      "particles Sparks emitter 1 sort 3 localspace box 0 0 0 3 1 1\n"
                                      "graph emission f32\n"
                                      "key 0 0\n"
                                      "key 1 10\n"
                                      "graph particle v2 random\n"
                                      "key 0 1 10 random 0.5 1.5\n"
                                      "key 1 1 10 random 0.5 1.5\n"
                                      "attractor Pull type 1 id 7 box -10 -10 -10 -9 -9 -9\n"
                                      "light box 0 -5 0 0 0 0  # a glow below\n"
                                      "graph graphs v3 step\n"
                                      "key 0 1 0 0\n"
                                      "key 1 0 1 0 random 0.25 0.25\n";

// Follows cEffectSource through the compiler and the loader. The values checked below can be read
// off the source text, so a change there needs a matching change here.
TEST(FxFile, CompiledSourcesLoadWithTheirGraphs)
{
    std::vector<u8> bytes;
    std::string error;
    // The compiler's own message is printed on failure, as it names the faulty source line.
    ASSERT_TRUE(Tools::fCompileAnimSource(cEffectSource, bytes, error)) << error;
    const tLoadedFx fx(bytes);
    ASSERT_EQ(fx.fResult(), tLoadResult::cOk);
    EXPECT_EQ(fx->mLifetime, 2.5f);
    EXPECT_EQ(fx->mFlags, tFxFile::cFlagRandomStart);
    // The compiler stores no union of the definitions' boxes; the hook called at the end of the
    // test makes it.
    EXPECT_FALSE(fx->mBounds.fIsValid()) << "empty until the definitions grow it";
    ASSERT_EQ(fx->mObjects.fCount(), 3u);

    const tParticleSystemDef* particles = cast<tParticleSystemDef>(fx->mObjects[0].get());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->mParticleSystemName.get()->fStringId(), tStringPtr("Sparks").fId());
    EXPECT_EQ(particles->mEmitterType, 1u);
    EXPECT_EQ(particles->mSortMode, 3u);
    EXPECT_EQ(particles->mLocalSpace, 1u);
    // The source gives no placement, so the matrix must be the identity. The 48 bytes are its
    // twelve floats, compared bit for bit.
    EXPECT_EQ(std::memcmp(&particles->base.mObjectToLocal, &Math::tMat3f::cIdentity, 48), 0);
    ASSERT_EQ(particles->mState.mEmissionGraphs.fCount(), 1u);
    ASSERT_EQ(particles->mState.mPerParticleGraphs.fCount(), 1u);
    // The source has no mesh graphs, and the two it does have must land in the lists named on
    // their "graph" lines.
    EXPECT_EQ(particles->mState.mMeshGraphs.fCount(), 0u);
    // A fixed seed makes the random graph below give the same sample in every run.
    tRandom random(9);
    const tBinaryF32Graph* ramp = cast<tBinaryF32Graph>(particles->mState.mEmissionGraphs[0].get());
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->base.fSample(random, 0.5f).x, 5.0f);
    const tBinaryV2Graph* pair = cast<tBinaryV2Graph>(particles->mState.mPerParticleGraphs[0].get());
    ASSERT_NE(pair, nullptr);
    // Both keys hold (1, 10) with a random range of 0.5 to 1.5, so the time does not matter. One
    // offset added to both channels leaves the difference at 9 and puts x between 1.5 and 2.5;
    // separate offsets would change the difference.
    const Math::tVec2f sample = pair->base.fSample(random, 0.3f);
    EXPECT_EQ(sample.y - sample.x, 9.0f) << "one offset for both channels";
    EXPECT_GE(sample.x, 1.5f);
    EXPECT_LT(sample.x, 2.5f);

    const tParticleAttractorDef* attractor = cast<tParticleAttractorDef>(fx->mObjects[1].get());
    ASSERT_NE(attractor, nullptr);
    EXPECT_EQ(attractor->mBinaryData.mType, 1u);
    EXPECT_EQ(attractor->mBinaryData.mId, 7u);
    EXPECT_EQ(attractor->mAttractorName.get()->fStringId(), tStringPtr("Pull").fId());

    const tAnimatedLightDef* light = cast<tAnimatedLightDef>(fx->mObjects[2].get());
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->mBinaryData.mGraphs.fCount(), 1u);
    const tBinaryV3Graph* glow = cast<tBinaryV3Graph>(light->mBinaryData.mGraphs[0].get());
    ASSERT_NE(glow, nullptr);
    // The two times lie just before and at the switch. A step graph goes straight from key 0's 0
    // to key 1's 1, where an interpolating graph would give something in between.
    EXPECT_EQ(glow->base.fSample(random, 0.2f).y, 0.0f) << "before the step";
    EXPECT_EQ(glow->base.fSample(random, 0.25f).y, 1.0f) << "from the step on";

    // The box starts empty, so the result is just the union of (0, 0, 0) .. (3, 1, 1) and (0, -5,
    // 0) .. (0, 0, 0). The attractor's box at -10 stays out.
    fFileOps(fx.fBase())->mOnSubResourcesDone(fx.fBase(), nullptr, true);
    EXPECT_EQ(fx->mBounds.mMin, Math::tVec3f(0.0f, -5.0f, 0.0f));
    EXPECT_EQ(fx->mBounds.mMax, Math::tVec3f(3.0f, 1.0f, 1.0f));
}

// Samples every graph of a list at both ends and between.
template <typename tGraphs>
void fSampleAll(const tGraphs& graphs, tRandom& random)
{
    // A template, so that it takes whichever array type a definition uses for its graphs.
    for (const Ptr<tBinaryGraph>& pointer : graphs)
    {
        const tBinaryGraph* graph = pointer.get();
        for (const f32 t : {0.0f, 0.37f, 1.0f})
        {
            // The list holds base pointers while each kind samples to its own value type, so the
            // kind has to be found first. The results are dropped: what is tested is that sampling
            // reads only inside the image.
            if (const auto* one = cast<tBinaryF32Graph>(graph))
            {
                one->base.fSample(random, t);
            }
            else if (const auto* two = cast<tBinaryV2Graph>(graph))
            {
                two->base.fSample(random, t);
            }
            else if (const auto* three = cast<tBinaryV3Graph>(graph))
            {
                three->base.fSample(random, t);
            }
            else if (const auto* four = cast<tBinaryV4Graph>(graph))
            {
                four->base.fSample(random, t);
            }
        }
    }
}

// Mutated copies of a compiled effect are refused, or load and sample their graphs without
// reading outside the image (key and random counts that disagree included).
TEST(FxFile, MutatedFilesLoadOrAreRefusedCleanly)
{
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(Tools::fCompileAnimSource(cEffectSource, bytes, error)) << error;
    u32 loaded = 0;
    // The seed alone decides the mutation, so a failing copy can be made again from its number.
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        const tLoadedFx fx(fMutatedCopy(bytes, seed));
        // A refusal is a valid outcome here; only accepted files go on to be used.
        if (fx.fResult() != tLoadResult::cOk)
        {
            continue;
        }
        ++loaded;
        // Run on accepted files too, because the hook reads bounds that the mutation may have
        // changed.
        fFileOps(fx.fBase())->mOnSubResourcesDone(fx.fBase(), nullptr, true);
        tRandom random(seed);
        // The type of each object is looked up again instead of assumed from the source order, as
        // a mutation can change what an entry points to.
        for (const Ptr<tEntityDef>& object : fx->mObjects)
        {
            if (const auto* particles = cast<tParticleSystemDef>(object.get()))
            {
                fSampleAll(particles->mState.mEmissionGraphs, random);
                fSampleAll(particles->mState.mPerParticleGraphs, random);
            }
            else if (const auto* attractor = cast<tParticleAttractorDef>(object.get()))
            {
                fSampleAll(attractor->mBinaryData.mGraphs, random);
            }
            else if (const auto* light = cast<tAnimatedLightDef>(object.get()))
            {
                fSampleAll(light->mBinaryData.mGraphs, random);
            }
        }
    }
    // Without this the test would also pass if each copy were refused and no graph were ever
    // sampled.
    EXPECT_GT(loaded, 0u) << "some mutations leave a loadable file";
}

// Every kind of definition with graphs of every kind, for the run-time fuzzing below.
constexpr const char* cFullEffectSource =
    "effect\n"
    "lifetime 1\n"
    "particles Sparks emitter 2 sort 4 flags 127 ghosts 30 0.5\n"
    "graph emission f32 baked range 0 2\nkey 0 30\nkey 1 5\n"
    "graph emission f32 baked\nkey 0 1\n"
    "graph emission f32 baked\nkey 0 2\nkey 1 1\n"
    "graph emission v2 baked hold\nkey 0 1 1\nkey 0.5 2 2\n"
    "graph emission v3 baked\nkey 0 0 1 0\nkey 1 0 2 0\n"
    "graph emission v3 baked\nkey 0 0 0 0\nkey 1 90 45 10\n"
    "graph emission v3 baked\nkey 0 1 1 1\nkey 1 2 2 2\n"
    "graph emission f32 baked\nkey 0 0.5\nkey 1 0.25\n"
    "graph particle v2 baked\nkey 0 1 1\nkey 1 0 0\n"
    "graph particle f32 baked\nkey 0 1\n"
    "graph particle f32 baked\nkey 0 1\nkey 1 0\n"
    "graph particle v4 baked range 0 0.1\nkey 0 1 0 0 1\nkey 1 0 0 1 0\n"
    "graph particle f32 baked\nkey 0 0\nkey 1 1\n"
    "attractor Pull type 3 id 7 inradius direction\n"
    "graph graphs f32 baked\nkey 0 1\nkey 1 2\n"
    "graph graphs f32 baked\nkey 0 3\n"
    "graph graphs f32 baked\nkey 0 1\n"
    "graph graphs v3 baked\nkey 0 0 1 0\n"
    "mesh Rocks meshes\\\\rock.mshml emitter 4 flags 7\n"
    "graph graphs f32 baked\nkey 0 20\n"
    "light\n"
    "graph graphs v3 baked\nkey 0 1 0.5 0\n"
    "graph graphs f32 baked\nkey 0 2\nkey 1 0\n"
    "graph graphs f32 baked\nkey 0 1\n"
    "graph graphs f32 baked\nkey 0 4\n";

// Mutated copies of a full effect that still load spawn their entities, which play a second
// of frames without reading outside the image (hostile counts, kinds, rates and lifetimes).
TEST(FxFile, MutatedEffectsPlayCleanly)
{
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(Tools::fCompileAnimSource(cFullEffectSource, bytes, error)) << error;
    u32 played = 0;
    for (u32 seed = 0; seed <= 200; ++seed)
    {
        // Seed 0 plays the unchanged effect, which gives the exact counts checked further down. fx
        // is declared before the parent and the attractor list, so it is destroyed after them and
        // the image outlives the entities made from it.
        const tLoadedFx fx(seed == 0 ? bytes : fMutatedCopy(bytes, seed));
        if (fx.fResult() != tLoadResult::cOk)
        {
            continue;
        }
        ++played;
        // The counted pointer owns the parent; the request only borrows it as a raw pointer.
        const tRefCounterPtr<tEntity> parent(new tEntity());
        tSpawnRequest request;
        request.mParent = parent.fGetRawPtr();
        fSpawnAll(*fx, request);
        Effects::tAttractorList attractors;
        // A pass of its own, because the systems need the complete list. In the source the
        // attractor comes after the particle system, so a single pass would hand that system an
        // empty list.
        parent->fForEachChild(
            [&attractors](tEntity& child)
            {
                if (auto* attractor = fLogicCast<Effects::tParticleAttractor>(&child))
                {
                    attractors.fPushBack(tRefCounterPtr<Effects::tParticleAttractor>(attractor));
                }
            });
        parent->fForEachChild(
            [&attractors](tEntity& child)
            {
                if (auto* system = fLogicCast<Effects::tParticleSystem>(&child))
                {
                    system->fSetAttractors(attractors);
                    system->fFastForward(0.4f, true);
                    // 20 frames of 0.05 make up one second, the lifetime set in the source. Each
                    // frame is prepared before it is simulated.
                    for (u32 frame = 0; frame < 20; ++frame)
                    {
                        system->fPrepareFrame(0.05f);
                        system->fSimulateFrame(0.05f);
                    }
                    // Mutated rates and lifetimes may ask for any number of particles, so the cap
                    // is checked after the last frame.
                    EXPECT_LE(system->fList().fParticleCount(), Effects::tParticleList::cMaxParticles);
                }
                else if (auto* attractor = fLogicCast<Effects::tParticleAttractor>(&child))
                {
                    attractor->fSample(0.3f);
                }
                else if (auto* light = fLogicCast<Effects::tFxAnimatedLight>(&child))
                {
                    light->fSample(0.7f);
                }
                else if (auto* mesh = fLogicCast<Effects::tFxMeshSystem>(&child))
                {
                    mesh->fSetAttractors(attractors);
                    // The count for one step must stay within its cap even when the mutated rate
                    // is huge.
                    EXPECT_LE(mesh->fTakeEmitCount(0.05f), Effects::tFxMeshSystem::cMaxEmitPerStep);
                    mesh->fEffectsStep(0.05f);
                }
            });
        // Only the unchanged effect has known contents: one particle system, attractor, mesh
        // system and light. A mutation may remove or retype some of them.
        if (seed == 0)
        {
            EXPECT_EQ(parent->fChildCount(), 4u);
            EXPECT_EQ(attractors.fCount(), 1u);
        }
        // The children go before the next seed loads, while the image they were spawned from is
        // still there.
        parent->fClearChildren();
    }
    // Seed 0 counts as one, so a total above 1 shows that at least one mutated copy was played.
    EXPECT_GT(played, 1u) << "some mutations leave a loadable file";
}

// Lines are counted from 1, with "effect" as the first, so an error in the line right after it
// starts with "2:". The messages are compared whole, which makes their wording part of what is
// tested.
TEST(FxFile, FaultySourcesNameTheirLine)
{
    const struct
    {
        const char* mSource;
        const char* mError;
    } cases[] = {
        {"effect\ngraph emission f32\n", "2: a graph belongs to a definition"},
        {"effect\nlight\nkey 0 1\n", "3: a key belongs to a graph"},
        {"effect\nparticles P\ngraph graphs f32\n",
         "3: a particle system's graphs go to 'emission', 'particle' or 'mesh'"},
        {"effect\nlight\ngraph graphs v5\n", "3: 'v5' is no graph type (f32, v2, v3 or v4)"},
        {"effect\nlight\ngraph graphs v2\nkey 0.5 1\n", "4: 'key' needs a time and 2 value(s)"},
        {"effect\nlight\ngraph graphs f32\nkey 1.5 1\n", "4: a key's time lies from 0 to 1"},
        {"effect\nparticles P emitter 9\n", "2: 'emitter' takes a whole number from 0 to 5"},
        {"effect\nlight\nlifetime 2\n", "3: 'lifetime' comes before the first definition"},
        {"effect\nmesh M\n", "2: 'mesh' needs a name and a mesh path"},
    };
    for (const auto& c : cases)
    {
        std::vector<u8> bytes;
        std::string error;
        // The return value and the message are checked separately, as a caller relies on false to
        // know that the bytes are not to be used.
        EXPECT_FALSE(Tools::fCompileAnimSource(c.mSource, bytes, error)) << c.mSource;
        EXPECT_EQ(error, c.mError);
    }
}
} // namespace
} // namespace Ekr::lip
