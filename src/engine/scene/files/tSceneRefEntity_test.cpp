/*
 * Builds small scene images in memory, writes them as files below "data/", loads them through a
 * real depot and checks the entity trees that spawning makes of them. The writers turn plain
 * descriptions of scenes and objects into image bytes; a registered leaf definition kind spawns
 * renderables and records in globals what it was handed. The fixture resets those globals, joins a
 * script VM, a folder provider, a depot and a scene graph, and takes the graph down before it
 * unsets the depot. Tests then spawn by path, proxy or definition and compare names, flags,
 * bounds, reference counts and the order of notes. Hooks and overrides are process-wide, so a test
 * that installs one also removes it.
 */
#include "engine/scene/files/tSceneRefEntity.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tAttachmentEntity.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tTilePackage.hpp"
#include "engine/scene/render/RenderableLodSwitch.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSceneTestLogics_test.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Ekr::SceneRefTest
{
// A definition kind of the tests: a plain entity finished by the common attach routine. It
// counts as geometry whose box comes from what it references, so it grows its scene's bounds.
constexpr Rtti::tClassId cTestLeafDef = 0x7E57DEF1;
// Adds nothing to the base on purpose: the image writer lays a leaf down as a plain tEntityDef
// record that merely carries the leaf's class id. A member added here would have no bytes in the
// written record.
struct tTestLeafDef
{
    lip::tEntityDef base;
};
} // namespace Ekr::SceneRefTest

EKR_RTTI_DECLARE(Ekr::SceneRefTest::tTestLeafDef)

namespace Ekr
{
namespace Rtti
{
// Describes the leaf to the type system by its class id and its one base. Both lists close with an
// empty entry, so the member list consists of that entry alone.
template <>
const tClassDescriptor& tDescribe<SceneRefTest::tTestLeafDef>::fDescriptor()
{
    using T = SceneRefTest::tTestLeafDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<T>("tTestLeafDef", tClassIdSource::fFixed(SceneRefTest::cTestLeafDef), 1,
                                    cBases, cMembers);
}
} // namespace Rtti

namespace
{
using lip::tEntityDef;
using lip::tEntityDefProperties;
using lip::tSceneGraphFile;
using lip::tSceneRefEntityDef;
using Math::tVec3f;
using SceneRefTest::cTestLeafDef;

// The count adds up over all leaves of a test, while the other fields describe the latest leaf and
// are overwritten by the next one. A test that compares two spawns must therefore copy a field
// before the second spawn, as the visibility test does with its set.
struct tLeafSpawns
{
    u32 mCount = 0;
    // Both flag fields are taken from the context handed down to the leaf, before the leaf's own
    // flags are combined in. They show what the placing scenes passed on, not what the leaf ended
    // up with.
    u16 mRenderFlags = 0;
    u16 mCreateFlags = 0;
    // Unlike the flags, the set is the one after combining with the leaf's own names. Neither
    // pointer holds a reference, so they stay good for as long as something else keeps the set or
    // the entity.
    const Gfx::tVisibilitySetRef* mSet = nullptr;
    const Gfx::tRenderableEntity* mEntity = nullptr;
};
tLeafSpawns gLeafSpawns;

// What the spawning steps did, in order: notes of the leaves' native steps and of scripts
// (through "Note").
std::vector<std::string> gNotes;
// Scripts reach this function under the name "Note", so native steps and script functions write
// into one list and their relative order can be compared directly.
void fNote(const char* text)
{
    gNotes.emplace_back(text);
}

// A leaf that notes when it is given its creation flags (with the name it has then) and when
// its scene has spawned.
struct tNotingRenderable : Gfx::tRenderableEntity
{
    // The note is made before the base applies the flags. The name is still empty at that point
    // when a definition spawns the leaf, which is how a test sees that flags come before the name:
    // the note reads flags ''.
    void fApplyCreationFlags(const tSpawnContext& context) override
    {
        gNotes.push_back("flags '" + std::string(fGetNameStr().fView()) + "'");
        Gfx::tRenderableEntity::fApplyCreationFlags(context);
    }
    void fAfterSceneSpawn() override
    {
        gNotes.push_back("after scene spawn " + std::string(fGetNameStr().fView()));
    }
};

// The leaf's spawn operation, reached through its operations table. It records the incoming
// context, combines it with the definition's own flags, makes the renderable, places it, and
// leaves properties, scripts and attachment to the shared routine.
void fLeafSpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    ++gLeafSpawns.mCount;
    gLeafSpawns.mRenderFlags = request.mContext->mRenderFlags;
    gLeafSpawns.mCreateFlags = request.mContext->mCreateFlags;
    // One combined context serves both the recorded set and the attachment below, so the set a
    // test reads is the same one the renderable receives.
    const tSpawnContext combined = lip::fCombine(*request.mContext, def.mProperties.mCreationFlags);
    gLeafSpawns.mSet = combined.mVisibilitySet.fHeldSet();
    // The counted pointer is local. Once the function returns, the parent's hold keeps the leaf
    // alive, and the raw pointer recorded next is usable until the leaf is deleted.
    const tRefCounterPtr<Gfx::tRenderableEntity> entity(new tNotingRenderable());
    gLeafSpawns.mEntity = entity.fGetRawPtr();
    // The placement is set while the leaf is still detached and is relative to the parent. A leaf
    // stored at (0, 0, 1) below an entity at (1, 2, 3) is thus found at (1, 2, 4) after
    // attachment.
    entity->fSetParentRelativeXForm(def.mObjectToLocal);
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

// The render batches leaves were given: (entity, level-of-detail fraction, flags).
struct tBatchRefresh
{
    const tEntity* mEntity;
    f32 mLod;
    bool mFirst;
    bool mSecond;
};
// Filled by the batch operation of the leaf's table and emptied by the fixture for each test. The
// entity pointers serve for comparison and hold no reference.
std::vector<tBatchRefresh> gBatchRefreshes;

// The initialisers are positional and must follow the member order of the operations struct. The
// predicates answer true without looking at the definition, so a leaf's box counts just as the
// image stores it; the null entries are operations a leaf does not have.
const tEntityDefOps cLeafOps{[](const tEntityDef&) { return true; },
                             [](tEntityDef&) { return true; },
                             nullptr,
                             nullptr,
                             &fLeafSpawn,
                             nullptr,
                             [](const tEntityDef&, tEntity& entity, f32 lod, bool first, bool second) {
                                 // Stores the arguments and builds nothing, so a test can tell
                                 // whether a batch was requested at once or left for later.
                                 gBatchRefreshes.push_back({&entity, lod, first, second});
                             },
                             [](const tEntityDef&) { return true; }};

// The registration runs during static initialisation, before a test loads an image with this class
// id. The result is kept so that the fixture's constructor can check it.
const bool cLeafRegistered =
    Rtti::fRegisterRecordClass(cTestLeafDef, fEntityDefRecordClass<SceneRefTest::tTestLeafDef>(&cLeafOps));

// An identity placement moved by the offset, as a tools writer stores it.
void fWritePlacement(lip::ImageWriter& writer, u32 matrix, const tVec3f& offset)
{
    // Three rows of four floats with the translation in the last column. For the offset (1, 2, 3)
    // the rows are 1 0 0 1, then 0 1 0 2, then 0 0 1 3.
    const f32 rows[3][4] = {{1, 0, 0, offset.x}, {0, 1, 0, offset.y}, {0, 0, 1, offset.z}};
    for (u32 r = 0; r < 3; ++r)
    {
        for (u32 c = 0; c < 4; ++c)
        {
            // A row takes 16 bytes and a column 4, so the translation lands at bytes 12, 28 and 44
            // of the matrix.
            writer.fWrite<f32>(matrix + 16 * r + 4 * c, rows[r][c]);
        }
    }
}

// Writes 24 bytes, the minimum corner first. The corners are not put in order, which lets the
// inverted scene store a minimum of (1, 1, 1) with a maximum of (0, 0, 0).
void fWriteBox(lip::ImageWriter& writer, u32 box, const tVec3f& min, const tVec3f& max)
{
    const f32 values[] = {min.x, min.y, min.z, max.x, max.y, max.z};
    for (u32 i = 0; i < 6; ++i)
    {
        writer.fWrite<f32>(box + 4 * i, values[i]);
    }
}

// The tests fill this with positional brace lists, so the member order is part of how they read.
// Append new members at the end: inserting one in the middle would shift values into a
// neighbouring field, in places without a compile error.
struct tTestObject
{
    // A scene reference when set, else a leaf.
    std::string mReference{};
    std::string mName{};
    tVec3f mOffset{};
    // Create flags come before render flags here, while the file stores them the other way round.
    // The list {"inner.ekrb", "placed", offset, 0x9, 0x20} therefore means create flags 0x9 and
    // render flags 0x20.
    u16 mCreateFlags = 0;
    u16 mRenderFlags = 0;
    // Pairs of enum id and value: {{5, 2}} gives enum 5 the value 2.
    std::vector<std::pair<u32, u32>> mEnums{};
    std::vector<std::string> mVisibility{};
    // A global function run as the creation script.
    std::string mCreateFunction{};
    // Fade setting, fade override, medium and far overrides; empty for none.
    std::vector<f32> mLod{};
    std::string mScriptFile{};
    // The bone the definition hangs its entity on; empty for none.
    std::string mBone{};
    // Tag numbers, not masks: the value 6 shows up on the entity as the bit 1 << 6.
    std::vector<u32> mTags{};
    // A scene reference even when `mReference` is empty.
    bool mSceneRef = false;
};

// Also filled by position, with the objects fourth. The tests often write {"name", {}, "",
// {objects}} and leave the rest at its defaults, so a new member belongs at the end.
struct tTestScene
{
    std::string mName{};
    std::vector<u32> mTags{};
    // Inline creation text (run with the entity as "self").
    std::string mCreateText{};
    std::vector<tTestObject> mObjects{};
    std::string mCreateFunction{};
    std::string mTilePackage{};
    std::vector<f32> mLod{};
    std::vector<std::pair<u32, u32>> mEnums{};
    std::string mScriptFile{};
    // The bone the scene's root hangs on when a skeleton is passed down to it.
    std::string mBone{};
    // The skeleton file the scene binds to its entity's animation.
    std::string mSkeleton{};
    // The scene's own box from (1, 1, 1) to (0, 0, 0) instead of the unit box.
    bool mInvertedBounds = false;
};

// Takes either an empty list or at least four values, since the loop reads entries 1 to 3 without
// checking the size. For an empty list the pointer field is left alone, and the scene or
// definition then counts as having no settings of its own.
void fWriteLod(lip::ImageWriter& writer, u32 field, const std::vector<f32>& lod)
{
    if (lod.empty())
    {
        return;
    }
    const u32 settings = writer.fRun<lip::tSceneLODSettings>(1);
    // The first value is stored as an integer and the other three as floats, although the list
    // holds floats throughout. {0, 55, 10, 20} becomes the integer 0 followed by 55.0, 10.0 and
    // 20.0.
    writer.fWrite<u32>(settings, static_cast<u32>(lod[0]));
    for (u32 i = 1; i < 4; ++i)
    {
        writer.fWrite<f32>(settings + 4 * i, lod[i]);
    }
    writer.fPoint(field, settings);
}

// Fills one property block, either the scene's own or that of an object, at the given position in
// the image. An empty argument skips its field, so the block stays without that property. Creation
// flags other than the visibility names are left to the caller.
void fWriteProperties(lip::ImageWriter& writer, u32 block, const std::string& name,
                      const std::vector<u32>& tags, const std::vector<std::pair<u32, u32>>& enums,
                      const std::vector<std::string>& visibility = {}, const std::string& createFunction = "",
                      const std::string& scriptFile = "", const std::string& bone = "")
{
    if (!scriptFile.empty())
    {
        writer.fPoint(block + offsetof(tEntityDefProperties, mScriptFile),
                      writer.fResourcePtrEntry(Rtti::FixedId::tScriptFile, scriptFile));
    }
    if (!bone.empty())
    {
        writer.fPoint(block + offsetof(tEntityDefProperties, mBoneAttachment), writer.fStringEntry(bone));
    }
    if (!createFunction.empty())
    {
        writer.fPoint(block + offsetof(tEntityDefProperties, mOnEntityCreateOverride),
                      writer.fStringEntry(createFunction));
    }
    if (!visibility.empty())
    {
        // The visibility names sit two structs deep, so the offset of the flags within the block
        // and that of the sets within the flags are added up before the array is attached.
        const u32 sets = block + offsetof(tEntityDefProperties, mCreationFlags) +
                         offsetof(lip::tEntityCreationFlags, mVisibilitySet);
        const u32 items = writer.fArray<lip::Ptr<lip::tLoadInPlaceStringPtr>>(
            sets + offsetof(lip::tEntityCreationVisibilitySets, mSerializedVisibilitySets),
            static_cast<u32>(visibility.size()));
        for (u32 i = 0; i < visibility.size(); ++i)
        {
            // The array holds 4-byte pointers to string entries, not the strings themselves.
            writer.fPoint(items + 4 * i, writer.fStringEntry(visibility[i]));
        }
    }
    if (!name.empty())
    {
        writer.fPoint(block + offsetof(tEntityDefProperties, mName), writer.fStringEntry(name));
    }
    if (!tags.empty())
    {
        const u32 items = writer.fArray<u32>(block + offsetof(tEntityDefProperties, mTagProperties),
                                             static_cast<u32>(tags.size()));
        for (u32 i = 0; i < tags.size(); ++i)
        {
            writer.fWrite<u32>(items + 4 * i, tags[i]);
        }
    }
    if (!enums.empty())
    {
        const u32 items = writer.fArray<tEntityDefProperties::tEnumProperty>(
            block + offsetof(tEntityDefProperties, mEnumProperties), static_cast<u32>(enums.size()));
        for (u32 i = 0; i < enums.size(); ++i)
        {
            // An enum property takes 8 bytes, the id first and the value 4 bytes later. For {{5,
            // 2}} the 5 goes to the start of the array and the 2 to byte 4.
            writer.fWrite<u32>(items + 8 * i, enums[i].first);
            writer.fWrite<u32>(items + 8 * i + 4, enums[i].second);
        }
    }
}

// The scene's own bounds are the unit box; each leaf's is the box from -1 to 0.
std::string fSceneImage(const tTestScene& scene)
{
    // The root record is made first and lies at the start of the image. That is why plain offsetof
    // values serve as positions for the scene's fields below, while an object's fields need the
    // position of its definition added.
    lip::ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, lip::cSceneGraphFileVersion);
    const u32 props = offsetof(tSceneGraphFile, mProperties);
    fWriteProperties(writer, props, scene.mName, scene.mTags, scene.mEnums, {}, scene.mCreateFunction,
                     scene.mScriptFile, scene.mBone);
    if (!scene.mSkeleton.empty())
    {
        writer.fPoint(props + offsetof(tEntityDefProperties, mSkeletonFile),
                      writer.fResourcePtrEntry(Rtti::FixedId::tSkeletonFile, scene.mSkeleton));
    }
    // Text and function name share one field. A description with both keeps the text, because it
    // is written later and replaces the pointer to the name.
    if (!scene.mCreateText.empty())
    {
        writer.fPoint(props + offsetof(tEntityDefProperties, mOnEntityCreateOverride),
                      writer.fStringEntry(scene.mCreateText));
        // Bit 0 of the create flags, which lie 2 bytes into the creation flags, marks the string
        // as script text to run. Without it the string would be taken as the name of a function.
        writer.fWrite<u16>(props + offsetof(tEntityDefProperties, mCreationFlags) + 2, 1);
    }
    if (!scene.mTilePackage.empty())
    {
        writer.fPoint(offsetof(tSceneGraphFile, mTilePackagePath),
                      writer.fResourceIdEntry(Rtti::FixedId::tTilePackage, scene.mTilePackage));
    }
    fWriteLod(writer, offsetof(tSceneGraphFile, mLODSettings), scene.mLod);
    if (scene.mInvertedBounds)
    {
        fWriteBox(writer, offsetof(tSceneGraphFile, mBounds), tVec3f(1, 1, 1), tVec3f(0, 0, 0));
    }
    else
    {
        fWriteBox(writer, offsetof(tSceneGraphFile, mBounds), tVec3f(0, 0, 0), tVec3f(1, 1, 1));
    }
    fWritePlacement(writer, offsetof(tSceneGraphFile, mSkeletonBinding), tVec3f(0, 0, 0));
    fWritePlacement(writer, offsetof(tSceneGraphFile, mSkeletonBindingInv), tVec3f(0, 0, 0));
    const u32 count = static_cast<u32>(scene.mObjects.size());
    // Without objects no array is written. The 0 stored instead is never used as a position, since
    // the loop below does not run.
    const u32 objects =
        count != 0 ? writer.fArray<lip::Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), count) : 0;
    for (u32 i = 0; i < count; ++i)
    {
        const tTestObject& object = scene.mObjects[i];
        u32 def = 0;
        // The extra flag exists for a scene reference with an empty path, which the path alone
        // could not tell from a leaf.
        if (!object.mReference.empty() || object.mSceneRef)
        {
            def = writer.fRecords<tSceneRefEntityDef>(1);
            // The reference is a class id followed by a path 4 bytes later. The path is set even
            // when it is empty, so such a definition is still a complete scene reference that
            // names nothing.
            writer.fWrite<u32>(def + offsetof(tSceneRefEntityDef, mReferenceFile),
                               Rtti::FixedId::tSceneGraphFile);
            writer.fSetPath(def + offsetof(tSceneRefEntityDef, mReferenceFile) + 4, object.mReference);
            fWriteLod(writer, def + offsetof(tSceneRefEntityDef, mLODSettings), object.mLod);
        }
        else
        {
            // The record has the layout of the base definition but the leaf's class id, and that
            // id is what leads to the leaf's operations.
            def = writer.fRecords<tEntityDef>(1, cTestLeafDef);
            fWriteBox(writer, def + offsetof(tEntityDef, mBounds), tVec3f(-1, -1, -1), tVec3f(0, 0, 0));
        }
        writer.fPoint(objects + 4 * i, def);
        const u32 block = def + offsetof(tEntityDef, mProperties);
        fWriteProperties(writer, block, object.mName, object.mTags, object.mEnums, object.mVisibility,
                         object.mCreateFunction, object.mScriptFile, object.mBone);
        // Render flags fill the first 16 bits of the creation flags and create flags the next 16.
        writer.fWrite<u16>(block + offsetof(tEntityDefProperties, mCreationFlags), object.mRenderFlags);
        writer.fWrite<u16>(block + offsetof(tEntityDefProperties, mCreationFlags) + 2, object.mCreateFlags);
        fWritePlacement(writer, def + offsetof(tEntityDef, mObjectToLocal), object.mOffset);
        // The inverse of a pure move is the move by the negated offset, so (1, 2, 3) is paired
        // with (-1, -2, -3). This shortcut would no longer hold if a placement gained a rotation
        // or a scale.
        fWritePlacement(writer, def + offsetof(tEntityDef, mLocalToObject), -object.mOffset);
    }
    const std::vector<u8> bytes = writer.fFinish();
    // Built from a range because the image contains zero bytes, at which a conversion from a C
    // string would stop.
    return std::string(bytes.begin(), bytes.end());
}

