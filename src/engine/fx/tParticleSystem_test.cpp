#include "engine/fx/tParticleSystem.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/fx/tEmitterShape.hpp"
#include "engine/fx/tLoadedFx_test.hpp"
#include "engine/fx/tMeshParticleList.hpp"
#include "engine/fx/tParticleEmissionScale.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "animc/AnimCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Ekr::Effects
{
namespace
{
using Math::tVec3f;

struct tSystemSpec
{
    std::string mRate = "10";
    std::string mEnergy = "0";
    std::string mSize = "10 10";
    // Quads size by two channels, meshes by three.
    std::string mSizeType = "v2";
    std::string mLifetime = "100";
    // Particle size over the particle's age; flat 1 unless given.
    std::string mParticleSize = lip::fFlatGraph("particle", "v2", "1 1");
    std::string mOptions;
};

// One particle system with all its emission and per-particle graphs.
std::string fSystemSource(const tSystemSpec& spec, const char* name = "Puffs")
{
    return std::string("particles ") + name + " " + spec.mOptions + "\n" +
           lip::fFlatGraph("emission", "f32", spec.mRate) + lip::fFlatGraph("emission", "f32", "0") +
           lip::fFlatGraph("emission", "f32", spec.mEnergy) +
           lip::fFlatGraph("emission", spec.mSizeType, spec.mSize) +
           lip::fFlatGraph("emission", "v3", "0 0 0") + lip::fFlatGraph("emission", "v3", "0 0 0") +
           lip::fFlatGraph("emission", "v3", "1 1 1") + lip::fFlatGraph("emission", "f32", spec.mLifetime) +
           spec.mParticleSize + lip::fFlatGraph("particle", "f32", "0") +
           lip::fFlatGraph("particle", "f32", "1") + lip::fFlatGraph("particle", "v4", "1 1 1 1") +
           lip::fFlatGraph("particle", "f32", "0");
}

std::unique_ptr<lip::tLoadedFx> fCompileSystems(const std::string& body)
{
    return lip::fCompileFx("effect\nlifetime 1\n" + body);
}

const lip::tParticleSystemDef& fDef(const lip::tLoadedFx& fx, u32 index = 0)
{
    return *lip::cast<lip::tParticleSystemDef>(fx->mObjects[index].get());
}

// A system of the definition whose cursor starts from a fixed objective seed.
tRefCounterPtr<tParticleSystem> fSystem(const lip::tLoadedFx& fx, u32 seed = 7, u32 index = 0)
{
    tRandom::fSeedObjectiveRand(seed);
    return tRefCounterPtr<tParticleSystem>(new tParticleSystem(fDef(fx, index)));
}

void fStep(tParticleSystem& system, f32 dt)
{
    system.fPrepareFrame(dt);
    system.fSimulateFrame(dt);
}

f32 fHalf()
{
    return 0.5f;
}

TEST(ParticleSystem, TheCarryLosesNoParticle)
{
    tSystemSpec spec;
    spec.mRate = "12";
    const auto fx = fCompileSystems(fSystemSource(spec));
    const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
    // 12 a second at 30 frames a second: 0.4 a frame, one every 2.5 frames.
    u32 total = 0;
    for (u32 frame = 1; frame <= 90; ++frame)
    {
        system->fPrepareFrame(1.0f / 30.0f);
        EXPECT_LE(system->fToEmit(), 1u);
        total += system->fToEmit();
        if (frame % 5 == 0)
        {
            EXPECT_NEAR(static_cast<f32>(total), 0.4f * static_cast<f32>(frame), 1.0f) << frame;
        }
    }
    EXPECT_GE(total, 35u);
    EXPECT_LE(total, 36u);
}

TEST(ParticleSystem, BurstsEmitOncePerLoopScaledAboveFive)
{
    tParticleEmissionScale::fInstall(&fHalf);
    // At the emission scale of one half: 20 bursts 10; 4, and 5 itself, burst unscaled.
    for (const auto& [rate, expected] : {std::pair{"20", 10u}, std::pair{"4", 4u}, std::pair{"5", 5u}})
    {
        tSystemSpec spec;
        spec.mRate = rate;
        spec.mOptions = "flags 1";
        const auto fx = fCompileSystems(fSystemSource(spec));
        const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
        system->mDuration = 1.0f;
        fStep(*system, 0.25f);
        EXPECT_EQ(system->fToEmit(), expected) << rate;
        EXPECT_EQ(system->fList().fParticleCount(), expected);
        for (u32 i = 0; i < 3; ++i)
        {
            fStep(*system, 0.25f);
            EXPECT_EQ(system->fToEmit(), 0u) << "once per loop";
        }
        // The clock wraps past the duration: the next loop bursts again.
        fStep(*system, 0.3f);
        fStep(*system, 0.1f);
        EXPECT_EQ(system->fToEmit(), expected) << rate;
    }
    tParticleEmissionScale::fInstall(nullptr);
}

TEST(ParticleSystem, ALoopLimitStopsEmissionAndFinishesWithTheLastParticle)
{
    tSystemSpec spec;
    spec.mLifetime = "0.25";
    const auto fx = fCompileSystems(fSystemSource(spec));
    const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
    system->mDuration = 1.0f;
    system->mLoopLimit = 2;
    u32 frame = 0;
    while (system->fLoopsDone() < 2 && frame < 100)
    {
        EXPECT_TRUE(system->fEmitting());
        EXPECT_FALSE(system->fIsFinished()) << "loops are left";
        fStep(*system, 0.1f);
        ++frame;
    }
    EXPECT_NEAR(static_cast<f32>(frame), 20.0f, 1.0f) << "two loops of 1 s in steps of 0.1 s";
    EXPECT_FALSE(system->fEmitting()) << "after the second wrap";
    EXPECT_GT(system->fList().fParticleCount(), 0u);
    EXPECT_FALSE(system->fIsFinished());
    for (u32 i = 0; i < 4; ++i)
    {
        fStep(*system, 0.1f);
        EXPECT_EQ(system->fToEmit(), 0u);
    }
    EXPECT_EQ(system->fList().fTotalCount(), 0u) << "lifetimes of 0.25 s are over";
    EXPECT_TRUE(system->fIsFinished());
}

TEST(ParticleSystem, AnEmptySystemBoxesItsPosition)
{
    tSystemSpec spec;
    spec.mRate = "0";
    const auto fx = fCompileSystems(fSystemSource(spec));
    const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
    system->fMoveTo(tVec3f(5.0f, 0.0f, 0.0f));
    fStep(*system, 0.1f);
    EXPECT_EQ(system->fList().fTotalCount(), 0u);
    EXPECT_NEAR(system->fBounds().mMin.x, 4.999f, 1e-5f);
    EXPECT_NEAR(system->fBounds().mMax.x, 5.001f, 1e-5f);
    EXPECT_NEAR(system->fBounds().mMin.y, -0.001f, 1e-6f);
    EXPECT_NEAR(system->fBounds().mMax.z, 0.001f, 1e-6f);
}

TEST(ParticleSystem, FastForwardReplaysInTwentyNinthsSummedInSinglePrecision)
{
    tSystemSpec spec;
    spec.mEnergy = "1";
    spec.mOptions = "emitter 1";
    const auto fx = fCompileSystems(fSystemSource(spec));
    // 1.0 / 29 summed 29 times passes 1.0; 2.9 / 29 summed 29 times stays at or below 2.9.
    for (const auto& [target, steps] : {std::pair{1.0f, 29u}, std::pair{2.9f, 30u}})
    {
        const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
        system->mDuration = 10.0f;
        system->fFastForward(target, true);
        EXPECT_EQ(system->fSimulationSteps(), steps) << target;
        EXPECT_EQ(system->fTime(), target);
    }

    // The warm-up is the same as stepping from the seed in steps of a 29th.
    const tRefCounterPtr<tParticleSystem> warmed = fSystem(*fx, 99);
    const tRefCounterPtr<tParticleSystem> stepped = fSystem(*fx, 99);
    warmed->mDuration = stepped->mDuration = 10.0f;
    warmed->fFastForward(1.0f, true);
    for (u32 i = 0; i < 29; ++i)
    {
        fStep(*stepped, 1.0f / 29.0f);
    }
    auto& a = static_cast<tQuadParticleList&>(warmed->fList()).fMain();
    auto& b = static_cast<tQuadParticleList&>(stepped->fList()).fMain();
    ASSERT_EQ(a.fCount(), b.fCount());
    EXPECT_GT(a.fCount(), 0u);
    for (u32 i = 0; i < a.fCount(); ++i)
    {
        EXPECT_EQ(a[i].mPosition, b[i].mPosition) << i;
        EXPECT_EQ(a[i].mAge, b[i].mAge) << i;
    }
    // Once more from the seed: the same particles.
    warmed->fFastForward(1.0f, true);
    ASSERT_EQ(a.fCount(), b.fCount());
    for (u32 i = 0; i < a.fCount(); ++i)
    {
        EXPECT_EQ(a[i].mPosition, b[i].mPosition) << i;
    }
}

TEST(ParticleSystem, AnEmitterTypePastFiveKeepsTheShape)
{
    tSystemSpec spec;
    spec.mOptions = "emitter 3";
    const auto fx = fCompileSystems(fSystemSource(spec));
    const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
    ASSERT_NE(system->fShape(), nullptr);
    EXPECT_EQ(system->fShape()->fKind(), tEmitterShape::cCone);
    for (const u32 kind : {6u, 200u})
    {
        system->fSetEmitterType(kind);
        EXPECT_EQ(system->fShape()->fKind(), tEmitterShape::cCone) << kind;
    }
    system->fSetEmitterType(tEmitterShape::cCylinder);
    EXPECT_EQ(system->fShape()->fKind(), tEmitterShape::cCylinder);
    // The new shape takes the scale graph (flat 1) at once.
    EXPECT_EQ(system->fShape()->mScale, tVec3f(1.0f, 1.0f, 1.0f));
}

// Quads written into allocators on the recording device.
class ParticleQuads : public ::testing::Test
{
protected:
    ParticleQuads()
    {
        Platform::D3d11::fResetMachine();
        mDevice = new tDevice();
        mVertices = new Gfx::tGeometryBufferVRamAllocator();
        mVertices->fAllocate(*mDevice, Gfx::VertexFormats::fParticle(), 4096, Gfx::tVRamBuffer::cLockable);
        mIndices = new Gfx::tIndexBufferVRamAllocator();
        mIndices->fAllocate(*mDevice,
                            Gfx::tIndexFormat::fMake(Gfx::cIndexStorage16, Gfx::cPrimitiveTriangleList), 8192,
                            8192 / 3, Gfx::tVRamBuffer::cLockable);
    }
    ~ParticleQuads() override
    {
        mSystem.fRelease();
        mVertices.fRelease();
        mIndices.fRelease();
        mDevice.fRelease();
    }
    void fMake(const lip::tLoadedFx& fx)
    {
        mSystem = fSystem(fx);
        mSystem->fList().fInitGeometry(mVertices.fGetRawPtr(), mIndices.fGetRawPtr(), nullptr);
        mSystem->fSetMaterial(mMaterial.fGetRawPtr());
    }
    tQuadParticleList& fList() { return static_cast<tQuadParticleList&>(mSystem->fList()); }

    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<Gfx::tGeometryBufferVRamAllocator> mVertices;
    tRefCounterPtr<Gfx::tIndexBufferVRamAllocator> mIndices;
    tRefCounterPtr<Gfx::tMaterial> mMaterial{new Gfx::tMaterial()};
    tRefCounterPtr<tParticleSystem> mSystem;
};

TEST_F(ParticleQuads, AParticleAtItsLifetimeIsDrawnAtOneTwiceThenRemoved)
{
    tSystemSpec spec;
    spec.mRate = "1";
    spec.mLifetime = "1";
    spec.mOptions = "flags 1";
    // Width 10 x 0.1 = 1 times a size ramp 0 .. 1: the corner's x is the normalised age.
    spec.mParticleSize = "graph particle v2 baked\nkey 0 0 0\nkey 1 1 1\n";
    const auto fx = fCompileSystems(fSystemSource(spec));
    fMake(*fx);
    mSystem->mDuration = 100.0f;
    const f32 ages[] = {0.0f, 0.5f, 1.0f, 1.0f};
    const u32 alive[] = {1, 1, 1, 0};
    for (u32 frame = 0; frame < 4; ++frame)
    {
        fStep(*mSystem, 0.5f);
        ASSERT_TRUE(fList().fLocked()) << frame;
        ASSERT_EQ(fList().fWrittenVertices(), 4u) << frame;
        const auto& v = fList().fVertices();
        EXPECT_NEAR(v[1].mCornerX, ages[frame], 1e-4f) << frame;
        EXPECT_NEAR(v[1].mCornerY, ages[frame], 1e-4f) << frame;
        EXPECT_EQ(v[0].mCornerX, -v[1].mCornerX);
        EXPECT_EQ(v[2].mCornerY, -v[1].mCornerY);
        EXPECT_EQ(v[0].mColour, 0xFFFFFFFFu);
        EXPECT_EQ(fList().fParticleCount(), alive[frame]) << frame;
    }
    const auto& indices = fList().fIndices();
    ASSERT_GE(indices.fCount(), 6u);
    const u16 quad[] = {0, 1, 2, 2, 3, 0};
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(indices[i], quad[i]);
    }
    EXPECT_EQ(mSystem->fRenderBatch().fGetRawPtr(), fList().fGeometry().fBatch());
}

TEST_F(ParticleQuads, TheDefinitionsMaterialDrawsWithoutOneGivenInCode)
{
    tSystemSpec spec;
    const auto fx = fCompileSystems(fSystemSource(spec));
    mSystem = fSystem(*fx);
    mSystem->fList().fInitGeometry(mVertices.fGetRawPtr(), mIndices.fGetRawPtr(), nullptr);
    // animc stores the particle material: alpha blended (source alpha, inverse source alpha),
    // depth tested without depth writes, both faces drawn.
    const auto* material = dynamic_cast<Gfx::tParticleMaterial*>(mSystem->fMaterial());
    ASSERT_NE(material, nullptr);
    const u32 flags = Gfx::tRenderState::cNoCulling | Gfx::tRenderState::cBlend |
                      Gfx::tRenderState::cColorWrites | Gfx::tRenderState::cDepthTest;
    EXPECT_EQ(material->mRenderState.mFlags, flags);
    EXPECT_EQ(material->mRenderState.mSrcDstBlend, 0x32);
    EXPECT_EQ(mSystem->fRenderState().mFlags, flags);
    EXPECT_EQ(mSystem->fRenderState().mSrcDstBlend, 0x32);
    fStep(*mSystem, 0.5f);
    EXPECT_TRUE(fList().fLocked());
    EXPECT_EQ(fList().fWrittenVertices(), 4u * fList().fParticleCount());
    EXPECT_GT(fList().fParticleCount(), 0u);
    EXPECT_EQ(mSystem->fRenderBatch().fGetRawPtr(), fList().fGeometry().fBatch());
}

TEST_F(ParticleQuads, WithoutAMaterialNothingIsWrittenButParticlesLive)
{
    tSystemSpec spec;
    const auto fx = fCompileSystems(fSystemSource(spec));
    fMake(*fx);
    mSystem->fSetMaterial(nullptr);
    for (u32 i = 0; i < 5; ++i)
    {
        fStep(*mSystem, 0.5f);
    }
    EXPECT_FALSE(fList().fLocked());
    EXPECT_EQ(fList().fWrittenVertices(), 0u);
    EXPECT_GT(fList().fParticleCount(), 0u);
    EXPECT_EQ(mSystem->fRenderBatch().fGetRawPtr(), nullptr);
    EXPECT_TRUE(mSystem->fBounds().fIsValid());
}

tParticle fParticle(f32 age, f32 lifetime, f32 alpha = 1.0f)
{
    return tParticle(lifetime, age, 0.0f, 0.0f, Math::tVec2f(1.0f, 1.0f), tVec3f(age, 0.0f, 0.0f),
                     tVec3f(1.0f, 0.0f, 0.0f), Math::tVec4f(1.0f, 1.0f, 1.0f, alpha));
}

std::vector<f32> fAges(tGrowableArray<tParticle>& particles)
{
    std::vector<f32> ages;
    for (const tParticle& p : particles)
    {
        ages.push_back(p.mAge);
    }
    return ages;
}

TEST(QuadParticleList, SortsByAgeOrAlphaOnlyInModesTwoToFour)
{
    const struct
    {
        u32 mMode;
        std::vector<f32> mAges;
    } cases[] = {{0, {3, 1, 2}}, {1, {3, 1, 2}}, {2, {3, 2, 1}},
                 {3, {1, 2, 3}}, {4, {1, 2, 3}}, {5, {3, 1, 2}}};
    for (const auto& c : cases)
    {
        tRefCounterPtr<tQuadParticleList> list(new tQuadParticleList());
        // Alphas 0.2, 0.9, 0.5: most opaque first is ages 1, 2, 3.
        list->fMain().fPushBack(fParticle(3.0f, 10.0f, 0.2f));
        list->fMain().fPushBack(fParticle(1.0f, 10.0f, 0.9f));
        list->fMain().fPushBack(fParticle(2.0f, 10.0f, 0.5f));
        list->fSort(c.mMode);
        EXPECT_EQ(fAges(list->fMain()), c.mAges) << c.mMode;
    }
}

TEST(QuadParticleList, KillsRemoveExactlyTheMatches)
{
    tRefCounterPtr<tQuadParticleList> list(new tQuadParticleList());
    for (const auto& [age, life] : {std::pair{1.0f, 2.0f}, std::pair{3.0f, 2.0f}, std::pair{2.0f, 2.0f},
                                    std::pair{5.0f, 1.0f}, std::pair{0.5f, 4.0f}})
    {
        list->fMain().fPushBack(fParticle(age, life));
    }
    list->fKillExpiring(0.0f);
    std::vector<f32> ages = fAges(list->fMain());
    std::sort(ages.begin(), ages.end());
    EXPECT_EQ(ages, (std::vector<f32>{0.5f, 1.0f, 2.0f})) << "age above lifetime only";
    list->fKillShorterThan(3.0f);
    EXPECT_EQ(fAges(list->fMain()), (std::vector<f32>{0.5f}));
}

TEST(QuadParticleList, GhostsKeepQuadsWithinSixteenBitIndices)
{
    tRefCounterPtr<tQuadParticleList> list(new tQuadParticleList());
    for (u32 i = 0; i < 1000; ++i)
    {
        list->fMain().fPushBack(fParticle(2.0f, 4.0f));
    }
    // Ten ghosts a particle are due; 1000 x 5 x 16 = 80000 vertices do not fit, 64000 do.
    const f32 elapsed = 10.0f / 60.0f;
    list->fSpawnGhosts(0.5f, 60.0f, elapsed);
    ASSERT_EQ(list->fGhostCount(), 4000u);
    const tParticle& ghost = list->fGhosts()[1];
    EXPECT_EQ(ghost.mLifetime, 2.0f);
    EXPECT_EQ(ghost.mAge, 1.0f);
    EXPECT_EQ(ghost.mVelocity, tVec3f(0.0f, 0.0f, 0.0f));
    // Ghost 1 of 4 stands a quarter of the reduced elapsed time behind along the velocity.
    EXPECT_NEAR(ghost.mPosition.x, 2.0f - (elapsed - 0.1f) * 0.25f, 1e-5f);
    EXPECT_EQ(list->fTotalCount(), 5000u);
}

TEST(QuadParticleList, EmittingIntoAFullArrayCreatesNothing)
{
    tSystemSpec spec;
    const auto fx = fCompileSystems(fSystemSource(spec));
    const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
    auto& list = static_cast<tQuadParticleList&>(system->fList());
    tParticleFrameContext context;
    context.mShape = system->fShape();
    context.mGraphs = &system->fGraphs();
    context.mRandom = &system->fRandom();
    list.fSetMainLimit(3);
    list.fEmit(context, 5);
    EXPECT_EQ(list.fParticleCount(), 3u);
    const u32 cursor = system->fRandom().fCursor();
    list.fEmit(context, 5);
    EXPECT_EQ(list.fParticleCount(), 3u);
    EXPECT_EQ(system->fRandom().fCursor(), cursor) << "nothing drawn for a full array";
}

TEST(QuadParticleList, ColourWordsAreRgbaBytesTruncated)
{
    // Bytes r, g, b, a from the low end: 255, 127 (127.5 truncated), 0, 255 (2 clamped).
    EXPECT_EQ(tQuadParticleList::fColourWord(Math::tVec4f(1.0f, 0.5f, 0.0f, 2.0f)), 0xFF007FFFu);
    EXPECT_EQ(tQuadParticleList::fColourWord(Math::tVec4f(-1.0f, 0.1f, 0.999f, 0.0f)), 0x00FE1900u);
}
} // namespace
} // namespace Ekr::Effects

