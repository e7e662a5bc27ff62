#include "game/level/presentation/tDisplayCase.hpp"

#include "game/level/presentation/tDisplayCaseModels_test.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

// Five items at index 0: positions -3 to 3 show items 2, 3, 4, 0, 1, 2, 3; one on, the last
// slot shows item 4. Without items nothing is shown.
TEST(DisplayCase, TheSlotsShowTheItemsAroundTheCurrentOne)
{
    tDisplayCaseItem items[5];
    tDisplayCase displayCase;
    displayCase.fSetItems(items, 5, 0);
    const Ekr::s32 expected[7] = {2, 3, 4, 0, 1, 2, 3};
    for (Ekr::s32 position = -3; position <= 3; ++position)
    {
        EXPECT_EQ(displayCase.fItemIndexAt(position), expected[position + 3]) << position;
    }
    ASSERT_TRUE(displayCase.fNext());
    EXPECT_EQ(displayCase.mCurrentIndex, 1);
    EXPECT_EQ(displayCase.fItemIndexAt(3), 4);
    EXPECT_EQ(tDisplayCase::fWrapIndex(-9, 5), 1);

    tDisplayCase empty;
    EXPECT_EQ(empty.fItemIndexAt(0), -1);
    EXPECT_FALSE(empty.fNext());
    EXPECT_FALSE(empty.fPrevious());
    EXPECT_EQ(empty.mCurrentIndex, 0);
}

// The V: 3 sideways per position, 2 back per step from the middle.
TEST(DisplayCase, TheSlotsStandInAShallowVAroundTheAnchor)
{
    tMat3f anchor(tMat3f::cIdentity);
    anchor.fSetTranslation(tVec3f(10.0f, 1.0f, 5.0f));
    EXPECT_EQ(tDisplayCase::fSlotBase(anchor, -2).fTranslation(), tVec3f(4.0f, 1.0f, 1.0f));
    EXPECT_EQ(tDisplayCase::fSlotBase(anchor, 0).fTranslation(), tVec3f(10.0f, 1.0f, 5.0f));
    EXPECT_EQ(tDisplayCase::fSlotBase(anchor, 3).fTranslation(), tVec3f(19.0f, 1.0f, -1.0f));
}

// 0.05 away: stays; 0.5 away: moves 0.25 x 12 x t; 4 away: 12 x t. Arrived below 0.38 on the
// ground plane, whatever the height.
TEST(DisplayCase, AModelGlidesToItsSlotAndSlowsNearIt)
{
    const f32 t = 0.01f;
    struct tCase
    {
        f32 mDistance;
        f32 mMoved;
    };
    for (const tCase& c : {tCase{0.05f, 0.0f}, tCase{0.5f, 0.25f * 12.0f * t}, tCase{4.0f, 12.0f * t}})
    {
        const tVec3f at = tDisplayCase::fGlide(tVec3f(0.0f), tVec3f(c.mDistance, 0.0f, 0.0f), t);
        EXPECT_NEAR(at.x, c.mMoved, 1e-6f) << c.mDistance;
    }
    EXPECT_TRUE(tDisplayCase::fHasArrived(tVec3f(0.0f, 9.0f, 0.0f), tVec3f(0.3f, 0.0f, 0.2f)));
    EXPECT_FALSE(tDisplayCase::fHasArrived(tVec3f(0.0f), tVec3f(0.3f, 0.0f, 0.3f)));
}

