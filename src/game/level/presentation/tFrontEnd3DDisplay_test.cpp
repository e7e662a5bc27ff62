/*
 * Drives the display against a fake source that plays the player, the store and the scene, then
 * reads the display's public fields and what the fake recorded. The fake installs itself when
 * made, so each test declares it before the display and fills it before the call that should see
 * the data. All tests but one pass a null anchor and so check items, selection and visibility
 * without any slots. The remaining one uses a small scene and test models to follow a model from
 * its request to its turning.
 */
#include "game/level/presentation/tFrontEnd3DDisplay.hpp"

#include "game/level/presentation/tDisplayCaseModels_test.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::tStringPtr;

// A player of slot 0 with the heroes, items and offers a test gives it; it records what the
// display asks of the scene.
class tFakeSource final : public tFrontEnd3DSource
{
public:
    tFakeSource() { fInstall(this); }
    // Null brings back the default source, so no later test reaches a destroyed fake. It does not
    // restore an earlier fake, so only one should live at a time.
    ~tFakeSource() override { fInstall(nullptr); }

    bool fHasUser(s32 player) const override { return player == 0 && mUser; }
    void fHeroItems(s32, Ekr::tGrowableArray<tHeroItem>& out) const override
    {
        for (const tHeroItem& item : mHeroes)
        {
            out.fPushBack(item);
        }
    }
    // Four fixed rows set the order the hero case has to follow, whatever the order of mHeroes.
    void fHeroTableRows(Ekr::tGrowableArray<tStringPtr>& out) const override
    {
        for (const char* row : {"HERO_A", "HERO_B", "HERO_C", "HERO_D"})
        {
            out.fPushBack(tStringPtr(row));
        }
    }
    bool fCurrentHero(s32, tHeroItem& out) const override
    {
        if (mCurrent == nullptr)
        {
            return false;
        }
        // The item points at mCurrentItem, so a test can recognise the current hero's entry by its
        // address.
        out = tHeroItem{tStringPtr(mCurrent), {&mCurrentItem, nullptr}, {}};
        return true;
    }
    void fHeroSubItems(s32, const char* list, Ekr::tGrowableArray<tDisplayCaseItem>& out) const override
    {
        const std::string name(list);
        const s32 kind = name == "vehicles" ? 1 : name == "turrets" ? 2 : 3;
        // Two items for each of three lists, after the hero, make the 7 entries of the stuff case.
        for (s32 i = 0; i < 2; ++i)
        {
            out.fPushBack(tDisplayCaseItem{{}, kind, {}});
        }
    }
    bool fHasStore(s32) const override { return true; }
    void fStoreOffers(s32, const char* collection, Ekr::tGrowableArray<tOffer>& out) const override
    {
        for (const tOffer& offer : std::string(collection) == "boxes" ? mBoxes : mHeroOffers)
        {
            out.fPushBack(offer);
        }
    }
    Ekr::tDataStoreObject fMakeStoreItem(s32 kind, s32 number, const tOffer& offer) override
    {
        // Each request is noted as kind and number, and the offer's own object is returned so that
        // entries can be compared by address.
        mMade.push_back({kind, number});
        return offer.mOffer;
    }
    bool fButtonHeld(s32, const char* button, Ekr::f32& magnitude) const override
    {
        // The name is noted before the search, so the list shows also the buttons that were asked
        // for and not held.
        mAsked.emplace_back(button);
        for (const auto& [held, amount] : mHeld)
        {
            if (held == button)
            {
                magnitude = amount;
                return true;
            }
        }
        return false;
    }
    // One reward makes index 0 the only valid one and index 1 the first past the end.
    Ekr::u32 fBlindBoxRewardCount(s32) const override { return 1; }
    Ekr::tFilePathPtr fBlindBoxRewardScene(s32, Ekr::u32) const override
    {
        return Ekr::tFilePathPtr("rewards/box.ekrml");
    }
    bool fHeroRewardScene(s32, Ekr::tFilePathPtr&) const override { return false; }
    Ekr::tEntity* fSpawnReward(const Ekr::tFilePathPtr& scene) override
    {
        mSpawned.emplace_back(scene.fCStr());
        return mModel.fGetRawPtr();
    }
    void fDisableIdle(Ekr::tEntity&) override { ++mDisableIdles; }
    // No object is ever found, which sends every placement through the camera.
    bool fNamedObject(const char*, Ekr::Math::tMat3f&) const override { return false; }
    Ekr::Math::tMat3f fCameraMatrix(s32) const override
    {
        Ekr::Math::tMat3f camera = Ekr::Math::tMat3f::cIdentity;
        // Three different coordinates show in the result which axis each offset was added to.
        camera.fSetTranslation(Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
        return camera;
    }
    void fMoveTo(Ekr::tEntity&, const Ekr::Math::tMat3f& xform) override { mMoves.push_back(xform); }
    s32 fPurchase(s32, const tDisplayCaseItem&) override { return 1; }

    bool mUser = true;
    const char* mCurrent = nullptr;
    // Mutable because the constant fCurrentHero hands out its address as a modifiable pointer.
    mutable int mCurrentItem = 0;
    std::vector<tHeroItem> mHeroes;
    std::vector<tOffer> mBoxes, mHeroOffers;
    std::vector<std::pair<s32, s32>> mMade;
    std::vector<std::pair<std::string, Ekr::f32>> mHeld;
    mutable std::vector<std::string> mAsked;
    std::vector<std::string> mSpawned;
    std::vector<Ekr::Math::tMat3f> mMoves;
    int mDisableIdles = 0;
    // The fake holds a reference, so the raw pointer fSpawnReward gives out stays valid as long as
    // the fake lives. Every spawn answers this same entity.
    Ekr::tRefCounterPtr<Ekr::tEntity> mModel{new Ekr::tEntity()};
};

// The heroes stand in hero-table order, a later item of one hero replacing the earlier; the
// current hero is selected, the first entry when the list lacks it; without a user the case
// keeps what it had.
TEST(tFrontEnd3DDisplay, TheHeroCaseFollowsTheHeroTable)
{
    tFakeSource source;
    int items[4] = {};
    // The two items of HERO_C stand on both sides of HERO_A, so the list tells table order from
    // item order and the later item from the earlier one.
    source.mHeroes = {{tStringPtr("HERO_C"), {&items[0], nullptr}, {}},
                      {tStringPtr("HERO_A"), {&items[1], nullptr}, {}},
                      {tStringPtr("HERO_C"), {&items[2], nullptr}, {}},
                      {tStringPtr("HERO_X"), {&items[3], nullptr}, {}}};
    struct tCase
    {
        const char* mCurrent;
        s32 mSelected;
    };
    // HERO_C is the second entry; HERO_B is a row without an item, and null means no current hero,
    // so both of these select entry 0.
    for (const tCase& c : {tCase{"HERO_C", 1}, tCase{"HERO_B", 0}, tCase{nullptr, 0}})
    {
        source.mCurrent = c.mCurrent;
        tFrontEnd3DDisplay display;
        display.fSetup(nullptr, 0, true);
        ASSERT_EQ(display.mHeroCase.fItemCount(), 2u) << "HERO_X is no row";
        EXPECT_EQ(display.mHeroCase.mItemList[0].mObject.mInstance, &items[1]);
        EXPECT_EQ(display.mHeroCase.mItemList[1].mObject.mInstance, &items[2]) << "the later item";
        EXPECT_EQ(display.mHeroCase.mCurrentIndex, c.mSelected) << (c.mCurrent ? c.mCurrent : "none");
        EXPECT_EQ(display.fState(), tFrontEnd3DDisplay::cStateInMatch) << "set up without a state";
        EXPECT_EQ(display.mHeroCase.mVisible, 0);
    }

    source.mCurrent = "HERO_C";
    tFrontEnd3DDisplay display;
    display.fSetup(nullptr, 0, true);
    display.fSetState(tFrontEnd3DDisplay::cStateHeroSelect);
    // From entry 1 of 2 the step wraps round to 0, an index different from the current hero's, so
    // keeping and resetting can be told apart.
    display.fStepNext();
    display.fSwitchDisplay(1);
    EXPECT_EQ(display.mHeroCase.mCurrentIndex, 0) << "kept";
    display.fSwitchDisplay(0);
    EXPECT_EQ(display.mHeroCase.mCurrentIndex, 1) << "back at the current hero";
    EXPECT_EQ(display.mHeroCase.mVisible, 1);

    source.mUser = false;
    // The items are cleared as well, so a build that ran in spite of the missing user would leave
    // the case empty and not at 2.
    source.mHeroes.clear();
    display.fSwitchDisplay(0);
    EXPECT_EQ(display.mHeroCase.fItemCount(), 2u) << "no user: the case stays";
}

// The hero's items follow the hero: vehicles, turrets, waves; a switch without keeping the
// selection selects the hero itself.
TEST(tFrontEnd3DDisplay, TheStuffCaseStartsAtTheHero)
{
    tFakeSource source;
    source.mCurrent = "HERO_A";
    tFrontEnd3DDisplay display;
    display.fSetup(nullptr, 0, true);
    ASSERT_EQ(display.mStuffCase.fItemCount(), 7u);
    const s32 kinds[7] = {0, 1, 1, 2, 2, 3, 3};
    for (Ekr::u32 i = 0; i < 7; ++i)
    {
        EXPECT_EQ(display.mStuffCase.mItemList[i].mKind, kinds[i]) << i;
    }
    EXPECT_EQ(display.mStuffCase.mItemList[0].mObject.mInstance, &source.mCurrentItem);
    display.fSetState(tFrontEnd3DDisplay::cStateHeroStuff);
    // Stepping away from the hero first means that the index 0 below comes from the switch and not
    // from the setup.
    display.fStepPrevious();
    display.fSwitchDisplay(0);
    EXPECT_EQ(display.mStuffCase.mCurrentIndex, 0);
    EXPECT_EQ(display.fCurrentItem()->mKind, 0);
    EXPECT_EQ(display.mStuffCase.mVisible, 1);
    EXPECT_EQ(display.mHeroCase.mVisible, 0);
}

// Only available blind boxes are shown and numbered; every store hero carries 0.
TEST(tFrontEnd3DDisplay, TheStoreNumbersItsBlindBoxesOnly)
{
    tFakeSource source;
    int offers[4] = {};
    // The first box is not available and the second is, so the one box shown must be the second
    // and still carry number 0.
    source.mBoxes = {{{&offers[0], nullptr}, false, {}, -1}, {{&offers[1], nullptr}, true, {}, -1}};
    // The second hero is not available but is expected all the same: one box and two heroes make
    // the 3 entries.
    source.mHeroOffers = {{{&offers[2], nullptr}, true, {}, 3}, {{&offers[3], nullptr}, false, {}, 4}};
    tFrontEnd3DDisplay display;
    display.fSetup(nullptr, 0, true);
    ASSERT_EQ(display.mStoreCase.fItemCount(), 3u);
    EXPECT_EQ(display.mStoreCase.mItemList[0].mObject.mInstance, &offers[1]);
    EXPECT_EQ(display.mStoreCase.mItemList[0].mKind, 4);
    EXPECT_EQ(display.mStoreCase.mItemList[2].mKind, 5);
    // This list matches a single build. Another fSwitchDisplay in the store state before it would
    // add the same requests again.
    EXPECT_EQ(source.mMade, (std::vector<std::pair<s32, s32>>{{4, 0}, {5, 0}, {5, 0}}));
}

// The right stick turns the current case; while it is held right, left is not looked at.
TEST(tFrontEnd3DDisplay, TheRightStickTurnsTheCurrentCase)
{
    tFakeSource source;
    tFrontEnd3DDisplay display;
    display.fSetup(nullptr, 0, true);
    // Only the state is set and nothing is switched, so the case is hidden and empty; the turn is
    // recorded even so.
    display.fSetState(tFrontEnd3DDisplay::cStateStore);
    source.mHeld = {{"RSTICKRIGHT", 0.5f}, {"RSTICKLEFT", 0.75f}};
    display.fUpdate(0.1f);
    EXPECT_EQ(source.mAsked, std::vector<std::string>{"RSTICKRIGHT"});
    EXPECT_EQ(display.mTurn, 0.5f);
    source.mHeld = {{"RSTICKLEFT", 0.75f}};
    // The list grows with each update, so it is emptied to show the second update alone.
    source.mAsked.clear();
    display.fUpdate(0.1f);
    EXPECT_EQ(source.mAsked, (std::vector<std::string>{"RSTICKRIGHT", "RSTICKLEFT"}));
    EXPECT_EQ(display.mTurn, -0.75f);
}

// Around the front end's anchor the hero case's slots ask for the heroes' models, which stand
// in place once loaded by the frame updates; the right stick then turns the middle model by
// DisplayCase_ModelRotation (0.1) times its magnitude.
TEST(tFrontEnd3DDisplay, TheCasesLoadTheirModelsEachFrameAndTheStickTurnsTheMiddleOne)
{
    tFakeSource source;
    int items[2] = {};
    source.mHeroes = {{tStringPtr("HERO_A"), {&items[0], nullptr}, Ekr::tFilePathPtr("a")},
                      {tStringPtr("HERO_B"), {&items[1], nullptr}, Ekr::tFilePathPtr("b")}};
    source.mCurrent = "HERO_B";
    tTestModels models;
    models.mDefaultPlayer = fSomePlayer();
    tFrontEndScene scene;
    tFrontEnd3DDisplay display;
    // The models have to be in place before fSetup, because the slots ask for them during the
    // setup.
    display.mHeroCase.fSetModels(&models);
    display.fSetup(scene.mRoot.fGetRawPtr(), 0, true);
    ASSERT_TRUE(display.mHeroCase.fSlotsPlaced());
    // Slot 3 is the middle one and holds the selected entry, here the current hero HERO_B with
    // model b.
    EXPECT_EQ(display.mHeroCase.fSlot(3).mPendingModel->fId().mPath, Ekr::tFilePathPtr("b"));

    display.fSetState(tFrontEnd3DDisplay::cStateHeroSelect);
    // Nothing counts as loaded yet, so this update has to leave the slot without an entity.
    display.fUpdate(0.1f);
    EXPECT_FALSE(display.mHeroCase.fSlot(3).mEntity) << "not loaded yet";
    models.mLoaded = {"a", "b"};
    display.fUpdate(0.1f);
    ASSERT_TRUE(display.mHeroCase.fSlot(3).mEntity);
    EXPECT_EQ(display.mHeroCase.fSlot(3).mEntity->fGetName(), std::string("b"));
    EXPECT_TRUE(display.mHeroCase.fIsReadyForToggle());

    source.mHeld = {{"RSTICKRIGHT", 0.5f}};
    display.fUpdate(0.1f);
    const Ekr::Math::tVec3f x = display.mHeroCase.fSlot(3).mEntity->fParentRelativeXForm().fXAxis();
    // For a turn about the up axis the x component of the turned x axis is the cosine of the
    // angle: 0.1 times 0.5 gives 0.05 radians. The arc cosine loses the sign, so this checks the
    // amount and not the direction.
    EXPECT_NEAR(std::acos(x.x), 0.05f, 1e-5f);
}

// In a match the record has no case and no item, and buys nothing.
TEST(tFrontEnd3DDisplay, InAMatchThereIsNoCase)
{
    tFakeSource source;
    tFrontEnd3DDisplay display;
    display.fSetup(nullptr, 0, false);
    EXPECT_EQ(display.fState(), 7);
    EXPECT_EQ(display.fCurrentCase(), nullptr);
    EXPECT_EQ(display.fCurrentItem(), nullptr);
    EXPECT_FALSE(display.fStepNext());
    EXPECT_EQ(display.fPurchaseCurrentItem(), 0);
    // A display that was never set up starts in state 7 with player -1, so there is neither an
    // item nor a user.
    tFrontEnd3DDisplay alone;
    EXPECT_EQ(alone.fPurchaseCurrentItem(), 0) << "no player";
}

// A blind-box reward past the player's list does nothing but hide the cases; one without the
// level's spawn point stands 6 in front of the camera and 1.2 below it, facing the camera.
TEST(tFrontEnd3DDisplay, ABlindBoxRewardStandsBeforeTheCamera)
{
    tFakeSource source;
    tFrontEnd3DDisplay display;
    display.fSetup(nullptr, 0, true);
    display.fSetState(tFrontEnd3DDisplay::cStateStore);
    // The store case is made visible first, so that the 0 checked below shows the hiding and not
    // the starting value.
    display.fSwitchDisplay(0);
    display.fShowBlindBoxReward(1);
    EXPECT_EQ(display.mStoreCase.mVisible, 0);
    EXPECT_TRUE(source.mSpawned.empty());
    display.fShowBlindBoxReward(0);
    // Fatal, like the check on the moves, so that the test ends before an element that is not
    // there is read.
    ASSERT_EQ(source.mSpawned.size(), 1u);
    EXPECT_EQ(source.mDisableIdles, 1);
    ASSERT_EQ(source.mMoves.size(), 1u);
    const Ekr::Math::tMat3f& placed = source.mMoves[0];
    EXPECT_FLOAT_EQ(placed.fTranslation().x, 1.0f);
    // The camera stands at y 2 and z 3, so 2 - 1.2 gives 0.8 and 3 + 6 gives 9; x has no offset
    // and stays 1.
    EXPECT_FLOAT_EQ(placed.fTranslation().y, 0.8f);
    EXPECT_FLOAT_EQ(placed.fTranslation().z, 9.0f);
    // Against the unrotated camera x and z are reversed and y is kept, the half turn that makes
    // the model face it.
    EXPECT_EQ(placed.fXAxis(), Ekr::Math::tVec3f(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(placed.fYAxis(), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(placed.fZAxis(), Ekr::Math::tVec3f(0.0f, 0.0f, -1.0f));
}
} // namespace
} // namespace Gav
