// The controls that hang in the world: where their canvases go on the users' screens, and what
// the health bar, the hover timer and the hover panel send their scripts.

#include "game/hud/world/tHoverTimer.hpp"
#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/world/tRtsHoverText.hpp"
#include "game/hud/world/tUnitHealthBar.hpp"

#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav::Gui::Testing
{
namespace
{
using tCalls = std::vector<std::string>;
using Ekr::Math::tVec3f;

// The script's calls are recorded as text such as "SetText(4s)", and fTakeCalls hands over those
// made since it was last asked, so each expectation covers only the steps just before it. The
// tests run the passes by hand, through fUpdateScreenPositions or fTick.
class WorldSpaceControls : public tHudTestScripts
{
protected:
    // A control of the recorder script for one user.
    Ekr::tRefCounterPtr<Ekr::Gui::tWorldSpaceControl> fControlFor(Ekr::tUser* user)
    {
        Ekr::tRefCounterPtr<Ekr::Gui::tWorldSpaceControl> control(
            new Ekr::Gui::tWorldSpaceControl(Ekr::tStringPtr("CanvasCreateControl")));
        control->fCreateControl(mScript, user, *fHudLayer("ingameui"));
        return control;
    }
};

// The fixture's camera sits at the origin looking down +z, so a point on the axis projects to
// the middle of the 1280 x 720 layout.
TEST_F(WorldSpaceControls, ACanvasFollowsItsPointAndHidesBehindTheCamera)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const auto control = fControlFor(user.fGetRawPtr());
    Ekr::Gui::tCanvas* const canvas = control->fCanvas(0);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->fInvisible()) << "hidden until a pass finds it";
    // A depth other than 0, so that the reset to 0 behind the camera shows in the check below.
    canvas->fSetZPos(0.5f);

    control->fMoveTo(tVec3f(0.0f, 0.0f, -10.0f));
    control->fUpdateScreenPositions();
    EXPECT_TRUE(canvas->fInvisible());
    EXPECT_FLOAT_EQ(canvas->fZPos(), 0.0f);

    control->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    control->fUpdateScreenPositions();
    EXPECT_FALSE(canvas->fInvisible());
    EXPECT_EQ(canvas->fPosition(), tVec3f(640.0f, 360.0f, 0.0f)) << "its depth stays 0";

    // The screen offset moves it; 15 pixels down.
    control->fSetScreenOffset(Ekr::Math::tVec2f(0.0f, 15.0f));
    control->fUpdateScreenPositions();
    EXPECT_EQ(canvas->fPosition(), tVec3f(640.0f, 375.0f, 0.0f));
}

TEST_F(WorldSpaceControls, AVirtualViewportsCanvasIsLeftAlone)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    user->fViewport()->fSetVirtual(true);
    const auto control = fControlFor(user.fGetRawPtr());
    Ekr::Gui::tCanvas* const canvas = control->fCanvas(0);
    // Values the projection would not give: the point at z = 10 would land on (640, 360), so an
    // unchanged position proves that the pass skipped the canvas.
    canvas->fSetPosition(tVec3f(1.0f, 2.0f, 3.0f));
    control->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    control->fUpdateScreenPositions();
    EXPECT_TRUE(canvas->fInvisible());
    EXPECT_EQ(canvas->fPosition(), tVec3f(1.0f, 2.0f, 3.0f));
    control->fMoveTo(tVec3f(0.0f, 0.0f, -10.0f));
    // Shown by hand, as the point is now behind the camera: a pass that did not skip this canvas
    // would hide it and set its depth to 0.
    canvas->fSetInvisible(false);
    control->fUpdateScreenPositions();
    EXPECT_FALSE(canvas->fInvisible());
    EXPECT_FLOAT_EQ(canvas->fZPos(), 3.0f);
}

// Needs no user and no canvas, as the alpha is only stored. The cases lie above, below and inside
// the range, with NaN last.
TEST_F(WorldSpaceControls, AlphaIsKeptWithinZeroAndOne)
{
    const Ekr::tRefCounterPtr<Ekr::Gui::tWorldSpaceControl> control(
        new Ekr::Gui::tWorldSpaceControl(Ekr::tStringPtr("CanvasCreateControl")));
    const struct
    {
        Ekr::f32 mSet;
        Ekr::f32 mRead;
    } cases[] = {{3.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 1.0f}};
    for (const auto& c : cases)
    {
        control->fSetAlpha(c.mSet);
        EXPECT_FLOAT_EQ(control->fAlpha(), c.mRead) << c.mSet;
    }
}

