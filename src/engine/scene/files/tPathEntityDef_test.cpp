/*
 * Spawns scene images written by hand and checks the entities that come out. A test queues
 * definitions with fAdd, each with a function that fills in its own fields. fSpawnAll, called once
 * after the last fAdd, writes the image, loads it in place, spawns the objects below one root and
 * then runs the after-spawn pass, in which path points find their siblings. The tests look
 * entities up by name, so the names within a test have to differ.
 */
#include "engine/scene/files/tPathEntityDef.hpp"

#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tAttachmentEntity.hpp"
#include "engine/scene/files/tNavGraphEntity.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Ekr
{
namespace
{
using lip::ImageWriter;
using lip::OwnedImage;
using lip::Ptr;
using lip::tAttachmentEntityDef;
using lip::tEntityDef;
using lip::tEntityDefProperties;
using lip::tNavGraphEntityDef;
using lip::tPathEntityDef;
using lip::tSceneGraphFile;

// A scene image of the given definitions, each written by its own function (class, name).
class SceneDefinitions : public ::testing::Test
{
protected:
    using tWrite = std::function<void(ImageWriter& writer, u32 def)>;
    template <typename tDef>
    void fAdd(const char* name, tWrite write)
    {
        // A lambda without captures becomes a plain function pointer, so definitions of different
        // classes fit in one vector. The record itself is made later, when fSpawnAll has a writer.
        mDefs.push_back({[](ImageWriter& w) { return w.fRecords<tDef>(1); }, name, std::move(write)});
    }

    // Loads the image and spawns every definition below the root, then tells each child that
    // its scene has spawned, as a scene reference does.
    void fSpawnAll()
    {
        ImageWriter writer;
        writer.fRoot<tSceneGraphFile>();
        writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, lip::cSceneGraphFileVersion);
        const u32 objects = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects),
                                                           static_cast<u32>(mDefs.size()));
        for (std::size_t i = 0; i < mDefs.size(); ++i)
        {
            const u32 def = mDefs[i].mMake(writer);
            // Pointers in the image take 4 bytes, so the third object's slot is at objects + 8.
            writer.fPoint(objects + static_cast<u32>(4 * i), def);
            writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), Math::tMat3f::cIdentity);
            writer.fPoint(def + offsetof(tEntityDef, mProperties) + offsetof(tEntityDefProperties, mName),
                          writer.fStringEntry(mDefs[i].mName));
            // Runs last, so a definition's own function can replace the identity placement written
            // above.
            mDefs[i].mWrite(writer, def);
        }
        mImage = OwnedImage(writer.fFinish());
        // A failed assertion leaves only this function. mLoaded is then still false, and the
        // destructor skips the unload.
        ASSERT_EQ(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins),
                  lip::tLoadResult::cOk);
        mLoaded = true;
        const auto& scene = *reinterpret_cast<const tSceneGraphFile*>(mImage.fData());
        const tSpawnContext context;
        for (u32 i = 0; i < scene.mObjects.fCount(); ++i)
        {
            fSpawn(*scene.mObjects[i].get(), tSpawnRequest{mRoot.fGetRawPtr(), &context, nullptr});
        }
        // A separate pass, because a point may name a sibling that is spawned after it: in the
        // linking test "a" lists the GUID of "c", two objects further on.
        for (u32 i = 0; i < mRoot->fChildCount(); ++i)
        {
            mRoot->fChild(i)->fAfterSceneSpawn();
        }
    }
    // The children go first because their definitions lie in the image, which the unload and then
    // the members' destruction take away.
    ~SceneDefinitions() override
    {
        mRoot->fClearChildren();
        if (mLoaded)
        {
            fUnloadInPlaceFile(reinterpret_cast<tSceneGraphFile*>(mImage.fData())->base, mPins);
        }
    }
    tEntity* fNamed(const char* name) const { return mRoot->fFirstChildWithName(tStringPtr(name), false); }
    tPathEntity* fPoint(const char* name) const { return fLogicCast<tPathEntity>(fNamed(name)); }

    // Returns the function that writes a point's GUID and list. Both are captured by value, since
    // it runs in fSpawnAll, long after the arguments are gone.
    static tWrite fPath(u32 guid, std::vector<u32> next)
    {
        return [guid, next](ImageWriter& writer, u32 def)
        {
            writer.fWrite<u32>(def + offsetof(tPathEntityDef, mGuid), guid);
            // An empty list leaves the array field as the record was made.
            if (!next.empty())
            {
                const u32 items = writer.fArray<u32>(def + offsetof(tPathEntityDef, mNextPoints),
                                                     static_cast<u32>(next.size()));
                for (std::size_t i = 0; i < next.size(); ++i)
                {
                    writer.fWrite<u32>(items + static_cast<u32>(4 * i), next[i]);
                }
            }
        };
    }

    struct tDef
    {
        u32 (*mMake)(ImageWriter&);
        // Held as a bare pointer, so the string must last until fSpawnAll; the literals used here
        // do.
        const char* mName;
        tWrite mWrite;
    };
    // Their order here is the object order in the file, and so the order of spawning.
    std::vector<tDef> mDefs;
    OwnedImage mImage;
    tPinList mPins;
    bool mLoaded = false;
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
};