// Input -0.5 towards the positive direction turns the model 0.05 radians about its own
// vertical axis; its place stays.
TEST(DisplayCase, SpinningTurnsTheMiddleModelAboutItsOwnVerticalAxis)
{
    tMat3f model(tMat3f::cIdentity);
    model.fSetTranslation(tVec3f(1.0f, 2.0f, 3.0f));
    const tMat3f spun = tDisplayCase::fSpun(model, -0.5f, true);
    EXPECT_NEAR(std::acos(spun.fXAxis().x), 0.05f, 1e-5f);
    EXPECT_NEAR(spun.fXAxis().y, 0.0f, 1e-6f);
    EXPECT_EQ(spun.fYAxis(), tVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(spun.fTranslation(), tVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(spun.fXAxis().fDot(spun.fZAxis()), 0.0f, 1e-6f);
    const tMat3f back = tDisplayCase::fSpun(spun, 0.5f, false);
    EXPECT_NEAR(back.fXAxis().x, 1.0f, 1e-6f);
}
std::string fPendingPath(const tDisplayCase& displayCase, Ekr::u32 slot)
{
    const Ekr::tResourcePtr& pending = displayCase.fSlot(slot).mPendingModel;
    return pending ? pending->fId().mPath.fCStr() : std::string();
}

std::string fModelName(const tDisplayCase& displayCase, Ekr::u32 slot)
{
    const auto& model = displayCase.fSlot(slot).mEntity;
    return model ? model->fGetName() : std::string();
}

// Five items at index 0 around an anchor: the slots request models 2, 3, 4, 0, 1, 2, 3; the
// loaded models stand in their places and the case turns; one on, the last slot requests model
// 4 and the case waits for it and for the six models gliding one place along.
TEST(DisplayCase, TheSlotsLoadTheirModelsAndHandThemOnWhenTurning)
{
    tTestModels models;
    tFrontEndScene scene;
    tDisplayCaseItem items[5];
    for (Ekr::u32 i = 0; i < 5; ++i)
    {
        items[i].mModelPath = Ekr::tFilePathPtr(("m" + std::to_string(i)).c_str());
    }
    tDisplayCase displayCase;
    displayCase.fSetModels(&models);
    displayCase.fSetItems(scene.mRoot.fGetRawPtr(), fSomePlayer(), items, 5, 0);
    ASSERT_TRUE(displayCase.fSlotsPlaced());
    const char* const requested[7] = {"m2", "m3", "m4", "m0", "m1", "m2", "m3"};
    for (Ekr::u32 k = 0; k < 7; ++k)
    {
        EXPECT_EQ(fPendingPath(displayCase, k), requested[k]) << k;
    }
    EXPECT_EQ(displayCase.fSlot(0).fTargetPosition(), tVec3f(1.0f, 0.0f, -6.0f));

    displayCase.fTick(0.1f);
    EXPECT_FALSE(displayCase.fIsReadyForToggle()) << "nothing has loaded";
    EXPECT_FALSE(displayCase.fNext());
    models.mLoaded = {"m0", "m1", "m2", "m3", "m4"};
    displayCase.fTick(0.1f);
    for (Ekr::u32 k = 0; k < 7; ++k)
    {
        EXPECT_EQ(fModelName(displayCase, k), requested[k]) << k;
        EXPECT_FALSE(displayCase.fSlot(k).mPendingModel) << k;
    }
    EXPECT_EQ(displayCase.fSlot(6).mEntity->fGetPosition(), tVec3f(19.0f, 0.0f, -6.0f));
    ASSERT_TRUE(displayCase.fIsReadyForToggle());

    // Input -0.5 towards the positive direction turns the middle model 0.05 radians.
    displayCase.fSpin(-0.5f, true);
    EXPECT_NEAR(std::acos(displayCase.fSlot(3).mEntity->fParentRelativeXForm().fXAxis().x), 0.05f, 1e-5f);

    Ekr::tEntity* const second = displayCase.fSlot(1).mEntity.fGetRawPtr();
    const Ekr::u32 before = models.mLevel->fChildCount();
    ASSERT_TRUE(displayCase.fNext());
    EXPECT_EQ(displayCase.mCurrentIndex, 1);
    EXPECT_EQ(models.mLevel->fChildCount(), before - 1) << "the model leaving the row is deleted";
    EXPECT_EQ(displayCase.fSlot(0).mEntity.fGetRawPtr(), second) << "models move one slot along";
    EXPECT_FALSE(displayCase.fSlot(6).mEntity);
    models.mLoaded.erase("m4");
    EXPECT_EQ(fPendingPath(displayCase, 6), "m4");
    EXPECT_FALSE(displayCase.fNext()) << "a model is missing and six are gliding";

    models.mLoaded.insert("m4");
    displayCase.fTick(0.05f);
    ASSERT_EQ(fModelName(displayCase, 6), "m4");
    EXPECT_FALSE(displayCase.fNext()) << "all seven there, six still gliding";
    for (int frame = 0; frame < 200 && !displayCase.fIsReadyForToggle(); ++frame)
    {
        displayCase.fTick(0.05f);
    }
    ASSERT_TRUE(displayCase.fIsReadyForToggle());
    EXPECT_EQ(fModelName(displayCase, 6), "m4");
    EXPECT_EQ(fModelName(displayCase, 3), "m1");
    EXPECT_NEAR(displayCase.fSlot(0).mEntity->fGetPosition().x, 1.0f, 0.38f);

    ASSERT_TRUE(displayCase.fPrevious());
    EXPECT_EQ(displayCase.mCurrentIndex, 0);
    EXPECT_EQ(fPendingPath(displayCase, 0), "m2");
}

// Without the anchor nothing is placed or requested; an empty list requests nothing and never
// turns.
TEST(DisplayCase, NoAnchorOrNoItemsRequestsNothing)
{
    tTestModels models;
    tDisplayCaseItem items[2];
    items[0].mModelPath = Ekr::tFilePathPtr("m0");
    items[1].mModelPath = Ekr::tFilePathPtr("m1");
    Ekr::tRefCounterPtr<Ekr::tEntity> bare{new Ekr::tEntity};
    tDisplayCase displayCase;
    displayCase.fSetModels(&models);
    displayCase.fSetItems(bare.fGetRawPtr(), fSomePlayer(), items, 2, 0);
    EXPECT_FALSE(displayCase.fSlotsPlaced());
    EXPECT_TRUE(models.mScenes.empty());
    EXPECT_EQ(displayCase.fSlot(0).mBase.fTranslation(), tVec3f(0.0f));

    tFrontEndScene scene;
    tDisplayCase empty;
    empty.fSetModels(&models);
    empty.fSetItems(scene.mRoot.fGetRawPtr(), fSomePlayer(), items, 0, 0);
    empty.fTick(0.1f);
    EXPECT_TRUE(models.mScenes.empty());
    EXPECT_FALSE(empty.fNext());
    EXPECT_FALSE(empty.fPrevious());
    EXPECT_EQ(empty.fCurrentItem(), nullptr);
}
} // namespace
} // namespace Gav
