/*
 * Drives whole breakable objects through scene frames and checks what a player would see: which
 * meshes show, which leave as debris, which effects play. Each test hangs meshes and optional grid
 * volumes below an owner and then attaches the logic, whose counts are read straight afterwards,
 * so the geometry has to be in place first. Breaks are made on single pieces with `fBreak`, and
 * `mSceneGraph->fTick` carries them on. The effect lists, the effect player and the drawn mesh
 * class are shared by the whole program, so they are put back after use.
 */
#include "engine/scene/breakables/tUberBreakableLogic.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/breakables/Effects.hpp"
#include "engine/scene/breakables/t3dGridEntity.hpp"
#include "engine/scene/breakables/tBreakableTestScene_test.hpp"
#include "engine/scene/breakables/tDebrisPieceLogic.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
using BreakableTest::fBox;
using BreakableTest::fMesh;
using Math::tVec3f;
using Math::tVec3u;

// An eighth of a second is exact in binary, so two ticks use up the 0.25 s break delay with no
// rounding left over.
constexpr f32 cDt = 0.125f;

class BreakableLogic : public BreakableTest::tBreakableScene
{
protected:
    void SetUp() override
    {
        BreakableTest::tBreakableScene::SetUp();
        // Plays and registered names outlive a scene. They are cleared on both sides of a test,
        // because the tests compare exact play counts and expect unregistered names to fail.
        Effects::fClearPlays();
        Effects::fClearRegisteredEffects();
    }
    void TearDown() override
    {
        BreakableTest::tBreakableScene::TearDown();
        Effects::fClearPlays();
        Effects::fClearRegisteredEffects();
    }

    // Attach the meshes and grid volumes before calling this. The returned pointer is for looking
    // only: the logic is handed to the owner and the tests never delete it.
    tUberBreakableLogic* fBreakable(tEntity& owner)
    {
        auto* logic = new tUberBreakableLogic();
        owner.fAcquireLogic(logic);
        return logic;
    }

    // A grid volume over the box (owner space) with the counts.
    void fGridVolume(tEntity& owner, const Math::tAabbf& box, const tVec3u& counts)
    {
        // The unit box runs from -1 to 1, so half the diagonal is its scale. For the box (4,0,0)
        // to (5,2,1) the scale is (0.5, 1, 0.5) and the centre (4.5, 1, 0.5), which gives back x
        // from 4 to 5 and y from 0 to 2.
        Math::tMat3f matrix(box.fComputeDiagonal() * 0.5f);
        matrix.fSetTranslation(box.fComputeCenter());
        auto* volume = new t3dGridEntity(fBox(-1, -1, -1, 1, 1, 1), matrix, counts);
        volume->fAttachAndSpawn(&owner);
    }

    // Debris is told by the logic its mesh carries; a mesh with no logic, or with another kind,
    // answers false.
    static bool fLaunched(tEntity* mesh) { return fLogicCast<tDebrisPieceLogic>(mesh->fLogic()) != nullptr; }
};

