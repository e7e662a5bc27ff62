#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nimbral::sonvel
{
namespace
{
class ObjectRetirementTest : public Vorn::Testing::LeakChecked
{
};
} // namespace

// The network thread creates, retires and destroys objects while a main thread takes the table's
// objects out under the lock and reads them after it, with its update flag set, and walks the
// table for a peer loss; every object it holds outlives its pass (run under tsan and asan).
TEST_F(ObjectRetirementTest, RetiredObjectsOutliveEveryMainThreadPass)
{
    ObjectManager_Common::Parameters parameters;
    parameters.maxPeers = 4;
    ObjectManager_Common common(parameters, 0);
    ObjectManager_Network network(3, nullptr, nullptr);
    network.SetCommon(&common);

    std::atomic<bool> done{false};
    std::atomic<U32> passes{0};
    std::atomic<U32> seenTotal{0};
    std::thread mainThread(
        [&]
        {
            while (!done.load())
            {
                common.updating.store(true, std::memory_order_release);
                Vorn::Vector<NetObject*> held;
                common.VisitObjects([&](NetObject& object) { held.PushBack(&object); });
                U32 seen = 0;
                for (NetObject* object : held)
                {
                    OptionalLockScope locked(object->GetLock());
                    seen += object->GetGuid().GetCount() + U32(object->GetState());
                }
                common.updating.store(false, std::memory_order_release);
                if (passes.fetch_add(1) % 8 == 0)
                    common.HandlePeerGone(nullptr, 2);
                seenTotal.fetch_add(seen);
            }
        });

    constexpr U32 ROUNDS = 3000;
    U32 inserted = 0;
    for (U32 round = 0; round < ROUNDS; ++round)
    {
        ObjectDescriptor descriptor;
        const U8 guid[2] = {U8(round >> 8), U8(round)};
        descriptor.SetGuid(guid, 2);
        auto* object = NewObject<NetObject>(
            descriptor, ObjectPeerRoles(SessionPeerId(0), SessionPeerId(0), SessionPeerId(0)),
            parameters.maxPeers);
        ASSERT_NE(object, nullptr);
        object->SetState(NetObject::INITIALIZED);
        if (common.InsertNetObject(nullptr, *object).HasFailed())
        {
            DeleteObject(object);
            continue;
        }
        ++inserted;
        // Objects stay a few rounds before they are retired, so that passes meet them.
        if (round % 4 == 3)
        {
            Vorn::Vector<NetObject*> live;
            common.VisitObjects([&](NetObject& each) { live.PushBack(&each); });
            for (NetObject* each : live)
                EXPECT_TRUE(network.DeleteNetObject(*each).HasSucceeded());
        }
        network.RunUpdate();
        // Let the main thread in now and then.
        if (round % 64 == 0)
            while (passes.load() < round / 64)
                std::this_thread::yield();
    }
    done.store(true);
    mainThread.join();
    EXPECT_GT(inserted, 0u);
    EXPECT_GT(passes.load(), 0u);
    // Whatever the main thread held back goes at the next free update.
    network.RunUpdate();
    EXPECT_LE(common.GetObjectCount(), 3u);
    EXPECT_EQ(common.GetDeadObjectCount(), 0u);
}
} // namespace nimbral::sonvel
