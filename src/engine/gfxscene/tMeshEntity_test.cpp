// Mesh entities spawned from a hand-written scene image (no geometry file: no batches): one per
// sub-mesh, state masks, level-of-detail fades, ray casts and triangle queries against the
// sub-mesh's triangles, and the combined boxes of a model.

#include "engine/gfxscene/tMeshEntity.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/geometry/tGeometryFile.hpp"
#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/physics/bodies/tBody.hpp"
#include "engine/physics/shapes/tTriangleSourceShape.hpp"
#include "engine/physics/tPhysicsWorld.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "geoc/GeometryWriter.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

// A definition of a mesh whose sub-mesh i is a unit square in the plane z = i facing -z (its
// triangles' e1 x e2 points along -z), with the state mask and kind given.
std::vector<u8> fMeshImage(u32 subMeshes, u16 stateMask, u8 stateType,
                           const std::vector<std::string>& bones = {})
{
    // The writer hands out byte offsets into the image, not addresses. Records are linked by
    // giving fPoint the offset of a pointer field and the offset of its target.
    lip::ImageWriter writer;
    writer.fRoot<lip::tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, lip::cSceneGraphFileVersion);
    const u32 pointers =
        writer.fArray<lip::Ptr<lip::tEntityDef>>(offsetof(lip::tSceneGraphFile, mObjects), 1);
    const u32 def = writer.fRecords<lip::tMeshEntityDef>(1);
    writer.fPoint(pointers, def);
    // The box runs from z = 0 to z = subMeshes, so a single flat square still gets a box one unit
    // deep. That is why the world box checked in StateMasksShowAndHide ends at z = 1 and not at z
    // = 0.
    writer.fWrite(def + offsetof(lip::tEntityDef, mBounds),
                  Math::tAabbf(tVec3f(0, 0, 0), tVec3f(1, 1, f32(subMeshes))));
    // With both matrices at identity, sub-mesh coordinates equal world coordinates until a test
    // moves the entity or its parent.
    writer.fWrite(def + offsetof(lip::tEntityDef, mObjectToLocal), Math::tMat3f::cIdentity);
    writer.fWrite(def + offsetof(lip::tEntityDef, mLocalToObject), Math::tMat3f::cIdentity);
    writer.fWrite<u16>(def + offsetof(lip::tMeshEntityDef, mStateMask), stateMask);
    writer.fWrite<u8>(def + offsetof(lip::tMeshEntityDef, mStateType), stateType);
    const u32 mesh = writer.fRun<lip::tMesh>(1);
    writer.fPoint(def + offsetof(lip::tMeshEntityDef, mMesh), mesh);
    // Without bone names no skin record is written and mSkin stays unset.
    if (!bones.empty())
    {
        const u32 skin = writer.fRun<lip::tSkin>(1);
        writer.fPoint(mesh + offsetof(lip::tMesh, mSkin), skin);
        const u32 influences = writer.fArray<lip::tSkinInfluence>(skin, static_cast<u32>(bones.size()));
        for (u32 b = 0; b < bones.size(); ++b)
        {
            // Influences lie 4 bytes apart, each pointing at a bone's name. They keep the caller's
            // order, which is the order the palette's remap is later checked in.
            writer.fPoint(influences + 4 * b, writer.fStringEntry(bones[b]));
        }
    }
    const u32 subs = writer.fArray<lip::tSubMesh>(mesh + offsetof(lip::tMesh, mSubMeshes), subMeshes);
    for (u32 s = 0; s < subMeshes; ++s)
    {
        const u32 sub = subs + s * static_cast<u32>(sizeof(lip::tSubMesh));
        const f32 z = static_cast<f32>(s);
        writer.fWrite(sub, Math::tAabbf(tVec3f(0, 0, z), tVec3f(1, 1, z)));
        const u32 vertices = writer.fArray<tVec3f>(sub + offsetof(lip::tSubMesh, mVertices), 4);
        const tVec3f corners[4] = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
        for (u32 v = 0; v < 4; ++v)
        {
            writer.fWrite(vertices + 12 * v, corners[v]);
        }
        // (0, 1, 2) and (0, 2, 3): e1 x e2 = (0, 0, 1) x ... computed by hand as -z below.
        const u32 triangles =
            writer.fArray<lip::tPolySoupTriangle>(sub + offsetof(lip::tSubMesh, mTriangles), 2);
        // Triangle (0, 2, 1) has e1 = (1, 1, 0) and e2 = (1, 0, 0), so e1 x e2 = (0, 0, -1).
        // Triangle (0, 3, 2) has e1 = (0, 1, 0) and e2 = (1, 1, 0) and gives the same. Swapping
        // two indices would turn the square to +z and reverse which rays hit it.
        const u32 indices[6] = {0, 2, 1, 0, 3, 2};
        for (u32 k = 0; k < 6; ++k)
        {
            // Triangles are 16 bytes apart but only their first 12 bytes, the three indices, are
            // written. For k = 4 the offset is 16 * 1 + 4 * 1 = 20, the second index of the second
            // triangle.
            writer.fWrite<u32>(triangles + 16 * (k / 3) + 4 * (k % 3), indices[k]);
        }
        // A stored tree of one leaf holding both triangles.
        const u32 tree = sub + offsetof(lip::tSubMesh, mPolySoupKDTree);
        writer.fWrite(tree, Math::tAabbf(tVec3f(0, 0, z), tVec3f(1, 1, z)));
        const u32 root = tree + offsetof(lip::tPolySoupKdTree, mFirstSplit);
        writer.fWrite<u32>(root + offsetof(lip::tPolySoupKdNode, mAxis), 4);
        const u32 items = writer.fArray<u32>(root + offsetof(lip::tPolySoupKdNode, mItems), 2);
        // Only the second item is written. The first must read as triangle 0, so this relies on
        // new records starting out zeroed.
        writer.fWrite<u32>(items + 4, 1);
    }
    return writer.fFinish();
}