TEST_F(BreakableLogic, WholeObjectBreaksAsOnePieceIntoItsBrokenLook)
{
    // The last argument is the state mask. Bit 0 makes a fragment, bit 1 a broken-only mesh, bit 2
    // an intact-only one and bit 3 a permanent one. The mesh with 0x10 further down falls into
    // none of the four counts.
    tMeshEntity* fragments[] = {fMesh(*mOwner, fBox(0, 0, 0, 1, 1, 1), 0x1),
                                fMesh(*mOwner, fBox(2, 1, 0, 3, 2, 1), 0x1)};
    tMeshEntity* brokenOnly = fMesh(*mOwner, fBox(0, 0, 0, 3, 1, 1), 0x2);
    tMeshEntity* intact = fMesh(*mOwner, fBox(0, 0, 0, 3, 2, 1), 0x4);
    // The highest bit decides: 0x5 is state 2, intact-only.
    tMeshEntity* intactToo = fMesh(*mOwner, fBox(0, 0, 0, 1, 1, 1), 0x5);
    tMeshEntity* permanent = fMesh(*mOwner, fBox(0, 0, 0, 3, 0.5f, 1), 0x8);
    fMesh(*mOwner, fBox(0, 0, 0, 1, 1, 1), 0x10);
    tUberBreakableLogic* logic = fBreakable(*mOwner);

    EXPECT_EQ(logic->fFragmentCount(), 2u);
    EXPECT_EQ(logic->fBrokenOnlyCount(), 1u);
    EXPECT_EQ(logic->fIntactOnlyCount(), 2u);
    EXPECT_EQ(logic->fPermanentCount(), 1u);
    ASSERT_EQ(logic->fGridCount(), 1u);
    // With no grid volume the object still gets one grid, here with a single piece around
    // everything. The two fragments together span (0,0,0) to (3,2,1), hence the centre at x = 1.5
    // and the half height of 1.
    tUberBreakablePiece* piece = logic->fGrid(0)->fPiece(0);
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->fBox().mCenter.x, 1.5f, 1e-6f);
    EXPECT_NEAR(piece->fBox().mExtents.y, 1.f, 1e-6f);
    // Reads the flags afresh at each call, so the same lambda serves before and after the break.
    // The order is both fragments, broken-only, the two intact-only meshes, permanent.
    const auto hidden = [&]
    {
        return std::vector<bool>{fragments[0]->fIsHidden(), fragments[1]->fIsHidden(),
                                 brokenOnly->fIsHidden(),   intact->fIsHidden(),
                                 intactToo->fIsHidden(),    permanent->fIsHidden()};
    };
    // Because there are intact-only meshes, the object starts in its intact look, with fragments
    // and broken-only meshes hidden. A hidden mesh is also taken out of the spatial registration,
    // which the next two checks compare.
    EXPECT_EQ(hidden(), (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_FALSE(fragments[0]->fSpatialObject().fIsRegistered());
    EXPECT_TRUE(intact->fSpatialObject().fIsRegistered());

    mSceneGraph->fTick(cDt);
    EXPECT_FALSE(logic->fIsBroken());
    EXPECT_EQ(logic->fBrokenFraction(false), 0.f);
    // `fBreak` marks the piece and stores the velocity; the fragments are launched by the tick
    // that follows.
    piece->fBreak(tVec3f(0.f, 2.f, 0.f));
    mSceneGraph->fTick(cDt);
    EXPECT_TRUE(logic->fIsBroken());
    // The two looks have changed places, while the permanent mesh is visible in both.
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, true, true, false}));
    for (tMeshEntity* mesh : fragments)
    {
        EXPECT_TRUE(fLaunched(mesh));
        // Debris no longer hangs below the owner, so it can move and outlive it on its own.
        EXPECT_EQ(mesh->fParent(), &mSceneGraph->fRootEntity());
    }
    // A piece can be removed once its fragment list is empty, and the launching tick is what
    // empties it. The empty slot is therefore checked one tick later.
    mSceneGraph->fTick(cDt);
    EXPECT_EQ(logic->fGrid(0)->fPiece(0), nullptr);
    EXPECT_EQ(logic->fBrokenFraction(false), 1.f);
}

TEST_F(BreakableLogic, NestedBreakableKeepsItsMeshesAndLooksStartFromTheStates)
{
    // The inner entity lies below `mOwner`, so a plain walk over the children would reach its mesh
    // too. Each logic counting one fragment shows that the outer one leaves the nested object's
    // mesh alone.
    tEntity* inner = new tEntity();
    inner->fAttachAndSpawn(mOwner);
    tMeshEntity* innerFragment = fMesh(*inner, fBox(0, 2, 0, 1, 3, 1), 0x1);
    tUberBreakableLogic* innerLogic = fBreakable(*inner);
    // Only fragments and broken-only meshes: all shown from the start and after the break.
    tMeshEntity* fragment = fMesh(*mOwner, fBox(0, 0, 0, 1, 1, 1), 0x1);
    tMeshEntity* brokenOnly = fMesh(*mOwner, fBox(0, 0, 0, 1, 1, 1), 0x2);
    tUberBreakableLogic* logic = fBreakable(*mOwner);
    EXPECT_EQ(logic->fFragmentCount(), 1u);
    EXPECT_EQ(innerLogic->fFragmentCount(), 1u);
    EXPECT_FALSE(fragment->fIsHidden() || brokenOnly->fIsHidden() || innerFragment->fIsHidden());

    logic->fGrid(0)->fPiece(0)->fBreak(tVec3f(0.f));
    mSceneGraph->fTick(cDt);
    EXPECT_TRUE(fLaunched(fragment));
    EXPECT_FALSE(fLaunched(innerFragment));
    EXPECT_FALSE(brokenOnly->fIsHidden());
    EXPECT_FALSE(innerLogic->fIsBroken());
}

