/*
 * Builds scene images in memory from short specs and spawns them below a live scene graph, so that
 * tests can inspect the entities made. A test passes its specs to fSpawnScene, which has
 * fShapeSceneImage serialise them, loads the bytes in place, spawns the definitions and ticks
 * once. The loaded images stay in mLoaded until TearDown has cleared the graph. SetUp and TearDown
 * also change shared static state, the system makers and the ray sets, so the order of their steps
 * matters.
 */
#pragma once

// What the shape tests share: a scene graph that owns a physics world, whose ray queries search
// the shape entities' spatial set, and scene images of shape definitions written with the tools'
// image writer.

#include "engine/physics/tPhysicsWorld.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Ekr::ShapeTest
{
// One shape definition to write into a test image. The hull flags decide only which hull data is
// written and do not change mType, so a hull test passes type 2 itself. With both flags set the
// corners are written.
struct tDefSpec
{
    // Corners of the cube (-1..1) as the hull (shape type 2) when `hull` is set; a hull without
    // corners when `emptyHull` is.
    tDefSpec(u8 type = SHAPE_ENTITY_BOX, u16 stateMask = 0xFFFF, u16 createFlags = 2,
             const Math::tMat3f& matrix = Math::tMat3f::cIdentity, bool hull = false, bool emptyHull = false,
             std::vector<std::string> sets = {})
        : mType(type), mStateMask(stateMask), mCreateFlags(createFlags), mMatrix(matrix), mHull(hull),
          mEmptyHull(emptyHull), mSets(std::move(sets))
    {
    }
    u8 mType;
    u16 mStateMask;
    u16 mCreateFlags;
    Math::tMat3f mMatrix;
    bool mHull;
    bool mEmptyHull;
    std::vector<std::string> mSets;
};

// The finished bytes, with the writer's positions of the records made. mDefs has one entry per
// spec, but mHulls has entries just for specs with a hull: a box followed by a hull gives two
// mDefs and one mHulls, so the two cannot share an index.
struct tSceneImage
{
    std::vector<u8> mBytes;
    std::vector<u32> mDefs;
    std::vector<u32> mHulls;
};

inline tSceneImage fShapeSceneImage(const std::vector<tDefSpec>& specs)
{
    using namespace lip;
    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    const u32 objects =
        writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects), static_cast<u32>(specs.size()));
    tSceneImage image;
    for (u32 i = 0; i < specs.size(); ++i)
    {
        const tDefSpec& spec = specs[i];
        const u32 def = writer.fRecords<tShapeEntityDef>(1);
        image.mDefs.push_back(def);
        // Pointers in the file take 4 bytes, so slot i of the object array lies at 4 * i.
        writer.fPoint(objects + 4 * i, def);
        writer.fWrite(def + offsetof(tEntityDef, mBounds),
                      Math::tAabbf(Math::tVec3f(-1.f, -1.f, -1.f), Math::tVec3f(1.f, 1.f, 1.f)));
        writer.fWrite(def + offsetof(tEntityDef, mObjectToLocal), spec.mMatrix);
        writer.fWrite<u16>(def + offsetof(tEntityDef, mProperties) +
                               offsetof(tEntityDefProperties, mCreationFlags) +
                               offsetof(tEntityCreationFlags, mCreateFlags),
                           spec.mCreateFlags);
        writer.fWrite<u8>(def + offsetof(tShapeEntityDef, mShapeType), spec.mType);
        writer.fWrite<u16>(def + offsetof(tShapeEntityDef, mStateMask), spec.mStateMask);
        if (spec.mHull || spec.mEmptyHull)
        {
            const u32 hull = writer.fRun<tConvexHull>(1);
            image.mHulls.push_back(hull);
            writer.fPoint(def + offsetof(tShapeEntityDef, mHull), hull);
            if (spec.mHull)
            {
                const u32 verts = writer.fArray<Math::tVec3f>(hull + offsetof(tConvexHull, mVerts), 8);
                for (u32 c = 0; c < 8; ++c)
                {
                    // The low three bits of c pick the signs of x, y and z: c = 5 is binary 101
                    // and gives (1, -1, 1). A vector is three 4-byte floats, hence the step of 12.
                    writer.fWrite(verts + 12 * c, Math::tVec3f((c & 1) ? 1.f : -1.f, (c & 2) ? 1.f : -1.f,
                                                               (c & 4) ? 1.f : -1.f));
                }
            }
        }
        if (!spec.mSets.empty())
        {
            const u32 sets = writer.fArray<tShapeEntityDef::tPVSInformation>(
                def + offsetof(tShapeEntityDef, mPotentialVisibility), static_cast<u32>(spec.mSets.size()));
            for (u32 s = 0; s < spec.mSets.size(); ++s)
            {
                // An entry is 8 bytes: the string pointer, then a 32-bit value that alternates 0,
                // 1, 0 along the list, so both values occur once there are two sets.
                writer.fPoint(sets + 8 * s, writer.fStringEntry(spec.mSets[s]));
                writer.fWrite<u32>(sets + 8 * s + 4, s & 1);
            }
        }
    }
    image.mBytes = writer.fFinish();
    return image;
}