// Holds one loaded scene image, the pins taken while loading it and a root entity to spawn under.
// Spawned entities refer to definitions and sub-meshes inside the image, so the image must stay
// loaded until they are gone.
class MeshEntities : public ::testing::Test
{
protected:
    // Loads the bytes in place in mImage and returns a pointer into it, valid until mImage is
    // unloaded or replaced. A refused load records a test failure and gives null, so callers
    // assert on the result. A test that loads again has to unload the previous image first.
    const lip::tSceneGraphFile* fLoad(const std::vector<u8>& bytes)
    {
        // Runs on each load, so registering the same definition class repeatedly has to be
        // harmless.
        fRegisterMeshEntityDef();
        mImage = lip::OwnedImage(bytes);
        tLoadInPlaceFileType type;
        type.mFileType = Rtti::FixedId::tSceneGraphFile;
        // Equal minimum and maximum accept exactly the version that fMeshImage writes.
        type.mMinVersion = type.mMaxVersion = lip::cSceneGraphFileVersion;
        type.mRoot = &Rtti::fDescriptorOf<lip::tSceneGraphFile>;
        const lip::tLoadResult result = fLoadInPlaceFile(mImage.fData(), mImage.fSize(), type, mPins);
        EXPECT_EQ(result, lip::tLoadResult::cOk);
        return result == lip::tLoadResult::cOk ? reinterpret_cast<const lip::tSceneGraphFile*>(mImage.fData())
                                               : nullptr;
    }
    // Children are numbered in spawn order, which for one definition is the order of its
    // sub-meshes. The cast gives null for a child that is not a mesh entity.
    tMeshEntity* fMesh(u32 i) { return fLogicCast<tMeshEntity>(mRoot->fChild(i)); }
    // The root goes first because its children still point into the image. The null check covers
    // tests that have already unloaded their image and left mImage empty.
    void TearDown() override
    {
        mRoot.fRelease();
        if (mImage.fData() != nullptr)
        {
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
        }
    }

    lip::OwnedImage mImage;
    tPinList mPins;
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
};

TEST_F(MeshEntities, OneEntityPerSubMeshSharingTheDefinition)
{
    const lip::tSceneGraphFile* file = fLoad(fMeshImage(3, 1, 0));
    ASSERT_NE(file, nullptr);
    const tObjectPool& pool = tMeshEntity::fPool();
    // The pool is shared by all mesh entities of the process, so the test compares against a
    // starting count instead of expecting zero.
    const s32 live = pool.fLiveCount();
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    ASSERT_EQ(mRoot->fChildCount(), 3u);
    EXPECT_EQ(pool.fLiveCount(), live + 3) << "the entities come from their pool";
    EXPECT_EQ(pool.fObjectsPerPage(), 2048u);
    for (u32 i = 0; i < 3; ++i)
    {
        ASSERT_NE(fMesh(i), nullptr);
        EXPECT_EQ(&fMesh(i)->fDef(), &fMesh(0)->fDef());
        // Sub-mesh i lies at z = i, so its box shows that child i stands for sub-mesh i and not
        // for a repeated one.
        EXPECT_EQ(fMesh(i)->fSubMesh().mBounds.mMin.z, static_cast<f32>(i));
        EXPECT_FALSE(fMesh(i)->fIsHidden());
    }
    s32 highest = 0, pieces = 0;
    // Mask 1 has bit 0 as its highest bit, hence state 0. The definition has state type 0, so
    // there are no pieces and their count comes back as -1; starting from 0 shows that the
    // function wrote it.
    fCountMeshStates(*mRoot, highest, pieces);
    EXPECT_EQ(highest, 0);
    EXPECT_EQ(pieces, -1);
    // Replacing the root drops the last reference to the old one, and its three children go with
    // it. TearDown then has a fresh, empty root to release.
    mRoot = tRefCounterPtr<tEntity>(new tEntity());
    EXPECT_EQ(pool.fLiveCount(), live) << "and go back to it";
}

TEST_F(MeshEntities, StateMasksShowAndHide)
{
    // Mask 0x0006 has bits 1 and 2 set, so the mesh belongs to states 1 and 2 only.
    const lip::tSceneGraphFile* file = fLoad(fMeshImage(1, 0x0006, 0));
    ASSERT_NE(file, nullptr);
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    tMeshEntity* mesh = fMesh(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->fIsHidden()) << "not in state 0";
    const struct
    {
        s32 mState;
        bool mHidden;
    } cases[] = {{1, false}, {0, true}, {2, false}, {3, true}, {-1, true}, {40, true}};
    // State n shows the mesh when bit n of the mask is set. State 2 tests 1 << 2 = 4, which is in
    // 0x0006, while state 3 tests 8, which is not. States -1 and 40 name no bit of a 16-bit mask
    // and must hide the mesh.
    for (const auto& c : cases)
    {
        mesh->fStateMaskEnable(c.mState);
        EXPECT_EQ(mesh->fIsHidden(), c.mHidden) << c.mState;
    }
    // All hidden: the combined box is the inverted one.
    mesh->fStateMaskEnable(0);
    // With its minimum above its maximum the box contains nothing, and growing it by a first point
    // would give just that point.
    const Math::tAabbf none = fCombinedMeshObjectSpaceBox(*mRoot);
    EXPECT_EQ(none.mMin, tVec3f(1e10f, 1e10f, 1e10f));
    EXPECT_EQ(none.mMax, tVec3f(-1e10f, -1e10f, -1e10f));
    mesh->fStateMaskEnable(1);
    // Moving the parent must carry the child's box along: x from 0 to 1 becomes 10 to 11, with y
    // and z unchanged.
    mRoot->fMoveTo(tVec3f(10, 0, 0));
    const Math::tAabbf world = fCombinedMeshWorldSpaceBox(*mRoot);
    EXPECT_EQ(world.mMin, tVec3f(10, 0, 0));
    EXPECT_EQ(world.mMax, tVec3f(11, 1, 1));
}

