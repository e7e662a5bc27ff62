/*
 * Runs the controller against a small entity tree and a viewport, without a stack: the tests
 * activate and tick it by hand. Scoped dev var values make the blend arrive at once or not move at
 * all, while other tests use the defaults. The last test builds a scene file image in memory,
 * loads it in place, spawns its camera below the same root and lets a controller reach it.
 */
#include "engine/camera/tCameraEntityController.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
constexpr f32 cPi = 3.14159265f;

// A level root with a camera entity at (10, 5, 0) looking along -x (its Z axis), up its Y
// axis, with a field of view of pi/2; the viewport starts at the origin looking along +z with a
// field of view of pi/4.
class CameraEntityController : public ::testing::Test
{
protected:
    CameraEntityController()
    {
        Math::tMat3f placement(1.0f);
        // The columns hold the axes and the fourth components the position: the third column, (-1,
        // 0, 0), is the Z axis along which the camera looks.
        placement.mRow0 = Math::tVec4f(0.0f, 0.0f, -1.0f, 10.0f);
        placement.mRow1 = Math::tVec4f(0.0f, 1.0f, 0.0f, 5.0f);
        placement.mRow2 = Math::tVec4f(1.0f, 0.0f, 0.0f, 0.0f);
        mCamera = new tCameraEntity(placement, cPi / 2.0f);
        mCamera->fSetName(tStringPtr("LevelCam"));
        mRoot->fAddChild(mCamera.fGetRawPtr());
        Gfx::tTripod tripod;
        tripod.mLookAt = Math::tVec3f(0.0f, 0.0f, 1.0f);
        mViewport->fSetCamera(
            Gfx::tCamera(Gfx::tLens::fPerspective(0.1f, 1000.0f, 16.0f / 9.0f, cPi / 4.0f), tripod));
    }
    tRefCounterPtr<tCameraEntityController> fActive()
    {
        auto controller =
            tCameraEntityController::fCreateFor(mViewport.fGetRawPtr(), *mRoot, tStringPtr("LevelCam"));
        EXPECT_TRUE(controller);
        // Without this a tick would return before touching the viewport.
        controller->fSetActive(true);
        return controller;
    }

    // The viewport and the root are initialised before the constructor's body runs, which already
    // uses both.
    tRefCounterPtr<Gfx::tViewport> mViewport{new Gfx::tViewport(0, nullptr)};
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
    tRefCounterPtr<tCameraEntity> mCamera;
};

TEST_F(CameraEntityController, StartOfOneJumpsOntoTheEntity)
{
    // Has to stand before fActive, since the start is read once, when the controller is
    // constructed.
    tScopedDevVar start("CameraEntityController_BlendRateStart", "1.0");
    auto controller = fActive();
    controller->fOnTick(0.1f);
    const Gfx::tCamera& camera = mViewport->fCamera();
    EXPECT_EQ(camera.fTripod().mEye, Math::tVec3f(10.0f, 5.0f, 0.0f));
    // The entity's eye moved one unit along its Z axis: 10 - 1 = 9.
    EXPECT_EQ(camera.fTripod().mLookAt, Math::tVec3f(9.0f, 5.0f, 0.0f));
    EXPECT_NEAR(camera.fLens().mFieldOfView, cPi / 2.0f, 1e-6f);
    EXPECT_NEAR(camera.fLens().fWidth() / camera.fLens().fHeight(), 16.0f / 9.0f, 1e-4f) << "aspect kept";
    // The stored progress may pass 1, here 1.05; it is clamped at the start of the next tick.
    EXPECT_FLOAT_EQ(controller->fProgress(), 1.0f + 0.5f * 0.1f);
}