TEST_F(BreakableLogic, EffectsPlayPerPieceAndOncePerGrid)
{
    // Without an installed player a name has to be registered before it can play.
    Effects::fRegisterEffect(tStringPtr("fx_piece"));
    Effects::fRegisterEffect(tStringPtr("fx_grid"));
    Effects::fRegisterEffect(tStringPtr("fx_whole"));
    // Moving the owner makes owner space and world space differ, so a missed transform would show:
    // the first grid's centre at x = 0.5 must be reported at 10.5.
    mOwner->fMoveTo(tVec3f(10.f, 0.f, 0.f));
    fMesh(*mOwner, fBox(0, 0, 0, 1, 2, 1), 0x1);
    fMesh(*mOwner, fBox(4, 0, 0, 5, 2, 1), 0x1);
    // Each volume is two units high with two layers, so the cell centres lie at y = 0.5 and y =
    // 1.5 and the grid's centre at y = 1.
    fGridVolume(*mOwner, fBox(0, 0, 0, 1, 2, 1), tVec3u(1, 2, 1));
    fGridVolume(*mOwner, fBox(4, 0, 0, 5, 2, 1), tVec3u(1, 2, 1));
    tUberBreakableLogic* logic = fBreakable(*mOwner);
    logic->fSetPieceDestroyEffect(tStringPtr("fx_piece"));
    logic->fSetClumpDestroyEffect(tStringPtr("fx_grid"));
    ASSERT_EQ(logic->fGridCount(), 2u);
    tUberBreakableGrid& a = *logic->fGrid(0);
    tUberBreakableGrid& b = *logic->fGrid(1);

    // Grid a loses both pieces and grid b its lower one, since piece 0 is in the bottom layer.
    // That makes three piece effects and one grid effect for each grid, five plays in all.
    a.fPiece(0)->fBreak(tVec3f(0.f));
    a.fPiece(1)->fBreak(tVec3f(0.f));
    b.fPiece(0)->fBreak(tVec3f(0.f));
    mSceneGraph->fTick(cDt);
    struct tExpected
    {
        const char* mName;
        tVec3f mAt;
    };
    // Grid a's pieces from the top down; the grid effect at the grid's centre in the world.
    const tExpected expected[] = {{"fx_piece", tVec3f(10.5f, 1.5f, 0.5f)},
                                  {"fx_grid", tVec3f(10.5f, 1.f, 0.5f)},
                                  {"fx_piece", tVec3f(10.5f, 0.5f, 0.5f)},
                                  {"fx_piece", tVec3f(14.5f, 0.5f, 0.5f)},
                                  {"fx_grid", tVec3f(14.5f, 1.f, 0.5f)}};
    // A reference to the live list, so the later checks see plays added after this point.
    const tGrowableArray<Effects::tEffectPlay>& plays = Effects::fPlays();
    ASSERT_EQ(plays.fCount(), 5u);
    for (u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(plays[i].mName, tStringPtr(expected[i].mName)) << i;
        EXPECT_EQ(plays[i].mEntity.fGet(), mOwner) << i;
        EXPECT_TRUE(plays[i].mParams.mHasTransform);
        const tVec3f at = plays[i].mParams.mTransform.fTranslation();
        EXPECT_NEAR((at - expected[i].mAt).fLength(), 0.f, 1e-5f) << i;
    }
    // Grid b's top piece breaks a quarter second later: its piece effect alone.
    for (int i = 0; i < 3; ++i)
    {
        // Three steps of 0.125 s make 0.375 s, which covers the 0.25 s delay started when the
        // lower piece broke.
        mSceneGraph->fTick(cDt);
    }
    // One play more and not two: grid b has already had its grid effect and does not repeat it.
    ASSERT_EQ(plays.fCount(), 6u);
    EXPECT_EQ(plays[5].mName, tStringPtr("fx_piece"));
    EXPECT_EQ(logic->fBrokenFraction(false), 1.f);

    // The destroy effect plays on "destroyFX" when there is one; empty or unknown names play
    // nothing.
    logic->fSetPieceDestroyEffect(tStringPtr(""));
    // This piece is never put into the scene; it only serves as an argument for calling the
    // effects object directly. The counted pointer releases it at the end of the test.
    const tRefCounterPtr<tUberBreakablePiece> spare(new tUberBreakablePiece(fBox(0, 0, 0, 1, 1, 1), 0));
    logic->fEffectsObject()->fOnPieceDestroy(*logic, *spare);
    logic->fEffectsObject()->fOnDestroy(*logic);
    logic->fSetDestroyEffect(tStringPtr("fx_unknown"));
    logic->fEffectsObject()->fOnDestroy(*logic);
    EXPECT_EQ(plays.fCount(), 6u);
    // The spot is found by its name below the owner. The effect then plays on that entity itself,
    // so the play carries no transform, unlike the piece and grid effects.
    tEntity* spot = new tEntity();
    spot->fSetName(tStringPtr("destroyFX"));
    spot->fAttachAndSpawn(mOwner);
    logic->fSetDestroyEffect(tStringPtr("fx_whole"));
    logic->fEffectsObject()->fOnDestroy(*logic);
    ASSERT_EQ(plays.fCount(), 7u);
    EXPECT_EQ(plays[6].mEntity.fGet(), spot);
    EXPECT_FALSE(plays[6].mParams.mHasTransform);
}