TEST_F(MeshEntities, FadeFollowsTheDistanceToTheBox)
{
    const lip::tSceneGraphFile* file = fLoad(fMeshImage(1, 1, 0));
    ASSERT_NE(file, nullptr);
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    tMeshEntity* mesh = fMesh(0);
    ASSERT_NE(mesh, nullptr);
    // The box spans x 0 to 1: an eye at x = 1 + d lies d from it. Defaults: near 25, far 250.
    const struct
    {
        f32 mDistance;
        f32 mFade;
    } cases[] = {{10.0f, 1.0f}, {137.5f, 0.5f}, {300.0f, 0.0f}, {137.5f, 0.5f}};
    // The fade falls linearly from 1 at near to 0 at far: (250 - 137.5) / (250 - 25) = 0.5. At 300
    // it stops at 0. The second 137.5 checks that a mesh that had faded out comes back.
    for (const auto& c : cases)
    {
        // With y = 0.5 and z = 0 the eye stays within the box's range on those axes, so the
        // distance is measured along x alone.
        mesh->fUpdateLod(tVec3f(1.0f + c.mDistance, 0.5f, 0.0f));
        EXPECT_FLOAT_EQ(mesh->fLastFade(), c.mFade) << c.mDistance;
    }
    // Inside the box: distance 0, clamped to near.
    mesh->fUpdateLod(tVec3f(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(mesh->fLastLodDistance(), 25.0f);
    EXPECT_EQ(mesh->fLastFade(), 1.0f);

    tDevVarBase* force = tDevMenu::fInstance().fFindVariable("Lod_ForceMesh");
    ASSERT_NE(force, nullptr);
    // The variable lives in the shared dev menu and has to be put back below. Up to that point the
    // loop uses only non-fatal checks, so a mismatch cannot leave later tests with a forced fade.
    force->fSetItemFromText(0, "2");
    // Unforced, these distances would give fades of 1 and 0, so 0.5 can only come from the
    // variable. 400 appears twice to cover an update at an unchanged distance.
    for (const f32 d : {0.0f, 400.0f, 400.0f})
    {
        mesh->fUpdateRenderBatch(-1.0f, true, true);
        mesh->fUpdateLod(tVec3f(1.0f + d, 0.5f, 0.0f));
        EXPECT_EQ(mesh->fLastFade(), 0.5f) << "every pass resubmits at " << d;
    }
    force->fSetItemFromText(0, "0");

    // A scene's distance overrides replace the defaults: 60 between near 10 and far 110 is half.
    mesh->mLodMediumOverride = 10.0f;
    // (110 - 60) / (110 - 10) = 0.5, whereas the default range would give (250 - 60) / 225, about
    // 0.84. The check therefore fails if either override is ignored.
    mesh->mLodFarOverride = 110.0f;
    mesh->fUpdateLod(tVec3f(61.0f, 0.5f, 0.0f));
    EXPECT_EQ(mesh->fLastLodDistance(), 60.0f);
    EXPECT_FLOAT_EQ(mesh->fLastFade(), 0.5f);
}

TEST_F(MeshEntities, RaysAndTrianglesUseTheSubMeshInWorldSpace)
{
    const lip::tSceneGraphFile* file = fLoad(fMeshImage(1, 1, 0));
    ASSERT_NE(file, nullptr);
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    tMeshEntity* mesh = fMesh(0);
    ASSERT_NE(mesh, nullptr);
    // From here object space and world space differ by 5 in z, so a query that forgets the
    // placement gives a visibly wrong answer.
    mesh->fMoveTo(tVec3f(0, 0, 5));
    // The square at world z = 5 faces -z: a segment from z = 0 along +z meets it at t = 0.5.
    tRayCastHit hit;
    // The hit fraction is measured along the whole segment: z = 5 out of 10 is 0.5. The direction
    // (0, 0, 10) runs against the normal (0, 0, -1), which makes this a front hit.
    mesh->fRayCast(Math::tRayf(tVec3f(0.5f, 0.5f, 0.0f), tVec3f(0.5f, 0.5f, 10.0f)), hit);
    EXPECT_FLOAT_EQ(hit.mFraction, 0.5f);
    EXPECT_EQ(hit.mNormal, tVec3f(0, 0, -1));
    tRayCastHit back;
    // The same segment reversed runs along the normal and meets the back of both triangles, which
    // does not count. A fraction of 1e10 means no hit.
    mesh->fRayCast(Math::tRayf(tVec3f(0.5f, 0.5f, 10.0f), tVec3f(0.5f, 0.5f, 0.0f)), back);
    EXPECT_EQ(back.mFraction, 1e10f) << "seen from behind";

    tGrowableArray<Math::tTrianglef> all;
    mesh->fCollectTriangles(all);
    ASSERT_EQ(all.fCount(), 2u);
    // Corner A of the first triangle is vertex 0, stored at the origin and returned moved by 5 in
    // z.
    EXPECT_EQ(all[0].mA, tVec3f(0, 0, 5));
    // Both triangles' boxes are the whole square: a box touching its corner gets both, a box
    // beside it or in front of it none.
    const struct
    {
        Math::tAabbf mBox;
        u32 mCount;
    } boxes[] = {{Math::tAabbf(tVec3f(0.9f, 0.0f, 4.0f), tVec3f(2.0f, 0.05f, 6.0f)), 2},
                 {Math::tAabbf(tVec3f(1.1f, 0.0f, 4.0f), tVec3f(2.0f, 1.0f, 6.0f)), 0},
                 {Math::tAabbf(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(1.0f, 1.0f, 1.0f)), 0}};
    // The first box covers x from 0.9 and y up to 0.05. Triangle (0, 3, 2) lies above the
    // diagonal, where x = 0.9 needs y of at least 0.9, so it does not truly reach that box. It is
    // still returned because the query compares bounding boxes. The third box would hold the
    // square in object space, so it finds triangles only if the placement is ignored.
    for (const auto& c : boxes)
    {
        tGrowableArray<Math::tTrianglef> found;
        mesh->fCollectTrianglesInBox(c.mBox, found);
        EXPECT_EQ(found.fCount(), c.mCount) << c.mBox.mMin.x << " " << c.mBox.mMin.z;
        for (u32 i = 0; i < found.fCount(); ++i)
        {
            EXPECT_EQ(found[i].mA.z, 5.0f) << "world space";
        }
    }
    // An oriented box with a zero-length axis keeps a zero half-length there.
    tGrowableArray<Math::tTrianglef> flat;
    // The third half-length of 3 belongs to the zero axis and adds nothing. What remains spans 0.4
    // to 0.6 in x and y exactly at z = 5, which still touches the flat square.
    const tVec3f axes[3] = {tVec3f(1, 0, 0), tVec3f(0, 1, 0), tVec3f(0, 0, 0)};
    mesh->fCollectTrianglesInObb(Math::tObbf(tVec3f(0.5f, 0.5f, 5.0f), axes, tVec3f(0.1f, 0.1f, 3.0f)), flat);
    EXPECT_EQ(flat.fCount(), 2u);
}

TEST_F(MeshEntities, TheKdTreeIsDrawnUnderTheEntitysPlacement)
{
    // Stands in for the debug drawer and keeps each box with its colour, so the drawing can be
    // checked without a device.
    class tRecordedBoxes final : public tDebugDraw
    {
    public:
        void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour) override
        {
            mBoxes.push_back({box, colour});
        }
        std::vector<std::pair<Math::tObbf, Math::tVec4f>> mBoxes;
    };
    const lip::tSceneGraphFile* file = fLoad(fMeshImage(1, 1, 0));
    ASSERT_NE(file, nullptr);
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    tMeshEntity* mesh = fMesh(0);
    ASSERT_NE(mesh, nullptr);
    mesh->fMoveTo(tVec3f(0, 0, 5));
    // The stored tree is one leaf over the unit square at z = 0: at level -1 its box, moved to
    // z = 5, in the root's red.
    tRecordedBoxes drawn;
    mesh->fDebugDrawKdTree(drawn, -1);
    ASSERT_EQ(drawn.mBoxes.size(), 1u);
    EXPECT_EQ(drawn.mBoxes[0].first.mCenter, tVec3f(0.5f, 0.5f, 5.0f));
    EXPECT_EQ(drawn.mBoxes[0].first.mExtents, tVec3f(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(drawn.mBoxes[0].second, Math::tVec4f(1, 0, 0, 0.25f));
    tRecordedBoxes below;
    // The root counts as level -1, so level 0 asks for its children.
    mesh->fDebugDrawKdTree(below, 0);
    EXPECT_TRUE(below.mBoxes.empty()) << "a leaf has no level below it";
}
} // namespace
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
// Sub-meshes whose soup or tree lies about its sizes never spawn; mutated images never crash.
TEST_F(MeshEntities, BrokenSubMeshesDoNotSpawn)
{
    // The untouched bytes are kept, because each case below starts from a fresh copy with a single
    // value changed.
    const std::vector<u8> good = fMeshImage(1, 1, 0);
    const lip::tSceneGraphFile* file = fLoad(good);
    ASSERT_NE(file, nullptr);
    const auto& def = reinterpret_cast<const lip::tMeshEntityDef&>(*file->mObjects[0].get());
    const lip::tSubMesh& sub = def.mMesh.get()->mSubMeshes[0];
    // Offsets are measured in the loaded image and later applied to the unloaded bytes. This works
    // because loading in place leaves every record where it was.
    const auto offsetOf = [&](const void* at)
    { return static_cast<u32>(reinterpret_cast<const u8*>(at) - mImage.fData()); };
    const u32 triangle = offsetOf(&sub.mTriangles[1]);
    const u32 item = offsetOf(&sub.mPolySoupKDTree.mFirstSplit.mItems[1]);
    // The loaded image has served its purpose once the offsets are known. It is unloaded before
    // the first case replaces mImage, and sub and def dangle from here on.
    fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
    mImage = lip::OwnedImage();

    const struct
    {
        const char* mWhat;
        u32 mOffset;
        u32 mValue;
    } cases[] = {
        {"a vertex index past the soup", triangle + 4, 4},
        {"a huge vertex index", triangle, 0xFFFFFFFFu},
        {"a tree item past the triangles", item, 2},
    };
    // Each value lies just or far outside its range: the soup has vertices 0 to 3, so index 4 is
    // the first bad one, and triangles 0 and 1, so item 2 is.
    for (const auto& c : cases)
    {
        std::vector<u8> bytes = good;
        std::memcpy(bytes.data() + c.mOffset, &c.mValue, 4);
        const lip::tSceneGraphFile* broken = fLoad(bytes);
        // Loading accepts these images, since the pointers and sizes are intact. It is spawning
        // that has to check the indices and refuse the sub-mesh.
        ASSERT_NE(broken, nullptr) << c.mWhat;
        fSpawnSceneObjects(*broken, *mRoot, tSpawnContext(), nullptr);
        // No case may leave a child behind, which is also what lets all cases share one root.
        EXPECT_EQ(mRoot->fChildCount(), 0u) << c.mWhat;
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
        mImage = lip::OwnedImage();
    }

    // Fixed-seed mutations: refused at load, or spawned and queried without harm.
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        // fLoad is not used here because it reports a refused load as a test failure, and a
        // refusal is a good outcome for a damaged image.
        mImage = lip::OwnedImage(lip::fMutatedCopy(good, seed));
        tLoadInPlaceFileType type;
        type.mFileType = Rtti::FixedId::tSceneGraphFile;
        type.mMinVersion = type.mMaxVersion = lip::cSceneGraphFileVersion;
        type.mRoot = &Rtti::fDescriptorOf<lip::tSceneGraphFile>;
        if (fLoadInPlaceFile(mImage.fData(), mImage.fSize(), type, mPins) == lip::tLoadResult::cOk)
        {
            tRefCounterPtr<tEntity> parent(new tEntity());
            fSpawnSceneObjects(*reinterpret_cast<const lip::tSceneGraphFile*>(mImage.fData()), *parent,
                               tSpawnContext(), nullptr);
            // The loop may run zero times, since spawning may refuse the sub-mesh even when the
            // load succeeded. Surviving meshes are queried because a ray or a box walks the tree
            // and reads the vertices through the stored indices.
            for (u32 i = 0; i < parent->fChildCount(); ++i)
            {
                if (auto* mesh = fLogicCast<tMeshEntity>(parent->fChild(i)))
                {
                    tRayCastHit hit;
                    mesh->fRayCast(Math::tRayf(tVec3f(0.5f, 0.5f, -1.0f), tVec3f(0.5f, 0.5f, 1.0f)), hit);
                    tGrowableArray<Math::tTrianglef> all;
                    mesh->fCollectTrianglesInBox(Math::tAabbf(tVec3f(-9, -9, -9), tVec3f(9, 9, 9)), all);
                }
            }
            // The entities must be gone before the image they point into is unloaded.
            parent.fRelease();
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
        }
        // Also reached after a refused load, which skips the unload above, so no pin is carried
        // over to the next seed.
        mPins.fReleaseAll();
        mImage = lip::OwnedImage();
    }
}
} // namespace
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
TEST_F(MeshEntities, SwitchingCollectsThePiecesOfTheState)
{
    // State type 1 makes the mesh a piece, and mask 0x0002 gives it bit 1 only.
    const lip::tSceneGraphFile* file = fLoad(fMeshImage(1, 0x0002, 1));
    ASSERT_NE(file, nullptr);
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    tMeshEntity* piece = fMesh(0);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->fIsHidden()) << "pieces start hidden";

    tMeshStateSwitch toOne(0, 1, 0, 0, 0, 0);
    toOne.fApply(*mRoot);
    EXPECT_EQ(toOne.fCollected().fCount(), 0u) << "state 1 switches bit 0";

    // For pieces, state n selects bit n - 1: state 2 selects 1 << 1 = 0x0002, which matches the
    // mask, while state 1 above selects 0x0001, which does not.
    tMeshStateSwitch toTwo(0, 2, 0, 0, 0, 0);
    toTwo.fApply(*mRoot);
    ASSERT_EQ(toTwo.fCollected().fCount(), 1u);
    EXPECT_EQ(toTwo.fCollected()[0].fGetRawPtr(), piece);
    EXPECT_TRUE(piece->fIsHidden()) << "never shown by the switch";

    // Differs from toTwo only in the third argument, which turns collecting off.
    tMeshStateSwitch noCollect(0, 2, 1, 0, 0, 0);
    noCollect.fApply(*mRoot);
    EXPECT_EQ(noCollect.fCollected().fCount(), 0u);
    // Range mode: bits 0 to state - 1.
    tMeshStateSwitch range(0, 2, 0, 0, 0, 0);
    // For state 2 the range covers bits 0 and 1, a mask of 0x0003 that overlaps the piece's
    // 0x0002.
    range.mRangeMode = 1;
    range.fApply(*mRoot);
    EXPECT_EQ(range.fCollected().fCount(), 1u);
}