// Stands in for the animation system's skeleton maker while it lives: makes a stub skeleton of
// any resource (none while told to fail) and remembers what it was asked.
class tTestSkeletonMaker
{
public:
    // The maker hook is a plain function without a user pointer, so the function finds its object
    // through a static. Two of these must not be alive at once: the second would take over the
    // requests, and its end would remove the hook for both.
    tTestSkeletonMaker()
    {
        sCurrent = this;
        tAnimatable::fSetSkeletonMaker(&fMake);
    }
    ~tTestSkeletonMaker()
    {
        // The hook goes first and the static second, so a request cannot arrive while the static
        // is already null.
        tAnimatable::fSetSkeletonMaker(nullptr);
        sCurrent = nullptr;
    }
    tTestSkeletonMaker(const tTestSkeletonMaker&) = delete;
    tTestSkeletonMaker& operator=(const tTestSkeletonMaker&) = delete;

    bool mFail = false;
    const tEntity* mMadeFor = nullptr;
    tResourcePtr mResource;
    tRefCounterPtr<SceneTest::tStubSkeleton> mMade;

private:
    // The request is recorded even when it is told to fail, which lets a test tell "asked, but got
    // nothing" from "never asked". The stub stays referenced by the maker, so its matrices can be
    // examined after the entity has taken the skeleton.
    static tRefCounterPtr<tSceneSkeleton> fMake(const tResourcePtr& skeleton, tEntity& entity)
    {
        sCurrent->mMadeFor = &entity;
        sCurrent->mResource = skeleton;
        sCurrent->mMade = sCurrent->mFail ? nullptr : new SceneTest::tStubSkeleton();
        return sCurrent->mMade.fGetRawPtr();
    }
    static inline tTestSkeletonMaker* sCurrent = nullptr;
};

// Remembers the skeleton its animatable holds each time it is told the animatable is ready.
struct tAnimatedLogic : tLogic
{
    tAnimatable* fAnimatable() override { return &mAnimatable; }
    // Stores the skeleton as it is at the moment of the call. A call without a skeleton would
    // leave a null entry, and no call leaves the list empty, so the two cases stay apart.
    void fOnAnimatableReady() override { mReady.push_back(mAnimatable.fSkeleton()); }
    tAnimatable mAnimatable;
    std::vector<tSceneSkeleton*> mReady;
};

// Gives a test a running script VM, a folder to write into and a world to spawn in. The two scenes
// written by the constructor, "inner" and "outer" placing it, are the common material of many
// tests.
class SceneSpawning : public tEntityScriptTestVm, public tTempFolder
{
protected:
    SceneSpawning()
    {
        EXPECT_TRUE(cLeafRegistered);
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        // Setting the depot also installs the spawning of scene files in the entities' own
        // spawning members. The tests depend on that whenever they call fSpawnChild or its kin on
        // a plain entity such as the root.
        fSetSceneDepot(&mDepot);
        // These records are globals and outlive a fixture, so without the reset a test would see
        // the leaves and notes of the one before it.
        gLeafSpawns = {};
        gNotes.clear();
        gBatchRefreshes.clear();
        // "inner": a named root with tag 4 and enum 5 = 1, and one leaf object; "outer" places
        // it moved and renamed, with flags, tag 6 and enum 5 = 2 of its own.
        fWrite("inner.ekrb",
               {"inner", {4}, "", {{"", "leaf", tVec3f(0, 0, 1), 0, 0, {}}}, "", "", {}, {{5, 1}}});
        fWrite("outer.ekrb",
               {"outer",
                {},
                "",
                {{"inner.ekrb", "placed", tVec3f(1, 2, 3), 0x9, 0x20, {{5, 2}}, {}, "", {}, "", "", {6}}}});
    }
    // The base must be set up first, because the export and the binding of "Note" both go into its
    // VM.
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        tSceneRefEntity::fExportScriptInterface(fVm());
        fVm().fRootTable().fFunc("Note", &fNote);
    }

    // Compiles script source into a script file below "data/".
    void fWriteScript(const char* name, const char* source)
    {
        // The assertion ends this helper and not the calling test; a test with a script that fails
        // to compile goes on without the file. The output name gains a "b", so "scripts/leaf.nut"
        // is stored as "data/scripts/leaf.nutb".
        std::vector<u8> script;
        std::string error;
        ASSERT_TRUE(Tools::fCompileScriptSource(source, name, {}, script, error)) << error;
        fWriteRaw(std::string("data/") + name + "b", std::string(script.begin(), script.end()));
    }
    // The world goes first and the depot is unset last. Entities hold their scene resources and
    // refer to definitions inside the loaded images, so they are deleted while the depot is still
    // in place.
    ~SceneSpawning() override
    {
        mSceneGraph->fClear();
        mSceneGraph.fRelease();
        fSetSceneDepot(nullptr);
    }

    void fWrite(const char* name, const tTestScene& scene)
    {
        fWriteRaw(std::string("data/") + name, fSceneImage(scene));
    }
    tEntity& fRoot() { return mSceneGraph->fRootEntity(); }
    tSceneRefEntity* fAsRef(tEntity* entity) { return fLogicCast<tSceneRefEntity>(entity); }

    // Members are destroyed in reverse order, so the depot and the provider, declared before the
    // scene graph, outlive it even apart from the explicit release above.
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    tRefCounterPtr<tSceneGraph> mSceneGraph{new tSceneGraph(new tLogicThreadPool(0))};
};
} // namespace