TEST_F(CameraEntityController, NoStartAndNoGainNeverMove)
{
    tScopedDevVar start("CameraEntityController_BlendRateStart", "0.0");
    // A start of 0 alone would not hold the camera still: the gain would raise the progress after
    // the first tick.
    tScopedDevVar gain("CameraEntityController_BlendRateGain", "0.0");
    auto controller = fActive();
    for (int i = 0; i < 10; ++i)
    {
        controller->fOnTick(0.1f);
    }
    EXPECT_EQ(mViewport->fCamera().fTripod().mEye, Math::tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mViewport->fCamera().fTripod().mLookAt, Math::tVec3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(mViewport->fCamera().fLens().mFieldOfView, cPi / 4.0f, 1e-6f);
}

TEST_F(CameraEntityController, BlendsPartWayAndStopsWhenTheEntityGoes)
{
    auto controller = fActive();
    controller->fOnTick(0.1f);
    // Start 0.15 of the way: the eye from (0, 0, 0) towards (10, 5, 0).
    EXPECT_NEAR(mViewport->fCamera().fTripod().mEye.x, 1.5f, 1e-5f);
    EXPECT_NEAR(mViewport->fCamera().fTripod().mEye.y, 0.75f, 1e-5f);
    EXPECT_FALSE(controller->fIsOverlay());

    // Outside a scene graph the entity goes with its last reference.
    mCamera->fDelete();
    mCamera.fRelease();
    // The progress is now 0.2, so with the entity still there the next tick would take the eye's x
    // from 1.5 to 3.2.
    const Math::tVec3f eye = mViewport->fCamera().fTripod().mEye;
    controller->fOnTick(0.1f);
    EXPECT_EQ(mViewport->fCamera().fTripod().mEye, eye);
    EXPECT_TRUE(controller->fIsOverlay());
}

TEST_F(CameraEntityController, DeactivationLetsTheEntityGo)
{
    auto controller = fActive();
    controller->fSetActive(false);
    EXPECT_TRUE(controller->fIsOverlay());
    // Activating again does not bring the link back, so the tick finds no entity and the viewport
    // stays at the origin.
    controller->fSetActive(true);
    controller->fOnTick(0.1f);
    EXPECT_EQ(mViewport->fCamera().fTripod().mEye, Math::tVec3f(0.0f, 0.0f, 0.0f));
}

TEST_F(CameraEntityController, GrandchildrenAreFoundOnlyWithRecursion)
{
    tRefCounterPtr<tEntity> child(new tEntity());
    mRoot->fAddChild(child.fGetRawPtr());
    // The camera leaves the root for the child, which is why the search without recursion then
    // finds nothing.
    child->fAddChild(mCamera.fGetRawPtr());
    const tStringPtr name("LevelCam");
    EXPECT_EQ(tCameraEntityController::fFindCameraEntity(*mRoot, name, true), nullptr);
    EXPECT_EQ(tCameraEntityController::fFindCameraEntity(*mRoot, name, false), mCamera.fGetRawPtr());
    EXPECT_EQ(tCameraEntityController::fFindCameraEntity(*mRoot, tStringPtr("Other"), false), nullptr);
    // A plain entity of that name is no camera.
    child->fSetName(name);
    EXPECT_EQ(tCameraEntityController::fFindCameraEntity(*mRoot, name, false), mCamera.fGetRawPtr());
}

// A scene file's camera definition spawns a camera at its placement with its field of view,
// which a controller then finds by name and reaches; a definition made in code has pi/2.
TEST_F(CameraEntityController, SceneFileCamerasSpawnWithTheirLens)
{
    lip::tCameraEntityDef made{};
    fInitCameraEntityDef(made);
    EXPECT_EQ(tCameraEntity(Math::tMat3f::cIdentity, made).fFieldOfView(), 1.5707964f);

    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    // Offsets into the image, not pointers: fPoint makes the single entry of the array refer to
    // the definition record.
    const u32 objects = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), 1);
    const u32 def = writer.fRecords<tCameraEntityDef>(1);
    writer.fPoint(objects, def);
    Math::tMat3f placement(1.0f);
    placement.fSetTranslation(Math::tVec3f(-4.0f, 2.0f, 7.0f));
    writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), placement);
    // The name lies two structures deep, so the offsets add up. They count from the start of the
    // camera's record, which holds only while tEntityDef is its first part.
    writer.fPoint(def + offsetof(tEntityDef, mProperties) + offsetof(tEntityDefProperties, mName),
                  writer.fStringEntry("SceneCam"));
    writer.fWrite(def + offsetof(tCameraEntityDef, mLensProperties), tLensProperties{0.5f});
    OwnedImage image(writer.fFinish());
    tPinList pins;
    // The scene is read straight out of the image's memory, so a failed load has to end the test
    // before the cast below, and the image has to outlive every use of the scene.
    ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), cSceneGraphFileType, pins), tLoadResult::cOk);
    const auto& scene = *reinterpret_cast<const tSceneGraphFile*>(image.fData());
    const tSpawnContext context;
    fSpawn(*scene.mObjects[0].get(), tSpawnRequest{mRoot.fGetRawPtr(), &context, nullptr});

    // The spawned camera is a direct child of the root, so no recursion is needed; LevelCam is its
    // sibling and is told apart by name.
    tCameraEntity* camera = tCameraEntityController::fFindCameraEntity(*mRoot, tStringPtr("SceneCam"), true);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fFieldOfView(), 0.5f);
    EXPECT_EQ(camera->fGetMatrix().fTranslation(), Math::tVec3f(-4.0f, 2.0f, 7.0f));
    {
        // The block ends the controller and the dev var's override before the camera is deleted
        // and the file unloaded.
        tScopedDevVar start("CameraEntityController_BlendRateStart", "1.0");
        auto controller =
            tCameraEntityController::fCreateFor(mViewport.fGetRawPtr(), *mRoot, tStringPtr("SceneCam"));
        ASSERT_TRUE(controller);
        controller->fSetActive(true);
        controller->fOnTick(0.1f);
        EXPECT_EQ(mViewport->fCamera().fTripod().mEye, Math::tVec3f(-4.0f, 2.0f, 7.0f));
        EXPECT_NEAR(mViewport->fCamera().fLens().mFieldOfView, 0.5f, 1e-6f);
    }
    camera->fDelete();
    fUnloadInPlaceFile(reinterpret_cast<tSceneGraphFile*>(image.fData())->base, pins);
}
} // namespace
} // namespace Ekr