TEST_F(MeshEntities, SwitchingFallsBackToTheFirstStateMeshes)
{
    // Both meshes belong to state 0 alone, so no mesh matches a switch to state 1.
    const lip::tSceneGraphFile* file = fLoad(fMeshImage(2, 0x0001, 0));
    ASSERT_NE(file, nullptr);
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    // The fourth argument asks for the fallback. As no mesh has state 1, both state 0 meshes are
    // collected instead, but collecting them does not show them.
    tMeshStateSwitch withFallback(0, 1, 0, 1, 0, 0);
    withFallback.fApply(*mRoot);
    EXPECT_EQ(withFallback.fHighestState(), 0);
    EXPECT_EQ(withFallback.fCollected().fCount(), 2u);
    EXPECT_TRUE(fMesh(0)->fIsHidden()) << "state 1 hides a state-0 mesh";

    tMeshStateSwitch withoutFallback(0, 1, 0, 0, 0, 0);
    withoutFallback.fApply(*mRoot);
    EXPECT_EQ(withoutFallback.fCollected().fCount(), 0u);
    // Switching disabled: nothing changes and nothing is collected.
    fSetMeshStateSwitching(*mRoot, false);
    // With switching enabled, a change to state 0 would show both meshes again. They have to stay
    // hidden as the earlier switch left them.
    tMeshStateSwitch back(0, 0, 0, 1, 0, 0);
    back.fApply(*mRoot);
    EXPECT_TRUE(fMesh(1)->fIsHidden());
    EXPECT_EQ(back.fCollected().fCount(), 0u);
}
} // namespace
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
// Joins the scene fixture with a depot for animation files. Both bases have an fLoad, so each call
// must name the base it means.
class MeshSkins : public MeshEntities, public AnimTest::tAnimDepot
{
};