// Spawns by the source name "outer.ekrml" and finds the compiled "outer.ekrb" as the resource.
// Between the call and the tick the entity exists with its contents but is not yet counted among
// the root's children.
TEST_F(SceneSpawning, ANestedSceneSpawnsBelowTheEntityAtTheNextTick)
{
    tEntity* outer = fRoot().fSpawnChild(tFilePathPtr("outer.ekrml"));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(fRoot().fChildCount(), 0u) << "the addition waits for the tick";
    EXPECT_TRUE(outer->fIsAddPending());
    mSceneGraph->fTick(0.1f);
    ASSERT_EQ(fRoot().fChildCount(), 1u);
    EXPECT_EQ(fRoot().fChild(0), outer);
    ASSERT_NE(fAsRef(outer), nullptr);
    EXPECT_EQ(fAsRef(outer)->fResourcePath(), tFilePathPtr("outer.ekrb"));
    EXPECT_EQ(outer->fGetNameStr(), tStringPtr("outer"));

    // The placing definition's name and enum values override the inner scene's own; the tags of
    // both are set.
    ASSERT_EQ(outer->fChildCount(), 1u);
    tSceneRefEntity* placed = fAsRef(outer->fChild(0));
    ASSERT_NE(placed, nullptr);
    // Compares addresses: the entity must refer to the very definition inside the loaded image,
    // not to an equal one.
    EXPECT_EQ(placed->fDefinition(),
              fAsRef(outer)->fSceneFile()->mObjects[0].get() != nullptr
                  ? fAsSceneRefEntityDef(*fAsRef(outer)->fSceneFile()->mObjects[0].get())
                  : nullptr);
    EXPECT_EQ(placed->fGetNameStr(), tStringPtr("placed"));
    // Tag 4 comes from the inner scene's root and tag 6 from the definition that places it, giving
    // 16 + 64 = 80. Names and enum values are replaced, but tags add up.
    EXPECT_EQ(placed->fGameTags(), (1u << 4) | (1u << 6));
    EXPECT_EQ(placed->fQueryEnumValue(5, -1), 2);
    EXPECT_EQ(placed->fGetPosition(), tVec3f(1, 2, 3));

    ASSERT_EQ(placed->fChildCount(), 1u);
    tEntity* leaf = placed->fChild(0);
    EXPECT_EQ(leaf->fGetNameStr(), tStringPtr("leaf"));
    EXPECT_EQ(leaf->fGetPosition(), tVec3f(1, 2, 4));
    EXPECT_EQ(leaf->fSceneGraph(), mSceneGraph.fGetRawPtr());
    // Flags passed down: render flags ORed, bit 0 of the create flags never passed on.
    EXPECT_EQ(gLeafSpawns.mCount, 1u);
    EXPECT_EQ(gLeafSpawns.mRenderFlags, 0x20u);
    // The definition stores 0x9, which is bits 3 and 0. Bit 0 is dropped on the way down, so the
    // leaf sees 0x8.
    EXPECT_EQ(gLeafSpawns.mCreateFlags, 0x8u);
}

TEST_F(SceneSpawning, AnEntityFindsTheNearestSceneThatPlacedIt)
{
    tEntity* outer = fRoot().fSpawnChild(tFilePathPtr("outer.ekrml"));
    ASSERT_NE(outer, nullptr);
    mSceneGraph->fTick(0.1f);
    ASSERT_EQ(outer->fChildCount(), 1u);
    tEntity* placed = outer->fChild(0);
    ASSERT_EQ(placed->fChildCount(), 1u);
    tEntity* leaf = placed->fChild(0);
    // Makes sure the leaf is not a scene reference itself; otherwise the search below would stop
    // at the leaf and prove nothing about ancestors.
    ASSERT_EQ(fAsRef(leaf), nullptr);

    EXPECT_EQ(fFirstSceneRefAncestor(leaf), fAsRef(placed)) << "the nearest, not the outermost";
    EXPECT_EQ(fFirstSceneRefAncestor(placed), fAsRef(placed)) << "a scene reference is its own";
    EXPECT_EQ(fFirstSceneRefAncestor(&fRoot()), nullptr);
    EXPECT_EQ(fFirstSceneRefAncestor(nullptr), nullptr);
    EXPECT_EQ(fSceneResourcePath(leaf), std::string(fAsRef(placed)->fResourcePath().fView()));
    EXPECT_EQ(fSceneResourcePath(outer), "outer.ekrb");
    EXPECT_EQ(fSceneResourcePath(&fRoot()), "");
}

TEST_F(SceneSpawning, LoadingASceneLoadsWhatItPlacesAndGrowsTheBounds)
{
    const tResourcePtr outer =
        mDepot.fQueryLoadBlock({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("outer.ekrb")}, this);
    ASSERT_TRUE(outer && outer->fIsLoaded());
    // A query hands out the resource without starting a load. If the inner scene is loaded here,
    // the load of the outer scene must have done it.
    const tResourcePtr inner = mDepot.fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("inner.ekrb")});
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->fIsLoaded()) << "the placed scene is a sub-resource";

    // The inner scene's unit box grows by its leaf's box from -1 to 0.
    const tSceneGraphFile* innerFile = inner->fFileAs<tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile);
    ASSERT_NE(innerFile, nullptr);
    // The leaf's box is taken as stored and not moved by the leaf's own offset (0, 0, 1). Moved,
    // it would reach from z 0 to z 1, and the minimum z would be 0 instead of -1.
    EXPECT_EQ(innerFile->mBounds.mMin, tVec3f(-1, -1, -1));
    EXPECT_EQ(innerFile->mBounds.mMax, tVec3f(1, 1, 1));
    // The placing definition takes that box moved by its placement; a scene reference is no
    // geometry, so the outer scene keeps its own box.
    const tSceneGraphFile* outerFile = outer->fFileAs<tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile);
    ASSERT_NE(outerFile, nullptr);
    const tEntityDef& def = *outerFile->mObjects[0].get();
    EXPECT_TRUE(fHasReferencedBounds(def));
    // The inner scene's grown box from -1 to 1 moved by (1, 2, 3): the minimum becomes (0, 1, 2)
    // and the maximum (2, 3, 4). The leaf definition's writer never touched this box, so the
    // numbers can come from the load alone.
    EXPECT_EQ(def.mBounds.mMin, tVec3f(0, 1, 2));
    EXPECT_EQ(def.mBounds.mMax, tVec3f(2, 3, 4));
    EXPECT_EQ(outerFile->mBounds.mMin, tVec3f(0, 0, 0));
    EXPECT_EQ(outerFile->mBounds.mMax, tVec3f(1, 1, 1));
}

// The leaf's box (-1 to 0) grows the scene's unit box only when every sub-resource loaded; a
// failed one (whose owner's load then fails too) leaves the box the file stores.
TEST_F(SceneSpawning, AFailedSubResourceLeavesTheStoredBounds)
{
    const std::string bytes = fSceneImage({"leafy", {}, "", {{"", "leaf", tVec3f(0, 0, 1), 0, 0, {}}}});
    struct tCase
    {
        bool mAllSucceeded;
        tVec3f mMin;
    };
    // The first case reports a failed sub-resource and expects the stored minimum of 0, the second
    // reports success and expects the leaf's -1. The maximum is 1 in both, since the leaf's box
    // ends at 0.
    const tCase cases[] = {{false, tVec3f(0, 0, 0)}, {true, tVec3f(-1, -1, -1)}};
    for (const tCase& c : cases)
    {
        // A fresh copy for each case, because loading in place and growing the bounds change the
        // bytes. A reused image would carry the result of one case into the next.
        lip::OwnedImage image(std::vector<u8>(bytes.begin(), bytes.end()));
        tPinList pins;
        ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins),
                  lip::tLoadResult::cOk);
        auto& file = *reinterpret_cast<tSceneGraphFile*>(image.fData());
        const tLoadInPlaceFileOps* ops = fFileOps(file.base);
        ASSERT_TRUE(ops != nullptr && ops->mOnSubResourcesDone != nullptr);
        // Calls the completion step directly with the wanted outcome. No depot or real
        // sub-resource takes part, so the flag is the one thing that differs between the cases.
        ops->mOnSubResourcesDone(file.base, nullptr, c.mAllSucceeded);
        EXPECT_EQ(file.mBounds.mMin, c.mMin) << c.mAllSucceeded;
        EXPECT_EQ(file.mBounds.mMax, tVec3f(1, 1, 1)) << c.mAllSucceeded;
        // The unload comes before the image goes out of scope, as it works on the bytes and gives
        // back what the load entered in the pin list.
        fUnloadInPlaceFile(file.base, pins);
    }
}

TEST_F(SceneSpawning, TheTilePackageLoadsWithTheSceneUnlessAGlobalOneReplacesIt)
{
    // Tile packages load in place: an empty but well-formed one each.
    lip::ImageWriter writer;
    writer.fRoot<lip::tTilePackage>();
    writer.fFileHeader(Rtti::FixedId::tTilePackage, lip::cTilePackageVersion);
    const std::vector<u8> empty = writer.fFinish();
    fWriteRaw("data/own.tiledb", std::string(empty.begin(), empty.end()));
    fWriteRaw("data/global.tiledb", std::string(empty.begin(), empty.end()));
    fWrite("tiled.ekrb", {"tiled", {}, "", {}, "", "own.tiledb"});
    const tResourceId tiled{Rtti::FixedId::tSceneGraphFile, tFilePathPtr("tiled.ekrb")};
    // Both packages are fetched before the scene loads, so the scene's answers can be compared
    // with known resources. Fetching them does not load them, which leaves the check that the
    // scene loaded its own package meaningful.
    const tResourcePtr own = mDepot.fQuery({Rtti::FixedId::tTilePackage, tFilePathPtr("own.tiledb")});
    const tResourcePtr global = mDepot.fQuery({Rtti::FixedId::tTilePackage, tFilePathPtr("global.tiledb")});
    ASSERT_TRUE(own && global);

    const tResourcePtr scene = mDepot.fQueryLoadBlock(tiled, this);
    ASSERT_TRUE(scene && scene->fIsLoaded());
    tResourcePtrArray subs;
    scene->fGetSubResources(subs);
    ASSERT_EQ(subs.fCount(), 1u);
    EXPECT_EQ(subs[0], own);
    EXPECT_TRUE(own->fIsLoaded());
    EXPECT_EQ(fSceneTilePackage(*scene->fFileAs<tSceneGraphFile>(tiled.mClassId)), own);

    // Loaded again while a global package is installed, the scene does not ask for its own.
    scene->fUnload();
    // The override is put in place between unloading and loading, because a scene decides whether
    // to ask for its own package while it loads.
    fSetTilePackageOverride(global);
    scene->fLoadDefault(this);
    scene->fBlockUntilLoaded();
    ASSERT_TRUE(scene->fIsLoaded());
    subs.fSetCount(0);
    scene->fGetSubResources(subs);
    EXPECT_EQ(subs.fCount(), 0u);
    EXPECT_EQ(fSceneTilePackage(*scene->fFileAs<tSceneGraphFile>(tiled.mClassId)), global);
    // The override is global, so it is taken away before the next scene is looked at; the plain
    // scene below would otherwise not be seen to have no package.
    fSetTilePackageOverride(tResourcePtr());

    // A scene without a package has none.
    const tResourcePtr plain =
        mDepot.fQueryLoadBlock({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("inner.ekrb")}, this);
    ASSERT_TRUE(plain && plain->fIsLoaded());
    EXPECT_FALSE(fSceneTilePackage(*plain->fFileAs<tSceneGraphFile>(tiled.mClassId)));
}