// A scene graph with a physics world; ray queries search the shape entities' set.
class tShapeScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The graph is created while the physics world is registered; the makers are then replaced
        // by a default set, so the registration does not carry over to graphs made later.
        tPhysicsWorld::fRegisterWithSceneGraphs();
        mSceneGraph = tRefCounterPtr<tSceneGraph>(new tSceneGraph());
        fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
        tEntityQueryFilter::fSetRaySets(tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    }
    void TearDown() override
    {
        // The entities came from definitions inside the images, so the graph lets go of them
        // before the images are unloaded.
        mSceneGraph->fClear();
        for (auto& loaded : mLoaded)
        {
            fUnloadInPlaceFile(reinterpret_cast<lip::tSceneGraphFile*>(loaded->mImage.fData())->base,
                               loaded->mPins);
        }
        tEntityQueryFilter::fSetRaySets(-1, -1, -1);
    }

    tPhysicsWorld& fWorld() const { return *static_cast<tPhysicsWorld*>(mSceneGraph->fPhysicsWorld()); }
    tEntity& fRoot() const { return mSceneGraph->fRootEntity(); }

    // Loads the image and spawns each definition below the root, returning the entities made.
    std::vector<tShapeEntity*> fSpawnScene(const std::vector<tDefSpec>& specs)
    {
        auto loaded = std::make_unique<tLoaded>(fShapeSceneImage(specs).mBytes);
        EXPECT_EQ(fLoadInPlaceFile(loaded->mImage.fData(), loaded->mImage.fSize(), lip::cSceneGraphFileType,
                                   loaded->mPins),
                  lip::tLoadResult::cOk);
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(loaded->mImage.fData());
        const tSpawnContext context;
        // Children already below the root are not part of the result: with 2 there and 3 specs
        // spawned, the loop that collects them starts at child 2.
        const u32 before = fRoot().fChildCount();
        for (u32 i = 0; i < scene.mObjects.fCount(); ++i)
        {
            fSpawn(*scene.mObjects[i].get(), tSpawnRequest{&fRoot(), &context, nullptr});
        }
        // Attachment below a parent in a scene graph waits for its next tick.
        mSceneGraph->fTick(1.f / 30.f);
        std::vector<tShapeEntity*> made;
        for (u32 i = before; i < fRoot().fChildCount(); ++i)
        {
            made.push_back(fLogicCast<tShapeEntity>(fRoot().fChild(i)));
        }
        mLoaded.push_back(std::move(loaded));
        return made;
    }

    // Spawns an entity made by code below the root.
    template <class T>
    T* fAdd(T* entity)
    {
        entity->fAttachAndSpawn(&fRoot());
        return entity;
    }

    // The image and the pins taken while loading it, kept together because unloading needs both.
    struct tLoaded
    {
        explicit tLoaded(const std::vector<u8>& bytes) : mImage(bytes) {}
        lip::OwnedImage mImage;
        tPinList mPins;
    };
    tRefCounterPtr<tSceneGraph> mSceneGraph;
    std::vector<std::unique_ptr<tLoaded>> mLoaded;
};
} // namespace Ekr::ShapeTest