// A skinned mesh maps its bones (head, root) to the chain skeleton's (root, spine, head); any
// other skeleton, or a mesh without a skin, has no palette.
TEST_F(MeshSkins, BindingASkeletonMapsTheSkinsBones)
{
    fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
    tRefCounterPtr<Anim::tAnimatedSkeleton> skeleton(
        new Anim::tAnimatedSkeleton(AnimTest::tAnimDepot::fLoad("units/chain.sklb"), nullptr));
    skeleton->fAnimate(0.1f);
    const lip::tSceneGraphFile* file = MeshEntities::fLoad(fMeshImage(1, 1, 0, {"head", "root"}));
    ASSERT_NE(file, nullptr);
    fSpawnSceneObjects(*file, *mRoot, tSpawnContext(), nullptr);
    tMeshEntity* mesh = fMesh(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->fSkinPalette(), nullptr);
    // Binding is done at the root and has to reach the mesh below it.
    mRoot->fBindToSkeleton(skeleton.fGetRawPtr());
    ASSERT_NE(mesh->fSkinPalette(), nullptr);
    EXPECT_TRUE(mesh->fSkinPalette()->fIsValid());
    // The skin lists head and then root, which are bones 2 and 0 of the skeleton. Entry i is the
    // skeleton bone for skin bone i.
    EXPECT_EQ(mesh->fSkinPalette()->fRemap(), (std::vector<s32>{2, 0}));
    u32 count = 0;
    ASSERT_NE(mesh->fSkinningPalette(count), nullptr);
    // The count follows the skin's two bones, not the skeleton's three.
    EXPECT_EQ(count, 2u);
    mRoot->fBindToSkeleton(nullptr);
    EXPECT_EQ(mesh->fSkinPalette(), nullptr);
    // The entities are released before the skeleton they were bound to shuts down.
    mRoot.fRelease();
    skeleton->fShutdown();
}
} // namespace
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
// Software skinning of a mesh entity on the recording device: the unit square's
// four vertices in a geometry file, drawn through a batch; bone 1 moves by (5, 0, 0).
class MeshSoftwareSkinning : public tDeviceFileTest<tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        fRegisterMeshEntityDef();
        const std::vector<u8> scene = fMeshImage(1, 1, 0);
        mScene = lip::OwnedImage(scene);
        // The scene keeps its own pin list, separate from mPins, which serves the geometry file.
        // Each file is unloaded with the list it was loaded with.
        ASSERT_EQ(fLoadInPlaceFile(mScene.fData(), mScene.fSize(), lip::cSceneGraphFileType, mScenePins),
                  lip::tLoadResult::cOk);
        mMatrices.fResize(2);
        mMatrices[0] = Math::tMat3f::cIdentity;
        mMatrices[1] = Math::tMat3f::cIdentity;
        // Row 0, column 3 holds the x translation.
        mMatrices[1](0, 3) = 5.0f;
        mSwitch = tDevMenu::fInstance().fFindVariable("Renderer_Settings_SoftwareSkinning");
        ASSERT_NE(mSwitch, nullptr);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null checks. The switch is
    // turned off because the dev menu outlives the test, and the entity goes before the geometry
    // and the scene it refers to.
    void TearDown() override
    {
        if (mSwitch != nullptr)
        {
            mSwitch->fSetItemFromText(0, "false");
        }
        mEntity.fRelease();
        if (mGeometry != nullptr)
        {
            // Undoes fOnGeometryFileLoaded while the file's records can still be read.
            fOnFileUnloaded(*mGeometry);
            fUnloadInPlaceFile(mGeometry->base, mPins);
        }
        if (mScene.fData() != nullptr)
        {
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mScene.fData()), mScenePins);
        }
        tDeviceFileTest::TearDown();
    }

    // The square's corners with their normal and tangent; vertex 0 weighs fully on bone 1, the
    // others on bone 0. `skinned` false leaves out the weights and indices.
    void fMakeEntity(bool skinned)
    {
        Tools::tGeometrySource source;
        Tools::tGeometryVertexBuffer& buffer = source.mVertexBuffers.emplace_back();
        buffer.mElements = {tVertexElement(cSemanticPosition, cFormatFloat3),
                            tVertexElement(cSemanticNormal, cFormatFloat3),
                            tVertexElement(cSemanticTangent, cFormatFloat3)};
        if (skinned)
        {
            // The elements must be added in the order the bytes are appended below. A vertex takes
            // 36 bytes of floats, plus 8 for weights and indices when skinned.
            buffer.mElements.push_back(tVertexElement(cSemanticBlendWeight, cFormatUByte4Norm));
            buffer.mElements.push_back(tVertexElement(cSemanticBlendIndices, cFormatUByte4));
        }
        buffer.mNumVerts = 4;
        const f32 corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (u32 v = 0; v < 4; ++v)
        {
            const f32 floats[9] = {corners[v][0], corners[v][1], 0, 0, 0, -1, 1, 0, 0};
            const auto* bytes = reinterpret_cast<const u8*>(floats);
            buffer.mBytes.insert(buffer.mBytes.end(), bytes, bytes + sizeof(floats));
            if (skinned)
            {
                // A weight byte of 255 reads as 1.0 in the normalised format, so each vertex
                // follows a single bone completely.
                const u8 blend[8] = {255, 0, 0, 0, static_cast<u8>(v == 0 ? 1 : 0), 0, 0, 0};
                buffer.mBytes.insert(buffer.mBytes.end(), blend, blend + 8);
            }
        }
        source.mIndexLists.push_back(Tools::fTriangleList({0, 2, 1, 0, 3, 2}, 4));
        source.mGroups.emplace_back().mLods.push_back({{0, 2, 4}});
        mGeometry = fPlaceFile<lip::tGeometryFile>(
            Tools::fWriteGeometryFile(source), Rtti::FixedId::tGeometryFile, lip::cGeometryFileVersion,
            [](lip::tGeometryFile& file, u64 size) { return fOnGeometryFileLoaded(file, nullptr, size); });
        ASSERT_NE(mGeometry, nullptr);
        const auto& file = *reinterpret_cast<const lip::tSceneGraphFile*>(mScene.fData());
        const auto& def = reinterpret_cast<const lip::tMeshEntityDef&>(*file.mObjects[0].get());
        mEntity = new tMeshEntity(def, def.mMesh.get()->mSubMeshes[0], mGeometry, nullptr, nullptr);
        // The batch has to exist before the software skinning update can swap its vertex buffer.
        mEntity->fUpdateRenderBatch(1.0f, true, true);
        ASSERT_TRUE(mEntity->fRenderBatch());
        // The remap {0, 1} pairs each skin bone with the matrix of the same index. The tests later
        // change mMatrices directly and expect the palette to see it, so the array must outlive
        // the palette.
        mEntity->fSetSkinPalette(std::make_unique<tSkinPalette>(mMatrices, std::vector<s32>{0, 1}));
    }
    const tGeometryBufferVRam* fFileVertices() const { return fVertexBuffer(*mGeometry, 0); }
    const tGeometryBufferVRam* fDrawnVertices() const
    {
        return mEntity->fRenderBatch()->fDesc().mVertexBuffer;
    }
    // The position of vertex `v` of a buffer, read back from the device.
    Math::tVec3f fPosition(const tGeometryBufferVRam& buffer, u32 v)
    {
        std::vector<u8> bytes;
        u32 pitch = 0;
        EXPECT_EQ(
            mDevice->fImmediateContext()->ReadBack(buffer.fPlatformHandle()->mBuffer, 0, &bytes, &pitch),
            Platform::D3d11::cOk);
        const u32 at = v * buffer.fStride();
        // A read-back that is too short gives (-1, -1, -1), a position none of the tests expects,
        // so the comparison fails instead of reading past the end.
        if (bytes.size() < at + 12)
        {
            return Math::tVec3f(-1, -1, -1);
        }
        f32 p[3];
        std::memcpy(p, bytes.data() + at, 12);
        return Math::tVec3f(p[0], p[1], p[2]);
    }

    lip::OwnedImage mScene;
    tPinList mScenePins;
    lip::tGeometryFile* mGeometry = nullptr;
    tDynamicArray<Math::tMat3f> mMatrices;
    tDevVarBase* mSwitch = nullptr;
    tRefCounterPtr<tMeshEntity> mEntity;
};