TEST_F(SceneSpawning, WhatCannotSpawnGivesNullAndCreatesNothing)
{
    // Cutting the image after 200 bytes leaves a file that exists but is refused by the loader.
    // That is a different failure from a missing file, and it is reported under a different error
    // variable.
    fWriteRaw("data/broken.ekrb", fSceneImage({"broken", {}, "", {}}).substr(0, 200));
    struct tCase
    {
        const char* mWhat;
        tFilePathPtr mPath;
        bool mDepot;
    };
    const tCase cases[] = {
        {"empty path", tFilePathPtr(""), true},
        {"null path", tFilePathPtr(), true},
        {"missing file", tFilePathPtr("missing.ekrb"), true},
        {"script null", tFilePathPtr("null"), true},
        {"refused image", tFilePathPtr("broken.ekrb"), true},
        {"no depot", tFilePathPtr("inner.ekrb"), false},
    };
    for (const tCase& c : cases)
    {
        // The depot is set anew for each case, so the single case without one cannot affect its
        // neighbours. The line after the loop restores it for the rest of the test.
        fSetSceneDepot(c.mDepot ? &mDepot : nullptr);
        EXPECT_EQ(fRoot().fSpawnChild(c.mPath), nullptr) << c.mWhat;
        // The deferred and the immediate spawn are both tried, and the tick that follows would
        // bring out a deferred addition left behind by a failed spawn.
        EXPECT_EQ(fRoot().fSpawnChildImmediate(c.mPath), nullptr) << c.mWhat;
        mSceneGraph->fTick(0.1f);
        EXPECT_EQ(fRoot().fChildCount(), 0u) << c.mWhat;
    }
    fSetSceneDepot(&mDepot);
    EXPECT_EQ(gLeafSpawns.mCount, 0u);
    // The checks report through their error variables (all at least "Warning" by default).
    const std::string log = mLog.fText();
    EXPECT_NE(log.find("Resources_Errors_SpawnImmediate_EmptyEkrml"), std::string::npos);
    EXPECT_NE(log.find("Resources_Errors_SpawnImmediate_NonexistantEkrml: 'missing.ekrb'"),
              std::string::npos);
    EXPECT_NE(log.find("Resources_Errors_SpawnWhileNeverLoaded: 'broken.ekrb'"), std::string::npos);
    EXPECT_NE(log.find("Resources_Errors_SpawnImmediate_NullSquirrelVar"), std::string::npos);
}

TEST_F(SceneSpawning, AProxySpawnTakesTheProxysIdentificationAndDeletesIt)
{
    tRefCounterPtr<tEntity> proxy(new tEntity());
    proxy->fSetName(tStringPtr("p"));
    proxy->fAddGameTags(1u << 2);
    proxy->fSetEnumValue(6, 3);
    // The proxy joins the root at the next tick and is placed after that. The spawned entity must
    // then end up at the proxy's (4, 0, 0) although the path alone says nothing of a position.
    proxy->fReparentDeferred(&fRoot());
    mSceneGraph->fTick(0.1f);
    Math::tMat3f placement = Math::tMat3f::cIdentity;
    placement.fSetTranslation(tVec3f(4, 0, 0));
    proxy->fSetParentRelativeXForm(placement);
    // The weak link outlives the local reference given up on the next line. From then on the tree
    // alone keeps the proxy, so its deletion by the spawn can be observed through the link.
    const tEntityWeakPtr proxyLink(proxy.fGetRawPtr());
    proxy.fRelease();

    tEntity* entity = fRoot().fSpawnChildFromProxy(tFilePathPtr("inner.ekrb"), proxyLink.fGetEntity(), false);
    ASSERT_NE(entity, nullptr);
    mSceneGraph->fTick(0.1f);
    EXPECT_TRUE(proxyLink.fIsNull()) << "the proxy is deleted";
    ASSERT_EQ(fRoot().fChildCount(), 1u);
    EXPECT_EQ(fRoot().fChild(0), entity);
    EXPECT_EQ(entity->fGetNameStr(), tStringPtr("p")) << "the proxy's name wins over the scene's";
    // The proxy's bit 2 and the scene's bit 4 are both set, 4 + 16 = 20, whereas of the two names
    // just the proxy's survives.
    EXPECT_EQ(entity->fGameTags(), (1u << 2) | (1u << 4));
    EXPECT_EQ(entity->fQueryEnumValue(6, -1), 3);
    EXPECT_EQ(entity->fGetPosition(), tVec3f(4, 0, 0));
    EXPECT_EQ(entity->fChildCount(), 1u);
}

TEST_F(SceneSpawning, AProxyPlacedByADefinitionHandsTheDefinitionToTheSpawn)
{
    ASSERT_TRUE(fRun("gCalls <- \"\";"
                     "function OnPlaced(e) { gCalls += \"placed \" + e.GetName() + \";\"; }"
                     "function OnOther(e) { gCalls += \"other;\"; }"));
    // This scene has its own creation function and tag 7. The function must stay silent when the
    // scene replaces the placed entity, while the tag must still arrive.
    fWrite("other.ekrb", {"other", {7}, "", {{"", "leaf", {}, 0, 0, {}}}, "OnOther"});
    tTestObject boned{"inner.ekrb", "boned", tVec3f(0, 0, 5), 0, 0, {}};
    boned.mBone = "hand";
    fWrite("holder.ekrb",
           {"holder",
            {},
            "",
            {{"inner.ekrb", "placed", tVec3f(1, 2, 3), 0, 0, {{5, 2}}, {}, "OnPlaced"}, boned}});
    tEntity* holder = fRoot().fSpawnChildImmediate(tFilePathPtr("holder.ekrb"));
    ASSERT_NE(holder, nullptr);
    const tSceneGraphFile* holderFile = fAsRef(holder)->fSceneFile();
    const tResourcePtr& holderScene = fAsRef(holder)->fSceneResource();
    tEntity* placed = holder->fFirstChildWithName(tStringPtr("placed"), false);
    // The search has to go below the direct children here: the entity hangs under an attachment
    // point and not under the holder itself.
    tEntity* bonedProxy = holder->fFirstChildWithName(tStringPtr("boned"), true);
    ASSERT_TRUE(placed != nullptr && bonedProxy != nullptr);
    // The definition naming a bone placed its scene below an attachment point of its own, where
    // the definition says.
    auto* bonedPoint = fLogicCast<tAttachmentEntity>(bonedProxy->fParent());
    ASSERT_NE(bonedPoint, nullptr);
    EXPECT_EQ(bonedPoint->fParent(), holder);
    EXPECT_EQ(bonedPoint->fGetPosition(), tVec3f(0, 0, 5));
    EXPECT_EQ(bonedProxy->fGetPosition(), tVec3f(0, 0, 5)) << "not moved again below the point";
    EXPECT_EQ(bonedPoint->fProxySpawnData()->mDefinition, holderFile->mObjects[1].get());
    // An entity a definition placed answers that definition, and holds the image it lies in.
    ASSERT_NE(placed->fProxySpawnData(), nullptr);
    EXPECT_EQ(placed->fProxySpawnData()->mDefinition, holderFile->mObjects[0].get());
    EXPECT_EQ(placed->fProxySpawnData()->mImage, holderScene);
    EXPECT_EQ(holder->fProxySpawnData(), nullptr) << "spawned by code: no definition";

    // The spawn is filled as if the proxy's definition had placed it: the definition's
    // creation function instead of the scene's, its enum values; the proxy's placement.
    ASSERT_TRUE(fRun("gCalls <- \"\";"));
    const tEntityWeakPtr placedLink(placed);
    tEntity* spawned = holder->fSpawnChildFromProxy(tFilePathPtr("other.ekrb"), placed, false);
    ASSERT_NE(spawned, nullptr);
    mSceneGraph->fTick(0.1f);
    EXPECT_TRUE(placedLink.fIsNull());
    EXPECT_EQ(spawned->fParent(), holder);
    // The definition's function runs in place of the scene's OnOther, and it already sees the name
    // taken over from the proxy.
    EXPECT_EQ(fEval<std::string>("gCalls"), "placed placed;");
    EXPECT_EQ(spawned->fQueryEnumValue(5, -1), 2);
    // Tag 4 comes from the proxy, which had it from the inner scene, and tag 7 from the newly
    // spawned scene: 16 + 128 = 144.
    EXPECT_EQ(spawned->fGameTags(), (1u << 4) | (1u << 7)) << "the proxy's and the new scene's";
    EXPECT_EQ(spawned->fGetPosition(), tVec3f(1, 2, 3));
    EXPECT_EQ(spawned->fChildCount(), 1u);
    // It stands for the same definition in turn.
    EXPECT_EQ(fAsRef(spawned)->fDefinition(), fAsSceneRefEntityDef(*holderFile->mObjects[0].get()));
    ASSERT_NE(spawned->fProxySpawnData(), nullptr);
    EXPECT_EQ(spawned->fProxySpawnData()->mImage, holderScene);

    // A definition that names a bone puts the spawn below an attachment point of its own, placed
    // where the definition says, which hangs itself on that bone when a skeleton comes down.
    tEntity* attached = holder->fSpawnChildFromProxy(tFilePathPtr("other.ekrb"), bonedProxy, false);
    ASSERT_NE(attached, nullptr);
    mSceneGraph->fTick(0.1f);
    auto* point = fLogicCast<tAttachmentEntity>(attached->fParent());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->fParent(), holder);
    EXPECT_EQ(point->fGetPosition(), tVec3f(0, 0, 5));
    EXPECT_EQ(attached->fGetPosition(), tVec3f(0, 0, 5));
    EXPECT_EQ(point->fProxySpawnData()->mDefinition, holderFile->mObjects[1].get());
    EXPECT_TRUE(point->fIsPointInBoxes());
    // The hook takes a plain function, so its lambda cannot capture and writes into a static
    // instead. A static keeps its contents between runs, hence the clearing before use.
    static std::vector<std::pair<const tEntity*, std::string>> attachments;
    attachments.clear();
    lip::fSetBoneAttachHook([](tEntity& entity, tSceneSkeleton&, const tStringPtr& bone, bool)
                            { attachments.emplace_back(&entity, std::string(bone.fView())); });
    // The skeleton is only handed on to the hook.
    const tRefCounterPtr<SceneTest::tStubSkeleton> skeleton(new SceneTest::tStubSkeleton());
    point->fBindToSkeleton(skeleton.fGetRawPtr());
    // Removed as soon as the skeleton has been passed down, so that later spawns in the process do
    // not write into this test's list.
    lip::fSetBoneAttachHook(nullptr);
    ASSERT_EQ(attachments.size(), 1u) << "the scene below names no bone";
    EXPECT_EQ(attachments[0].first, point);
    EXPECT_EQ(attachments[0].second, "hand");
}

