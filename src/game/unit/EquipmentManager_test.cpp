#include "game/unit/EquipmentManager.hpp"

#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tEntity;
using Ekr::tRefCounterPtr;
using Ekr::tStringPtr;

// Scene files spawn as empty entities named after the file, hung under their parent at once.
tEntity* fSpawnNamed(tEntity& parent, const Ekr::tFilePathPtr& path, tEntity* proxy, bool)
{
    tEntity* spawned = new tEntity();
    spawned->fSetName(tStringPtr(path.fCStr()));
    parent.fAddChild(spawned);
    if (proxy != nullptr)
    {
        spawned->fReparent(proxy);
    }
    return spawned;
}

// The logic of an anchor that carries a skeleton.
class tAnimatedAnchor : public Ekr::tLogic
{
public:
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    Ekr::tAnimatable mAnimatable;
};

class Equipment : public ::testing::Test
{
protected:
    Equipment()
    {
        Ekr::tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildFromProxy = &fSpawnNamed;
        tEntity::fSetSceneFileSpawning(spawning);
    }
    ~Equipment() override { tEntity::fSetSceneFileSpawning({}); }
    // A hero model with the hands and back anchors (and a hand anchor below the hands).
    tRefCounterPtr<tEntity> fModel()
    {
        tRefCounterPtr<tEntity> model(new tEntity());
        const auto child = [](tEntity& parent, const char* name)
        {
            tEntity* anchor = new tEntity();
            anchor->fSetName(tStringPtr(name));
            parent.fAddChild(anchor);
            return anchor;
        };
        child(*model, "prop_0");
        child(*model, "prop_1");
        return model;
    }
    static EquipmentManagerItem fItem(const char* path, const char* anchor)
    {
        EquipmentManagerItem item;
        item.mItem = Ekr::tFilePathPtr(path);
        item.mAnchorName = tStringPtr(anchor);
        return item;
    }
    static const char* fParentName(const tRefCounterPtr<tEntity>& entity)
    {
        return entity && entity->fParent() != nullptr ? entity->fParent()->fGetName() : "";
    }
};

// "SwitchWeapons"(0, 1) moves each weapon onto the other's anchor; twice restores both.
TEST_F(Equipment, SwitchingTwiceRestoresBothAnchors)
{
    EquipmentManagerPtr manager(new EquipmentManager());
    manager->fAddItem(fItem("rifle.mshml", "prop_0"));
    manager->fAddItem(fItem("pistol.mshml", "prop_1"));
    const tRefCounterPtr<tEntity> model = fModel();
    manager->fSpawn(model.fGetRawPtr());
    ASSERT_EQ(manager->fItemCount(), 2u);
    EXPECT_STREQ(fParentName(manager->fItem(0)->mSpawned), "prop_0");
    ASSERT_TRUE(manager->fSwitchWeapons(0, 1));
    EXPECT_STREQ(fParentName(manager->fItem(0)->mSpawned), "prop_1");
    EXPECT_EQ(manager->fItem(0)->mAnchorName, tStringPtr("prop_1"));
    EXPECT_STREQ(fParentName(manager->fItem(1)->mSpawned), "prop_0");
    ASSERT_TRUE(manager->fSwitchWeapons(0, 1));
    EXPECT_STREQ(fParentName(manager->fItem(0)->mSpawned), "prop_0");
    EXPECT_EQ(manager->fItem(0)->mAnchorName, tStringPtr("prop_0"));
    EXPECT_EQ(manager->fItem(0)->mItem, Ekr::tFilePathPtr("rifle.mshml"));
    EXPECT_STREQ(fParentName(manager->fItem(1)->mSpawned), "prop_1");

    EXPECT_FALSE(manager->fSwitchWeapons(0, 2)) << "out of range";
    EXPECT_EQ(manager->fItem(2), nullptr);
    EXPECT_STREQ(fParentName(manager->fItem(0)->mSpawned), "prop_0");
}

// A mesh added after "Spawn" whose anchor is an animated model spawns at once and is not kept;
// on a plain anchor it is kept and spawned at once.
TEST_F(Equipment, AMeshOnAnAnimatedAnchorAfterSpawnIsNotKept)
{
    EquipmentManagerPtr manager(new EquipmentManager());
    const tRefCounterPtr<tEntity> model = fModel();
    tEntity* hand = new tEntity();
    hand->fSetName(tStringPtr("prop_grenade"));
    hand->fAcquireLogic(new tAnimatedAnchor());
    model->fAddChild(hand);
    manager->fSpawn(model.fGetRawPtr());
    EXPECT_EQ(manager->fAddItem(fItem("grenade.mshml", "prop_grenade")), nullptr);
    EXPECT_EQ(manager->fItemCount(), 0u);
    EXPECT_NE(model->fFirstChildWithName(tStringPtr("grenade.mshml"), true), nullptr);

    EquipmentManagerItem* kept = manager->fAddItem(fItem("rifle.mshml", "prop_0"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(manager->fItemCount(), 1u);
    EXPECT_STREQ(fParentName(kept->mSpawned), "prop_0");
}

// "Spawn" on a second entity spawns every item there; the first entity keeps what it had.
TEST_F(Equipment, SpawnOnASecondEntityLeavesTheFirst)
{
    EquipmentManagerPtr manager(new EquipmentManager());
    manager->fAddItem(fItem("rifle.mshml", "prop_0"));
    const tRefCounterPtr<tEntity> first = fModel();
    const tRefCounterPtr<tEntity> second = fModel();
    manager->fSpawn(first.fGetRawPtr());
    manager->fSpawn(second.fGetRawPtr());
    EXPECT_EQ(manager->fOwner(), second.fGetRawPtr());
    EXPECT_NE(first->fFirstChildWithName(tStringPtr("rifle.mshml"), true), nullptr);
    EXPECT_NE(second->fFirstChildWithName(tStringPtr("rifle.mshml"), true), nullptr);
    EXPECT_TRUE(second->fHasDescendant(manager->fItem(0)->mSpawned.fGetRawPtr()));
}
} // namespace
} // namespace Gav
