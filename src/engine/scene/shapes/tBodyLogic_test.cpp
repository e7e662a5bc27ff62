/*
 * Tests the path from script calls to physics bodies and back to entities. Scripts turn box
 * entities into dynamic or static bodies and rag dolls in a world held by the fixture. The tests
 * then step the world, tick the scene graph so that the logics place their entities, and compare
 * the two sides. Rag dolls are built in two ways: from bodies joined at markers, and from a
 * skeleton whose bones match named shape children. Deleting a logic must leave the world without
 * its bodies and constraints.
 */
#include "engine/scene/shapes/tBodyLogic.hpp"

#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/joints/tRagDoll.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/physics/tPhysicsWorld.hpp"
#include "engine/scene/shapes/ShapeScriptExports.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tTestRagDollLogic.hpp"
#include "engine/physics/joints/tRagDollBuilder.hpp"
#include "engine/physics/joints/tRagDollSkeleton.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneTestLogics_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// A script VM with the physics classes, a scene graph whose logics spawn and move, and a world
// that scripts turn entities into bodies in (the test steps it).
class PhysicsScript : public tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        fExportShapeEntities(fVm());
        fExportPhysical(fVm());
        fExportPhysicsWorld(fVm());
        fExportRagDoll(fVm());
        fVm().fRootTable().fSetInstance("world", mWorld.fGetRawPtr());
    }
    void TearDown() override
    {
        // The entities and their logics go while the VM is still up, because a logic can hold a
        // script object, as the motion map test shows.
        mSceneGraph->fClear();
        tEntityScriptTestVm::TearDown();
    }

    std::string fErrorOf(const std::string& statement)
    {
        // Without this the first line could come from an earlier statement.
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        return text.substr(0, text.find('\n'));
    }

    // A unit box entity at the matrix, below the parent, known to script by the name.
    tRefCounterPtr<tEntity> fBox(const char* name, const tMat3f& matrix, tEntity& parent)
    {
        // The last argument turns off the box's own physics shape, so the bodies a test counts
        // come from its script calls.
        tRefCounterPtr<tEntity> box(new tBoxEntity(Math::tAabbf(tVec3f(-0.5f), tVec3f(0.5f)), false));
        fPlace(box.fGetRawPtr(), name, matrix, parent);
        return box;
    }
    void fPlace(tEntity* entity, const char* name, const tMat3f& matrix, tEntity& parent)
    {
        // The entity is attached before it is moved, and the matrix is a world placement, not one
        // relative to the parent: a marker placed at x 5.5 below a parent at x 5 stands at 5.5.
        entity->fAttachAndSpawn(&parent);
        entity->fMoveToXForm(matrix);
        fVm().fRootTable().fSetInstance(name, entity);
    }
    static tMat3f fAt(const tVec3f& position)
    {
        tMat3f matrix = tMat3f::cIdentity;
        matrix.fSetTranslation(position);
        return matrix;
    }
    tRigidBody& fRigid(u32 index) const
    {
        // The cast is unchecked, so the index must be below the body count and name a rigid body.
        return *static_cast<tRigidBody*>(mWorld->fBodies()[index].fGetRawPtr());
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph{new tSceneGraph(new tLogicThreadPool(0))};
    tRefCounterPtr<tPhysicsWorld> mWorld{new tPhysicsWorld()};
};

