/*
 * Checks the lens flare canvas against a real scene graph, a camera at the origin and one light
 * ten units ahead of it. The fixture wires canvas, light and viewport together. The tests then
 * move the light or add a wall, call fUpdate with a time step and read back alpha, visibility and
 * sprite positions. Occlusion is also checked directly through the static fOccluded, on scenes
 * built for one case each. The ray set filter is static state, so the fixture sets it on
 * construction and puts it back on destruction.
 */
#include "engine/fx/tLenseFlareCanvas.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Gui
{
namespace
{
using Math::tVec3f;

// A wall across the line of sight that answers its ray test with a set fraction.
class tWall : public tSpatialEntity
{
public:
    // The box spans z 4 to 6 and 5 units to each side, so the segment from the origin to the light
    // at (0, 0, 10) passes through it.
    explicit tWall(f32 fraction)
        : tSpatialEntity(Math::tAabbf(tVec3f(-5, -5, 4), tVec3f(5, 5, 6)), 0xFFFF), mFraction(fraction)
    {
    }
    s32 fSpatialSetIndex() const override { return 0; }
    // The ray is ignored: whatever the geometry, the answer is the fraction given at construction,
    // which lets a test report hits before, on and past the segment.
    void fRayCast(const Math::tRayf&, tRayCastHit& hit) override { hit.mFraction = mFraction; }
    f32 mFraction;
};

class LenseFlareCanvas : public ::testing::Test
{
protected:
    LenseFlareCanvas() : mScene(new tSceneGraph(new tLogicThreadPool(0)))
    {
        mScene->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 4);
        // Set 0 is the one tWall names in fSpatialSetIndex; the two have to agree for the walls to
        // be asked.
        tEntityQueryFilter::fSetRaySets(0, -1, -1);
        // At the origin looking along +z: a light at (0, 0, 10) projects onto the centre.
        Gfx::tTripod tripod;
        tripod.mEye = tVec3f(0, 0, 0);
        tripod.mLookAt = tVec3f(0, 0, 1);
        tripod.mUp = tVec3f(0, 1, 0);
        mViewport->fSetCamera(
            Gfx::tCamera(Gfx::tLens::fPerspective(0.1f, 100.0f, 16.0f / 9.0f, 1.0f), tripod));
        mLight->fAttachAndSpawn(&mScene->fRootEntity());
        mLight->fMoveTo(tVec3f(0, 0, 10));
        mCanvas->fSetLight(mLight.fGetRawPtr());
        mCanvas->fSetViewport(mViewport.fGetRawPtr());
    }
    // The sets are static and outlive the fixture, so they go back to -1 here, or the next test in
    // the process would inherit them.
    ~LenseFlareCanvas() override { tEntityQueryFilter::fSetRaySets(-1, -1, -1); }

    // The local reference ends with this function; from then on the wall lives through the scene
    // it was spawned into.
    static void fAddWall(tSceneGraph& scene, f32 fraction)
    {
        tRefCounterPtr<tWall> wall(new tWall(fraction));
        wall->fAttachAndSpawn(&scene.fRootEntity());
    }

    tRefCounterPtr<tSceneGraph> mScene;
    tRefCounterPtr<Gfx::tViewport> mViewport{new Gfx::tViewport(0, nullptr)};
    tRefCounterPtr<tSpatialEntity> mLight{
        new tSpatialEntity(Math::tAabbf(tVec3f(-0.1f), tVec3f(0.1f)), 0xFFFF)};
    // Declared last and so destroyed first, while the light and viewport it was given as raw
    // pointers are still held by the members above.
    tRefCounterPtr<tLenseFlareCanvas> mCanvas{new tLenseFlareCanvas()};
};
} // namespace

