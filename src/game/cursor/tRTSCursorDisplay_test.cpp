#include "game/cursor/tRTSCursorDisplay.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"

#include "game/player/tPlayer.hpp"
#include "game/turret/tFakeTurretServices_test.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include "engine/gfxscene/tDebugLineEntity.hpp"
#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

constexpr Ekr::u32 cRing = 50; // Gameplay_RtsCursor_RangeRingSegments
constexpr Ekr::u32 cLeg = 15;  // Gameplay_RtsCursor_RangeLegSegments

class RTSCursorDisplay : public ::testing::Test
{
protected:
    // A turret whose one weapon reaches from the minimum to 20 (no scene: the ground is not
    // looked for).
    tTurretLogic* fTurret(f32 minimum)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tTurretLogic* turret = new tTurretLogic();
        entity->fAcquireLogic(turret);
        Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
        desc->mMinRange = minimum;
        desc->mMaxRange = 20.0f;
        turret->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
        turret->fWeaponStation(0)->fRecomputeSummary();
        mKeep.push_back(entity);
        mDescs.push_back(desc);
        return turret;
    }
    tFakeTurretServices mTurretHost;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tPlayerPtr mPlayer{new tPlayer(mUser)};
    tMat3f mFrame = tMat3f::cIdentity;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKeep;
    std::vector<Ekr::tRefCounterPtr<tWeaponDesc>> mDescs;
};

// With a gamepad the cursor is a circle of 60 segments (two over nothing) and a hovered unit
// gets its two arrows; with a mouse neither appears, but a turret's range ring still does.
TEST_F(RTSCursorDisplay, AMouseShowsNoCursorCirclesOrArrowsButTheTurretsRings)
{
    ASSERT_TRUE(mPlayer->fIsLocalUser());
    tTurretLogic* turret = fTurret(1.0e10f);
    for (const bool mouse : {false, true})
    {
        tRTSCursorDisplay display(mPlayer.fGetRawPtr(), false, false);
        display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, nullptr, mouse, false);
        EXPECT_EQ(display.fCursor().fLineCount(), mouse ? 0u : 120u) << mouse;
        display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, turret->fOwnerEntity(), mouse, false);
        EXPECT_EQ(display.fCursor().fLineCount(), mouse ? 0u : 60u) << mouse;
        EXPECT_EQ(display.fArrows().fQuadCount(), mouse ? 0u : 2u) << mouse;
        EXPECT_EQ(display.fRangeRing().fQuadCount(), cRing) << "a full circle without a facing";
    }
}

// A turret with a firing arc and no minimum range draws the outer arc and the two legs
// (2G + S quads), with one both arcs (2G + 2S). Turning it to a new facing rebuilds its rings
// once; frames without a change rebuild nothing.
TEST_F(RTSCursorDisplay, ATurretsArcRingsAndTheirRebuildOnANewFacing)
{
    struct tCase
    {
        f32 mMinimum;
        Ekr::u32 mQuads;
    };
    for (const tCase& c : {tCase{1.0e10f, 2 * cLeg + cRing}, tCase{5.0f, 2 * cLeg + 2 * cRing}})
    {
        tTurretLogic* turret = fTurret(c.mMinimum);
        turret->fOwnerEntity()->fMoveTo(tVec3f(0.0f, 3.0f, 0.0f));
        turret->fSetFacingIndex(0);
        EXPECT_FLOAT_EQ(turret->fWeaponStationPtr(0)->fSampleRangeProfile(0.0f, 0.5f), 0.0f)
            << "no profile yet";
        tRTSCursorDisplay display(mPlayer.fGetRawPtr(), false, false);
        for (int frame = 0; frame < 3; ++frame)
        {
            display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, turret->fOwnerEntity(), false, false);
        }
        EXPECT_EQ(display.fRangeRing().fQuadCount(), c.mQuads) << c.mMinimum;
        EXPECT_EQ(display.fRangeLegs().fQuadCount(), 2 * cLeg);
        EXPECT_EQ(display.fRingBuilds(), 1u);
        turret->fSetFacingIndex(1);
        display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, turret->fOwnerEntity(), false, false);
        display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, turret->fOwnerEntity(), false, false);
        EXPECT_EQ(display.fRingBuilds(), 2u);
        // The ring points' heights went to the first station: the turret stands at height 3
        // and no ground lies under it.
        EXPECT_FLOAT_EQ(
            turret->fWeaponStationPtr(0)->fSampleRangeProfile(turret->fConstraintStartYaw(), 0.5f), 3.0f);
    }
}