// With a player installed (the application's: the game's named effects) the effects go to it,
// known names or not as it says, and none is kept in the list.
struct tPlayed
{
    // Used for comparing identity; it does not keep the entity alive.
    tEntity* mEntity;
    std::string mName;
    tVec3f mAt;
};
// The player is a plain function with nowhere to keep state, so it records here. The list lasts
// beyond the test and has to be emptied by it.
std::vector<tPlayed> gPlayed;
bool fTestPlayer(tEntity& entity, const tStringPtr& name, const Effects::tEffectParams& params)
{
    // Returning false tells the caller that the effect was not played. The name and position are
    // copied below because the parameters are passed by reference for the call.
    if (name != tStringPtr("fx_piece"))
    {
        return false;
    }
    gPlayed.push_back({&entity, name.fCStr(), params.mTransform.fTranslation()});
    return true;
}

TEST_F(BreakableLogic, AnInstalledPlayerPlaysTheEffectsAndNoneIsKept)
{
    // A destructor does the cleaning because a failed ASSERT returns from the test early. The
    // fixture's `TearDown` does not take the player away, so a player left behind would swallow
    // the effects of later tests.
    struct tReset
    {
        ~tReset()
        {
            Effects::fSetPlayer(nullptr);
            gPlayed.clear();
        }
    } reset;
    Effects::fSetPlayer(&fTestPlayer);
    mOwner->fMoveTo(tVec3f(0.f, 0.f, 3.f));
    fMesh(*mOwner, fBox(0, 0, 0, 1, 1, 1), 0x1);
    tUberBreakableLogic* logic = fBreakable(*mOwner);
    logic->fSetPieceDestroyEffect(tStringPtr("fx_piece"));
    logic->fSetClumpDestroyEffect(tStringPtr("fx_grid"));
    logic->fGrid(0)->fPiece(0)->fBreak(tVec3f(0.f));
    mSceneGraph->fTick(cDt);
    ASSERT_EQ(gPlayed.size(), 1u) << "the player knows no fx_grid";
    EXPECT_EQ(gPlayed[0].mEntity, mOwner);
    // The box centre (0.5, 0.5, 0.5) is moved by the owner's z of 3, so the player gets a world
    // position as well.
    EXPECT_NEAR((gPlayed[0].mAt - tVec3f(0.5f, 0.5f, 3.5f)).fLength(), 0.f, 1e-5f);
    EXPECT_EQ(Effects::fPlays().fCount(), 0u);

    // Without it, the registered names are the effects again.
    Effects::fSetPlayer(nullptr);
    // `fx_piece` was known to the player but is not registered in this test, so with the player
    // gone it fails while `fx_grid` plays.
    Effects::fRegisterEffect(tStringPtr("fx_grid"));
    EXPECT_TRUE(Effects::fPlayEffect(*mOwner, tStringPtr("fx_grid")));
    EXPECT_FALSE(Effects::fPlayEffect(*mOwner, tStringPtr("fx_piece")));
    EXPECT_EQ(Effects::fPlays().fCount(), 1u);
    EXPECT_EQ(gPlayed.size(), 1u);
}