TEST_F(WorldSpaceControls, HealthBarsSendFractionsWithinZeroAndOne)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> first = fMakeUser(0);
    // Made with the same argument as the first, yet a separate user: bars are found by the user's
    // pointer, so the call for this one below reaches one bar, not two.
    const Ekr::tRefCounterPtr<Ekr::tUser> second = fMakeUser(0);
    const Ekr::tRefCounterPtr<Ekr::tUser> stranger = fMakeUser(1);
    const Ekr::tRefCounterPtr<tUnitHealthBar> bar(new tUnitHealthBar({first, second}));
    ASSERT_EQ(bar->fControlCount(), 2u);
    bar->fSetHealth(1.3f);
    bar->fSetHealth(-0.2f);
    // Each value is clamped before it is sent and goes to both bars: 1.3 arrives twice as 1.00,
    // then -0.2 twice as 0.00.
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetHealthBarPercent(1.00)", "SetHealthBarPercent(1.00)",
                                    "SetHealthBarPercent(0.00)", "SetHealthBarPercent(0.00)"}));
    // One user's bar only; a user without a bar, or none, is passed by.
    bar->fSetBarAlphaForUser(2.0f, second.fGetRawPtr());
    bar->fSetBarAlphaForUser(0.5f, stranger.fGetRawPtr());
    bar->fSetHealthForUser(0.5f, nullptr);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetBarAlpha(1.00)"}));
    EXPECT_EQ(bar->fControlForUser(second.fGetRawPtr()).fGetObjectCopy()._type, OT_INSTANCE);
    EXPECT_TRUE(bar->fControlForUser(stranger.fGetRawPtr()).fIsNull());
}

// Without string tables the label is empty, so the text is the seconds alone.
TEST_F(WorldSpaceControls, ATextTimerCountsWholeSecondsDownToZero)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(2);
    // The last argument picks the user: 2 matches fMakeUser(2) here, while the 7 in the next test
    // matches nobody. The one before it is 0 for a text timer and 1 for an icon.
    const Ekr::tRefCounterPtr<tHoverTimer> timer(
        new tHoverTimer(Ekr::tStringPtr("Vehicle_Wait"), 4.6f, 0, 2));
    EXPECT_EQ(fTakeCalls(), (tCalls{"Setup(0)"}));
    // 4.6 - 0.5 leaves 4.1, shown as 4: a started second is not rounded up.
    timer->fTick(0.5f);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetText(4s)"}));
    // 4.1 - 5.0 would be negative, so the time is held at 0. The tick after it sends nothing, as
    // the text would be the same.
    timer->fTick(5.0f);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetText(0s)"}));
    timer->fTick(0.5f);
    EXPECT_EQ(fTakeCalls(), tCalls{});
    EXPECT_FLOAT_EQ(timer->fTimeLeft(), 0.0f);
    // The first poll starts the fade; a script without "FadedOut" never reports it done.
    EXPECT_FALSE(timer->fFadeOutAndPoll());
    EXPECT_EQ(fTakeCalls(), (tCalls{"FadeOut()"}));
    EXPECT_FALSE(timer->fFadeOutAndPoll());
    EXPECT_FALSE(timer->fFinished());
}

TEST_F(WorldSpaceControls, AnIconShrinksWithTheCameraDistance)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const Ekr::tRefCounterPtr<tHoverTimer> timer(
        new tHoverTimer(Ekr::tStringPtr("Vehicle_Wait"), 10.0f, 1, 0));
    // Drops what the timer sent on construction, so that each case sees its ScaleIcon call alone.
    fTakeCalls();
    // Scale 1 - 0.75 x clamp((d - 10) / 240): 1 within 10 units, 0.25 from 250 on.
    const struct
    {
        Ekr::f32 mDistance;
        const char* mCall;
    } cases[] = {{4.0f, "ScaleIcon(1.00)"},
                 {10.0f, "ScaleIcon(1.00)"},
                 {130.0f, "ScaleIcon(0.63)"},
                 {250.0f, "ScaleIcon(0.25)"},
                 {600.0f, "ScaleIcon(0.25)"}};
    // The camera is at the origin, so z is the distance. 130 gives (130 - 10) / 240 = 0.5 and 1 -
    // 0.75 x 0.5 = 0.625, expected as 0.63; 4 and 600 lie past the ends of the clamp. Five ticks
    // of 0.1 use half a second of the timer's 10, so it does not run out on the way.
    for (const auto& c : cases)
    {
        timer->fMoveTo(tVec3f(0.0f, 0.0f, c.mDistance));
        timer->fTick(0.1f);
        EXPECT_EQ(fTakeCalls(), tCalls{c.mCall}) << c.mDistance;
    }
    // A timer seen by no user is gone as soon as it is asked.
    const Ekr::tRefCounterPtr<tHoverTimer> unseen(
        new tHoverTimer(Ekr::tStringPtr("Vehicle_Wait"), 1.0f, 0, 7));
    EXPECT_TRUE(unseen->fFadeOutAndPoll());
}

