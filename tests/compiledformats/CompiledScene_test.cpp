/*
 * Writes a compiled scene image in memory with one record for each of sixteen definition kinds,
 * then loads it in place, spawns entities from it and unloads it. The builder also notes the
 * offsets of a few fields, which the refusal cases use to damage one thing at a time in a fresh
 * copy and expect one load result. The last test feeds seeded mutations of the same image through
 * the same path. A load that succeeds is paired with an unload on the same pin list, and the pin
 * count must be zero at the end either way.
 */
#include "engine/fx/tAnimatedLightDef.hpp"
#include "engine/fx/tEffectRefEntityDef.hpp"
#include "engine/gfxscene/LightRecords.hpp"
#include "engine/gfxscene/MeshRecords.hpp"
#include "engine/gfxscene/tLightProbeEntityDef.hpp"
#include "engine/gfxscene/tPathDecalEntity.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/breakables/t3dGridEntity.hpp"
#include "engine/scene/files/tAttachmentEntity.hpp"
#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/scene/files/tNavGraphEntity.hpp"
#include "engine/scene/files/tNavMeshEntityDef.hpp"
#include "engine/scene/files/tPathEntityDef.hpp"
#include "engine/scene/files/tPluginMiniMapData.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tTileEntityDef.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Ekr
{
namespace
{
using lip::tLoadResult;

// A scene holding one definition of each kind, and one mini-map entity data record.
struct tEveryKindScene
{
    std::vector<u8> mBytes;
    // Class ids in the order of the object pointers, so mKinds[i] belongs to mObjects[i] once the
    // image is loaded.
    std::vector<Rtti::tClassId> mKinds;
    // The field of the first object pointer and its count.
    u32 mObjectsField = 0;
    u32 mObjectsCountField = 0;
    // The navigation graph's run-time slot.
    u32 mNavGraphSlot = 0;
};

// Appends one T record and points the next free element of the object array at it. Stored pointers
// are four bytes wide, so with placed at 2 the field written is objects + 8. The caller's array
// must have room left, as placed is not checked here.
template <typename T>
void fAddKind(lip::ImageWriter& writer, u32 objects, tEveryKindScene& scene, u32& placed)
{
    const u32 def = writer.fRecords<T>(1);
    writer.fPoint(objects + 4 * placed, def);
    scene.mKinds.push_back(Rtti::fClassIdOf<T>());
    if constexpr (std::is_same_v<T, lip::tNavGraphEntityDef>)
    {
        // The slot lies inside the record, so its place in the image is the record's offset plus
        // the member's. The "stored navigation graph" case writes a 1 there.
        scene.mNavGraphSlot = def + static_cast<u32>(offsetof(lip::tNavGraphEntityDef, mNavGraph));
    }
    ++placed;
}

tEveryKindScene fEveryKindScene()
{
    // Must equal the number of fAddKind calls below, because the pointer array is sized before any
    // of them runs. A seventeenth call would write its pointer behind the array's last element;
    // the check on placed catches a mismatch in either direction.
    constexpr u32 cKinds = 16;
    tEveryKindScene scene;
    lip::ImageWriter writer;
    writer.fRoot<lip::tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, lip::cSceneGraphFileVersion);
    const u32 objects =
        writer.fArray<lip::Ptr<lip::tEntityDef>>(offsetof(lip::tSceneGraphFile, mObjects), cKinds);
    u32 placed = 0;
    fAddKind<lip::tSceneRefEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::t3dGridEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tAttachmentEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tCameraEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tEffectRefEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tMeshEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tPathEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tPathDecalEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tShapeEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tTileCanvasEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tTileEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tLightEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tAnimatedLightDef>(writer, objects, scene, placed);
    fAddKind<lip::tLightProbeEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tNavMeshEntityDef>(writer, objects, scene, placed);
    fAddKind<lip::tNavGraphEntityDef>(writer, objects, scene, placed);
    EXPECT_EQ(placed, cKinds);

    // The mini-map record sits two steps from the root: mEntityData points at the array record,
    // whose single element points at the data.
    const u32 data = writer.fRun<lip::tEntityDataArray>(1);
    writer.fPoint(offsetof(lip::tSceneGraphFile, mEntityData), data);
    const u32 items = writer.fArray<lip::Ptr<lip::tEntityData>>(data + offsetof(lip::tEntityDataArray, mData), 1);
    const u32 miniMap = writer.fRecords<lip::tPluginMiniMapData>(1);
    // 2.5 has an exact binary form, so the load test can compare it with plain equality.
    writer.fWrite<f32>(miniMap + offsetof(lip::tPluginMiniMapData, mUnitScale), 2.5f);
    writer.fPoint(items, miniMap);

    scene.mBytes = writer.fFinish();
    scene.mObjectsField = objects;
    // The count is the word right after the array's four-byte pointer. It lies in the root,
    // whereas mObjectsField lies in the array's elements.
    scene.mObjectsCountField = offsetof(lip::tSceneGraphFile, mObjects) + 4;
    return scene;
}

// Copies the bytes out instead of casting, so the offset needs no alignment. Nothing checks the
// range: at + 4 must not pass the end of the vector.
u32 fWord(const std::vector<u8>& bytes, u32 at)
{
    u32 word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

void fSetWord(std::vector<u8>& bytes, u32 at, u32 word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

// The offset of the record a stored pointer (file offset + 4, bit 31 the owner) names.
u32 fTargetOf(const std::vector<u8>& bytes, u32 field)
{
    // A stored word of 0x80000104 loses its owner bit to give 0x104, and less 4 names the record
    // at 0x100. A null pointer, stored as 0, has no target and must not be passed in.
    return (fWord(bytes, field) & 0x7FFFFFFFu) - 4;
}

TEST(CompiledScene, EveryKindLoadsRelocatesAndSpawnsByClassId)
{
    const tEveryKindScene written = fEveryKindScene();
    lip::OwnedImage image(written.mBytes);
    tPinList pins;
    // The rest of the test reads the image through its relocated pointers, so a refused load has
    // to end it here.
    ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins), tLoadResult::cOk);
    auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
    ASSERT_EQ(scene.mObjects.fCount(), written.mKinds.size());
    for (u32 i = 0; i < scene.mObjects.fCount(); ++i)
    {
        const lip::tEntityDef* def = scene.mObjects[i].get();
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->mClassId, written.mKinds[i]);
        // Each kind's class is found by the id it answers, in the definitions' family.
        const Rtti::tRecordClass* record = Rtti::fFindRecordClass(def->mClassId);
        ASSERT_NE(record, nullptr) << std::hex << def->mClassId;
        // A find by id alone would also accept a class outside the family, so the descriptor is
        // asked whether it derives from tEntityDef.
        EXPECT_TRUE(record->mDescribe().fIsA(Rtti::fDescriptorOf<lip::tEntityDef>())) << std::hex << def->mClassId;
    }
    const lip::tEntityDataArray* data = scene.mEntityData.get();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->mData.fCount(), 1u);
    const lip::tEntityData* entry = data->mData[0].get();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mClassId, Rtti::FixedId::tPluginMiniMapData);
    EXPECT_EQ(reinterpret_cast<const lip::tPluginMiniMapData*>(entry)->mUnitScale, 2.5f);

    const tRefCounterPtr<tEntity> root(new tEntity());
    fSpawnSceneObjects(scene, *root, tSpawnContext(), nullptr);
    // The spawned children go before the image they were spawned from is unloaded. The mutation
    // test keeps the same order.
    root->fClearChildren();
    fUnloadInPlaceFile(scene.base, pins);
    EXPECT_EQ(pins.fCount(), 0u);
}

