/*
 * Checks how a marker's name becomes its first delay, and when one-shot and repeating markers
 * fire. A hook installed in tEntity replaces scene-file loading with a recorder that notes the
 * path and attaches an empty child. Markers are spawned into a real scene graph, but the tests
 * call fThinkST themselves in steps of 0.25 s, so the firing times are exact.
 */
#include "game/world/tTimedSpawnLogic.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
// Global because the hook is a plain function pointer and cannot carry a fixture; SetUp empties it
// for each test.
std::vector<std::string> gSpawned;

Ekr::tEntity* fRecordSpawn(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path, Ekr::tEntity*, bool)
{
    gSpawned.emplace_back(path.fView());
    Ekr::tEntity* child = new Ekr::tEntity();
    // Attached to the parent so that the repeating test can count the children.
    child->fAttachAndSpawn(&parent);
    return child;
}

class TimedSpawns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSpawned.clear();
        Ekr::tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildFromProxy = &fRecordSpawn;
        Ekr::tEntity::fSetSceneFileSpawning(spawning);
    }
    // The hook is static state of tEntity and would otherwise outlast the fixture.
    void TearDown() override { Ekr::tEntity::fSetSceneFileSpawning({}); }

    tTimedSpawnLogic* fMarker(const char* name, const char* path = nullptr)
    {
        Ekr::tEntity* entity = new Ekr::tEntity();
        if (name != nullptr)
        {
            entity->fSetName(Ekr::tStringPtr(name));
        }
        tTimedSpawnLogic* marker = new tTimedSpawnLogic();
        if (path != nullptr)
        {
            marker->mFilePath = Ekr::tFilePathPtr(path);
        }
        // The name and the logic are in place before the spawn, because fOnSpawn reads the name
        // then.
        entity->fAcquireLogic(marker);
        entity->fAttachAndSpawn(&mScene->fRootEntity());
        return marker;
    }
    // Frames of 0.25 s until the marker is done or the frames run out; the firing times.
    static std::vector<Ekr::f32> fRun(tTimedSpawnLogic& marker, Ekr::u32 frames)
    {
        std::vector<Ekr::f32> firings;
        for (Ekr::u32 i = 1; i <= frames && !marker.fIsDone(); ++i)
        {
            const std::size_t before = gSpawned.size();
            const Ekr::f32 left = marker.mTime;
            marker.fThinkST(0.25f);
            // A marker without a path spawns nothing, so a clock that went up (rearmed) or the
            // done flag also counts as a firing.
            if (gSpawned.size() != before || marker.mTime > left || marker.fIsDone())
            {
                firings.push_back(static_cast<Ekr::f32>(i) * 0.25f);
            }
        }
        return firings;
    }

    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
};

TEST(TimedSpawnNames, TheNameGivesTheFirstDelay)
{
    const struct
    {
        const char* mName;
        // The clamp shows at both ends, 99999 to 50000 and -3 to 0. "7 flak" keeps its leading
        // number, and "2.5e1" is read with its exponent as 25.
        Ekr::f32 mDelay;
    } cases[] = {{"12.5", 12.5f}, {"99999", 50000.0f}, {"-3", 0.0f},   {"spawner", 0.0f},
                 {"7 flak", 7.0f}, {"2.5e1", 25.0f},  {"nan", 0.0f}, {"", 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(tTimedSpawnLogic::fDelayFromName(c.mName), c.mDelay) << c.mName;
    }
}

TEST_F(TimedSpawns, AOneShotMarkerFiresOnceAtItsDelayAndDeletesItself)
{
    tTimedSpawnLogic* marker = fMarker("12.5", "flak.ekrml");
    EXPECT_FLOAT_EQ(marker->mTime, 12.5f);
    Ekr::tEntity* owner = marker->fOwnerEntity();
    // 12.5 s is frame 50, so the limit of 200 leaves room for a wrong second firing to show.
    const std::vector<Ekr::f32> firings = fRun(*marker, 200);
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_FLOAT_EQ(firings[0], 12.5f);
    EXPECT_EQ(gSpawned, std::vector<std::string>{"flak.ekrml"}) << "still spawns as it goes";
    EXPECT_TRUE(owner->fIsDeletedOrQueued());

    // Not a number: the next frame. No path and no effect: it only counts and goes.
    tTimedSpawnLogic* plain = fMarker("flak");
    EXPECT_EQ(fRun(*plain, 10), std::vector<Ekr::f32>{0.25f});
    // The one entry is still the first marker's path.
    EXPECT_EQ(gSpawned.size(), 1u);
    // Unnamed: the default delay.
    EXPECT_FLOAT_EQ(fMarker(nullptr)->mTime, 0.1f);
}

TEST_F(TimedSpawns, ARepeatingMarkerFiresEveryRepeatTimeWithANewChild)
{
    tTimedSpawnLogic* marker = fMarker("1", "flak.ekrml");
    marker->mRepeatTime = 3.0f;
    // Forty frames make 10 s, so the fourth firing falls on the last frame. Steps of 0.25 are
    // exact in binary, which lets the times be compared for equality.
    const std::vector<Ekr::f32> firings = fRun(*marker, 40);
    EXPECT_EQ(firings, (std::vector<Ekr::f32>{1.0f, 4.0f, 7.0f, 10.0f}));
    EXPECT_EQ(gSpawned.size(), 4u);
    EXPECT_EQ(marker->fOwnerEntity()->fChildCount(), 4u);
    EXPECT_FALSE(marker->fIsDone());
}
} // namespace
} // namespace Gav