// A drawn mesh as a scene file makes one: a renderable of a class of its own.
class tDrawnMesh : public Gfx::tRenderableEntity
{
public:
    // The class is recognised by the address of this token, not by its text.
    static const tLogicClassToken cClassToken;
    tDrawnMesh(const Math::tAabbf& box, u16 stateMask) : Gfx::tRenderableEntity(nullptr, box)
    {
        fSetStateMask(stateMask);
    }
    // Asking the base class for other tokens keeps casts to the renderable and its own bases
    // working.
    tLogic* fQueryDerived(const tLogicClassToken& token) override
    {
        return &token == &cClassToken ? this : Gfx::tRenderableEntity::fQueryDerived(token);
    }
};
const tLogicClassToken tDrawnMesh::cClassToken{"tDrawnMesh"};

// Drawn meshes of the class set up are sorted by their states as the static geometry's are, and
// shown and hidden by their render flags; other renderables, and every drawn mesh while no
// class is set up, take no part. The owner stands away from the origin, where its cells and
// fragments meet only in the world.
TEST_F(BreakableLogic, DrawnMeshesOfTheClassSetUpAreFragmentsAndLooks)
{
    // The class is a static setting shared by all breakables, so it is taken back even when an
    // ASSERT ends the test early.
    struct tReset
    {
        ~tReset() { tUberBreakableLogic::fSetDrawnMeshClass(nullptr); }
    } reset;
    mOwner->fMoveTo(tVec3f(-6.f, 0.f, -8.f));
    const auto drawn = [&](tEntity& parent, const Math::tAabbf& box, u16 mask)
    {
        auto* mesh = new tDrawnMesh(box, mask);
        mesh->fAttachAndSpawn(&parent);
        return mesh;
    };
    for (const bool setUp : {false, true})
    {
        // Set before the logic is attached, because the meshes are sorted by the time the counts
        // are read. The pass with null comes first and shows that the same scene then has no
        // parts.
        tUberBreakableLogic::fSetDrawnMeshClass(setUp ? &tDrawnMesh::cClassToken : nullptr);
        tEntity* owner = new tEntity();
        owner->fAttachAndSpawn(mOwner);
        // The volume has two cells along z, from 0 to 0.5 and from 0.5 to 1. The halves span 0.1
        // to 0.4 and 0.6 to 0.9, so each lies clearly inside one cell.
        tDrawnMesh* south = drawn(*owner, fBox(0.1f, 0.1f, 0.1f, 0.9f, 0.9f, 0.4f), 0x1);
        tDrawnMesh* north = drawn(*owner, fBox(0.1f, 0.1f, 0.6f, 0.9f, 0.9f, 0.9f), 0x1);
        tDrawnMesh* intact = drawn(*owner, fBox(0, 0, 0, 1, 1, 1), 0x4);
        // It has a fragment's mask but is not of the class set up. The fragment count stays at 2
        // and it is never hidden.
        auto* other = new Gfx::tRenderableEntity(nullptr, fBox(0, 0, 0, 1, 1, 1));
        other->fSetStateMask(0x1);
        other->fAttachAndSpawn(owner);
        fGridVolume(*owner, fBox(0, 0, 0, 1, 1, 1), tVec3u(1, 1, 2));
        tUberBreakableLogic* logic = fBreakable(*owner);
        if (!setUp)
        {
            EXPECT_EQ(logic->fFragmentCount() + logic->fIntactOnlyCount(), 0u);
            EXPECT_FALSE(south->fIsHidden() || intact->fIsHidden());
            // Removes the first pass's object, so that the second pass does not build on top of
            // it.
            owner->fDelete();
            continue;
        }
        EXPECT_EQ(logic->fFragmentCount(), 2u);
        EXPECT_EQ(logic->fIntactOnlyCount(), 1u);
        EXPECT_TRUE(south->fIsHidden() && north->fIsHidden());
        EXPECT_FALSE(intact->fIsHidden() || other->fIsHidden());
        ASSERT_EQ(logic->fGridCount(), 1u);
        tUberBreakablePiece* first = logic->fGrid(0)->fPiece(0);
        ASSERT_NE(first, nullptr);
        // The south cell's centre is z = 0.25 in owner space; with the owner at z = -8 that is
        // -7.75 in the world.
        EXPECT_NEAR(first->fBox().mCenter.z, -8.f + 0.25f, 1e-5f);
        first->fBreak(tVec3f(0.f, 0.f, 1.f));
        mSceneGraph->fTick(cDt);
        EXPECT_TRUE(fLaunched(south)) << "the south cell held the south half";
        EXPECT_FALSE(fLaunched(north));
        EXPECT_FALSE(north->fIsHidden()) << "the broken look shows the fragments";
        EXPECT_TRUE(intact->fIsHidden());
        // The cells lie side by side and neither rests on the other, so breaking the south one
        // leaves the north one standing.
        EXPECT_NE(logic->fGrid(0)->fPiece(1), nullptr) << "the north piece holds its half";
    }
}

