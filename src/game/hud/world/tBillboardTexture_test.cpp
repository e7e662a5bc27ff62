#include "game/hud/world/tBillboardTexture.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/user/tUser.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

void fExpectNear(const tVec3f& actual, const tVec3f& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " " << i;
    }
}

// Drawn only in its owner's viewport: viewport 1 is bit 2, no owner no view at all.
TEST(BillboardTexture, ItIsDrawnOnlyInItsOwnersViewport)
{
    const Ekr::tRefCounterPtr<tBillboardTexture> billboard(
        new tBillboardTexture(2.0f, tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, -1.0f, 0.0f)));
    billboard->fPreRenderST(0.0f);
    EXPECT_EQ(billboard->fViewMask(), 0u) << "no owner";

    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::Gfx::tViewport viewport(1, nullptr);
    user->fSetViewport(nullptr, &viewport);
    billboard->fSetOwner(user.fGetRawPtr());
    billboard->fPreRenderST(0.0f);
    EXPECT_EQ(billboard->fViewMask(), 2u);
    EXPECT_EQ(tBillboardTexture::fViewportBit(33), 2u) << "indices wrap at 32";
    billboard->fSetOwner(nullptr);
    billboard->fPreRenderST(0.0f);
    EXPECT_EQ(billboard->fViewMask(), 0u);
    user->fSetViewport(nullptr, nullptr);
}

// The square takes the camera's axes, its corner half its size back along the first two, so
// its centre is on the anchor; the flip switch reverses the first axis alone.
TEST(BillboardTexture, TheSquareFacesTheCameraCentredOnItsAnchor)
{
    const Ekr::tRefCounterPtr<tBillboardTexture> billboard(
        new tBillboardTexture(2.0f, tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, -1.0f, 0.0f)));
    const tMat3f identity(tMat3f::cIdentity);
    const tMat3f frame = billboard->fFacingFrame(identity, identity);
    fExpectNear(frame.fTranslation(), tVec3f(-1.0f, -1.0f, 0.0f), "corner");

    // A camera looking along +x with y up: x axis (0, 0, -1), z axis (1, 0, 0); scaled axes
    // come out unit length.
    tMat3f camera(tMat3f::cIdentity);
    camera.fSetXAxis(tVec3f(0.0f, 0.0f, -3.0f));
    camera.fSetYAxis(tVec3f(0.0f, 2.0f, 0.0f));
    camera.fSetZAxis(tVec3f(1.0f, 0.0f, 0.0f));
    const tMat3f facing = billboard->fFacingFrame(identity, camera);
    fExpectNear(facing.fXAxis(), tVec3f(0.0f, 0.0f, -1.0f), "x");
    fExpectNear(facing.fYAxis(), tVec3f(0.0f, 1.0f, 0.0f), "y");
    fExpectNear(facing.fZAxis(), tVec3f(1.0f, 0.0f, 0.0f), "z");

    Ekr::tDevVarBase* const flip = Ekr::tDevMenu::fInstance().fFindVariable("Renderer_BillboardTexture_FlipX");
    ASSERT_NE(flip, nullptr);
    const Ekr::f32 on[1] = {1.0f};
    const Ekr::f32 off[1] = {0.0f};
    flip->fSetFromNumbers(on);
    const tMat3f flipped = billboard->fFacingFrame(identity, camera);
    flip->fSetFromNumbers(off);
    fExpectNear(flipped.fXAxis(), tVec3f(0.0f, 0.0f, 1.0f), "flipped x");
    fExpectNear(flipped.fYAxis(), facing.fYAxis(), "y kept");
    fExpectNear(flipped.fZAxis(), facing.fZAxis(), "z kept");
}
// The square the name plates make (size 2, edges (1, 0, 0) and (0, -1, 0)) covers [0, 2] on
// both axes of its frame, from the top-left corner (texture 0, 0) round; with the frame's corner
// at (-1, -1) its centre is the anchor. A texture bound later goes to the square's material.
TEST(BillboardTexture, ItDrawsOneFullBrightSquareWithItsTexture)
{
    const Ekr::tRefCounterPtr<tBillboardTexture> billboard(
        new tBillboardTexture(2.0f, tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, -1.0f, 0.0f)));
    ASSERT_EQ(billboard->fQuadCount(), 1u);
    const tVec3f corners[4] = {{0.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const Ekr::f32 uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        const Ekr::Gfx::tQuadListEntity::tVertex& vertex = billboard->fVertex(i);
        fExpectNear(tVec3f(vertex.mX, vertex.mY, vertex.mZ), corners[i], "corner");
        EXPECT_EQ(vertex.mU, uv[i][0]) << i;
        EXPECT_EQ(vertex.mV, uv[i][1]) << i;
        EXPECT_EQ(vertex.mColour, 0xFFFFFFFFu);
    }
    ASSERT_NE(billboard->fMaterial(), nullptr);
    EXPECT_NE(dynamic_cast<const Ekr::Gfx::tFullBrightMaterial*>(billboard->fMaterial()), nullptr);

    const Ekr::tResourcePtr texture(new Ekr::tResource({1, Ekr::tFilePathPtr("gui/team.tga")}, {}));
    Ekr::Gfx::tTextureReference binding;
    binding.fSetResource(texture.fGetRawPtr());
    billboard->fSetTexture(binding);
    EXPECT_TRUE(static_cast<const Ekr::Gfx::tFullBrightMaterial*>(billboard->fMaterial())->mColorMap == binding);
}