TEST_F(MeshSoftwareSkinning, TheBatchDrawsASkinnedCopyWhileSoftwareSkinningIsOn)
{
    fMakeEntity(true);
    // Off: the file's own vertices, no copy.
    mEntity->fUpdateSoftwareSkin();
    EXPECT_EQ(mEntity->fSkinnedVertices(), nullptr);
    EXPECT_EQ(fDrawnVertices(), fFileVertices());

    mSwitch->fSetItemFromText(0, "true");
    mEntity->fUpdateSoftwareSkin();
    const tGeometryBufferVRam* copy = mEntity->fSkinnedVertices();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, fFileVertices());
    EXPECT_EQ(fDrawnVertices(), copy);
    EXPECT_EQ(fPosition(*copy, 0), Math::tVec3f(5, 0, 0)) << "moved by bone 1";
    EXPECT_EQ(fPosition(*copy, 2), Math::tVec3f(1, 1, 0)) << "bone 0 is the identity";
    EXPECT_EQ(fPosition(*fFileVertices(), 0), Math::tVec3f(0, 0, 0)) << "the file's vertices stay";

    // A moved bone reaches the same copy at the next update.
    mMatrices[1](0, 3) = -2.0f;
    // Only the matrix has changed, so the vertices are skinned again into the existing buffer. The
    // result starts from the file's position: 0 - 2 = -2, not 5 - 2 = 3.
    mEntity->fUpdateSoftwareSkin();
    EXPECT_EQ(mEntity->fSkinnedVertices(), copy);
    EXPECT_EQ(fPosition(*copy, 0), Math::tVec3f(-2, 0, 0));

    // Turning the switch off takes effect at the next update, which drops the copy and points the
    // batch back at the file's vertices.
    mSwitch->fSetItemFromText(0, "false");
    mEntity->fUpdateSoftwareSkin();
    EXPECT_EQ(mEntity->fSkinnedVertices(), nullptr);
    EXPECT_EQ(fDrawnVertices(), fFileVertices());
}

