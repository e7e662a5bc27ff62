#include "engine/scene/breakables/tDebrisPieceLogic.hpp"

#include "engine/scene/breakables/tBreakableTestScene_test.hpp"

namespace Ekr
{
namespace
{
using Math::tVec3f;

using Debris = BreakableTest::tBreakableScene;

TEST_F(Debris, KeepsItsPlacementFallsAndExpires)
{
    mOwner->fMoveTo(tVec3f(0.f, 5.f, 0.f));
    const tRefCounterPtr<tEntity> mesh(
        BreakableTest::fMesh(*mOwner, BreakableTest::fBox(0, 0, 0, 1, 1, 1), 0x1));
    mesh->fSetParentRelativeXForm(Math::tMat3f(tVec3f(2.f)));
    const tDebrisPieceLogic* debris = fLaunchDebris(*mesh, mSceneGraph->fRootEntity(), tVec3f(4.f, 0.f, 0.f));
    EXPECT_EQ(mesh->fParent(), &mSceneGraph->fRootEntity());
    EXPECT_EQ(mesh->fGetPosition(), tVec3f(0.f, 5.f, 0.f));
    EXPECT_EQ(debris->fState().mVelocity, tVec3f(1.f, 0.f, 0.f));

    // One step of 1/8 s: gravity -19.6 into the velocity, the velocity into the position.
    mSceneGraph->fTick(0.125f);
    EXPECT_NEAR((mesh->fGetPosition() - tVec3f(0.125f, 5.f - 19.6f / 64.f, 0.f)).fLength(), 0.f, 1e-5f);
    EXPECT_EQ(mesh->fGetMatrix().fColumn(0), tVec3f(2.f, 0.f, 0.f));
    for (int i = 0; i < 80 && mesh->fSceneGraph() != nullptr; ++i)
    {
        mSceneGraph->fTick(0.125f);
    }
    EXPECT_NE(mesh->fSceneGraph(), nullptr);
    mSceneGraph->fTick(0.125f);
    mSceneGraph->fTick(0.125f);
    EXPECT_EQ(mesh->fSceneGraph(), nullptr);
}
} // namespace
} // namespace Ekr