// The first half checks parent and contents without a tick, which tells the immediate spawn from
// the deferred ones. The second spawn is deferred and needs the tick before its parent is set.
TEST_F(SceneSpawning, ImmediateSpawnsAttachAtOnceAndAtSpawnsMove)
{
    tEntity* now = fRoot().fSpawnChildImmediate(tFilePathPtr("inner.ekrml"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->fParent(), &fRoot());
    EXPECT_EQ(now->fChildCount(), 1u);

    tEntity* moved =
        fRoot().fSpawnChildAt(tFilePathPtr("inner.ekrb"), tVec3f(7, 8, 9), tVec3f(0, 0, 1), tVec3f(0, 1, 0));
    ASSERT_NE(moved, nullptr);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(moved->fParent(), &fRoot());
    EXPECT_EQ(moved->fGetPosition(), tVec3f(7, 8, 9));
}

TEST_F(SceneSpawning, AScenePlacedInsideItselfIsSkipped)
{
    // Directly, and through a second scene.
    fWrite("self.ekrb", {"self", {}, "", {{"self.ekrb", "again", {}, 0, 0, {}}, {"", "leaf", {}, 0, 0, {}}}});
    // The two scenes place one another. Spawning the first gives one entity for each and stops
    // there, because the first is still being spawned when the second asks for it.
    fWrite("a.ekrb", {"a", {}, "", {{"b.ekrb", "", {}, 0, 0, {}}}});
    fWrite("b.ekrb", {"b", {}, "", {{"a.ekrb", "", {}, 0, 0, {}}}});
    tEntity* self = fRoot().fSpawnChildImmediate(tFilePathPtr("self.ekrb"));
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(self->fChildCount(), 1u) << "only the leaf";
    EXPECT_EQ(self->fChild(0)->fGetNameStr(), tStringPtr("leaf"));

    tEntity* a = fRoot().fSpawnChildImmediate(tFilePathPtr("a.ekrb"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->fChildCount(), 1u);
    EXPECT_EQ(a->fChild(0)->fChildCount(), 0u) << "b does not place a again";
    // Spawned by script from below itself, too.
    EXPECT_EQ(a->fChild(0)->fSpawnChild(tFilePathPtr("a.ekrb")), nullptr);
}

TEST_F(SceneSpawning, ScriptsSpawnConvertAndSeeTheCreatedEntity)
{
    fWrite("scripted.ekrb", {"scripted", {}, "gCreated <- self.GetName();", {}});
    fVm().fRootTable().fSetInstance("gRoot", &fRoot());
    EXPECT_TRUE(fRun("gSpawned <- gRoot.SpawnChild(\"scripted.ekrml\");"));
    // The text reads the name through "self" and gets the scene's name, so it must have run after
    // the properties were applied.
    EXPECT_EQ(fEval<std::string>("gCreated"), "scripted") << "the creation text runs after the properties";
    // "self" names the entity for the text's run only: afterwards it is what it was.
    EXPECT_FALSE(fEval<bool>("\"self\" in getroottable()"));
    // Gives "self" a value beforehand to show that the run puts it back instead of merely deleting
    // it. The result is reset too, so the earlier run cannot satisfy the check.
    ASSERT_TRUE(fRun("self <- 5; gCreated <- null; gRoot.SpawnChild(\"scripted.ekrml\");"));
    EXPECT_EQ(fEval<std::string>("gCreated"), "scripted");
    EXPECT_EQ(fEval<s32>("self"), 5);
    EXPECT_TRUE(fEval<bool>("gRoot.SpawnChild(\"\") == null"));
    EXPECT_TRUE(fEval<bool>("gRoot.SpawnChild(null) == null"));
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(fEval<std::string>("SceneRefEntity.Convert(gSpawned).ResourcePath()"), "scripted.ekrb");
    EXPECT_TRUE(fEval<bool>("SceneRefEntity.Convert(gRoot) == null"));
    // An instance made by calling the class in script stands for no entity, so the method has to
    // fail with a report in the log.
    EXPECT_FALSE(fRun("SceneRefEntity().ResourcePath();"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);

    tRefCounterPtr<tEntity> proxy(new tEntity());
    proxy->fSetName(tStringPtr("from script"));
    fVm().fRootTable().fSetInstance("gProxy", proxy.fGetRawPtr());
    EXPECT_TRUE(fRun("gFromProxy <- gRoot.SpawnChildFromProxy(\"inner.ekrb\", gProxy, false);"));
    EXPECT_EQ(fEval<std::string>("gFromProxy.GetName()"), "from script");
}

TEST_F(SceneSpawning, VisibilitySetsMergeDownTheTreeIntoSharedSets)
{
    // The placing definition names {a, b}, the leaf {b, c}: the leaf's set is {a, b, c}; a
    // leaf naming {c, b, a} below nothing finds that same set; one naming nothing below a
    // set shares it.
    fWrite("named.ekrb", {"named", {}, "", {{"", "leaf", {}, 0, 0, {}, {"b", "c"}}}});
    fWrite("placer.ekrb", {"placer", {}, "", {{"named.ekrb", "", {}, 0, 0, {}, {"a", "b"}}}});
    fWrite("reversed.ekrb", {"reversed", {}, "", {{"", "leaf", {}, 0, 0, {}, {"c", "b", "a"}}}});
    fWrite("plain.ekrb", {"plain", {}, "", {{"", "leaf", {}, 0, 0, {}, {}}}});
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("placer.ekrb")), nullptr);
    ASSERT_EQ(gLeafSpawns.mCount, 1u);
    // The first result is kept as the reference for the later comparisons. Sets are shared, so
    // equality of addresses is what shows that two spawns found the same names.
    const Gfx::tVisibilitySetRef* abc = gLeafSpawns.mSet;
    ASSERT_NE(abc, nullptr);
    ASSERT_EQ(abc->fNames().fCount(), 3u);
    EXPECT_EQ(abc->fNames()[0], tStringPtr("a"));
    EXPECT_EQ(abc->fNames()[1], tStringPtr("b"));
    EXPECT_EQ(abc->fNames()[2], tStringPtr("c"));
    EXPECT_EQ(gLeafSpawns.mEntity->fVisibilityGroups(), abc) << "the renderable keeps the merged set";
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("reversed.ekrb")), nullptr);
    // The names were given as c, b, a, but the lookup does not depend on their order and leads to
    // the existing set.
    EXPECT_EQ(gLeafSpawns.mSet, abc);

    tGrowableArray<tStringPtr> none;
    const Gfx::tVisibilitySetRef* empty = Gfx::fFindOrCreateVisibilitySet(none);
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("plain.ekrb")), nullptr);
    EXPECT_EQ(gLeafSpawns.mSet, empty) << "nothing named anywhere: the registry's set of no names";

    // A stored block with bit 0 set and no names, combined with a context with bit 0 set.
    fWrite("marked.ekrb", {"marked", {}, "", {{"", "leaf", {}, 1, 0, {}}}});
    const tResourceId marked{Rtti::FixedId::tSceneGraphFile, tFilePathPtr("marked.ekrb")};
    const tResourcePtr markedScene = mDepot.fQueryLoadBlock(marked, this);
    ASSERT_TRUE(markedScene && markedScene->fIsLoaded());
    const lip::tEntityCreationFlags& own =
        markedScene->fFileAs<tSceneGraphFile>(marked.mClassId)->mObjects[0].get()->mProperties.mCreationFlags;
    tSpawnContext context;
    context.mVisibilitySet.fSetVisibilitySet(const_cast<Gfx::tVisibilitySetRef*>(abc));
    // Both sides of the combination carry bit 0, the context through this line and the stored
    // block through the scene written above. The result of 0 shows that neither source lets it
    // through.
    context.mCreateFlags = 1;
    const tSpawnContext combined = lip::fCombine(context, own);
    EXPECT_EQ(combined.mVisibilitySet.fHeldSet(), abc) << "a collection naming nothing shares the set";
    EXPECT_EQ(combined.mCreateFlags, 0u) << "the inline-text marker never passes on";
}

TEST_F(SceneSpawning, AStoredCollectionHoldsASetUntilClearedOrUnloaded)
{
    fWrite("named.ekrb", {"named", {}, "", {{"", "leaf", {}, 0, 0, {}, {"b", "c"}}}});
    fWrite("placer.ekrb", {"placer", {}, "", {{"named.ekrb", "", {}, 0, 0, {}, {"a", "b"}}}});
    const tResourceId id{Rtti::FixedId::tSceneGraphFile, tFilePathPtr("named.ekrb")};
    const tResourcePtr scene = mDepot.fQueryLoadBlock(id, this);
    ASSERT_TRUE(scene && scene->fIsLoaded());
    tSceneGraphFile* file = const_cast<tSceneGraphFile*>(scene->fFileAs<tSceneGraphFile>(id.mClassId));
    ASSERT_NE(file, nullptr);
    lip::tEntityCreationVisibilitySets& sets =
        file->mObjects[0].get()->mProperties.mCreationFlags.mVisibilitySet;
    EXPECT_EQ(lip::fHeldVisibilitySet(sets), nullptr) << "nothing held after loading";

    tGrowableArray<tStringPtr> names;
    names.fPushBack(tStringPtr("x"));
    Gfx::tVisibilitySetRef* x = Gfx::fFindOrCreateVisibilitySet(names);
    names.fPushBack(tStringPtr("b"));
    names.fPushBack(tStringPtr("c"));
    // The array still holds "x" from the lookup before, so this set is {x, b, c}. The count is set
    // back to 0 before the two sets that follow.
    Gfx::tVisibilitySetRef* xbc = Gfx::fFindOrCreateVisibilitySet(names);
    names.fSetCount(0);
    names.fPushBack(tStringPtr("b"));
    names.fPushBack(tStringPtr("c"));
    Gfx::tVisibilitySetRef* bc = Gfx::fFindOrCreateVisibilitySet(names);
    names.fSetCount(0);
    names.fPushBack(tStringPtr("a"));
    names.fPushBack(tStringPtr("b"));
    names.fPushBack(tStringPtr("x"));
    Gfx::tVisibilitySetRef* abx = Gfx::fFindOrCreateVisibilitySet(names);
    // The counts are read after all four sets exist. Later checks are differences from this
    // baseline, so they do not depend on how many references the registry keeps for itself.
    const s32 registryCount = x->fRefCount();
    const tHandleTable& sideObjects = tHandleTable::fInstance();
    const u32 before = sideObjects.fLiveCount();

    // Held once, however often it is given; it replaces the stored names everywhere.
    lip::fSetVisibilitySet(sets, x);
    // Giving the same set again must add neither a reference nor a handle, as the two checks below
    // show by expecting an increase of one.
    lip::fSetVisibilitySet(sets, x);
    EXPECT_EQ(x->fRefCount(), registryCount + 1);
    EXPECT_EQ(sideObjects.fLiveCount(), before + 1);
    EXPECT_EQ(lip::fVisibilitySet(sets), x);
    tGrowableArray<tStringPtr> appended;
    appended.fPushBack(tStringPtr("x"));
    lip::fAppendNames(sets, appended);
    EXPECT_EQ(appended.fCount(), 1u) << "the held set's names, not the stored ones";
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("named.ekrb")), nullptr);
    EXPECT_EQ(gLeafSpawns.mSet, x) << "with no set handed down, the held set is shared";
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("placer.ekrb")), nullptr);
    EXPECT_EQ(gLeafSpawns.mSet, abx) << "below {a, b} the held {x} merges";
    // The spawned renderables hold their sets until deleted.
    EXPECT_EQ(x->fRefCount(), registryCount + 2);
    fRoot().fClearChildren();
    EXPECT_EQ(x->fRefCount(), registryCount + 1);

    // Another set takes the place of the first, whose count goes back.
    const u32 holding = sideObjects.fLiveCount();
    // The block swaps one set for another: the old one loses its reference, and the number of live
    // handles stays the same because one object takes the place of the other.
    lip::fSetVisibilitySet(sets, xbc);
    EXPECT_EQ(x->fRefCount(), registryCount);
    EXPECT_EQ(lip::fVisibilitySet(sets), xbc);
    EXPECT_EQ(sideObjects.fLiveCount(), holding);

    // Cleared, the stored names count again; clearing twice or setting null is harmless.
    lip::fClear(sets);
    EXPECT_EQ(lip::fHeldVisibilitySet(sets), nullptr);
    // With nothing held, the stored names b and c count again and lead to their shared set, which
    // the block does not keep.
    EXPECT_EQ(lip::fVisibilitySet(sets), bc);
    EXPECT_EQ(sideObjects.fLiveCount(), holding - 1);
    lip::fClear(sets);
    lip::fSetVisibilitySet(sets, nullptr);
    EXPECT_EQ(sideObjects.fLiveCount(), holding - 1);

    // Unloading the scene releases what its blocks hold.
    lip::fSetVisibilitySet(sets, x);
    // The same set is held by two blocks of the file, the object's and the scene's own, so two
    // references are counted. Both must be given back when the scene unloads.
    lip::fSetVisibilitySet(file->mProperties.mCreationFlags.mVisibilitySet, x);
    EXPECT_EQ(x->fRefCount(), registryCount + 2);
    // The spawned entities go first, so what remains on the set afterwards can come from the
    // file's blocks alone.
    mSceneGraph->fClear();
    scene->fUnload();
    EXPECT_EQ(x->fRefCount(), registryCount);
}