TEST_F(PhysicsScript, WorldCallsNeedAnInstance)
{
    tRefCounterPtr<tEntity> box = fBox("box", fAt(tVec3f(0.f)), mSceneGraph->fRootEntity());
    // An instance made without its constructor has no native object.
    const std::string nullThis = "Squirrel Error?: 'this' pointer is NULL!";
    for (const char* call : {"CreateDymamicFromShapes", "CreateStaticFromObjectBounds",
                             "CreateStaticFromShapes", "CreateRagDoll"})
    {
        // The receiver is checked before anything else matters: the box is a valid argument, yet
        // the call fails for want of a native world.
        EXPECT_EQ(fErrorOf(std::string("Physics.World.instance().") + call + "(box);"), nullThis) << call;
    }
    EXPECT_EQ(fErrorOf("Physics.TestRagDollLogic.instance().Setup(world, 0);"), nullThis);
    // A script-made world holds its own, and a script-made logic its doll.
    EXPECT_TRUE(fRun("local w = Physics.World(); w.CreateStaticFromShapes(box);"));
    // The function is called on the spot, which lets a single evaluated expression hold a local
    // and several statements.
    EXPECT_TRUE(fEval<bool>("(function() { local l = Physics.TestRagDollLogic(); l.Setup(world, 1.5);"
                            " return l.RagDoll != null; })()"));
}

TEST_F(PhysicsScript, BodiesOfEntities)
{
    tEntity& root = mSceneGraph->fRootEntity();
    // Scaled by 2, at (0, 5, 0): the body takes the placement with unit axes.
    tMat3f scaled = fAt(tVec3f(0.f, 5.f, 0.f));
    scaled.fScaleLocal(tVec3f(2.f));
    tRefCounterPtr<tEntity> dynamic = fBox("dynamic", scaled, root);
    ASSERT_TRUE(fRun("world.CreateDymamicFromShapes(dynamic);"));
    ASSERT_EQ(mWorld->fBodies().fCount(), 1u);
    // This reference keeps the body alive after its logic is deleted and the world has dropped it;
    // the end of the test still moves it.
    const tRefCounterPtr<tRigidBody> held(&fRigid(0));
    tRigidBody& body = *held;
    for (const tVec3f& axis :
         {body.fTransform().fXAxis(), body.fTransform().fYAxis(), body.fTransform().fZAxis()})
    {
        EXPECT_NEAR(axis.fLength(), 1.f, 1e-6f);
    }
    EXPECT_EQ(body.fTransform().fTranslation(), tVec3f(0.f, 5.f, 0.f));
    EXPECT_EQ(body.fLinearVelocity(), tVec3f(0.f));
    EXPECT_EQ(body.fShapes().fCount(), 1u);

    // Static shapes lie where the entity's own space would be at the origin, and stay there.
    tRefCounterPtr<tEntity> fixed = fBox("fixed", fAt(tVec3f(3.f, 0.f, 0.f)), root);
    ASSERT_TRUE(fRun("world.CreateStaticFromShapes(fixed);"));
    // A new static body goes to the end of the list, so this one is at statics - 1 and the next
    // one made will be at statics.
    const u32 statics = mWorld->fStaticBodies().fCount();
    ASSERT_GE(statics, 2u);
    const tBody& staticBody = static_cast<const tBody&>(*mWorld->fStaticBodies()[statics - 1]);
    EXPECT_EQ(staticBody.fTransform().fTranslation(), tVec3f(0.f));
    EXPECT_EQ(staticBody.fTransform().fXAxis(), tVec3f::cXAxis);
    const Math::tAabbf before = staticBody.fShapes()[0]->fWorldBox();
    // The sum of the corners is twice the centre, so 0 means the shape is centred at x 0 although
    // its entity stands at x 3.
    EXPECT_NEAR((before.mMin + before.mMax).x, 0.f, 1e-5f);

    // The bounds of an entity at (1, 2, 3): a static box centred there.
    tRefCounterPtr<tEntity> bounded = fBox("bounded", fAt(tVec3f(1.f, 2.f, 3.f)), root);
    ASSERT_TRUE(fRun("world.CreateStaticFromObjectBounds(bounded);"));
    const tBody& boundsBody = static_cast<const tBody&>(*mWorld->fStaticBodies()[statics]);
    const Math::tAabbf bounds = boundsBody.fShapes()[0]->fWorldBox();
    // Half the sum of the corners is the centre, here y 2 and z 3 as in the entity's placement.
    EXPECT_NEAR((bounds.mMin + bounds.mMax).y * 0.5f, 2.f, 1e-5f);
    EXPECT_NEAR((bounds.mMin + bounds.mMax).z * 0.5f, 3.f, 1e-5f);

    // Stepping: the dynamic entity follows its falling body; the static ones stay put.
    fixed->fMoveToXForm(fAt(tVec3f(10.f, 0.f, 0.f)));
    for (int i = 0; i < 5; ++i)
    {
        // The world steps before the scene graph ticks, so the entity copies the newest transform.
        // The other way round it would lag one step behind and the exact comparison below would
        // fail.
        mWorld->fUpdate(tPhysicsWorld::cStep);
        mSceneGraph->fTick(tPhysicsWorld::cStep);
    }
    EXPECT_LT(body.fTransform().fTranslation().y, 5.f);
    EXPECT_EQ(dynamic->fGetPosition(), body.fTransform().fTranslation());
    EXPECT_EQ(fixed->fGetPosition(), tVec3f(10.f, 0.f, 0.f));
    EXPECT_EQ(bounded->fGetPosition(), tVec3f(1.f, 2.f, 3.f));
    const Math::tAabbf after = staticBody.fShapes()[0]->fWorldBox();
    // The shape did not follow its entity to x 10.
    EXPECT_EQ(after.mMin, before.mMin);

    // Deleting the logic takes the body out of the world and the logic out of the move list.
    dynamic->fAcquireLogic(static_cast<tLogic*>(nullptr));
    EXPECT_EQ(mWorld->fBodies().fCount(), 0u);
    const tVec3f left = dynamic->fGetPosition();
    // The body is moved by hand after the deletion. Were the logic still in the move list, the
    // next tick would carry the entity along by 1 in x.
    body.fTranslate(tVec3f(1.f, 0.f, 0.f));
    mSceneGraph->fTick(tPhysicsWorld::cStep);
    EXPECT_EQ(dynamic->fGetPosition(), left);
}

