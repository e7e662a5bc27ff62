/*
 * Tests single pieces without a grid or a breakable logic: the tests link the pieces and call
 * `fTick` themselves, so each step of a break can be seen alone. The scene graph is ticked with a
 * zero step where a deletion has to take effect without time passing.
 */
#include "engine/scene/breakables/tUberBreakablePiece.hpp"

#include "engine/scene/breakables/tBreakableTestScene_test.hpp"
#include "engine/scene/breakables/tDebrisPieceLogic.hpp"

namespace Ekr
{
namespace
{
using BreakableTest::fBox;
using BreakableTest::fMesh;
using Math::tVec3f;

class BreakablePiece : public BreakableTest::tBreakableScene
{
protected:
    // A piece over the box below the owner, holding one fragment mesh of the same box.
    tUberBreakablePiece* fPiece(const Math::tAabbf& box, tMeshEntity** mesh = nullptr)
    {
        // The tag 0x40 is what the column test looks for, present after construction and gone
        // after removal.
        auto* piece = new tUberBreakablePiece(box, 0x40);
        piece->fAttachAndSpawn(mOwner);
        // The mesh hangs below the owner, not below the piece; the piece reaches it through the
        // fragment alone.
        tMeshEntity* fragmentMesh = fMesh(*mOwner, box, 1);
        piece->fAddFragment(new tBreakableFragment(fragmentMesh));
        if (mesh != nullptr)
        {
            *mesh = fragmentMesh;
        }
        return piece;
    }

    // `piece` rests on `support`.
    static void fStack(tUberBreakablePiece& support, tUberBreakablePiece& piece)
    {
        // Both directions are needed: the dependents list passes the break upwards, and the
        // supports list answers `fIsUnsupported`.
        support.fAddDependent(&piece);
        piece.fAddSupport(&support);
    }

