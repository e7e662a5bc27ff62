#include "game/camera/tCharacterCamera.hpp"
#include "game/camera/tCharacterUseCamera.hpp"

#include "game/camera/tCameraServices.hpp"
#include "game/camera/tCameraUnitServices.hpp"
#include "game/camera/tRayBox_test.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

// A character as its cameras see it: camera points, facing, aim and camera value as set.
struct tFakeCharacter : tCameraUnitServices
{
    tVec3f mEye{0.0f, 0.0f, -10.0f};
    tVec3f mLook{0.0f, 0.0f, 0.0f};
    f32 mValue = 0.0f;
    f32 mScope = 0.0f;
    f32 mAimPitch = 0.0f;
    bool mEntering = false;
    Ekr::tEntity* mVehicle = nullptr;
    int mAimUpdates = 0;

    bool fCharacterCameraPoints(const Ekr::tLogic&, tVec3f& eye, tVec3f& look) override
    {
        eye = mEye;
        look = mLook;
        return true;
    }
    void fUpdateCharacterAim(Ekr::tLogic&, f32, f32) override { ++mAimUpdates; }
    f32 fCameraValue(const Ekr::tLogic&) override { return mValue; }
    void fSetCameraValue(Ekr::tLogic&, f32 value) override { mValue = value; }
    f32 fWeaponScopeValue(const Ekr::tLogic&) override { return mScope; }
    f32 fAimPitch(const Ekr::tLogic&) override { return mAimPitch; }
    bool fEnteringVehicle(const Ekr::tLogic&, Ekr::tEntity*& vehicle) override
    {
        vehicle = mVehicle;
        return mEntering;
    }
    // A view along +z with no eye offset, so that the default placement is the frame's own point.
    bool fCameraView(const Ekr::tLogic&, tVec3f& direction, tVec3f& eye) override
    {
        direction = tVec3f(0.0f, 0.0f, 1.0f);
        eye = tVec3f(0.0f, 0.0f, -4.0f);
        return true;
    }
};

class CharacterCamera : public ::testing::Test
{
protected:
    CharacterCamera()
    {
        mEntity->fAttachAndSpawn(&mScene->fRootEntity());
        mCharacter->fSetOwnerEntity(mEntity.fGetRawPtr());
    }
    ~CharacterCamera() override { mEntity->fDeleteImmediate(); }
    void fPlaceCharacter(const tVec3f& at)
    {
        tMat3f matrix = tMat3f::cIdentity;
        matrix.fSetTranslation(at);
        mEntity->fMoveToXForm(matrix);
    }
    // A camera steady at once (no blend in), active on the viewport.
    template <class tCamera>
    Ekr::tRefCounterPtr<tCamera> fSteadyCamera()
    {
        Ekr::tRefCounterPtr<tCamera> camera(new tCamera(mViewport.fGetRawPtr(), nullptr, mCharacter.fGetRawPtr()));
        camera->mBlendRateStart = -1.0f;
        camera->fSetActive(true);
        return camera;
    }
    const tVec3f& fEye() const { return mViewport->fCamera().fEye(); }

    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity()};
    Ekr::tRefCounterPtr<Ekr::tLogic> mCharacter{new Ekr::tLogic()};
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    tFakeCharacter mUnit;
    tCameraUnitServices::tScoped mUnitScope{mUnit};
};

// The first frame stands exactly on the target: eye (0, 2, -5) and look point (0, 1, 0) of a
// character at (10, 0, 0) facing +z. Moved to (20, 0, 0), each later frame covers 0.2 of what is
// left, at 0.01 s or 0.1 s alike: eye x 12, then 13.6.
TEST_F(CharacterCamera, TheFirstFrameTakesTheTargetAndLaterOnesBlendAFifthWhateverTheFrameTime)
{
    mUnit.mEye = tVec3f(0.0f, 2.0f, -5.0f);
    mUnit.mLook = tVec3f(0.0f, 1.0f, 0.0f);
    fPlaceCharacter(tVec3f(10.0f, 0.0f, 0.0f));
    const auto camera = fSteadyCamera<tCharacterCamera>();
    camera->fOnTick(0.5f);
    EXPECT_EQ(fEye(), tVec3f(10.0f, 2.0f, -5.0f));
    EXPECT_EQ(mViewport->fCamera().fTripod().mLookAt, tVec3f(10.0f, 1.0f, 0.0f));
    EXPECT_EQ(mUnit.mAimUpdates, 1);

    fPlaceCharacter(tVec3f(20.0f, 0.0f, 0.0f));
    camera->fOnTick(0.01f);
    EXPECT_NEAR(fEye().x, 12.0f, 1e-4f);
    camera->fOnTick(0.1f);
    EXPECT_NEAR(fEye().x, 13.6f, 1e-4f);
    // Activated again, it takes the target at once.
    camera->fSetActive(false);
    camera->fSetActive(true);
    camera->fOnTick(0.1f);
    EXPECT_NEAR(fEye().x, 20.0f, 1e-5f);
}