TEST_F(SceneSpawning, LevelOfDetailComesFromThePlacingDefinitionOrElseTheScene)
{
    // Fade setting 0 keeps the far distance unless the override gives one.
    fWrite("lod.ekrb", {"lod", {}, "", {{"", "leaf", {}, 0, 0, {}}}, "", "", {0, 30, 0, 0}});
    // Three placements cover the order of precedence: settings at the definition, none there but
    // some at the scene, and none at either. The values {0, 55, 10, 20} are the fade setting, the
    // fade override, the medium and the far distance.
    fWrite("lodplacer.ekrb", {"lodplacer",
                              {},
                              "",
                              {{"lod.ekrb", "own", {}, 0, 0, {}, {}, "", {0, 55, 10, 20}},
                               {"lod.ekrb", "scenes", {}, 0, 0, {}, {}, ""},
                               {"inner.ekrb", "none", {}, 0, 0, {}, {}, ""}}});
    tEntity* placer = fRoot().fSpawnChildImmediate(tFilePathPtr("lodplacer.ekrb"));
    ASSERT_NE(placer, nullptr);
    ASSERT_EQ(placer->fChildCount(), 3u);
    struct tExpected
    {
        const char* mName;
        f32 mFar, mMedium, mFarLod;
    };
    const tExpected expected[] = {{"own", 55, 10, 20}, {"scenes", 30, 0, 0}, {"none", 0, 0, 0}};
    for (const tExpected& e : expected)
    {
        tEntity* placed = placer->fFirstChildWithName(tStringPtr(e.mName), false);
        ASSERT_NE(placed, nullptr) << e.mName;
        ASSERT_EQ(placed->fChildCount(), 1u);
        auto* leaf = fLogicCast<Gfx::tRenderableEntity>(placed->fChild(0));
        ASSERT_NE(leaf, nullptr);
        // The fade origin is the entity that places the scene, not the leaf or the outermost
        // scene. In the case without settings it stays null, which tells "not applied" from
        // "applied with zeros".
        EXPECT_EQ(leaf->fFadeOrigin(), e.mFar != 0 ? placed : nullptr)
            << e.mName << ": no settings apply none";
        EXPECT_EQ(leaf->fFarFadeOutDistance(), e.mFar) << e.mName;
        EXPECT_EQ(leaf->mLodMediumOverride, e.mMedium) << e.mName;
        EXPECT_EQ(leaf->mLodFarOverride, e.mFarLod) << e.mName;
    }
}

TEST_F(SceneSpawning, APlacingCreationScriptReplacesTheScenesOwn)
{
    ASSERT_TRUE(fRun(
        "gCalls <- [];"
        "function OnScene(e) { gCalls.append(\"scene \" + e.GetName()); }"
        "function OnPlaced(e) { gCalls.append(\"placed \" + e.GetName()); }"
        "function OnLeaf(e) { gCalls.append(\"leaf \" + (e.Parent == null ? \"detached\" : \"attached\")); }"
        "function Joined() { local s = \"\"; foreach (i, c in gCalls) s += (i > 0 ? \", \" : \"\") + c; "
        "return s; }"));
    fWrite("own.ekrb", {"own", {}, "", {{"", "leaf", {}, 0, 0, {}, {}, "OnLeaf"}}, "OnScene"});
    fWrite("keeps.ekrb", {"keeps", {}, "", {{"own.ekrb", "k", {}, 0, 0, {}, {}, ""}}});
    fWrite("replaces.ekrb", {"replaces", {}, "", {{"own.ekrb", "r", {}, 0, 0, {}, {}, "OnPlaced"}}});
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("keeps.ekrb")), nullptr);
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("replaces.ekrb")), nullptr);
    // The creation script runs once the entity has its properties and before it is attached.
    EXPECT_EQ(fEval<std::string>("Joined()"), "scene k, leaf detached, placed r, leaf detached");
}

TEST_F(SceneSpawning, AScriptFilesStandardFunctionsRunAroundTheAttachment)
{
    std::vector<u8> script;
    std::string error;
    // The leading marker lines assign functions to numbered slots: 0 runs at creation, 1 after
    // attachment, 2 in the second pass.
    ASSERT_TRUE(Tools::fCompileScriptSource(
        "//@standard 0 OnCreate\n"
        "//@standard 1 OnPlaced\n"
        "//@standard 2 OnSecond\n"
        "function Where(e) { return e.Parent == null ? \"detached\" : \"attached\"; }\n"
        "function OnCreate(e) { gOrder.append(\"create \" + e.GetName() + \" \" + Where(e)); }\n"
        "function OnPlaced(e) { gOrder.append(\"placed \" + Where(e)); }\n"
        "function OnSecond(e) { gOrder.append(\"second\"); }\n",
        "scripts/leafy.nut", {}, script, error))
        << error;
    fWriteRaw("data/scripts/leafy.nutb", std::string(script.begin(), script.end()));
    tTestObject leaf{"", "leaf", {}, 0, 0, {}};
    leaf.mScriptFile = "scripts/leafy.nutb";
    fWrite("leafy.ekrb", {"leafy", {}, "", {leaf}});
    ASSERT_TRUE(
        fRun("gOrder <- [];"
             "function Joined() { local s = \"\"; foreach (i, c in gOrder) s += (i > 0 ? \", \" : \"\") + c; "
             "return s; }"));

    tEntity* scene = fRoot().fSpawnChildImmediate(tFilePathPtr("leafy.ekrb"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->fChildCount(), 1u);
    EXPECT_EQ(fEval<std::string>("Joined()"), "create leaf detached, placed attached");
    const tEntityDef& def = *fAsRef(scene)->fSceneFile()->mObjects[0].get();
    // Spawning does not run the second pass, as the check before this line shows with two entries.
    // It has to be started separately through the definition's properties, with the entity the
    // definition made.
    def.mProperties.fRunSecondPassScript(*scene->fChild(0));
    EXPECT_EQ(fEval<std::string>("Joined()"), "create leaf detached, placed attached, second");
}

TEST_F(SceneSpawning, PropertiesAndScriptsComeInTheirOrder)
{
    fWriteScript("scripts/leaf.nut",
                 "//@standard 0 OnCreate\n"
                 "//@standard 1 OnPlaced\n"
                 "function Where(e) { return e.Parent == null ? \"detached\" : \"attached\"; }\n"
                 "function OnCreate(e) { Note(\"create \" + e.GetName() + \" tag \" + e.HasGameTag(1 << 6) +"
                 " \" enum \" + e.GetEnumValue(5) + \" \" + Where(e)); }\n"
                 "function OnPlaced(e) { Note(\"placed \" + Where(e)); }\n");
    fWriteScript(
        "scripts/scene.nut",
        "//@standard 0 OnCreate\n"
        "//@standard 1 OnPlaced\n"
        "function OnCreate(e) { Note(\"scene create \" + e.GetName() + \" children \" + e.ChildCount); }\n"
        "function OnPlaced(e) { Note(\"scene placed children \" + e.ChildCount); }\n");
    tTestObject leaf{"", "leaf", {}, 0, 0, {{5, 3}}};
    leaf.mScriptFile = "scripts/leaf.nutb";
    leaf.mTags = {6};
    // The scene and its leaf have script files with the same function names. The notes are worded
    // differently so that the two can be told apart in one list.
    tTestScene scene{"ordered", {}, "", {leaf}};
    scene.mScriptFile = "scripts/scene.nutb";
    fWrite("ordered.ekrb", scene);

    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("ordered.ekrb")), nullptr);
    // A definition's entity: flags (before its name), name, tags and enum values, creation,
    // attachment, placement. The scene reference: its properties and creation, the scene's
    // contents, their after-scene-spawn step, its placement.
    EXPECT_EQ(gNotes, (std::vector<std::string>{"scene create ordered children 0", "flags ''",
                                                "create leaf tag true enum 3 detached", "placed attached",
                                                "after scene spawn leaf", "scene placed children 1"}));
}

TEST_F(SceneSpawning, APlacingBlocksUnloadedScriptFileSuppressesTheScenesCreation)
{
    ASSERT_TRUE(fRun("gCalls <- 0; function OnScene(e) { ++gCalls; }"));
    fWriteScript("scripts/placing.nut", "function Unused() {}\n");
    fWrite("own.ekrb", {"own", {}, "", {}, "OnScene"});
    tTestObject placing{"own.ekrb", "p", {}, 0, 0, {}};
    placing.mScriptFile = "scripts/placing.nutb";
    fWrite("suppressing.ekrb", {"suppressing", {}, "", {placing}});
    const tResourcePtr scene =
        mDepot.fQueryLoadBlock({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("suppressing.ekrb")}, this);
    ASSERT_TRUE(scene && scene->fIsLoaded());
    const tResourcePtr script =
        mDepot.fQuery({Rtti::FixedId::tScriptFile, tFilePathPtr("scripts/placing.nutb")});
    ASSERT_TRUE(script && script->fIsLoaded());
    // The script file loads together with the scene, so it can be taken away only after that load.
    // The definition goes on naming a file that has nothing to run.
    script->fUnload();

    // The placing block names a script file, so the scene's own creation function is not
    // consulted, though the file runs nothing.
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("suppressing.ekrb")), nullptr);
    EXPECT_EQ(fEval<s32>("gCalls"), 0);
    // The counterpart: spawned directly, the same scene does run its function. The count of 1
    // shows that the earlier 0 came from the placing block and not from a function that never
    // runs.
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("own.ekrb")), nullptr);
    EXPECT_EQ(fEval<s32>("gCalls"), 1);
}

