#include "nimbral/objects/ObjectObserverImplementation.hpp"

#include "nimbral/events/Event.hpp"
#include "nimbral/objects/NetObject.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
constexpr U32 OBSERVER_PEERS = 4;

class ObjectObserverTest : public Vorn::Testing::LeakChecked
{
protected:
    void TearDown() override
    {
        observer.reset();
        objects.clear();
        LeakChecked::TearDown();
    }
    void SetUp() override
    {
        LeakChecked::SetUp();
        observer = std::make_unique<ObjectObserverImplementation>(OBSERVER_PEERS, true);
    }
    // A master on peer 0, or a replica of peer 1's master.
    NetObject& Make(U8 guid, bool master = true)
    {
        ObjectDescriptor descriptor;
        descriptor.SetGuid(&guid, 1);
        const SessionPeerId local(0), remote(1);
        objects.push_back(std::make_unique<NetObject>(
            descriptor, ObjectPeerRoles(local, master ? local : remote, local), OBSERVER_PEERS));
        return *objects.back();
    }
    static std::vector<NetObject*> Of(const ObjectObserverImplementation::List& list)
    {
        return std::vector<NetObject*>(list.begin(), list.end());
    }

    std::unique_ptr<ObjectObserverImplementation> observer;
    std::vector<std::unique_ptr<NetObject>> objects;
};
} // namespace

// A replica enters the observed set only; a master also the added masters; a camera-mode master
// added while peers 1 and 3 are active is asked in full for both at once.
TEST_F(ObjectObserverTest, AddingReplicasMastersAndCameraObjects)
{
    NetObject& replica = Make(1, false);
    observer->OnAdd(nullptr, replica);
    EXPECT_EQ(Of(observer->GetObserved()), std::vector<NetObject*>{&replica});
    EXPECT_TRUE(observer->GetAddedMasters().IsEmpty());

    observer->OnPeerDiscovered(nullptr, 1);
    observer->OnPeerDiscovered(nullptr, 3);
    NetObject& master = Make(2);
    observer->OnAdd(nullptr, master);
    EXPECT_EQ(Of(observer->GetAddedMasters()), std::vector<NetObject*>{&master});
    EXPECT_TRUE(observer->GetCameraObjects().IsEmpty());
    NetObject& camera = Make(3);
    camera.replicationMode.mode = ReplicationMode::SimulationCameraMode();
    observer->OnAdd(nullptr, camera);
    EXPECT_EQ(Of(observer->GetCameraObjects()), std::vector<NetObject*>{&camera});
    for (U32 peer : {1u, 3u})
    {
        EXPECT_EQ(Of(observer->GetSerializeList(peer, true)), std::vector<NetObject*>{&camera}) << peer;
        EXPECT_TRUE(observer->GetSerializeList(peer, false).IsEmpty());
    }
    EXPECT_TRUE(observer->GetSerializeList(2, true).IsEmpty());

    observer->OnRemove(nullptr, camera);
    EXPECT_TRUE(observer->GetCameraObjects().IsEmpty());
    EXPECT_TRUE(observer->GetSerializeList(1, true).IsEmpty());
    EXPECT_EQ(observer->GetObserved().Count(), 2u);
}

// The observed set is sorted by address and keeps an object once per add, replacing a deleted
// first entry; removing takes one entry and leaves absent objects alone.
TEST_F(ObjectObserverTest, ObservedSetCountsAddsAndReplacesDeletedEntries)
{
    NetObject& a = Make(1);
    NetObject& b = Make(2);
    observer->InternalAdd(nullptr, b);
    observer->InternalAdd(nullptr, a);
    observer->InternalAdd(nullptr, a);
    std::vector<NetObject*> sorted = {&a, &a, &b};
    if (&b < &a)
        sorted = {&b, &a, &a};
    EXPECT_EQ(Of(observer->GetObserved()), sorted);
    a.SetState(NetObject::DELETED);
    observer->InternalAdd(nullptr, a);
    EXPECT_EQ(observer->GetObserved().Count(), 3u);
    observer->InternalRemove(nullptr, a);
    observer->InternalRemove(nullptr, a);
    observer->InternalRemove(nullptr, a);
    EXPECT_EQ(Of(observer->GetObserved()), std::vector<NetObject*>{&b});
}