    static const tDebrisPieceLogic* fDebris(tEntity* mesh)
    {
        return fLogicCast<tDebrisPieceLogic>(mesh->fLogic());
    }
};

TEST_F(BreakablePiece, ColumnBreaksUpwardsAQuarterSecondApart)
{
    tMeshEntity* meshes[3];
    tUberBreakablePiece* column[3];
    for (int i = 0; i < 3; ++i)
    {
        column[i] = fPiece(fBox(0, f32(i), 0, 1, f32(i + 1), 1), &meshes[i]);
        EXPECT_TRUE(mOwner->fHasAllGameTags(0) && column[i]->fHasAllGameTags(0x40));
    }
    fStack(*column[0], *column[1]);
    fStack(*column[1], *column[2]);
    EXPECT_FALSE(column[2]->fIsUnsupported());

    const tVec3f velocity(4.f, 8.f, 0.f);
    column[0]->fBreak(velocity);
    // The timer starts inside `fBreak`, before any tick. The top piece is already unsupported
    // although the middle one has not broken yet, because the walk goes all the way down.
    EXPECT_EQ(column[1]->fBreakTimer(), 0.25f);
    EXPECT_TRUE(column[2]->fIsUnsupported());
    EXPECT_FALSE(column[0]->fIsUnsupported());

    // Frames of 1/8 s, the top piece first as the grid visits them; each piece leaves once its
    // fragments have been launched.
    const f32 dt = 0.125f;
    bool broken[5][3];
    for (int frame = 0; frame < 5; ++frame)
    {
        // The order matters. The middle piece breaks in frame index 1, after the top one was
        // ticked, so the top timer first runs in index 2 and expires in index 3. Its launch needs
        // one more tick, hence five frames. Going upwards, the top piece would already lose 0.125
        // s in index 1.
        for (int i = 2; i >= 0; --i)
        {
            const tRefCounterPtr<tEntity> keep(column[i]);
            column[i]->fTick(dt);
            broken[frame][i] = column[i]->fIsBroken();
        }
    }
    // Broken at 0.25 s (frame 2) and 0.5 s (frame 4).
    EXPECT_FALSE(broken[0][1]);
    EXPECT_TRUE(broken[1][1]);
    EXPECT_FALSE(broken[2][2]);
    EXPECT_TRUE(broken[3][2]);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(column[i]->fFragmentCount(), 0u);
        EXPECT_EQ(meshes[i]->fParent(), &mSceneGraph->fRootEntity()) << i;
        ASSERT_NE(fDebris(meshes[i]), nullptr) << i;
        // The velocity is not passed up the column: pieces broken by their timer launch with zero.
        EXPECT_EQ(fDebris(meshes[i])->fLaunchVelocity(), i == 0 ? velocity : tVec3f(0.f)) << i;
        EXPECT_TRUE(column[i]->fTryRemove());
        EXPECT_FALSE(column[i]->fHasAnyGameTag(0x40));
    }
}

TEST_F(BreakablePiece, BreaksOnceAndRestartsRunningTimers)
{
    tUberBreakablePiece* bottom = fPiece(fBox(0, 0, 0, 1, 1, 1));
    tUberBreakablePiece* top = fPiece(fBox(0, 1, 0, 1, 2, 1));
    fStack(*bottom, *top);
    top->fSetBreakTimer(0.1f);
    bottom->fBreak(tVec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(top->fBreakTimer(), 0.25f);
    // Ignored, as the piece is already broken; the first velocity stays.
    bottom->fBreak(tVec3f(0.f, 5.f, 0.f));
    EXPECT_EQ(bottom->fBreakVelocity(), tVec3f(1.f, 0.f, 0.f));
    // A broken piece ignores its timer; one with fragments left is not removed.
    bottom->fSetBreakTimer(0.2f);
    bottom->fTick(0.125f);
    EXPECT_EQ(bottom->fBreakTimer(), 0.2f);
    // This piece is intact and still holds its mesh.
    EXPECT_FALSE(top->fTryRemove());
}

TEST_F(BreakablePiece, DeletedDependentsAndMissingSupportsAreSkipped)
{
    tUberBreakablePiece* bottom = fPiece(fBox(0, 0, 0, 1, 1, 1));
    tUberBreakablePiece* gone = fPiece(fBox(0, 1, 0, 1, 2, 1));
    tUberBreakablePiece* top = fPiece(fBox(1, 1, 0, 2, 2, 1));
    fStack(*bottom, *gone);
    fStack(*bottom, *top);
    gone->fDelete();
    mSceneGraph->fTick(0.f);
    // A deleted dependent leaves a null entry and the others keep their index. Index 2 is out of
    // range and reads null as well.
    EXPECT_EQ(bottom->fDependent(0), nullptr);
    EXPECT_EQ(bottom->fDependent(1), top);
    EXPECT_EQ(bottom->fDependent(2), nullptr);
    bottom->fBreak(tVec3f(0.f));
    EXPECT_EQ(top->fBreakTimer(), 0.25f);

    // Without supports a piece is never unsupported; once removed or broken it is gone.
    tUberBreakablePiece* alone = fPiece(fBox(5, 0, 0, 6, 1, 1));
    EXPECT_FALSE(alone->fIsUnsupported());
    EXPECT_FALSE(alone->fIsGone());
    alone->fBreak(tVec3f(0.f));
    EXPECT_TRUE(alone->fIsGone());
    EXPECT_FALSE(alone->fIsUnsupported());

    // Pieces that support each other end the walk.
    tUberBreakablePiece* a = fPiece(fBox(8, 0, 0, 9, 1, 1));
    tUberBreakablePiece* b = fPiece(fBox(8, 1, 0, 9, 2, 1));
    fStack(*a, *b);
    fStack(*b, *a);
    // The walk goes from a to b and back to a, which is being visited and answers false, so b and
    // then a do too.
    EXPECT_FALSE(a->fIsUnsupported());
}

TEST_F(BreakablePiece, AFragmentDeletedFirstIsNotLaunched)
{
    tMeshEntity* mesh = nullptr;
    tUberBreakablePiece* piece = fPiece(fBox(0, 0, 0, 1, 1, 1), &mesh);
    // Keeps the mesh readable after its deletion for the checks at the end.
    const tRefCounterPtr<tEntity> keepMesh(mesh);
    mesh->fDelete();
    mSceneGraph->fTick(0.f);
    piece->fBreak(tVec3f(1.f, 0.f, 0.f));
    piece->fTick(0.1f);
    // The list is emptied even though nothing was launched, so a lost mesh cannot keep the piece
    // from being removed.
    EXPECT_EQ(piece->fFragmentCount(), 0u);
    EXPECT_EQ(mesh->fLogic(), nullptr);
    EXPECT_EQ(mesh->fSceneGraph(), nullptr);
}

TEST_F(BreakablePiece, ProbesLeaveTheFacesVertically)
{
    tUberBreakablePiece* piece = fPiece(fBox(0, 1, 0, 2, 3, 4));
    // The box's centre is (1, 2, 2) and its half height 1, so the faces lie at y = 3 and y = 1.
    // `mExtent` is the end minus the start, not the end point.
    EXPECT_EQ(piece->fTopProbe().mOrigin, tVec3f(1.f, 3.f, 2.f));
    EXPECT_EQ(piece->fTopProbe().mExtent, tVec3f(0.f, 0.25f, 0.f));
    EXPECT_EQ(piece->fBottomProbe().mOrigin, tVec3f(1.f, 1.f, 2.f));
    EXPECT_EQ(piece->fBottomProbe().mExtent, tVec3f(0.f, -0.25f, 0.f));
}
} // namespace
} // namespace Ekr