// Next points follow the parent's child order, not the order of the GUID list; a point listing
// itself, a GUID no sibling has and one two siblings share.
TEST_F(SceneDefinitions, PathPointsLinkToTheSiblingsTheirListsName)
{
    // Of 3, 2 and 99, the last matches no sibling and is dropped. "b" was spawned before "c", so
    // the links come out as b, c although the list names c first.
    fAdd<tPathEntityDef>("a", fPath(1, {3, 2, 99}));
    fAdd<tPathEntityDef>("b", fPath(2, {}));
    fAdd<tPathEntityDef>("c", fPath(3, {1}));
    fAdd<tPathEntityDef>("self", fPath(4, {4, 5}));
    fAdd<tPathEntityDef>("twin1", fPath(5, {}));
    fAdd<tPathEntityDef>("twin2", fPath(5, {}));
    fSpawnAll();
    tPathEntity* a = fPoint("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->fNextPointCount(), 2u);
    EXPECT_EQ(a->fNextPoint(0), fPoint("b"));
    EXPECT_EQ(a->fNextPoint(1), fPoint("c"));
    // An index past the last link gives null.
    EXPECT_EQ(a->fNextPoint(2), nullptr);
    ASSERT_EQ(a->fPrevPointCount(), 1u);
    EXPECT_EQ(a->fPrevPoint(0), fPoint("c"));
    EXPECT_EQ(fPoint("b")->fPrevPoint(0), a);
    EXPECT_EQ(a->fGuid(), 1u);
    EXPECT_NE(a->fDefinition(), nullptr);

    tPathEntity* self = fPoint("self");
    // The point's own GUID, 4, makes no link, while the single entry 5 matches both twins: two
    // links from a list of two, but not one for each entry.
    ASSERT_EQ(self->fNextPointCount(), 2u);
    EXPECT_EQ(self->fNextPoint(0), fPoint("twin1"));
    EXPECT_EQ(self->fNextPoint(1), fPoint("twin2"));
    EXPECT_EQ(self->fPrevPointCount(), 0u);
}

TEST_F(SceneDefinitions, AttachmentAndNavigationGraphPointsTakeTheirDefinitions)
{
    fAdd<tAttachmentEntityDef>(
        "socket", [](ImageWriter& writer, u32 def)
        { writer.fWrite<u16>(def + offsetof(tAttachmentEntityDef, mStateMask), 0x0001); });
    fAdd<tNavGraphEntityDef>("graph", [](ImageWriter&, u32) {});
    fSpawnAll();
    auto* socket = fLogicCast<tAttachmentEntity>(fNamed("socket"));
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->fStateMask(), 0x0001);
    EXPECT_NE(socket->fProxySpawnData(), nullptr);
    // Default spawn data gives a mask with all sixteen bits set, so the 0x0001 above must have
    // been read from the file.
    EXPECT_EQ(tAttachmentEntity(tProxySpawnData{}).fStateMask(), 0xFFFF);

    // A file carries no graph: the entity has no handle until one is built at run time.
    auto* placed = fLogicCast<tNavGraphEntity>(fNamed("graph"));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->fHandle(), nullptr);

    // Declared before the entity that is given its address, so it is destroyed after it.
    AI::tBuiltNavGraph graph;
    tRefCounterPtr<tNavGraphEntity> entity(new tNavGraphEntity(&graph));
    ASSERT_NE(entity->fHandle(), nullptr);
    entity->fHandle()->fSetUserWord(7);
    // The second value must replace the first; the debug text below shows 42 too.
    entity->fHandle()->fSetUserWord(42);
    EXPECT_EQ(entity->fHandle()->fUserWord(), 42u);
    std::string text;
    entity->fHandle()->fDebugText(text);
    EXPECT_NE(text.find("BuiltNavGraph (42)"), std::string::npos) << text;
    EXPECT_FALSE(entity->fHandle()->fContainsPoint(Math::tVec3f(0.f, 0.f, 0.f)));
}
} // namespace
} // namespace Ekr