TEST_F(SceneSpawning, ASpawnsOwnNamesMergeWithADefinitionsIntoSharedSets)
{
    fWrite("named.ekrb", {"named", {}, "", {{"", "leaf", {}, 0, 0, {}, {"b", "c"}}}});
    const tResourceId id{Rtti::FixedId::tSceneGraphFile, tFilePathPtr("named.ekrb")};
    const tResourcePtr scene = mDepot.fQueryLoadBlock(id, this);
    ASSERT_TRUE(scene && scene->fIsLoaded());
    auto* file = const_cast<tSceneGraphFile*>(scene->fFileAs<tSceneGraphFile>(id.mClassId));
    lip::tEntityCreationVisibilitySets& bc =
        file->mObjects[0].get()->mProperties.mCreationFlags.mVisibilitySet;
    // The scene's own block names nothing, which makes it the empty side of the merges below.
    const lip::tEntityCreationVisibilitySets& none = file->mProperties.mCreationFlags.mVisibilitySet;

    // {a, b} given by code, merged with the stored {b, c}: the set {a, b, c}, this order.
    Gfx::tVisibilitySetCollection ab;
    ab.fAddName(tStringPtr("a"));
    ab.fAddName(tStringPtr("b"));
    // A name given twice must not show up twice: the merged set has three names and not four.
    ab.fAddName(tStringPtr("a"));
    const Gfx::tVisibilitySetCollection merged = lip::fMerge(ab, bc);
    EXPECT_EQ(merged.fNames().fCount(), 0u) << "a merge holds a set, never names";
    const Gfx::tVisibilitySetRef* abc = merged.fHeldSet();
    ASSERT_NE(abc, nullptr);
    ASSERT_EQ(abc->fNames().fCount(), 3u);
    EXPECT_EQ(abc->fNames()[0], tStringPtr("a"));
    EXPECT_EQ(abc->fNames()[2], tStringPtr("c"));
    // {c, b, a} with nothing stored finds the same shared set.
    Gfx::tVisibilitySetCollection cba;
    for (const char* name : {"c", "b", "a"})
    {
        cba.fAddName(tStringPtr(name));
    }
    // Merging and looking up lead to the same shared set, but the lookup leaves the collection
    // holding names only, as the check for a null held set shows.
    EXPECT_EQ(lip::fMerge(cba, none).fHeldSet(), abc);
    EXPECT_EQ(cba.fVisibilitySet(), abc);
    EXPECT_EQ(cba.fHeldSet(), nullptr) << "the looked-up set is not kept";

    // A resolved set merged with nothing is that very set, from either side.
    Gfx::tVisibilitySetCollection resolved;
    resolved.fSetVisibilitySet(const_cast<Gfx::tVisibilitySetRef*>(abc));
    EXPECT_EQ(lip::fMerge(resolved, none).fHeldSet(), abc);
    lip::fSetVisibilitySet(bc, const_cast<Gfx::tVisibilitySetRef*>(abc));
    EXPECT_EQ(lip::fMerge(Gfx::tVisibilitySetCollection(), bc).fHeldSet(), abc);
    // The stored block gives up the set it was handed, so the loaded file no longer holds a
    // reference to it.
    lip::fClear(bc);
    cba.fClear();
    EXPECT_TRUE(cba.fIsEmpty());
}

TEST_F(SceneSpawning, AReferenceTakesItsBoundsOnlyFromALoadedValidScene)
{
    tTestScene inverted{"inverted", {}, "", {}};
    inverted.mInvertedBounds = true;
    fWrite("inverted.ekrb", inverted);
    fWrite("holds.ekrb",
           {"holds", {}, "", {{"inverted.ekrb", "i", {}, 0, 0, {}}, {"inner.ekrb", "n", {}, 0, 0, {}}}});
    const tResourceId id{Rtti::FixedId::tSceneGraphFile, tFilePathPtr("holds.ekrb")};
    const tResourcePtr holds = mDepot.fQueryLoadBlock(id, this);
    ASSERT_TRUE(holds && holds->fIsLoaded());
    auto* file = const_cast<tSceneGraphFile*>(holds->fFileAs<tSceneGraphFile>(id.mClassId));
    tEntityDef& toInverted = *file->mObjects[0].get();
    tEntityDef& toInner = *file->mObjects[1].get();

    // A box that no scene of this test contains. If the update wrote anything into the definition,
    // the comparison with 2 and 3 would notice it.
    toInverted.mBounds = Math::tAabbf(tVec3f(2, 2, 2), tVec3f(3, 3, 3));
    EXPECT_TRUE(fUpdateReferencedBounds(toInverted)) << "done, though the scene's box is inverted";
    EXPECT_EQ(toInverted.mBounds.mMin, tVec3f(2, 2, 2));
    EXPECT_EQ(toInverted.mBounds.mMax, tVec3f(3, 3, 3));

    // A scene that is not loaded: not ready, and nothing spawns.
    const tResourcePtr inner = mDepot.fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("inner.ekrb")});
    ASSERT_TRUE(inner);
    inner->fUnload();
    // The two outcomes differ: for the inverted scene the update reports done and leaves the box
    // alone, for an unloaded scene it reports not ready, so the caller can tell that the answer is
    // still to come.
    EXPECT_FALSE(fUpdateReferencedBounds(toInner));
    const tRefCounterPtr<tEntity> parent(new tEntity());
    const tSpawnContext noFlags;
    // The spawn uses a parent outside any scene graph, so an entity made from the unloaded scene
    // would have been attached right away and counted.
    fSpawn(toInner, {parent.fGetRawPtr(), &noFlags, holds.fGetRawPtr()});
    EXPECT_EQ(parent->fChildCount(), 0u);
}

TEST_F(SceneSpawning, CollectingRunsTheHookBeforeAppendingTheScene)
{
    tTestObject empty{"", "empty", {}, 0, 0, {}};
    empty.mSceneRef = true;
    fWrite("collects.ekrb", {"collects", {}, "", {{"inner.ekrb", "n", {}, 0, 0, {}}, empty}});
    const tResourceId id{Rtti::FixedId::tSceneGraphFile, tFilePathPtr("collects.ekrb")};
    const tResourcePtr scene = mDepot.fQueryLoadBlock(id, this);
    ASSERT_TRUE(scene && scene->fIsLoaded()) << "a reference of no path needs nothing loaded";
    const tSceneGraphFile* file = scene->fFileAs<tSceneGraphFile>(id.mClassId);

    struct tSeen
    {
        const tResourcePtrArray* mOut;
        std::vector<u32> mCounts;
    };
    tResourcePtrArray resources;
    tSeen seen{&resources, {}};
    // The hook notes how many resources were listed when it ran. The first call sees 0, so it came
    // before the append; the second sees 1, which is the inner scene left by the first call.
    fSetCollectionHook(
        &seen, [](void* user, const tSceneRefEntityDef&)
        { static_cast<tSeen*>(user)->mCounts.push_back(static_cast<tSeen*>(user)->mOut->fCount()); });
    fCollectResources(*file->mObjects[0].get(), resources);
    fCollectResources(*file->mObjects[1].get(), resources);
    // The hook points at locals of this test and must be gone before they are.
    fSetCollectionHook(nullptr, nullptr);
    EXPECT_EQ(seen.mCounts, (std::vector<u32>{0, 1}));
    ASSERT_EQ(resources.fCount(), 1u) << "an empty path adds nothing";
    EXPECT_EQ(resources[0]->fId().mPath, tFilePathPtr("inner.ekrb"));
}

TEST_F(SceneSpawning, AnEmptiedSceneReferenceWithoutALogicDeletesItself)
{
    tEntity* scene = fRoot().fSpawnChildImmediate(tFilePathPtr("inner.ekrb"));
    ASSERT_NE(scene, nullptr);
    const tEntityWeakPtr link(scene);
    ASSERT_EQ(scene->fChildCount(), 1u);
    // Taking away the one leaf empties the scene reference, and as it has no logic, it queues its
    // own deletion. It still exists until the tick.
    scene->fChild(0)->fDeleteImmediate();
    EXPECT_TRUE(scene->fIsDeletedOrQueued()) << "deferred in the scene graph";
    mSceneGraph->fTick(0.1f);
    EXPECT_TRUE(link.fIsNull());

    // Deleted with its children, it loses them on the way without starting over.
    tEntity* again = fRoot().fSpawnChildImmediate(tFilePathPtr("inner.ekrb"));
    ASSERT_NE(again, nullptr);
    const tEntityWeakPtr againLink(again);
    // Here the entity loses its leaf while it is itself being deleted. The deleting mark keeps the
    // emptied-nest step from asking for a second deletion, and the tick afterwards would reveal
    // one left in the queue.
    again->fDeleteImmediate();
    EXPECT_TRUE(againLink.fIsNull());
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(fRoot().fChildCount(), 0u);
}

TEST_F(SceneSpawning, RenderablesArePreparedForTheLevelOfDetailSwitch)
{
    const tResourceId id{Rtti::FixedId::tSceneGraphFile, tFilePathPtr("inner.ekrb")};
    const tResourcePtr scene = mDepot.fQueryLoadBlock(id, this);
    ASSERT_TRUE(scene && scene->fIsLoaded());
    const tEntityDef& leaf = *scene->fFileAs<tSceneGraphFile>(id.mClassId)->mObjects[0].get();
    const tRefCounterPtr<Gfx::tRenderableEntity> entity(new Gfx::tRenderableEntity());
    // The switch is a global, so its value is kept here and put back at the end of the test.
    const u32 wasOn = fRenderableLodSwitch();

    fRenderableLodSwitch() = 1;
    fPrepareRenderable(leaf, *entity);
    // With the switch on, preparation sets the flag 0x40 and requests no batch. With it off, the
    // same call clears the flag again and requests the batch at once with the fraction 1.
    EXPECT_TRUE(entity->fFlags() & 0x40);
    EXPECT_TRUE(gBatchRefreshes.empty()) << "the level is chosen later";

    fRenderableLodSwitch() = 0;
    fPrepareRenderable(leaf, *entity);
    EXPECT_FALSE(entity->fFlags() & 0x40);
    ASSERT_EQ(gBatchRefreshes.size(), 1u);
    EXPECT_EQ(gBatchRefreshes[0].mEntity, entity.fGetRawPtr());
    EXPECT_EQ(gBatchRefreshes[0].mLod, 1.0f);
    EXPECT_TRUE(gBatchRefreshes[0].mFirst && gBatchRefreshes[0].mSecond);
    fRenderableLodSwitch() = wasOn;
}