TEST_F(PhysicsScript, RagDollOfBodiesJoinedAtMarkers)
{
    tEntity& root = mSceneGraph->fRootEntity();
    tRefCounterPtr<tEntity> doll(new tEntity());
    fPlace(doll.fGetRawPtr(), "doll", fAt(tVec3f(0.f)), root);
    tRefCounterPtr<tEntity> parts[3];
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "part" + std::to_string(i);
        // The parts stand at y 3, 2 and 1, and each gets a dynamic body of its own before the doll
        // is made.
        parts[i] = fBox(name.c_str(), fAt(tVec3f(0.f, 3.f - static_cast<f32>(i), 0.f)), *doll);
        ASSERT_TRUE(fRun("world.CreateDymamicFromShapes(" + name + ");"));
    }
    tRefCounterPtr<tEntity> markers[2];
    for (int i = 0; i < 2; ++i)
    {
        markers[i] = new tEntity();
        // The markers stand at y 2.5 and 1.5, halfway between neighbouring parts. They are plain
        // entities without a shape, so they mark joints and add no bones.
        fPlace(markers[i].fGetRawPtr(), i == 0 ? "upper" : "lower",
               fAt(tVec3f(0.f, 2.5f - static_cast<f32>(i), 0.f)), *doll);
    }
    // The call leaves a tTestRagDollLogic on the doll entity, through which the test reaches the
    // rag doll.
    ASSERT_TRUE(fRun("world.CreateRagDoll(doll);"));
    auto* logic = fLogicCast<tTestRagDollLogic>(doll->fLogic());
    ASSERT_NE(logic, nullptr);
    const tRagDoll& ragDoll = *logic->fRagDoll();
    EXPECT_EQ(ragDoll.fBodySet().mBones.fCount(), 3u);
    EXPECT_EQ(ragDoll.fBodySet().mJoints.fCount(), 2u);
    // Both markers lie between two bodies and became joints, which leaves none over to pin a body.
    EXPECT_EQ(ragDoll.fBodySet().mPins.fCount(), 0u);
    EXPECT_EQ(ragDoll.fWorld(), mWorld.fGetRawPtr());
    // Three parts still mean three bodies: making the doll adds none to the world.
    EXPECT_EQ(mWorld->fBodies().fCount(), 3u);
    // The world counts the whole doll as one constraint; its two joints are kept inside it.
    EXPECT_EQ(mWorld->fConstraints().fCount(), 1u);
    EXPECT_FLOAT_EQ(ragDoll.fBodySet().mBones[0].mBody->fFriction(), 0.4f);

    const tRigidBody& rootBody = *ragDoll.fBodySet().mBones[0].mBody;
    const f32 start = rootBody.fTransform().fTranslation().y;
    for (int i = 0; i < 10; ++i)
    {
        mWorld->fUpdate(tPhysicsWorld::cStep);
        mSceneGraph->fTick(tPhysicsWorld::cStep);
    }
    EXPECT_LT(rootBody.fTransform().fTranslation().y, start - 0.1f);
    // No skeleton is set here, so the entity takes the root body's position as it is, even though
    // it began at the origin, apart from the parts.
    EXPECT_EQ(doll->fGetPosition(), rootBody.fTransform().fTranslation());

    doll->fAcquireLogic(static_cast<tLogic*>(nullptr));
    // The doll takes its bodies out along with itself, so neither the constraint nor any of the
    // three bodies remains.
    EXPECT_EQ(mWorld->fConstraints().fCount(), 0u);
    EXPECT_EQ(mWorld->fBodies().fCount(), 0u);
}
// Bones "hip" (0) and "knee" (1, below the hip), each bind pose at its place; nothing animates.
class tLegSkeleton final : public SceneTest::tStubSkeleton, public tRagDollSkeleton
{
public:
    const tRagDollSkeleton* fRagDollSkeleton() const noexcept override { return this; }
    u32 fBoneCount() const noexcept override { return 2; }
    s32 fFindBone(const tStringPtr& name) const noexcept override
    {
        // An unknown name gives -1, which is how a shape child or marker without a bone can be
        // told apart.
        return name == tStringPtr("hip") ? 0 : name == tStringPtr("knee") ? 1 : -1;
    }
    // The knee (1) gives 0, the hip. The hip gives -1, which means no parent.
    s32 fParent(s32 bone) const noexcept override { return bone - 1; }
    tMat3f fBindPose(s32 bone) const noexcept override { return fPlace(bone, 1.f); }
    // The bind pose is a pure translation, so negating it gives the exact inverse.
    tMat3f fInverseBindPose(s32 bone) const noexcept override { return fPlace(bone, -1.f); }
    tMat3f fPoseMatrix(s32) const noexcept override { return tMat3f::cIdentity; }

private:
    static tMat3f fPlace(s32 bone, f32 sign)
    {
        tMat3f matrix = tMat3f::cIdentity;
        // The hip (0) lies at y 2 - 0 = 2 and the knee (1) at y 2 - 1 = 1, relative to the entity.
        matrix.fSetTranslation(tVec3f(0.f, sign * (2.f - static_cast<f32>(bone)), 0.f));
        return matrix;
    }
};