TEST(CompiledScene, EachRefusalReasonIsReported)
{
    struct tCase
    {
        const char* mWhat;
        // The lambdas capture nothing and so convert to plain function pointers; the offsets they
        // need come in through the scene argument.
        void (*mCorrupt)(std::vector<u8>& bytes, const tEveryKindScene& scene);
        tLoadResult mExpected;
    };
    // In these cases mObjectsField + 4 is the second object pointer and + 8 the third. The count
    // 0x0FFFFFFF asks for 0x3FFFFFFC bytes of pointers, far beyond the image. Copying the first
    // pointer word over the second gives one object two owners, while clearing bit 31 of the third
    // keeps its target but leaves it without an owner. The self-pointer case stores the field's
    // own offset plus 4, with the owner bit set.
    const tCase cases[] = {
        {"cut inside the root", [](std::vector<u8>& bytes, const tEveryKindScene&) { bytes.resize(200); },
         tLoadResult::cTruncated},
        {"another file type",
         [](std::vector<u8>& bytes, const tEveryKindScene&)
         { fSetWord(bytes, offsetof(lip::tBinaryFileBase, mFileType), Rtti::FixedId::tTilePackage); },
         tLoadResult::cBadHeader},
        {"more objects than the block holds",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, scene.mObjectsCountField, 0x0FFFFFFFu); },
         tLoadResult::cOutOfBounds},
        {"an object two bytes off its alignment",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, scene.mObjectsField, fWord(bytes, scene.mObjectsField) + 2); },
         tLoadResult::cMisaligned},
        {"an object of class id 0",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, fTargetOf(bytes, scene.mObjectsField + 4), 0); },
         tLoadResult::cBadClassId},
        {"an object of an unknown class",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, fTargetOf(bytes, scene.mObjectsField + 4), 0x12345678u); },
         tLoadResult::cBadClassId},
        {"an object of a class that is no definition",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, fTargetOf(bytes, scene.mObjectsField + 4), Rtti::FixedId::tTilePackage); },
         tLoadResult::cBadClassId},
        {"two owners of one object",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, scene.mObjectsField + 4, fWord(bytes, scene.mObjectsField)); },
         tLoadResult::cWalkedTwice},
        {"an object no owner walks",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, scene.mObjectsField + 8, fWord(bytes, scene.mObjectsField + 8) & 0x7FFFFFFFu); },
         tLoadResult::cNotWalked},
        {"an object pointer at its own field",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene)
         { fSetWord(bytes, scene.mObjectsField, (scene.mObjectsField + 4) | 0x80000000u); },
         tLoadResult::cSelfPointer},
        {"a stored navigation graph",
         [](std::vector<u8>& bytes, const tEveryKindScene& scene) { fSetWord(bytes, scene.mNavGraphSlot, 1); },
         tLoadResult::cNonZeroSlot},
    };
    const tEveryKindScene written = fEveryKindScene();
    for (const tCase& c : cases)
    {
        // A fresh copy for each case keeps one case's damage out of the next, and leaves the
        // offsets in written valid for all.
        std::vector<u8> bytes = written.mBytes;
        c.mCorrupt(bytes, written);
        lip::OwnedImage owned(bytes);
        tPinList pins;
        EXPECT_EQ(fLoadInPlaceFile(owned.fData(), owned.fSize(), lip::cSceneGraphFileType, pins), c.mExpected)
            << c.mWhat;
        // A refused load is not unloaded, so it must itself leave the pin list empty.
        EXPECT_EQ(pins.fCount(), 0u) << c.mWhat;
    }

    // The block itself off its 16-byte alignment.
    std::vector<u8> shifted(8, 0);
    // Eight bytes of padding move the unchanged image to data + 8. The size passed is that of the
    // image alone, so its address is the only thing left to refuse.
    shifted.insert(shifted.end(), written.mBytes.begin(), written.mBytes.end());
    lip::OwnedImage owned(shifted);
    tPinList pins;
    EXPECT_EQ(fLoadInPlaceFile(owned.fData() + 8, written.mBytes.size(), lip::cSceneGraphFileType, pins),
              tLoadResult::cMisalignedBlock);
}