namespace Ekr::Effects
{
namespace
{
TEST(MeshParticleList, ParticlesSpinAboutYWithoutAnAxisAndWaitForTheirMesh)
{
    tSystemSpec spec;
    spec.mSize = "1 2 3";
    spec.mSizeType = "v3";
    spec.mParticleSize = lip::fFlatGraph("particle", "v3", "2 2 2");
    const auto fx =
        lip::fCompileFx("effect\nlifetime 1\n" + fSystemSource(spec) +
                        lip::fFlatGraph("mesh", "v3", "0 0 0") + lip::fFlatGraph("mesh", "v3", "0 0 2"));
    const tRefCounterPtr<tParticleSystem> system = fSystem(*fx);
    tRefCounterPtr<tMeshParticleList> list(new tMeshParticleList(tFilePathPtr("meshes\\none.mshb")));
    tParticleFrameContext context;
    context.mDt = 0.1f;
    context.mShape = system->fShape();
    context.mGraphs = &system->fGraphs();
    context.mRandom = &system->fRandom();
    Math::tAabbf bounds;
    bounds.fInvalidate();
    context.mBounds = &bounds;
    list->fSetMainLimit(2);
    list->fEmit(context, 5);
    ASSERT_EQ(list->fParticleCount(), 2u) << "the limit holds";
    const tMeshParticle& first = list->fMain()[0];
    EXPECT_EQ(first.mAxis, tVec3f(0.0f, 1.0f, 0.0f)) << "a zero axis spins about +Y";
    EXPECT_EQ(first.mDrift, tVec3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(first.mForward, tVec3f(0.0f, 0.0f, 1.0f));
    list->fUpdate(context);
    EXPECT_TRUE(bounds.fIsValid());
    // Sizes 1, 2 and 3 along an unscaled emitter, times the flat particle size 2.
    EXPECT_EQ(list->fMain()[0].mScale, tVec3f(2.0f, 4.0f, 6.0f));
    // No scene depot: the mesh gives no entity, the particle is skipped and kept.
    list->fPostUpdate(0.1f, *system, false);
    EXPECT_FALSE(list->fMain()[0].mEntity);
    EXPECT_EQ(list->fParticleCount(), 2u);
    list->fSort(2);
    list->fKillExpiring(1000.0f);
    EXPECT_EQ(list->fTotalCount(), 0u);
}

TEST(MeshParticleList, TintsTakeTheFlatParticleColourOnlyWhenAsked)
{
    Math::tVec4f& flat = Gfx::tSceneLightingSettings::fInstance().mFlatParticleColor;
    const Math::tVec4f saved = flat;
    flat = Math::tVec4f(0.5f, 0.25f, 1.0f, 0.5f);
    const Math::tVec4f colour(0.8f, 0.4f, 0.2f, 1.0f);
    EXPECT_EQ(tMeshParticleList::fTintOf(colour), colour) << "off by default";
    {
        tScopedDevVar apply("Renderer_MeshParticles_ApplyParticleColor", "true");
        EXPECT_EQ(tMeshParticleList::fTintOf(colour), Math::tVec4f(0.4f, 0.1f, 0.2f, 0.5f));
    }
    flat = saved;
}
} // namespace
} // namespace Ekr::Effects