// Change lists follow the handler's dispatcher: none gives both lists, bit 29 none, a deleted
// object is not recorded; each list holds an object once.
TEST_F(ObjectObserverTest, TouchRecordsInTheHandlersChangeList)
{
    struct Case
    {
        S32 handler;
        bool inMain;
        bool inNetwork;
    };
    const Case cases[] = {
        {-1, true, true},
        {HandlerRefId::Compose(true, false, 0, 3, 1, 7), true, false},
        {HandlerRefId::Compose(true, false, 1, 3, 1, 7), false, true},
        {HandlerRefId::Compose(true, false, 2, 3, 1, 7), false, false},
    };
    U8 guid = 10;
    for (const Case& c : cases)
    {
        auto fresh = std::make_unique<ObjectObserverImplementation>(OBSERVER_PEERS, false);
        NetObject& object = Make(guid++);
        object.handlerRefId = c.handler;
        fresh->Touch(nullptr, object);
        fresh->Touch(nullptr, object);
        EXPECT_EQ(fresh->GetChangeList(0).Count(), c.inMain ? 1u : 0u) << c.handler;
        EXPECT_EQ(fresh->GetChangeList(1).Count(), c.inNetwork ? 1u : 0u) << c.handler;
        object.SetState(NetObject::DELETED);
        auto other = std::make_unique<ObjectObserverImplementation>(OBSERVER_PEERS, false);
        other->Touch(nullptr, object);
        EXPECT_TRUE(other->GetChangeList(0).IsEmpty() && other->GetChangeList(1).IsEmpty());
    }
}

// Serialise requests: only active peers keep them, a clear takes list B's entry first and leaves
// both lists alone for an object never asked for; a second discovery keeps the lists, a peer gone
// empties them; the update list is taken whole.
TEST_F(ObjectObserverTest, SerializeRequestsPerPeer)
{
    NetObject& a = Make(1);
    NetObject& b = Make(2);
    observer->OnRequestSerialize(nullptr, a, 2, false);
    EXPECT_TRUE(observer->GetSerializeList(2, false).IsEmpty());
    observer->OnPeerDiscovered(nullptr, 2);
    observer->OnRequestSerialize(nullptr, a, 2, false);
    observer->OnRequestSerialize(nullptr, a, 2, true);
    observer->OnRequestSerialize(nullptr, a, 2, false);
    observer->OnClearSerialize(nullptr, b, 2);
    EXPECT_EQ(observer->GetSerializeList(2, false).Count(), 2u);
    EXPECT_EQ(observer->GetSerializeList(2, true).Count(), 1u);
    observer->OnClearSerialize(nullptr, a, 2);
    EXPECT_EQ(observer->GetSerializeList(2, false).Count(), 2u);
    EXPECT_TRUE(observer->GetSerializeList(2, true).IsEmpty());
    observer->OnClearSerialize(nullptr, a, 2);
    EXPECT_EQ(observer->GetSerializeList(2, false).Count(), 1u);

    observer->OnPeerDiscovered(nullptr, 2);
    EXPECT_EQ(observer->GetSerializeList(2, false).Count(), 1u);
    observer->OnPeerGone(nullptr, 2);
    EXPECT_FALSE(observer->IsPeerActive(2));
    EXPECT_TRUE(observer->GetSerializeList(2, false).IsEmpty());

    observer->EnqueueForUpdate(nullptr, a);
    observer->EnqueueForUpdate(nullptr, b);
    observer->EnqueueForUpdate(nullptr, a);
    EXPECT_EQ(Of(observer->TakeUpdateList()), (std::vector<NetObject*>{&a, &b}));
    EXPECT_TRUE(observer->TakeUpdateList().IsEmpty());
    // Removing an object that is in no list changes none.
    observer->OnRemove(nullptr, b);
    EXPECT_TRUE(observer->GetObserved().IsEmpty());
}
} // namespace nimbral::sonvel