// Vertices without weights and bone indices cannot be skinned: the mesh keeps drawing its own.
TEST_F(MeshSoftwareSkinning, AFormatWithoutBlendElementsKeepsTheFileVertices)
{
    fMakeEntity(false);
    mSwitch->fSetItemFromText(0, "true");
    mEntity->fUpdateSoftwareSkin();
    // The second call checks that a refused attempt leaves nothing behind that upsets the next
    // one.
    mEntity->fUpdateSoftwareSkin();
    EXPECT_EQ(mEntity->fSkinnedVertices(), nullptr);
    ASSERT_TRUE(mEntity->fRenderBatch());
    EXPECT_EQ(fDrawnVertices(), fFileVertices());
}
} // namespace
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
// Mesh entities spawned into a scene graph with a physics world.
class MeshCollision : public MeshEntities
{
protected:
    // The physics maker has to be registered before the scene graph is made, or the graph gets no
    // physics world. The makers are cleared straight afterwards so that graphs of other tests are
    // built without one.
    void SetUp() override
    {
        tPhysicsWorld::fRegisterWithSceneGraphs();
        mSceneGraph = tRefCounterPtr<tSceneGraph>(new tSceneGraph());
        fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    }
    // Clearing the graph removes entities that still point into the image, which the base class
    // unloads next.
    void TearDown() override
    {
        mSceneGraph->fClear();
        MeshEntities::TearDown();
    }
    tStaticBody& fWorldBody() const
    {
        return *static_cast<tPhysicsWorld*>(mSceneGraph->fPhysicsWorld())->fWorldBody();
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

// Create flag 0x2 asks for the static collision object, 0x4 refuses it, and only a mesh of
// state 0 (mask bit 0) has one; it joins the world's static body at spawn and leaves at delete.
TEST_F(MeshCollision, StateZeroMeshesAskingForCollisionJoinTheWorldBody)
{
    struct tCase
    {
        u16 mCreateFlags;
        u16 mStateMask;
        bool mCollides;
    };
    // With 0x6 both flags are set and the refusal wins. 0xA is 0x8 with 0x2, so an unrelated flag
    // does not matter, and mask 3 shows that bit 0 may be joined by other states.
    const tCase cases[] = {{0x2, 1, true}, {0x0, 1, false}, {0x6, 1, false}, {0x2, 2, false}, {0xA, 3, true}};
    for (const tCase& c : cases)
    {
        const lip::tSceneGraphFile* file = fLoad(fMeshImage(1, c.mStateMask, 0));
        ASSERT_NE(file, nullptr);
        tSpawnContext context;
        context.mCreateFlags = c.mCreateFlags;
        tEntity& root = mSceneGraph->fRootEntity();
        fSpawnSceneObjects(*file, root, context, nullptr);
        mSceneGraph->fTick(1.f / 30.f);
        ASSERT_EQ(root.fChildCount(), 1u);
        tMeshEntity* mesh = fLogicCast<tMeshEntity>(root.fChild(0));
        ASSERT_NE(mesh, nullptr);
        if (c.mCollides)
        {
            ASSERT_NE(mesh->fCollision(), nullptr) << c.mCreateFlags;
            ASSERT_EQ(fWorldBody().fShapes().fCount(), 1u);
            EXPECT_EQ(fWorldBody().fShapes()[0].fGetRawPtr(), mesh->fCollision());
            EXPECT_EQ(mesh->fCollision()->fKind(), tCollisionShape::cShapeMesh);
            const auto* shape = static_cast<const tTriangleSourceShape*>(mesh->fCollision());
            // The cast matters: the source is a base class part of the mesh entity, and its
            // address may differ from that of the entity itself.
            EXPECT_EQ(shape->fSource(), static_cast<tTriangleSource*>(mesh));
        }
        else
        {
            EXPECT_EQ(mesh->fCollision(), nullptr) << c.mCreateFlags << " " << c.mStateMask;
            EXPECT_EQ(fWorldBody().fShapes().fCount(), 0u);
        }
        mesh->fDelete();
        // The deletion is checked only after a tick. The world body must be empty again, because
        // the next case expects exactly one shape or none.
        mSceneGraph->fTick(1.f / 30.f);
        EXPECT_EQ(root.fChildCount(), 0u);
        EXPECT_EQ(fWorldBody().fShapes().fCount(), 0u) << "taken out at delete";
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
        mImage = lip::OwnedImage();
    }
}
} // namespace
} // namespace Ekr::Gfx