// The parts reach the renderer as renderables: the arrows and rings only in the owner's
// viewport (here viewport 2), the other cursor's look in none of a local player's, every
// viewport for a remote player's; a player without a local user has no arrows or rings. The
// mode's visibility is the renderables' hidden flag.
TEST_F(RTSCursorDisplay, TheRenderablesShowInTheirViewportsAndFollowTheMode)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(2, nullptr));
    mUser->fSetViewport(nullptr, viewport.fGetRawPtr());
    {
        tRTSCursorDisplay display(mPlayer.fGetRawPtr(), true, true);
        ASSERT_NE(display.fRangeRingRenderable(), nullptr);
        for (const Ekr::Gfx::tRenderableEntity* quads :
             {static_cast<const Ekr::Gfx::tRenderableEntity*>(display.fArrowsRenderable()),
              static_cast<const Ekr::Gfx::tRenderableEntity*>(display.fRangeRingRenderable()),
              static_cast<const Ekr::Gfx::tRenderableEntity*>(display.fRangeLegsRenderable()),
              static_cast<const Ekr::Gfx::tRenderableEntity*>(display.fUpgradeRangeRingRenderable())})
        {
            EXPECT_EQ(quads->mViewMask, 1u << 2);
        }
        EXPECT_EQ(display.fCursorRenderable()->mViewMask, 0xFFFFFFFFu);
        EXPECT_EQ(display.fOtherCursorRenderable()->mViewMask, 0u);

        display.fSetMode(2);
        EXPECT_TRUE(display.fCursorRenderable()->fIsHidden());
        EXPECT_TRUE(display.fRangeRingRenderable()->fIsHidden());
        display.fSetMode(4);
        EXPECT_TRUE(display.fCursorRenderable()->fIsHidden());
        EXPECT_FALSE(display.fRangeLegsRenderable()->fIsHidden());
        EXPECT_TRUE(display.fRangeRingRenderable()->fIsHidden());
        display.fSetMode(0);
        EXPECT_FALSE(display.fCursorRenderable()->fIsHidden());
        EXPECT_FALSE(display.fArrowsRenderable()->fIsHidden());
    }
    mUser->fSetViewport(nullptr, nullptr);
    const tPlayerPtr remote(new tPlayer());
    tRTSCursorDisplay display(remote.fGetRawPtr(), true, false);
    EXPECT_EQ(display.fRangeRingRenderable(), nullptr);
    EXPECT_EQ(display.fArrowsRenderable(), nullptr);
    EXPECT_EQ(display.fOtherCursorRenderable()->mViewMask, 0xFFFFFFFFu);
}

// Over a turret the rings ease toward the ring tint's alpha (0.146) by a quarter a frame and the
// cursor is out; over a unit that is no turret they ease back toward 0, the cursor coming back
// as (0.146 - ring alpha) / 0.146 of the cursor tint's alpha. A ring tint of alpha 0 leaves the
// cursor its own alpha.
TEST_F(RTSCursorDisplay, RingsFadeInOverATurretAndOutOverAnyOtherUnit)
{
    tTurretLogic* turret = fTurret(1.0e10f);
    Ekr::tRefCounterPtr<Ekr::tEntity> soldier(new Ekr::tEntity());
    soldier->fAcquireLogic(new tUnitLogic());
    tRTSCursorDisplay display(mPlayer.fGetRawPtr(), false, false);
    display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, turret->fOwnerEntity(), false, false);
    EXPECT_FLOAT_EQ(display.fRingAlpha(), 0.146f * 0.25f);
    EXPECT_FLOAT_EQ(display.fCursorAlpha(), 0.0f);
    display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, soldier.fGetRawPtr(), false, false);
    const f32 ring = 0.146f * 0.25f * 0.75f;
    EXPECT_FLOAT_EQ(display.fRingAlpha(), ring);
    EXPECT_FLOAT_EQ(display.fRangeRing().mTint.w, ring);
    EXPECT_FLOAT_EQ(display.fCursorAlpha(), (0.146f - ring) / 0.146f * 1.0f);
    EXPECT_EQ(display.fRangeRing().fQuadCount(), 0u);

    const tVec4f saved = tRTSCursorDisplay::fRangeRingTint();
    tRTSCursorDisplay::fRangeRingTint().w = 0.0f;
    display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, soldier.fGetRawPtr(), false, false);
    EXPECT_FLOAT_EQ(display.fCursorAlpha(), 1.0f);
    tRTSCursorDisplay::fRangeRingTint() = saved;
}