TEST_F(LenseFlareCanvas, FadesInWhenSeenAndOutBehindTheCamera)
{
    // The default rate 4 a second: a quarter of a second from nothing to full and back.
    mCanvas->fUpdate(0.125f);
    EXPECT_FLOAT_EQ(mCanvas->fFlareAlpha(), 0.5f);
    EXPECT_FALSE(mCanvas->fInvisible());
    mCanvas->fUpdate(0.125f);
    EXPECT_FLOAT_EQ(mCanvas->fFlareAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(mCanvas->fAlpha(), 1.0f);

    // Behind the camera the flare fades at the same rate instead of vanishing: 1 - 4 x 0.125 = 0.5
    // after the first step and 0 after the second.
    mLight->fMoveTo(tVec3f(0, 0, -10));
    mCanvas->fUpdate(0.125f);
    EXPECT_FLOAT_EQ(mCanvas->fFlareAlpha(), 0.5f);
    mCanvas->fUpdate(0.125f);
    EXPECT_FLOAT_EQ(mCanvas->fFlareAlpha(), 0.0f);
    EXPECT_TRUE(mCanvas->fInvisible());

    // Without a light nothing happens.
    mCanvas->fSetLight(nullptr);
    EXPECT_FALSE(mCanvas->fUpdate(1.0f));
}

TEST_F(LenseFlareCanvas, AHitOnTheSegmentOccludesTheLight)
{
    const struct
    {
        // Both ends of the segment count as hits, 0 at the eye and 1 at the light; 1.01 lies past
        // the light and -0.5 behind the eye, so neither hides it.
        f32 mFraction;
        bool mOccluded;
    } cases[] = {{0.5f, true}, {1.0f, true}, {0.0f, true}, {1.01f, false}, {-0.5f, false}};
    for (const auto& c : cases)
    {
        // A new scene for each case, so that a wall from an earlier case cannot answer for this
        // one.
        const tRefCounterPtr<tSceneGraph> scene(new tSceneGraph(new tLogicThreadPool(0)));
        scene->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 4);
        fAddWall(*scene, c.mFraction);
        EXPECT_EQ(tLenseFlareCanvas::fOccluded(*scene, Math::tRayf(tVec3f(0, 0, 0), tVec3f(0, 0, 10))),
                  c.mOccluded)
            << c.mFraction;
        // A wall the segment's box test misses is not asked.
        EXPECT_FALSE(tLenseFlareCanvas::fOccluded(*scene, Math::tRayf(tVec3f(20, 0, 0), tVec3f(20, 0, 10))));
    }
}

TEST_F(LenseFlareCanvas, AnOccludedLightStaysDark)
{
    // At 4 a second, one second would be more than enough for full alpha, so an alpha of exactly 0
    // shows that the wall kept the fade from starting.
    fAddWall(*mScene, 0.5f);
    mCanvas->fUpdate(1.0f);
    EXPECT_EQ(mCanvas->fFlareAlpha(), 0.0f);
    EXPECT_TRUE(mCanvas->fInvisible());
}

TEST_F(LenseFlareCanvas, SpritesFromTheFlareLaidOutOnTheLine)
{
    mCanvas->fSetFlare(nullptr);
    EXPECT_EQ(mCanvas->fSprites().fCount(), 0u) << "a key the project lacks";

    tLenseFlare flare;
    flare.Key = 3;
    // An element's p places it on the line from the light through the centre, at (1 - p) times the
    // light's offset: with an offset of 320 these three land at 320, 0 and -320.
    for (const f32 p : {0.0f, 1.0f, 2.0f})
    {
        tLenseFlareElement element;
        element.p = p;
        element.s = Math::tVec2f(2.0f, 3.0f);
        element.c = Math::tVec4f(1.0f, 0.5f, 0.25f, 1.0f);
        flare.Data.fPushBack(element);
    }
    mCanvas->fSetFlare(&flare);
    ASSERT_EQ(mCanvas->fSprites().fCount(), 3u);
    const tTexturedQuad& quad = *mCanvas->fSprites()[0].mQuad;
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(0.0f, 0.0f)) << "no path, no texture";
    EXPECT_EQ(quad.fRgba(), Math::tVec4f(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(quad.fScale(), Math::tVec2f(2.0f, 3.0f));
    EXPECT_EQ(quad.fParent(), mCanvas.fGetRawPtr());

    // The canvas sits on the centre (640, 360); a light projected at (640 + 320, 360) puts
    // element 0 on it, element 1 on the centre and element 2 mirrored at (640 - 320, 360).
    EXPECT_EQ(mCanvas->fPosition(), tVec3f(640.0f, 360.0f, 0.0f));
    // tan(0.5) x 16/9 x 10 is the half width at depth 10; half of it lands a quarter across.
    const f32 halfWidth = std::tan(0.5f) * 16.0f / 9.0f * 10.0f;
    // tan(0.5) is about 0.546, so the half width is about 9.71 and the light stands at x = -4.86,
    // halfway to the edge of the view.
    mLight->fMoveTo(tVec3f(-halfWidth * 0.5f, 0, 10));
    mCanvas->fUpdate(1.0f);
    ASSERT_FLOAT_EQ(mCanvas->fFlareAlpha(), 1.0f);
    const Math::tVec3f light = mViewport->fProject(tVec3f(-halfWidth * 0.5f, 0, 10));
    const f32 expectedX[] = {light.x - 640.0f, 0.0f, 640.0f - light.x};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(mCanvas->fSprites()[i].mQuad->fPosition().x, expectedX[i], 1e-3f) << i;
        EXPECT_NEAR(mCanvas->fSprites()[i].mQuad->fPosition().y, 0.0f, 1e-3f) << i;
    }
    // The sprites were compared with the projection itself; this pins the projection to half of
    // 640 pixels, since a light on the centre would make all three expected positions 0. The
    // absolute value leaves open which side it falls on.
    EXPECT_NEAR(std::abs(light.x - 640.0f), 320.0f, 1.0f);
}
} // namespace Ekr::Gui