// A unit of the hover panel's tests.
class tTestHoverUnit final : public tHoverUnit
{
public:
    Ekr::Math::tVec3f fHoverPosition() const override { return tVec3f(0.0f, 0.0f, 20.0f); }
    Ekr::tLocalizedString fHoverText() const override { return Ekr::tLocalizedString::fFromCString("Tank"); }
    Ekr::f32 fHoverHealth() const override { return mHealth; }
    // Comes out as the second argument of SetHoverText: 1 for the tank, 0 for the generator with
    // its lists.
    Ekr::s32 fHoverNumber() const override { return mLists.empty() ? 1 : 0; }
    bool fIsUsableNow() const override { return mUsable; }
    // Three different values, so that their order shows: the panel sends them last to first, as
    // "SetCurrentUpgrades(3,2,1)". They are filled in even when the result is false.
    bool fTurretUpgrades(Ekr::s32 (&values)[3]) const override
    {
        values[0] = 1;
        values[1] = 2;
        values[2] = 3;
        return mTurret;
    }
    bool fGeneratorLists(std::vector<tGeneratorList>& lists) const override
    {
        lists = mLists;
        return !mLists.empty();
    }

    Ekr::f32 mHealth = 1.0f;
    bool mUsable = false;
    bool mTurret = false;
    std::vector<tGeneratorList> mLists;
};

// Each step changes one thing and checks which calls follow: the same unit sends its visibility
// only, a new health adds SetHealth, and a new use repeats the texts and upgrades.
TEST_F(WorldSpaceControls, TheHoverPanelRefreshesInFullOnlyForANewUnitOrUse)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const Ekr::tRefCounterPtr<tRtsHoverText> panel(new tRtsHoverText(user.fGetRawPtr(), nullptr, {}));
    EXPECT_EQ(panel->fScreenOffset(), Ekr::Math::tVec2f(0.0f, 15.0f));
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetPlayer()"}));
    tTestHoverUnit tank;
    tank.mTurret = true;
    tank.mHealth = 0.5f;
    panel->fSetUnit(&tank);
    EXPECT_EQ(panel->fGetPosition(), tVec3f(0.0f, 0.0f, 20.0f));
    EXPECT_EQ(fTakeCalls(),
              (tCalls{"SetVisibility(1)", "SetHoverText(0,1)", "RemoveCurrentUpgrades()",
                      "RemoveCurrentGeneratorUpgrades()", "SetCurrentUpgrades(3,2,1)", "SetHealth(0.50)"}));
    panel->fSetUnit(&tank);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetVisibility(1)"})) << "nothing changed";
    tank.mHealth = 0.25f;
    panel->fSetUnit(&tank);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetVisibility(1)", "SetHealth(0.25)"}));
    tank.mUsable = true;
    panel->fSetUnit(&tank);
    // SetHealth is absent because the health is still the 0.25 sent before. Hence five calls here
    // and after the forced refresh, against six for the first unit.
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetVisibility(1)", "SetHoverText(1,1)", "RemoveCurrentUpgrades()",
                                    "RemoveCurrentGeneratorUpgrades()", "SetCurrentUpgrades(3,2,1)"}));
    panel->fForceRefresh();
    EXPECT_EQ(fTakeCalls().size(), 5u) << "a forced refresh is a full one";
    panel->fSetUnit(nullptr);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetVisibility(0)"}));
}

// Seven counting lists (the player's, with a wave) among others: all seven are counted, the first
// five give their icons and the first its unit-type icon.
TEST_F(WorldSpaceControls, AGeneratorSendsTheFirstWavesOfThePlayersLists)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    Ekr::tRefCounterPtr<Ekr::tEntity> player(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<tRtsHoverText> panel(
        new tRtsHoverText(user.fGetRawPtr(), player.fGetRawPtr(), {}));
    tTestHoverUnit generator;
    generator.mUsable = true;
    const Ekr::tRefCounterPtr<Ekr::tEntity> other(new Ekr::tEntity());
    // This list and the next each fail one condition: the first has a wave but another owner, the
    // second the right owner but no wave. Counting either would give 8 instead of 7 and shift the
    // icons.
    generator.mLists.push_back({other.fGetRawPtr(), true, "other.png", "other_type.png"});
    generator.mLists.push_back({player.fGetRawPtr(), false, "", ""});
    for (int i = 0; i < 7; ++i)
    {
        generator.mLists.push_back({player.fGetRawPtr(), true, "wave" + std::to_string(i) + ".png",
                                    "type" + std::to_string(i) + ".png"});
    }
    // Drops the calls made by the constructor, so the indices below count from the unit's first
    // call.
    fTakeCalls();
    panel->fSetUnit(&generator);
    const tCalls calls = fTakeCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1], "SetHoverText(1,0)");
    // Fifth in order, where the tank's SetCurrentUpgrades stood; mTurret is false here. The 7
    // counts wave0 to wave6, while the icons stop at wave4.
    EXPECT_EQ(calls[4],
              "SetCurrentGeneratorUpgrades(7,type0.png,wave0.png,wave1.png,wave2.png,wave3.png,wave4.png)");
}
} // namespace
} // namespace Gav::Gui::Testing