// Mutated copies with fixed seeds load or are refused; a loaded one spawns and unloads, leaving
// no pin and no side object behind.
TEST(CompiledScene, MutatedCopiesLoadOrAreRefusedCleanly)
{
    const tEveryKindScene written = fEveryKindScene();
    // Taken as a baseline instead of assuming zero, so handles that were live before this test do
    // not count against it.
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    for (u32 seed = 1; seed <= 400; ++seed)
    {
        lip::OwnedImage image(lip::fMutatedCopy(written.mBytes, seed));
        tPinList pins;
        // Either result is accepted. A refused copy skips the spawn and unload but still has to
        // meet the two checks below.
        if (fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins) == tLoadResult::cOk)
        {
            auto& scene = *reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
            const tRefCounterPtr<tEntity> root(new tEntity());
            fSpawnSceneObjects(scene, *root, tSpawnContext(), nullptr);
            root->fClearChildren();
            fUnloadInPlaceFile(scene.base, pins);
        }
        // Stops at the first bad seed, since a handle left behind would make every later seed miss
        // the baseline too. The printed seed is enough to make the same copy again.
        ASSERT_EQ(pins.fCount(), 0u) << "seed " << seed;
        ASSERT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles) << "seed " << seed;
    }
}
} // namespace
} // namespace Ekr