// Eye (0, 0, -10) looking at the origin; a wall whose near face is at z = -5 is hit halfway, so
// the pulled eye is 0.75 nearer than the hit: z = -4.25. At 30 frames per second the first frame
// covers 90 % of the way from -10: -4.825; the second 99 %: -4.3075. With the wall gone the eye
// eases back from that last eye by 90 % of the way to -10: -9.43075.
TEST_F(CharacterCamera, AnObstructionPullsTheEyeInAndItsEndEasesItBack)
{
    const auto camera = fSteadyCamera<tCharacterCamera>();
    const Ekr::tRefCounterPtr<tWall> wall(
        new tWall(Ekr::Math::tAabbf(tVec3f(-5.0f, -5.0f, -6.0f), tVec3f(5.0f, 5.0f, -5.0f))));
    wall->fAttachAndSpawn(&mScene->fRootEntity());
    wall->fAddToSpatialSets();
    const f32 frame = 1.0f / 30.0f;
    camera->fOnTick(frame);
    EXPECT_NEAR(fEye().z, -4.825f, 1e-4f);
    EXPECT_TRUE(camera->mColliding);
    camera->fOnTick(frame);
    EXPECT_NEAR(fEye().z, -4.3075f, 1e-4f);
    wall->fDeleteImmediate();
    camera->fOnTick(frame);
    EXPECT_NEAR(fEye().z, -9.43075f, 1e-4f);
    EXPECT_FALSE(camera->mColliding);
}

// The use camera hands the character's camera value back as it found it; while active the value
// follows the weapon's scope value by a fifth per tick, and climbing into a vehicle drives it
// towards 1 by Gameplay_Character_EnterVehicleBlend (0.02). Its shakes come through at
// Gameplay_Character_CamShakeScale (0.25).
TEST_F(CharacterCamera, TheUseCameraRestoresTheCameraValueItFound)
{
    mUnit.mValue = 0.3f;
    mUnit.mScope = 1.0f;
    const auto camera = fSteadyCamera<tCharacterUseCamera>();
    EXPECT_EQ(camera->fShakeScale(), 0.25f);
    EXPECT_EQ(camera->fSavedValue(), 0.3f);
    camera->fOnTick(0.1f);
    EXPECT_NEAR(mUnit.mValue, 0.3f + 0.7f * 0.2f, 1e-6f);
    mUnit.mEntering = true;
    camera->fOnTick(0.1f);
    EXPECT_NEAR(mUnit.mValue, 0.44f + 0.56f * 0.02f, 1e-6f);
    camera->fSetActive(false);
    EXPECT_EQ(mUnit.mValue, 0.3f);
}

// The use camera stands at the character's default view in its frame, the eye turned about the
// look-at point by the aim pitch: view (0, 0, 1) from (0, 0, -4) puts the look-at point at the
// character's (5, 0, 0) and the eye 4 behind; a pitch of 90 degrees up puts the eye 4 below it.
TEST_F(CharacterCamera, TheUseCameraTurnsItsEyeDownAsTheCharacterAimsUp)
{
    fPlaceCharacter(tVec3f(5.0f, 0.0f, 0.0f));
    const auto camera = fSteadyCamera<tCharacterUseCamera>();
    camera->mCollide = false;
    camera->fOnTick(0.1f);
    EXPECT_NEAR((fEye() - tVec3f(5.0f, 0.0f, -4.0f)).fLength(), 0.0f, 1e-4f);
    mUnit.mAimPitch = 1.5707964f;
    camera->fOnTick(0.1f);
    EXPECT_NEAR((fEye() - tVec3f(5.0f, -4.0f, 0.0f)).fLength(), 0.0f, 1e-4f);
    EXPECT_NEAR((mViewport->fCamera().fTripod().mLookAt - tVec3f(5.0f, 0.0f, 0.0f)).fLength(), 0.0f, 1e-4f);
}
} // namespace
} // namespace Gav