// Single-player has no other cursor. In multiplayer it is drawn only for a player without a
// local user, green in co-op and red in versus; a local player's own cursor stays white.
TEST_F(RTSCursorDisplay, OtherPlayersCursorsShowOnlyInMultiplayerInTheirTeamsColour)
{
    EXPECT_EQ(tRTSCursorDisplay(mPlayer.fGetRawPtr(), false, false).fOtherCursor(), nullptr);
    const tPlayerPtr remote(new tPlayer());
    struct tCase
    {
        tPlayer* mPlayer;
        bool mCoOp;
        bool mHidden;
        tVec4f mColour;
    };
    const tCase cases[] = {
        {mPlayer.fGetRawPtr(), true, true, tVec4f(12.0f / 255.0f, 1.0f, 12.0f / 255.0f, 1.0f)},
        {remote.fGetRawPtr(), true, false, tVec4f(12.0f / 255.0f, 1.0f, 12.0f / 255.0f, 1.0f)},
        {remote.fGetRawPtr(), false, false, tVec4f(1.0f, 12.0f / 255.0f, 12.0f / 255.0f, 1.0f)},
    };
    for (const tCase& c : cases)
    {
        tRTSCursorDisplay display(c.mPlayer, true, c.mCoOp);
        display.fSetMode(0);
        display.fUpdate(1.0f / 60.0f, mFrame, 4.0f, nullptr, false, false);
        ASSERT_NE(display.fOtherCursor(), nullptr);
        EXPECT_EQ(display.fOtherCursor()->mHidden, c.mHidden);
        // The larger circle's near vertex (angle pi) has the full colour.
        const tRTSCursorDisplay::tVertex& vertex = display.fOtherCursor()->mVertices[60 * 2 + 59];
        EXPECT_EQ(vertex.mColour, c.mColour) << c.mCoOp;
        if (c.mPlayer == mPlayer.fGetRawPtr())
        {
            EXPECT_EQ(display.fCursor().mVertices[60 * 2 + 59].mColour, tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }
}
// The hover panel of a local player's cursor over the HUD's recording canvas: the free cursor's
// unit, when the panel is allowed, is shown and named, the panel standing on the unit's side
// toward the camera (the cursor frame's forward axis, +z here) by the unit's radius (none: it
// has no selection shapes); every display mode but the free cursor's hides it, and the free
// cursor's shows the same unit again; a frame that does not allow it, or hovers nothing, hides
// it.
class RTSCursorHoverPanel : public Gui::Testing::tHudTestScripts
{
protected:
    tFakeTurretServices mTurretHost;
};

TEST_F(RTSCursorHoverPanel, TheFreeCursorShowsThePanelOfItsUnitAndTheOtherModesHideIt)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const tPlayerPtr player(new tPlayer(user));
    ASSERT_TRUE(player->fIsLocalUser());
    Ekr::tRefCounterPtr<Ekr::tEntity> soldier(new Ekr::tEntity());
    soldier->fAcquireLogic(new tUnitLogic());
    soldier->fMoveTo(tVec3f(3.0f, 0.0f, 4.0f));
    Ekr::tEntity root;
    tRTSCursorDisplay display(player.fGetRawPtr(), false, false);
    display.fAttach(root);
    ASSERT_NE(display.fHoverText(), nullptr);
    EXPECT_EQ(fTakeCalls(), (std::vector<std::string>{"SetPlayer()"}));
    const tMat3f frame = tMat3f::cIdentity;

    display.fUpdate(1.0f / 60.0f, frame, 4.0f, soldier.fGetRawPtr(), true, true);
    const std::vector<std::string> shown = fTakeCalls();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "SetVisibility(1)");
    EXPECT_EQ(shown[1], "SetHoverText(0,1)");
    EXPECT_EQ(display.fHoverText()->fGetPosition(), tVec3f(3.0f, 0.0f, 4.0f));
    display.fSetMode(0);
    EXPECT_EQ(fTakeCalls(), (std::vector<std::string>{"SetVisibility(1)"})) << "the same unit again";
    for (const Ekr::s32 mode : {1, 2, 3, 4})
    {
        display.fSetMode(mode);
        EXPECT_EQ(fTakeCalls(), (std::vector<std::string>{"SetVisibility(0)"})) << mode;
    }
    display.fUpdate(1.0f / 60.0f, frame, 4.0f, soldier.fGetRawPtr(), true, false);
    display.fSetMode(0);
    EXPECT_EQ(fTakeCalls(), (std::vector<std::string>{"SetVisibility(0)", "SetVisibility(0)"}))
        << "not allowed: nothing to show, in the free mode too";
    display.fUpdate(1.0f / 60.0f, frame, 4.0f, soldier.fGetRawPtr(), true, true);
    fTakeCalls();
    display.fUpdate(1.0f / 60.0f, frame, 4.0f, nullptr, true, true);
    EXPECT_EQ(fTakeCalls(), (std::vector<std::string>{"SetVisibility(0)"})) << "nothing hovered";
    display.fDetach();
}

} // namespace
} // namespace Gav