TEST_F(SceneSpawning, ASceneBindsItsSkeletonToTheAnimationAndPassesItDown)
{
    fWriteRaw("data/hero.sklb", "skeleton");
    tTestScene armed{"armed", {}, "", {{"", "leaf", {}, 0, 0, {}}}};
    // Two sources name bones: the armed scene's own root names "hand", and the second definition
    // placing it names "grip". The first definition names none, so both routes can be told apart
    // in the result.
    armed.mBone = "hand";
    fWrite("armed.ekrb", armed);
    tTestObject held{"armed.ekrb", "held", {}, 0, 0, {}};
    held.mBone = "grip";
    tTestScene rig{"rig", {}, "", {{"armed.ekrb", "weapon", {}, 0, 0, {}}, held}};
    rig.mSkeleton = "hero.sklb";
    fWrite("rig.ekrb", rig);
    static std::vector<std::pair<std::string, std::string>> attachments;
    attachments.clear();
    lip::fSetBoneAttachHook([](tEntity& entity, tSceneSkeleton&, const tStringPtr& bone, bool)
                            { attachments.emplace_back(entity.fGetNameStr().fView(), bone.fView()); });
    tTestSkeletonMaker maker;

    // Spawned with a logic that animates: its animatable makes a skeleton of the scene's
    // skeleton file placed by the scene's matrices, the skeleton reaches the subtree, then the
    // logic hears that its animatable is ready.
    const tRefCounterPtr<tSceneRefEntity> entity =
        tSceneRefEntity::fCreateForPath(tFilePathPtr("rig.ekrb"), &fRoot(), this, true);
    ASSERT_TRUE(entity);
    const tRefCounterPtr<tAnimatedLogic> logic(new tAnimatedLogic());
    entity->fAcquireLogic(logic.fGetRawPtr());
    entity->fSpawnContents(tSpawnContext(), nullptr);
    EXPECT_TRUE(attachments.empty()) << "nothing before the spawn";
    entity->fAttachAndSpawn(&fRoot());
    EXPECT_EQ(maker.mMadeFor, entity.fGetRawPtr());
    ASSERT_TRUE(maker.mResource);
    EXPECT_EQ(maker.mResource->fId().mPath, tFilePathPtr("hero.sklb"));
    ASSERT_TRUE(maker.mMade);
    tSceneSkeleton* const skeleton = maker.mMade.fGetRawPtr();
    EXPECT_EQ(logic->mAnimatable.fSkeleton(), skeleton);
    EXPECT_EQ(maker.mMade->mSkin, &entity->fSceneFile()->mSkeletonBinding);
    EXPECT_EQ(maker.mMade->mAttachment, &entity->fSceneFile()->mSkeletonBindingInv);
    // The weapon has no bone in its definition, so it hangs by its scene's "hand". The held object
    // first gets an unnamed attachment point on "grip", and below it the scene's own entity hangs
    // on "hand".
    EXPECT_EQ(attachments, (std::vector<std::pair<std::string, std::string>>{
                               {"weapon", "hand"}, {"", "grip"}, {"held", "hand"}}));
    // One entry means the logic was told once, and its value shows that the skeleton was already
    // in place at that time.
    EXPECT_EQ(logic->mReady, (std::vector<tSceneSkeleton*>{skeleton}));
    // A scene spawned below it on the same skeleton, when asked for.
    attachments.clear();
    ASSERT_NE(entity->fSpawnChildFromProxy(tFilePathPtr("armed.ekrb"), nullptr, false), nullptr);
    EXPECT_TRUE(attachments.empty());
    // The last argument asks for the new scene to be bound to the skeleton in use here. Without it
    // the preceding spawn attached nothing; with it the scene hangs on its own bone under its own
    // name, as there is no proxy to rename it.
    ASSERT_NE(entity->fSpawnChildFromProxy(tFilePathPtr("armed.ekrb"), nullptr, true), nullptr);
    EXPECT_EQ(attachments, (std::vector<std::pair<std::string, std::string>>{{"armed", "hand"}}));

    // Without an animatable logic, or when no skeleton can be made, nothing is bound or passed.
    attachments.clear();
    maker.mMadeFor = nullptr;
    ASSERT_NE(fRoot().fSpawnChildImmediate(tFilePathPtr("rig.ekrb")), nullptr);
    EXPECT_EQ(maker.mMadeFor, nullptr) << "no logic, nothing asked";
    maker.mFail = true;
    const tRefCounterPtr<tSceneRefEntity> failing =
        tSceneRefEntity::fCreateForPath(tFilePathPtr("rig.ekrb"), &fRoot(), this, true);
    const tRefCounterPtr<tAnimatedLogic> unbound(new tAnimatedLogic());
    failing->fAcquireLogic(unbound.fGetRawPtr());
    failing->fSpawnContents(tSpawnContext(), nullptr);
    failing->fAttachAndSpawn(&fRoot());
    // The failing maker was asked, which separates this case from the one without a logic. No
    // skeleton came back, so the logic is not told that its animatable is ready and nothing is
    // passed to the children.
    EXPECT_EQ(maker.mMadeFor, failing.fGetRawPtr()) << "asked";
    EXPECT_EQ(unbound->mAnimatable.fSkeleton(), nullptr);
    EXPECT_TRUE(unbound->mReady.empty());
    EXPECT_TRUE(attachments.empty());
    lip::fSetBoneAttachHook(nullptr);
}

TEST_F(SceneSpawning, LogicsHandOutTheirAnimatable)
{
    const tRefCounterPtr<tAnimatedLogic> animated(new tAnimatedLogic());
    fVm().fRootTable().fBind("gAnimated", fLogicScriptObject(animated.fGetRawPtr()));
    // A logic that has an animatable hands it to scripts as an instance of its script class. A
    // plain logic answers null for it, and a missing physical part is null as well.
    EXPECT_TRUE(fEval<bool>("gAnimated.Animatable instanceof Animatable"));
    EXPECT_TRUE(fEval<bool>("Logic().Animatable == null"));
    EXPECT_TRUE(fEval<bool>("gAnimated.Physical == null"));
}

TEST(SceneImageFuzz, MutatedScenesAreRefusedOrSafeToSpawn)
{
    // A scene with a leaf, a placed scene, visibility names and a creation function; each
    // mutated copy is refused, or loads and is used: its properties applied and its objects
    // spawned (the placed scene spawns nothing without a depot). The sanitizer presets catch
    // stray reads.
    const std::string written =
        fSceneImage({"fuzz",
                     {3, 35},
                     "",
                     {{"", "leaf", tVec3f(0, 0, 1), 1, 2, {{5, 1}}, {"a", "b"}, "NoSuchFunction"},
                      {"inner.ekrb", "placed", {}, 0, 0, {}, {"c"}, ""}}});
    // Mutated flags may turn the function's name into inline text: the VM's reports go here.
    const tLogCapture reports;
    // The baseline for the loop. Refused and accepted images alike must bring the number of live
    // handles back to this value, so something left behind is caught at the seed that caused it.
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        // The seed alone decides the mutation, so a seed named in a failure message gives the same
        // bytes again.
        lip::OwnedImage image(lip::fMutatedCopy(std::vector<u8>(written.begin(), written.end()), seed));
        tPinList pins;
        if (fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins) ==
            lip::tLoadResult::cOk)
        {
            tSceneGraphFile& scene = *reinterpret_cast<tSceneGraphFile*>(image.fData());
            const tRefCounterPtr<tEntity> root(new tEntity());
            scene.mProperties.fApplyTo(*root, tSpawnContext());
            fSpawnSceneObjects(scene, *root, tSpawnContext(), nullptr);
            // The children are deleted before the unload, because entities made from definitions
            // may still refer to the image.
            root->fClearChildren();
            fUnloadInPlaceFile(scene.base, pins);
        }
        // Checked after refusals too: a load that stops halfway must have given back its pins by
        // itself, since the unload above runs for accepted images only.
        ASSERT_EQ(pins.fCount(), 0u) << "seed " << seed;
        ASSERT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles) << "seed " << seed;
    }
}

TEST(EntityDefOps, AClassWithoutOperationsKeepsTheDefaults)
{
    lip::ImageWriter writer;
    const u32 def = writer.fRoot<tSceneRefEntityDef>();
    // Turns the record into one of the plain base class, which has no operations registered. The
    // queries below then have to fall back on their defaults: no, nothing collected, nothing
    // spawned.
    writer.fSetClassId(def, Rtti::FixedId::tEntityDef);
    lip::OwnedImage image = writer.fFinishImage();
    auto& plain = *reinterpret_cast<tEntityDef*>(image.fData());
    EXPECT_EQ(fEntityDefOps(plain), nullptr);
    EXPECT_FALSE(fHasReferencedBounds(plain));
    EXPECT_FALSE(fUpdateReferencedBounds(plain));
    EXPECT_FALSE(fHasGeometry(plain));
    tResourcePtrArray resources;
    fCollectResources(plain, resources);
    EXPECT_EQ(resources.fCount(), 0u);
    tEntity parent;
    const tSpawnContext noFlags;
    fSpawn(plain, {&parent, &noFlags, nullptr});
    EXPECT_EQ(parent.fChildCount(), 0u);

    // A scene reference answers for its bounds, but reports them not ready without a depot.
    lip::ImageWriter refWriter;
    // The same record with its class id left alone finds the scene reference's operations. It
    // claims to have referenced bounds, yet cannot update them, as there is no depot to get a
    // scene from.
    refWriter.fRoot<tSceneRefEntityDef>();
    lip::OwnedImage refImage = refWriter.fFinishImage();
    auto& ref = *reinterpret_cast<tEntityDef*>(refImage.fData());
    EXPECT_EQ(fEntityDefOps(ref), fSceneRefEntityDefOps());
    EXPECT_TRUE(fHasReferencedBounds(ref));
    EXPECT_FALSE(fUpdateReferencedBounds(ref));
}
} // namespace Ekr

namespace Ekr
{
namespace
{
// Swaps what a definition carrying enum 5 = 2 loads: "inner" becomes "swapped" (as a scene
// file, whatever class the definition named); every other definition keeps its own.
void fSwapMarked(void* user, const lip::tEntityDef& def, tResourceId& id)
{
    // Counts each call, whether or not the id is changed, so a test can see that loading consulted
    // the hook.
    ++*static_cast<u32*>(user);
    // Two conditions must hold. The definition in "outer" has enum 5 = 2 and names "inner.ekrb",
    // so it is redirected; the inner scene's own enum 5 = 1 plays no part, as the hook sees the
    // placing definition.
    if (def.mProperties.fQueryEnumValue(5) == 2 && id.mPath == tFilePathPtr("inner.ekrb"))
    {
        id = {Rtti::FixedId::tSceneGraphFile, tFilePathPtr("swapped.ekrb")};
    }
}

TEST_F(SceneSpawning, TheLoadHookChoosesWhatADefinitionLoadsAndSpawns)
{
    fWrite("swapped.ekrb", {"swapped", {}, "", {{"", "other", {}, 0, 0, {}}, {"", "third", {}, 0, 0, {}}}});
    u32 calls = 0;
    // Removes the hook even when an assertion leaves the test early. It is declared after the
    // counter and therefore ends before it, so the hook cannot outlast the variable it counts in.
    struct tHookScope
    {
        ~tHookScope() { fSetEntityDescLoadHook({}); }
    } scope;
    fSetEntityDescLoadHook({&calls, &fSwapMarked});
    const tResourcePtr outer =
        mDepot.fQueryLoadBlock({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("outer.ekrb")}, this);
    ASSERT_TRUE(outer && outer->fIsLoaded());
    EXPECT_GT(calls, 0u);
    const tResourcePtr swapped =
        mDepot.fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("swapped.ekrb")});
    EXPECT_TRUE(swapped && swapped->fIsLoaded()) << "the replacement loads with the placing scene";
    const tResourcePtr inner = mDepot.fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("inner.ekrb")});
    // Checks both halves: the resource can be had by its path, but nothing loaded it, so the swap
    // took effect before the depot was asked.
    EXPECT_TRUE(inner && !inner->fIsLoaded()) << "the stored reference is not loaded";

    tEntity* placer = fRoot().fSpawnChild(tFilePathPtr("outer.ekrml"));
    ASSERT_NE(placer, nullptr);
    mSceneGraph->fTick(0.1f);
    ASSERT_EQ(placer->fChildCount(), 1u);
    tSceneRefEntity* placed = fAsRef(placer->fChild(0));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->fResourcePath(), tFilePathPtr("swapped.ekrb"));
    EXPECT_EQ(placed->fGetNameStr(), tStringPtr("placed")) << "the definition still names it";
    // Two children can come from the replacement alone, since the inner scene holds a single leaf.
    // The name above still comes from the definition, so the swap changes what is loaded and not
    // how it is placed.
    EXPECT_EQ(placed->fChildCount(), 2u);
    // The stored definition keeps its own reference.
    const lip::tSceneRefEntityDef* def = placed->fDefinition();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->mReferenceFile.mPath.fId(), tFilePathPtr("inner.ekrb").fId());

    // Without the hook the definition loads its own scene again; a hook of no function is none.
    fSetEntityDescLoadHook({&calls, nullptr});
    EXPECT_EQ(fEntityDescLoadHook().mSwap, nullptr);
    EXPECT_EQ(fSceneRefResourceId(*def).mPath, tFilePathPtr("inner.ekrb"));
}
} // namespace
} // namespace Ekr