TEST_F(BreakableLogic, PausingStopsTheUpdatesAndTheFractionCountsCells)
{
    // The grid has three layers one unit high. This mesh fills the lowest and the next one the two
    // above it.
    tMeshEntity* bottom = fMesh(*mOwner, fBox(0, 0, 0, 1, 1, 1), 0x1);
    fMesh(*mOwner, fBox(0, 1, 0, 1, 3, 1), 0x1);
    fGridVolume(*mOwner, fBox(0, 0, 0, 1, 3, 1), tVec3u(1, 3, 1));
    tUberBreakableLogic* logic = fBreakable(*mOwner);
    tUberBreakableGrid& grid = *logic->fGrid(0);
    ASSERT_EQ(grid.fSlotCount(), 3u);

    mSceneGraph->fSetPauseMask(1);
    mSceneGraph->fTick(cDt);
    // While paused, the logic takes itself off the think list during the tick, so its pieces are
    // not ticked.
    EXPECT_EQ(logic->fRunListSlot(cRunListThinkST), tLogic::cNotInList);
    // A break is still accepted while paused. The piece counts as broken at once, one cell of
    // three, but its launch waits for the pause to end.
    grid.fPiece(0)->fBreak(tVec3f(0.f));
    mSceneGraph->fTick(cDt);
    EXPECT_FALSE(fLaunched(bottom));
    EXPECT_NEAR(logic->fBrokenFraction(false), 1.f / 3.f, 1e-6f);
    // With true the answer is already 1 although one cell is broken: the other two stand on it.
    EXPECT_EQ(logic->fBrokenFraction(true), 1.f);

    mSceneGraph->fSetPauseMask(0);
    mSceneGraph->fTick(cDt);
    EXPECT_NE(logic->fRunListSlot(cRunListThinkST), tLogic::cNotInList);
    EXPECT_TRUE(fLaunched(bottom));
    // The fraction only grows as pieces go, up to 1 once every piece is gone.
    f32 last = logic->fBrokenFraction(false);
    // Eight ticks are one second. The two upper cells need 0.25 s each, one after the other, so
    // both are gone well before the loop ends.
    for (int i = 0; i < 8; ++i)
    {
        mSceneGraph->fTick(cDt);
        EXPECT_GE(logic->fBrokenFraction(false), last);
        last = logic->fBrokenFraction(false);
    }
    EXPECT_EQ(last, 1.f);

    // A breakable without geometry has no cells and answers 0.
    tEntity* empty = new tEntity();
    empty->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tUberBreakableLogic* nothing = fBreakable(*empty);
    // The grid exists but has no slots, so there is no cell count to divide by and the fraction is
    // 0 whichever way it is asked for.
    EXPECT_EQ(nothing->fGrid(0)->fSlotCount(), 0u);
    EXPECT_EQ(nothing->fBrokenFraction(true), 0.f);
}
} // namespace
} // namespace Ekr