// A texture file that ends without data binds nothing and is not waited for; a binding given
// is kept with its texture.
TEST(BillboardTexture, ATextureIsBoundOnlyOnceItHasLoaded)
{
    const Ekr::tRefCounterPtr<tBillboardTexture> billboard(
        new tBillboardTexture(2.0f, tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, -1.0f, 0.0f)));
    const Ekr::tResourcePtr missing(new Ekr::tResource({1, Ekr::tFilePathPtr("gui/team.tga")}, {}));
    billboard->fLoadTextureResource(missing);
    EXPECT_TRUE(billboard->fTexture().fIsNull());
    EXPECT_EQ(missing->fRefCount(), 1u) << "the billboard let it go";

    Ekr::Gfx::tTextureReference binding;
    binding.fSetResource(missing.fGetRawPtr());
    billboard->fSetTexture(binding);
    EXPECT_TRUE(billboard->fTexture() == binding);
    EXPECT_EQ(missing->fRefCount(), 3u) << "held by the binding given and the billboard's";
}
// The visibility groups hide and show a spawned billboard through the renderable's flag pair:
// set and clear touch bit 0x100 alone and take the square out of its rendered set and back,
// and the test answers that bit.
TEST(BillboardTexture, ItsGroupFlagHidesItAndTouchesNoOtherFlag)
{
    Ekr::tSceneGraph::fSetRenderedSets(0, 1);
    {
        const Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
        scene->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 6);
        const Ekr::tRefCounterPtr<tBillboardTexture> billboard(
            new tBillboardTexture(2.0f, tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, -1.0f, 0.0f)));
        billboard->fAttachAndSpawn(&scene->fRootEntity());
        ASSERT_TRUE(billboard->fSpatialObject().fIsRegistered());
        // Flags of another meaning around the pair's bit, kept through both calls.
        const Ekr::u32 others = Ekr::Gfx::tRenderableEntity::cFlagTintLocked | 0x200u;
        billboard->fSetFlags(others, true);
        const Ekr::u32 before = billboard->fFlags();
        ASSERT_EQ(before & 0x100u, 0u);

        Ekr::tVisibilityGroupMember& member = *billboard;
        member.fSetGroupHidden(true);
        EXPECT_EQ(billboard->fFlags(), before | 0x100u);
        EXPECT_TRUE(billboard->fIsGroupHidden());
        EXPECT_FALSE(billboard->fSpatialObject().fIsRegistered()) << "out of its set";
        member.fSetGroupHidden(false);
        EXPECT_EQ(billboard->fFlags(), before);
        EXPECT_FALSE(billboard->fIsGroupHidden());
        EXPECT_TRUE(billboard->fSpatialObject().fIsRegistered()) << "back in its set";

        // Bit 0x100 set some other way is what the test reads.
        billboard->fSetFlags(0x100u, true);
        EXPECT_TRUE(billboard->fIsGroupHidden());
        scene->fClear();
    }
    Ekr::tSceneGraph::fSetRenderedSets(-1, -1);
}
} // namespace
} // namespace Gav