TEST_F(PhysicsScript, RagDollFromTheSkeletonPinnedByNamedMarkers)
{
    tEntity& root = mSceneGraph->fRootEntity();
    tRefCounterPtr<tEntity> leg(new tEntity());
    fPlace(leg.fGetRawPtr(), "leg", fAt(tVec3f(5.f, 0.f, 0.f)), root);
    // Named shape children become bones; an unnamed one and a plain entity do not. The marker
    // named "knee" pins the knee where the marker stands.
    tRefCounterPtr<tEntity> knee(new tSphereEntity(Math::tSpheref(tVec3f(0.f), 0.3f), false));
    knee->fSetName(tStringPtr("knee"));
    // The knee is attached before the hip, so the order of the children differs from the order of
    // the skeleton's bones.
    fPlace(knee.fGetRawPtr(), "knee", fAt(tVec3f(5.f, 1.f, 0.f)), *leg);
    tRefCounterPtr<tEntity> hip = fBox("hip", fAt(tVec3f(5.f, 2.f, 0.f)), *leg);
    hip->fSetName(tStringPtr("hip"));
    tRefCounterPtr<tEntity> unnamed = fBox("unnamed", fAt(tVec3f(5.f, 3.f, 0.f)), *leg);
    tRefCounterPtr<tEntity> marker(new tEntity());
    marker->fSetName(tStringPtr("knee"));
    fPlace(marker.fGetRawPtr(), "marker", fAt(tVec3f(5.5f, 1.f, 0.f)), *leg);

    tRefCounterPtr<tTestRagDollLogic> logic(new tTestRagDollLogic());
    // World, skeleton and motion map are all set before the logic is attached, because attaching
    // it builds the doll and runs the motion state at once.
    logic->fSetup(mWorld.fGetRawPtr(), 1);
    tRefCounterPtr<tLegSkeleton> skeleton(new tLegSkeleton());
    logic->fSetSkeleton(skeleton.fGetRawPtr());
    // The counter lives in the root table, so the function reaches it with the :: prefix and the
    // test can read it by name.
    ASSERT_TRUE(fRun("idled <- 0; motionMap <- { function Idle(p) { ::idled += 1; } };"));
    logic->fSetMotionMap(fVm().fRootTable().fGetSlot("motionMap"));
    leg->fAcquireLogic(logic.fGetRawPtr());
    // Built from the skeleton, the doll runs its "Idle" motion state once.
    EXPECT_EQ(fEval<s32>("idled"), 1);
    EXPECT_EQ(logic->fMotionState(), tStringPtr("Idle"));

    const tRagDollBodySet& set = logic->fRagDoll()->fBodySet();
    ASSERT_EQ(set.mBones.fCount(), 2u);
    // The hip is bone 0 although the knee was attached first: the bones follow the skeleton, with
    // the parent before its child.
    EXPECT_EQ(set.mBones[0].mName, tStringPtr("hip"));
    EXPECT_EQ(set.mBones[1].mParent, 0);
    EXPECT_EQ(set.mJoints.fCount(), 1u);
    // The entity's placement (5, 0, 0) plus the knee's bind pose (0, 1, 0).
    EXPECT_EQ(set.mBones[1].mBody->fTransform().fTranslation(), tVec3f(5.f, 1.f, 0.f));
    ASSERT_EQ(set.mPins.fCount(), 1u);
    const tConstraint& pin = *set.mPins[0];
    // The pin holds the knee's body on one side and a fixed frame on the other. That frame is the
    // marker's placement, half a unit beside the bone.
    EXPECT_EQ(pin.fBodyA(), set.mBones[1].mBody.fGetRawPtr());
    EXPECT_EQ(pin.fFrameB().fTranslation(), tVec3f(5.5f, 1.f, 0.f));
    EXPECT_EQ(pin.fWorld(), mWorld.fGetRawPtr());
    // The character follows the root bone through the root offset: where it stands now.
    mSceneGraph->fTick(tPhysicsWorld::cStep);
    EXPECT_TRUE(leg->fGetPosition().fEqual(tVec3f(5.f, 0.f, 0.f), 1e-5f));

    // With a mask, only children carrying all its bits make bones.
    hip->fAddGameTags(0x6);
    knee->fAddGameTags(0x2);
    tRagDollBuilder masked;
    // Filling a separate builder leaves the doll that is already running as it is.
    tTestRagDollLogic::fAddShapeBones(masked, *leg, 0x6);
    ASSERT_EQ(masked.fDefs().fCount(), 1u);
    EXPECT_EQ(masked.fDefs()[0].mName, tStringPtr("hip"));
}
} // namespace
} // namespace Ekr
